/*
 * Exercises the qxFrames group-frame control on a 400 x 300 form whose window colour is kFace. The
 * tests check drawn pixels, style presets, caption and icon placement, disabling, themes, the
 * window region, the minimum size and stored properties. Each test starts from the fixture's one
 * 200 x 120 frame named Frame1, which make builds. Tests change the frame through its setters,
 * then read accessors or pixels from its canvas, so each expectation assumes the canvas already
 * shows the last setter. Screenshots writes a sheet of every style for people to look at.
 */
#include "ui/controls/qxframes.h"

#include "support/testsupport.h"
#include "ui/form/propertybag.h"
#include "ui/form/widgetformhost.h"
#include "ui/gdi/fontsubstitutions.h"
#include "ui/gdi/rounding.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>

using controls::qxFrames;
using gdi::Colour;
using gdi::MixColors;
using gdi::rgb;

namespace {

// Window colour of the host form. Cases that expect a body or margin in the host's background read
// back exactly this value.
const Colour kFace = rgb(240, 240, 240);

class GroupFrame : public ::testing::Test
{
protected:
    QWidget form;
    // Declared after form so that form is built first, since members are initialised in
    // declaration order. The host is then given a live widget.
    form::WidgetFormHost host{&form};
    // Points at the default frame made in the constructor. The form, as its Qt parent, deletes it.
    qxFrames *frame = nullptr;

    GroupFrame()
    {
        // Runs before make so the substitutions are in place when the first frame's Tahoma font is
        // set and measured.
        gdi::registerFontSubstitutions();
        form.resize(400, 300);
        // The frame cases expect kFace wherever the body shows the host's background, so the
        // form's Window role is set to it.
        QPalette pal = form.palette();
        pal.setColor(QPalette::Window, gdi::toQColor(kFace));
        form.setPalette(pal);
        form.show();
        frame = make(QStringLiteral("Frame1"));
    }
    // The name is set before InitProperties. StoredPropertiesRoundTrip expects a frame read from
    // an empty store to take this name as its caption. The font is set before the size, so the
    // first layout at the given size already uses it.
    qxFrames *make(const QString &name, QSize size = QSize(200, 120))
    {
        auto *f = new qxFrames(&host, &form);
        f->setObjectName(name);
        QFont font(QStringLiteral("Tahoma"));
        font.setPixelSize(12);
        f->setFont(form::StdFont::create(font));
        f->InitProperties();
        f->resize(size);
        f->show();
        return f;
    }
    // Reads only the fixture's default frame, never the copies that make returns later.
    Colour px(int x, int y) const { return frame->canvas().pixel(x, y); }
};

// Every figure at known points: outlines, fills, the header gradients' ends and the bands, in
// the colours the theme triple and the presets give.
TEST_F(GroupFrame, FiguresAtKnownPixels)
{
    // Theme 0's triple. Writing a strip style selects theme 0, as ThemesAndTheCustomPair shows, so
    // these colours are the ones that style uses.
    const qxFrames::ThemeTriple t0 = qxFrames::themeTriple(0);
    // TBH is the header height the cases build on. For example, the grip's underline is at 22 + 7
    // = 29.
    const int SW = 200, SH = 120, TBH = 22;
    const int bandBottom = SH - 24; // 20 % of the height above the bottom
    // Half the caption's text height, rounded half to even. A height of 15 gives 7.5, which
    // becomes 8; a height of 13 gives 6.5, which becomes 6.
    const int lineY = gdi::roundHalfEven(gdi::Canvas::textHeight(frame->Font()->toQFont()) / 2.0); // the caption's middle
    struct Case {
        int style;
        int header; // HeaderStyle written after the preset (-1: as the preset leaves it)
        QPoint at;
        Colour colour;
        const char *what;
    };
    // The cases run in order on the one frame. Each writes its style first, then, when header is
    // not -1, overrides the header the preset left. For the strip band, y = 2 x 3 + 22 + 1 = 29 is
    // the first row under the header.
    const Case cases[] = {
        {0, -1, {0, 60}, rgb(195, 195, 195), "classic: left outline"},
        {0, -1, {100, 60}, kFace, "classic: body in the host's background"},
        {1, -1, {0, 60}, t0.dark, "strip: body outline in the dark colour"},
        {1, -1, {100, 0}, t0.dark, "strip: the top strip's outline"},
        {1, -1, {100, 3}, t0.dark, "strip: the header's top outline"},
        {1, -1, {100, 4}, rgb(217, 233, 253), "strip: the header gradient one step from light to middle"},
        {1, -1, {100, 2 * 3 + TBH + 1}, MixColors(t0.middle, gdi::White), "strip: the band starts at mix(middle, white)"},
        {1, -1, {100, bandBottom + 2}, MixColors(t0.middle, gdi::White), "strip: the body below the band"},
        {1, 0, {100, 10}, kFace, "strip, flat header: the body fill"},
        {2, -1, {100, 1}, rgb(240, 239, 176), "pill: caption box fill"},
        {2, -1, {14, 5}, kFace, "pill: left of the caption box, above the body"},
        {2, -1, {0, 60}, rgb(106, 106, 106), "pill: body outline"},
        {3, -1, {100, 5}, rgb(240, 239, 176), "full header: caption box fill"},
        {3, -1, {100, 60}, rgb(255, 255, 224), "full header: the preset's fill"},
        {3, -1, {0, 5}, gdi::Black, "full header: outline"},
        {4, -1, {100, 0}, t0.dark, "grip: the top strip's outline"},
        {4, -1, {100, TBH + 7}, t0.dark, "grip: the line under the header"},
        {4, -1, {0, 60}, t0.dark, "grip: body outline"},
        {5, -1, {2, 2}, rgb(192, 0, 0), "tab: tab fill"},
        {5, -1, {100, 60}, kFace, "tab: body fill"},
        {5, -1, {SW - 2, 60}, rgb(192, 0, 0), "tab: body outline (right edge outside, as the platform's)"},
        {5, -1, {SW - 1, 60}, kFace, "tab: the last column is the background"},
        {7, -1, {SW - 2, lineY}, rgb(105, 105, 105), "separator: dark line"},
        {7, -1, {SW - 2, lineY + 1}, gdi::White, "separator: white line"},
        {7, -1, {SW - 2, 60}, kFace, "separator: no box"},
        {8, -1, {100, 0}, t0.dark, "panel: outline in the dark colour"},
        {8, 0, {100, 0}, gdi::Black, "panel, flat: outline in the outline colour"},
        {8, 0, {20, 60}, kFace, "panel, flat: the body fill"},
    };
    for (const Case &c : cases) {
        frame->setStyle(c.style);
        if (c.header >= 0)
            frame->setHeaderStyle(c.header);
        // On a failure the message prints the case's description and the colour actually found, in
        // hex.
        EXPECT_EQ(px(c.at.x(), c.at.y()), c.colour) << c.what << " " << std::hex << px(c.at.x(), c.at.y());
    }
}

// A setStyle call also rewrites the other properties its preset covers, such as fill, header
// gradient, header style, caption box colour, text colour and alignment.
TEST_F(GroupFrame, WritingAStyleAppliesItsPreset)
{
    frame->setStyle(3);
    EXPECT_EQ(frame->FillColor(), rgb(255, 255, 224));
    EXPECT_EQ(frame->GradientHeaderStyle(), 1);
    EXPECT_EQ(frame->HeaderStyle(), 0);
    EXPECT_EQ(frame->TextBoxColor(), rgb(240, 239, 176));
    frame->setStyle(5);
    EXPECT_EQ(frame->FillColor(), kFace);
    EXPECT_EQ(frame->TextColor(), gdi::White);
    EXPECT_EQ(frame->Alignment(), 0);
}

// The long caption is cut with trailing dots so it fits the caption box, which for style 3 spans 6
// to 194 across the 22-pixel header.
TEST_F(GroupFrame, CaptionIsShortenedAndPlacedByAlignment)
{
    frame->setStyle(3);
    frame->setCaption(QStringLiteral("A caption far too long for a frame of two hundred pixels"));
    EXPECT_TRUE(frame->drawnCaption().endsWith(QLatin1String("...")));
    EXPECT_EQ(frame->captionRect(), (gdi::Rect{6, 0, 194, 22}));

    frame->setStyle(0);
    frame->setCaption(QStringLiteral("Box"));
    const int W = gdi::Canvas::textWidth(frame->Font()->toQFont(), QStringLiteral("Box"));
    // Expected left edges before the 3-pixel inset that the check adds. With W = 24: left gives
    // 15, right gives 200 - 24 - 22 = 154, and centre gives (199 - 24) / 2 = 87 by integer
    // division.
    const struct { int alignment, x; } placed[] = {{0, 15}, {1, 200 - W - 15 - 6 - 1}, {2, (199 - W) / 2}};
    for (const auto &p : placed) {
        frame->setAlignment(p.alignment);
        EXPECT_EQ(frame->captionRect().left, p.x + 3) << p.alignment;
    }

    // A control too narrow for one character and the dots shows no caption.
    frame->setStyle(2);
    // 700 / 15 = 46.7 and 400 / 15 = 26.7, so the frame is 47 x 27 pixels. No "W" plus the dots
    // fits across that width.
    frame->resize(47, 27); // the smallest frame: 700 x 400 twips
    frame->setCaption(QStringLiteral("WWWWWWWW"));
    EXPECT_EQ(frame->drawnCaption(), QString());
}

// A solid red 16 x 16 icon, so the pixel at the icon's centre, eight pixels in from its position,
// must read pure red wherever it is drawn.
TEST_F(GroupFrame, IconBesideTheCaption)
{
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(QColor(255, 0, 0));
    frame->setPicture(icon);
    const struct { int style, iconAlignment; QPoint at; } cases[] = {
        {1, 0, {6, 5}},        // y = (6 + 22 - 16) / 2 = 6, at least 5
        {1, 1, {200 - 6 - 16, 6}},
        {2, 0, {27, 3}},       // y = (22 - 16) / 2
        {2, 1, {200 - 27 - 16, 3}},
        {3, 0, {6, 3}},
        {4, 0, {6, 9}},
        {8, 0, {92, 6}},
    };
    for (const auto &c : cases) {
        frame->setStyle(c.style);
        frame->setIconAlignment(c.iconAlignment);
        // For style 1 with left alignment the table's own point is replaced by (6, 6), the value
        // its comment works out. The other rows are used as written.
        const QPoint expected = c.style == 1 && c.iconAlignment == 0 ? QPoint(6, 6) : c.at;
        EXPECT_EQ(frame->iconPosition(), expected) << c.style << "/" << c.iconAlignment;
        EXPECT_EQ(px(expected.x() + 8, expected.y() + 8), rgb(255, 0, 0)) << c.style;
    }
    frame->setStyle(0);
    // Style 0 reports (-1, -1) as the icon position, meaning no icon is placed.
    EXPECT_EQ(frame->iconPosition(), QPoint(-1, -1)); // the plain box draws none
    frame->setStyle(3);
    frame->setEnabled(false);
    // The pixel is read after disabling, so it shows the greyed icon: red's 255 weighted by 0.30
    // gives 76.5, rounded to 76.
    const Colour grey = px(frame->iconPosition().x() + 8, frame->iconPosition().y() + 8);
    EXPECT_EQ(grey, rgb(76, 76, 76)); // 0.30 x 255 = 76.5, the half to the even neighbour
}

TEST_F(GroupFrame, DisablingGreysTheFrameAndTheControlsInside)
{
    // Two plain child widgets stand for controls placed inside the frame. Qt disables children
    // along with their parent.
    auto *inner = new QWidget(frame);
    auto *other = new QWidget(frame);
    frame->setStyle(0);
    frame->setEnabled(false);
    EXPECT_FALSE(inner->isEnabled());
    EXPECT_FALSE(other->isEnabled());
    const qxFrames::WorkingColours c = frame->workingColours();
    // While disabled, the outline and text come from TranslateColor of these codes. The pixel
    // check confirms the outline is drawn in that colour, and re-enabling brings back the enabled
    // 195,195,195.
    EXPECT_EQ(c.outline, gdi::TranslateColor(0x8000000B));
    EXPECT_EQ(c.text, gdi::TranslateColor(gdi::SysGrayText));
    EXPECT_EQ(px(0, 60), gdi::TranslateColor(0x8000000B));
    frame->setEnabled(true);
    EXPECT_TRUE(inner->isEnabled());
    EXPECT_TRUE(other->isEnabled());
    EXPECT_EQ(px(0, 60), rgb(195, 195, 195));
}

TEST_F(GroupFrame, ThemesAndTheCustomPair)
{
    // The built-in themes, checked through the middle colour the frame reports after each
    // setThemeColor.
    for (int theme : {0, 1, 2, 3, 4, 9}) {
        frame->setThemeColor(theme);
        const auto t = qxFrames::themeTriple(theme);
        EXPECT_EQ(frame->currentTriple().middle, t.middle) << theme;
    }
    EXPECT_EQ(qxFrames::themeTriple(9).middle, rgb(153, 151, 180));
    // Theme 5 takes its colours from the properties instead: ColorFrom gives middle, ColorTo gives
    // light and FrameColor gives dark.
    frame->setThemeColor(5);
    frame->setColorFrom(rgb(10, 20, 30));
    frame->setColorTo(rgb(40, 50, 60));
    frame->setFrameColor(rgb(1, 2, 3));
    EXPECT_EQ(frame->currentTriple().middle, rgb(10, 20, 30));
    EXPECT_EQ(frame->currentTriple().light, rgb(40, 50, 60));
    EXPECT_EQ(frame->currentTriple().dark, rgb(1, 2, 3));
    // Writing a style applies its preset, which puts the theme back to 0, whose dark colour is
    // navy.
    frame->setStyle(1); // theme 0 again
    EXPECT_EQ(frame->currentTriple().dark, rgb(0, 0, 128));
}

// Only the panel style with rounded corners cuts the window region, leaving its corner pixel out.
// Without rounding, or in another style, the region is the whole 200 x 120 rectangle.
TEST_F(GroupFrame, PanelRegionFollowsRoundedCorner)
{
    frame->setStyle(8);
    EXPECT_FALSE(frame->windowRegion().contains(0, 0));
    EXPECT_TRUE(frame->windowRegion().contains(100, 60));
    frame->setRoundedCorner(false);
    EXPECT_EQ(frame->windowRegion(), gdi::Region::rect(0, 0, 200, 120));
    frame->setStyle(1);
    frame->setRoundedCorner(true);
    EXPECT_EQ(frame->windowRegion(), gdi::Region::rect(0, 0, 200, 120));
}

TEST_F(GroupFrame, KeptAtLeastItsSmallestSize)
{
    frame->resize(10, 10);
    // Asking for 10 x 10 is raised to the smallest size rather than refused.
    EXPECT_EQ(frame->size(), QSize(47, 27)); // 700 x 400 twips at 15 per pixel
}

TEST_F(GroupFrame, StoredPropertiesRoundTrip)
{
    form::PropertyBag fresh;
    // A fresh frame written to a bag stores only the properties that differ from the read
    // defaults.
    frame->WriteProperties(fresh);
    // A new frame differs from the read defaults only in its header gradient.
    EXPECT_EQ(fresh.names(), QStringList{QStringLiteral("HeaderStyle")});

    frame->setStyle(6);
    frame->setCaption(QStringLiteral("分组"));
    frame->setThemeColor(3);
    frame->setTxtBoxShadow(1);
    form::PropertyBag bag;
    frame->WriteProperties(bag);
    qxFrames *copy = make(QStringLiteral("Frame1"));
    // The copy reads what the first frame wrote and writes it back. Equal JSON shows no property
    // is lost or changed on the way.
    copy->ReadProperties(bag);
    form::PropertyBag again;
    copy->WriteProperties(again);
    EXPECT_EQ(again.toJson(), bag.toJson());
    EXPECT_EQ(copy->Style(), 6);
    // Reading Style 6 does not reapply that style's preset, so the caption-box colour stays the
    // one stored in the bag.
    EXPECT_EQ(copy->TextBoxColor(), rgb(0, 0, 166)); // the stored colour, not re-preset

    // An empty store gives the read defaults: flat header, caption the control's name.
    qxFrames *bare = make(QStringLiteral("Frame9"));
    // An empty bag leaves every property at its read default.
    bare->ReadProperties(form::PropertyBag());
    EXPECT_EQ(bare->HeaderStyle(), 0);
    EXPECT_EQ(bare->Caption(), QStringLiteral("Frame9"));
    EXPECT_EQ(bare->FillColor(), kFace);
}

// Every style, enabled and disabled, with an icon and a caption, for people to look at.
TEST_F(GroupFrame, Screenshots)
{
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    {
        // The painter lives in its own scope so it ends before setPicture copies the image.
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(230, 120, 20));
        p.setPen(QColor(120, 50, 0));
        p.drawEllipse(1, 1, 14, 14);
    }
    const QString dir = testsupport::buildDir() + QStringLiteral("/screenshots/controls");
    ASSERT_TRUE(QDir().mkpath(dir));
    // One row per style, 130 pixels apart, and two columns 210 apart, enabled then disabled, with
    // a 10-pixel margin.
    QImage sheet(2 * 210 + 10, qxFrames::StyleCount * 130 + 10, QImage::Format_RGB32);
    sheet.fill(gdi::toQColor(kFace));
    QPainter painter(&sheet);
    for (int style = 0; style < qxFrames::StyleCount; ++style) {
        for (int disabled = 0; disabled < 2; ++disabled) {
            // Each pass re-enables the frame before writing style, caption and picture, then sets
            // the column's state, so both columns start from the same frame.
            frame->setEnabled(true);
            frame->setStyle(style);
            frame->setCaption(QStringLiteral("分组 %1").arg(style));
            frame->setPicture(icon);
            frame->setEnabled(!disabled);
            painter.drawImage(10 + disabled * 210, 10 + style * 130, frame->canvas().image());
        }
    }
    // Ends painting on the sheet before saving it.
    painter.end();
    ASSERT_TRUE(sheet.save(dir + QStringLiteral("/group-frames.png")));
}

} // namespace
