/*
 * Drives the qxForms frame control through its properties, drawing, caption buttons, system menu,
 * sizing grips, window states and error log. The FrameTest fixture owns a form widget, its
 * WidgetFormHost and a temporary folder. load() places a frame on the form, records message boxes
 * in boxes instead of showing them, points the error log at the folder, reads a property bag and
 * shows the form. Events are delivered synchronously with sendEvent, and colours are read from the
 * frame's own drawing surface through px(), so the expectations do not depend on a window manager
 * or screen grabs.
 */
#include "support/testsupport.h"
#include "ui/form/widgetformhost.h"
#include "ui/frame/qxforms.h"
#include "ui/gdi/rounding.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>

#include <memory>

using gdi::rgb;
using frame::CaptionButton;
using frame::qxForms;
using frame::SystemMenu;
using frame::TitleBarPainter;

namespace {

// A control with a stored background colour, as the drawn controls have.
class ColouredControl : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE setBackColor)
public:
    using QWidget::QWidget;
    quint32 BackColor() const { return m_back; }
    void setBackColor(quint32 c) { m_back = c; }

private:
    // The default matters in the background test: only a control still at this default is
    // recoloured, while one set to SysWindow keeps its colour.
    quint32 m_back = gdi::SysButtonFace;
};

// One recorded message box; the fixture appends them in the order they are raised.
struct Box {
    QString title, text;
};

class FrameTest : public ::testing::Test
{
protected:
    // QTemporaryDir replaces the XXXXXX with a unique suffix and deletes the folder when the
    // fixture ends.
    QTemporaryDir dir{testsupport::buildDir() + QStringLiteral("/frame-test-XXXXXX")};
    std::unique_ptr<QWidget> form = std::make_unique<QWidget>();
    // The host wraps form.get(), so it must be declared after form. The destructor then deletes
    // the form, and with it the frame, while the host still exists.
    std::unique_ptr<form::WidgetFormHost> host = std::make_unique<form::WidgetFormHost>(form.get());
    // The frame is a Qt child of the form, so the form's deletion frees it; this pointer never
    // owns it.
    qxForms *frame = nullptr;
    std::vector<Box> boxes;

    // The form goes first: closing it still reaches the frame, which asks its host.
    ~FrameTest() override { form.reset(); }

    // Defaults: an empty bag (every property at its read default), Chinese captions, and the form
    // shown.
    void load(const form::PropertyBag &bag = form::PropertyBag(), const QString &language = QStringLiteral("Chinese"),
              bool show = true)
    {
        // This fixed geometry is what later tests compare restores and moves against.
        form->setGeometry(50, 60, 400, 300);
        frame = new qxForms(host.get(), form.get());
        frame->setLanguage(language);
        frame->setMessageBox([this](const QString &t, const QString &m, bool) { boxes.push_back({t, m}); });
        // The folder is set before ReadProperties, so errors raised while loading are also written
        // into the temporary folder.
        frame->errorLog().setFolder(dir.path());
        frame->ReadProperties(bag);
        if (show)
            form->show();
    }
    void activate(bool on)
    {
        // Activation is sent directly because a test cannot rely on the window system granting
        // focus.
        QEvent e(on ? QEvent::WindowActivate : QEvent::WindowDeactivate);
        QApplication::sendEvent(form.get(), &e);
    }
    void mouse(QWidget *w, QEvent::Type type, QPoint p, Qt::MouseButton button = Qt::LeftButton,
               Qt::MouseButtons buttons = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The global position is derived from the target widget, so handlers that use either
        // coordinate see consistent values.
        QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, buttons, mods);
        QApplication::sendEvent(w, &e);
    }
    void click(QPoint p)
    {
        mouse(frame, QEvent::MouseButtonPress, p);
        // After a release no buttons are still held, hence NoButton in the buttons mask.
        mouse(frame, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    QPoint buttonCentre(int i) const
    {
        const CaptionButton &b = frame->captionButton(i);
        // The centre uses integer halves of the button's width and height.
        return QPoint(b.left + b.width / 2, b.top + b.height / 2);
    }
    // Reads the frame's off-screen surface, where all its drawing lands.
    gdi::Colour px(int x, int y) const { return frame->surface().pixel(x, y); }
};

TEST_F(FrameTest, StoredPropertiesRoundTripWithTheirDefaults)
{
    form::PropertyBag bag;
    // Written as lowercase "style" on purpose, to exercise the case-insensitive read.
    bag.writeProperty(QStringLiteral("style"), 3); // stored names match in any case
    bag.writeColour(QStringLiteral("ColorFrom"), 0x112233, 0);
    bag.writeProperty(QStringLiteral("CloseButton"), false);
    bag.writeProperty(QStringLiteral("IconSize"), 24);
    bag.writeColour(QStringLiteral("CustomBackColor"), 0x80000005u, 0);
    load(bag);
    EXPECT_EQ(frame->Style(), 3);
    // ThemeColor is absent from the bag, so it takes its read default of 6.
    EXPECT_EQ(frame->ThemeColor(), 6); // absent: follow the system
    EXPECT_EQ(frame->ColorFrom(), 0x112233u);
    EXPECT_EQ(frame->CustomBackColor(), 0x80000005u);
    EXPECT_FALSE(frame->CloseButton());
    EXPECT_TRUE(frame->MaxButton());

    form::PropertyBag out;
    frame->WriteProperties(out);
    // Only values that differ from their defaults are written, in the frame's own order rather
    // than the order they were read. ThemeColor (still 6) and MaxButton (still true) are therefore
    // absent.
    EXPECT_EQ(out.names(), (QStringList{"ColorFrom", "CloseButton", "CustomBackColor", "Style", "IconSize"}));
    // A second frame without a parent reads that output and must write back identical JSON, so a
    // load and save loses nothing.
    qxForms again(host.get(), nullptr);
    again.setMessageBox([](const QString &, const QString &, bool) {});
    again.ReadProperties(out);
    form::PropertyBag out2;
    again.WriteProperties(out2);
    EXPECT_EQ(out2.toJson(), out.toJson());

    // A newly placed control starts with theme 0, which is then stored (the read default is 6).
    qxForms fresh(host.get(), nullptr);
    // InitProperties sets up a newly placed control. Its theme 0 differs from the read default of
    // 6, so ThemeColor is the one name stored.
    fresh.InitProperties();
    EXPECT_EQ(fresh.ThemeColor(), 0);
    form::PropertyBag freshBag;
    fresh.WriteProperties(freshBag);
    EXPECT_EQ(freshBag.names(), QStringList{"ThemeColor"});
}

TEST_F(FrameTest, WithoutMaximiseButtonAStoredStateLoadsNormal)
{
    // Both stored non-normal states, 1 and 2, must come back as 0 when MaxButton is false.
    for (int state : {1, 2}) {
        SCOPED_TRACE(state);
        form::PropertyBag bag;
        bag.writeProperty(QStringLiteral("WindowState"), state);
        bag.writeProperty(QStringLiteral("MaxButton"), false);
        qxForms f(host.get(), nullptr);
        f.setMessageBox([](const QString &, const QString &, bool) {});
        f.ReadProperties(bag);
        EXPECT_EQ(f.WindowState(), 0);
    }
}

TEST_F(FrameTest, TitleBarHeightAndButtonsFollowStyleAndIconSize)
{
    struct Case {
        int style, iconSize, H, buttonTop;
    };
    // Each row: style, icon size, title-bar height, Close button's top. Styles 0 and 5 keep the
    // bar at the caption height (icon + 15); style 1 adds 10. For example, a 32 icon gives 47, or
    // 57 in style 1.
    const Case cases[] = {{0, 16, 31, 8}, {1, 16, 41, 16}, {5, 16, 31, 8}, {0, 32, 47, 16}, {1, 32, 57, 24}};
    load();
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("style %1 icon %2").arg(c.style).arg(c.iconSize).toStdString());
        // The setters relayout at once; no reload is needed between cases.
        frame->setStyle(c.style);
        frame->setIconSize(short(c.iconSize));
        EXPECT_EQ(frame->captionHeight(), c.iconSize + 15);
        EXPECT_EQ(frame->titleBarHeight(), c.H);
        EXPECT_EQ(frame->captionButton(0).top, c.buttonTop);
    }
}

TEST_F(FrameTest, CaptionButtonPositionsAndHitTest)
{
    load();
    ASSERT_EQ(frame->width(), 400);
    // Each further button sits 21 pixels left of the previous one: 376, 355, 334.
    EXPECT_EQ(frame->captionButton(0).left, 376); // SW - 3 - 21
    EXPECT_EQ(frame->captionButton(1).left, 355);
    EXPECT_EQ(frame->captionButton(2).left, 334);
    struct Case {
        QPoint p;
        int index;
    };
    // strict bounds: left < x < left + 18, top < y < top + 18 (top 8)
    const Case cases[] = {{{377, 9}, 0}, {{376, 9}, -1}, {{393, 25}, 0}, {{394, 9}, -1}, {{377, 8}, -1},
                          {{377, 26}, -1}, {{360, 15}, 1}, {{340, 15}, 2}, {{200, 15}, -1}};
    // With top 8 and the strict bounds, x 377 to 393 and y 9 to 25 hit Close, while 376, 394, y 8
    // and y 26 all miss. 360 falls inside Maximise (355 to 373) and 340 inside Minimise (334 to
    // 352).
    for (const Case &c : cases)
        EXPECT_EQ(frame->hitTest(c.p.x(), c.p.y()), c.index) << c.p.x() << "," << c.p.y();

    // Hidden buttons close the gap: without Minimise, Close and Maximise keep their places;
    // without Close, Maximise takes the rightmost place.
    frame->setMinButton(false);
    // Once Minimise is hidden, its old place at x 340 hits nothing.
    EXPECT_EQ(frame->hitTest(340, 15), -1);
    frame->setCloseButton(false);
    // Maximise moves to Close's place but keeps index 1: indexes name buttons, not positions.
    EXPECT_EQ(frame->captionButton(1).left, 376);
    // x 377, y 9 is just inside the 376 place, now hit as button 1.
    EXPECT_EQ(frame->hitTest(377, 9), 1);
}

TEST_F(FrameTest, ThemeAndInactiveColoursAtKnownPixels)
{
    form::PropertyBag bag;
    bag.writeProperty(QStringLiteral("ThemeColor"), 0);
    load(bag);
    const int H = frame->titleBarHeight();
    struct Case {
        const char *name;
        bool active;
        gdi::Colour outline;      // outer frame line
        gdi::Colour innerOutline; // third outline: the dark colour shaded towards black
    };
    // The inner outline roughly halves each channel of the outline: 19, 97, 156 become 10, 49, 78.
    // Inactive mixes 190/255 of the theme colour with 65/255 of white, so red 19 gives 19*190/255
    // + 65 ≈ 79, and green 97 gives ≈ 137.
    const Case cases[] = {
        {"active", true, rgb(19, 97, 156), rgb(10, 49, 78)},
        {"inactive: 190/255 theme colour, 65/255 white", false, rgb(79, 137, 181), rgb(40, 69, 91)},
        {"active again", true, rgb(19, 97, 156), rgb(10, 49, 78)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The third case checks that reactivation restores the active colours rather than keeping
        // the inactive ones.
        activate(c.active);
        EXPECT_EQ(px(0, H + 40), c.outline);
        EXPECT_EQ(px(1, H + 40), c.outline);
        EXPECT_EQ(px(2, H + 40), c.innerOutline);
        EXPECT_EQ(px(399, H + 40), c.outline);
        EXPECT_EQ(px(200, 299), c.outline);
        // No icon is set here, so the left edge at mid-bar shows the outline colour.
        EXPECT_EQ(px(0, H / 2), c.outline);     // the bar's outline, all dynamic without an icon
        EXPECT_EQ(px(2, H + 1), c.outline);     // corner pixels
        EXPECT_EQ(px(4, H + 1), c.innerOutline);
        EXPECT_EQ(px(200, H), c.innerOutline);  // shadow line
        EXPECT_EQ(px(200, 150), rgb(240, 240, 240)); // button-face background
    }

    // Theme 6 follows the system: no visual styles gives theme 0; a known scheme its pair; an
    // unknown scheme keeps the pair there was.
    frame->setThemeColor(2);
    frame->setSystemTheme(true, QStringLiteral("Luna-ish"));
    frame->setThemeColor(6);
    EXPECT_EQ(frame->darkColor(), rgb(63, 93, 56));
    frame->setSystemTheme(true, QStringLiteral("Metallic"));
    // Switching to 1 and back to 6 forces a fresh look-up, so the Metallic pair comes from the
    // scheme and not from a kept value.
    frame->setThemeColor(1);
    frame->setThemeColor(6);
    EXPECT_EQ(frame->darkColor(), rgb(95, 95, 111));
    // Without visual styles, theme 6 yields theme 0's colours and reports the scheme name as
    // "Classic".
    frame->setSystemTheme(false, QString());
    frame->setThemeColor(2);
    frame->setThemeColor(6);
    EXPECT_EQ(frame->darkColor(), rgb(19, 97, 156));
    EXPECT_EQ(frame->systemThemeName(), "Classic");

    // ColorFrom recolours at once under the custom theme, and is only stored under another.
    frame->setThemeColor(5);
    frame->setColorFrom(rgb(1, 2, 3));
    EXPECT_EQ(frame->darkColor(), rgb(1, 2, 3));
    // The custom colour is also repainted immediately; the outer frame line shows it.
    EXPECT_EQ(px(0, H + 40), rgb(1, 2, 3));
    frame->setThemeColor(0);
    frame->setColorFrom(rgb(9, 9, 9));
    // Under theme 0 the drawn colour stays the theme's own, while the stored ColorFrom still
    // changes.
    EXPECT_EQ(frame->darkColor(), rgb(19, 97, 156));
    EXPECT_EQ(frame->ColorFrom(), rgb(9, 9, 9));
}

// The caption buttons' glyphs by style and look, the bar's gradient centre and the caption's
// shadow copy, at points the drawing rules fix.
TEST_F(FrameTest, TitleBarGlyphsAndLooks)
{
    // Magenta does not occur in the theme colours, so any pixel in that colour comes from the
    // icon.
    const gdi::Colour iconColour = rgb(255, 0, 255);
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(gdi::toQColor(iconColour));
    host->setIcon(icon);
    form::PropertyBag bag;
    bag.writeProperty(QStringLiteral("ThemeColor"), 0);
    load(bag);
    activate(true);
    const gdi::Colour dark = frame->darkColor(), light = frame->lightColor();
    struct Glyph {
        int button;
        QPoint at; // relative to the button's left and top
        bool ink;  // glyph colour there, or not
        const char *what;
    };
    // Each point is relative to the button's left and top. Points with ink false mark where a
    // glyph stops, such as a line's excluded end point.
    const Glyph glyphs[] = {
        {0, {5, 13}, true, "Close: the cross's lower-left end"},
        {0, {10, 9}, true, "Close: the cross's middle"},
        {0, {14, 14}, false, "Close: a line's end point is not drawn"},
        {1, {4, 5}, true, "Maximise: double top edge"},
        {1, {14, 10}, true, "Maximise: right side at 4 + 10"},
        {1, {15, 10}, false, "Maximise: nothing right of it"},
        {1, {9, 14}, true, "Maximise: bottom at 6 + 8"},
        {2, {5, 11}, true, "Minimise: bar from x 5"},
        {2, {13, 13}, true, "Minimise: three rows"},
        {2, {14, 12}, false, "Minimise: to x 13"},
    };
    for (int style = 0; style < 6; ++style) {
        SCOPED_TRACE(style);
        frame->setStyle(style);
        // Styles 2 and 5 draw light glyphs on their dark bar.
        const gdi::Colour glyph = (style == 2 || style == 5) ? light : dark;
        for (const Glyph &g : glyphs) {
            const CaptionButton &b = frame->captionButton(g.button);
            const gdi::Colour got = px(b.left + g.at.x(), b.top + g.at.y());
            if (g.ink)
                EXPECT_EQ(got, glyph) << g.what;
            else
                EXPECT_NE(got, glyph) << g.what;
        }
        // The icon at x 9, centred in the bar (half rounds to even): top 10 of a 31-pixel bar,
        // 18 in style 1's 41-pixel bar.
        const int iconTop = style == 1 ? 18 : 10;
        // The 16x16 icon covers x 9 to 24 and y iconTop to iconTop + 15. The first two checks take
        // opposite corners inside it; the next three take neighbours just outside.
        EXPECT_EQ(px(9, iconTop), iconColour);
        EXPECT_EQ(px(24, iconTop + 15), iconColour);
        EXPECT_NE(px(8, iconTop), iconColour);
        EXPECT_NE(px(9, iconTop - 1), iconColour);
        EXPECT_NE(px(25, iconTop + 16), iconColour);
        // Pressed: one pixel right and down, glyph in the dark colour.
        const CaptionButton &close = frame->captionButton(0);
        mouse(frame, QEvent::MouseButtonPress, buttonCentre(0));
        // Pressing shifts the cross by one pixel: its lower-left end moves from (5, 13) to (6,
        // 14), in the dark colour in every style.
        EXPECT_EQ(px(close.left + 6, close.top + 14), dark);
        EXPECT_NE(px(close.left + 5, close.top + 13), dark);
        // Moving off the button before releasing at a point on no button cancels the press, so
        // Close does not hide the form before the next style is drawn.
        mouse(frame, QEvent::MouseMove, QPoint(200, 150), Qt::NoButton, Qt::LeftButton);
        mouse(frame, QEvent::MouseButtonRelease, QPoint(200, 150), Qt::LeftButton, Qt::NoButton);
    }

    // Style 0's bar: a cylinder from dark at the edges to light 1 / 5.01 of the way down; the
    // last line of its first half is one step short of light.
    frame->setStyle(0);
    const int H = frame->titleBarHeight();
    // For H = 31: N = roundHalfEven(32 / 5.01) = roundHalfEven(6.39) = 6, and each channel is
    // taken 5/6 of the way from dark to light. That colour is expected on row N - 2 = 4.
    const int N = gdi::roundHalfEven((H + 1) / 5.01);
    auto step = [&](int a, int b) { return gdi::roundHalfEven(a + double(b - a) * (N - 1) / N); };
    const gdi::Colour peak = rgb(step(gdi::redOf(dark), gdi::redOf(light)), step(gdi::greenOf(dark), gdi::greenOf(light)),
                                 step(gdi::blueOf(dark), gdi::blueOf(light)));
    EXPECT_EQ(px(200, N - 2), peak);

    // The caption's shadow copy in the dark colour shaded towards black, except in styles 2 and 5.
    form->setWindowTitle(QStringLiteral("HHHH"));
    // A weight of 128 mixes the dark colour roughly half and half with black, as in the inner
    // outline above.
    const gdi::Colour shade = gdi::blend(dark, gdi::Black, 128);
    for (int style = 0; style < 6; ++style) {
        frame->setStyle(style);
        // Refresh(true) redraws with the new title, so the scan sees the current caption.
        frame->Refresh(true);
        bool shadow = false;
        // The scan stops at the first pixel in the shadow colour; one hit is enough.
        for (int y = 0; y < frame->titleBarHeight() && !shadow; ++y)
            for (int x = 9; x < 120 && !shadow; ++x)
                shadow = px(x, y) == shade;
        EXPECT_EQ(shadow, style != 2 && style != 5) << style;
    }
}

TEST_F(FrameTest, CaptionIsTrimmedWithDots)
{
    QFont f = QApplication::font();
    f.setBold(true);
    const QString text = QStringLiteral("Tarvo网络资源下载 v1.2.0108");
    const int full = gdi::Canvas::textWidth(f, text);
    // Text that fits in its full width comes back unchanged, with no dots.
    EXPECT_EQ(TitleBarPainter::TrimWord(text, full, f), text);
    const QString cut = TitleBarPainter::TrimWord(text, full / 2, f);
    EXPECT_TRUE(cut.endsWith(QLatin1String("...")));
    // The trimmed form is a prefix of the text, without its last three characters, plus "...".
    EXPECT_TRUE(text.startsWith(cut.chopped(3)));
    EXPECT_LE(gdi::Canvas::textWidth(f, cut), full / 2);
    // The result is the longest possible: a prefix one character longer, plus dots, would no
    // longer fit. cut.size() - 2 is the kept prefix length plus one.
    EXPECT_GT(gdi::Canvas::textWidth(f, text.left(cut.size() - 2) + QLatin1String("...")), full / 2);
    const int oneChar = gdi::Canvas::textWidth(f, QStringLiteral("T..."));
    // When even the first character with dots does not fit, the result is an empty string rather
    // than bare dots.
    EXPECT_EQ(TitleBarPainter::TrimWord(text, oneChar - 1, f), QString());
    EXPECT_EQ(TitleBarPainter::TrimWord(text, oneChar, f), QStringLiteral("T..."));
}

TEST_F(FrameTest, MenuCaptionsByLanguage)
{
    struct Case {
        QString language;
        QStringList captions; // entries 0, 3, 4, 6, 8
        QString minTip, closeTip;
    };
    // Spanish gets its own captions with short tooltips. English gets the same Chinese captions as
    // Chinese.
    const Case cases[] = {
        {"Spanish", {"Restaurar", "Minimizar", "Maximizar", "Cerrar            Alt+F4", "Siempre Visible"}, "Min", "Ce"},
        {"English", {"还原(&R)", "最小化(&X)", "最大化(&N)", "关闭(&C)            Alt+F4", "总在最前面"}, "最小化", "关闭"},
        {"Chinese", {"还原(&R)", "最小化(&X)", "最大化(&N)", "关闭(&C)            Alt+F4", "总在最前面"}, "最小化", "关闭"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        // A frame without a parent form still builds its menu and buttons once ReadProperties
        // runs.
        qxForms f(host.get(), nullptr);
        f.setLanguage(c.language);
        f.setMessageBox([](const QString &, const QString &, bool) {});
        f.ReadProperties(form::PropertyBag());
        QStringList got;
        // Indexes 1, 2, 5 and 7 are skipped; 5 reads "-" elsewhere in this file.
        for (int i : {0, 3, 4, 6, 8})
            got << f.GetMenuItemValue(i, 0).toString();
        EXPECT_EQ(got, c.captions);
        EXPECT_EQ(f.captionButton(2).toolTip, c.minTip);
        EXPECT_EQ(f.captionButton(0).toolTip, c.closeTip);
    }
}

TEST_F(FrameTest, MenuCaptionTooltipsStayWholeThroughResizeAndStateChanges)
{
    load();
    // Index 6 is Close and index 3 is Minimise; their custom captions also become the tooltips of
    // buttons 0 and 2.
    frame->SetqxFormsMenuCaption(6, QStringLiteral("Close the window"));
    frame->SetqxFormsMenuCaption(3, QStringLiteral("Minimise it"));
    // Resizing and a maximise-restore cycle both relayout the buttons; the tooltips must survive
    // each of them.
    form->resize(420, 310);
    frame->mnuSyst_Click(4); // maximise
    frame->mnuSyst_Click(0); // restore
    form->resize(380, 290);
    EXPECT_EQ(frame->captionButton(0).toolTip, QStringLiteral("Close the window"));
    EXPECT_EQ(frame->captionButton(2).toolTip, QStringLiteral("Minimise it"));
    // The border set-up derives them from the menu captions again.
    frame->setMinButton(true);
    EXPECT_EQ(frame->captionButton(2).toolTip, QStringLiteral("Min"));
}

TEST_F(FrameTest, MenuEntriesAddedModifiedRemoved)
{
    load();
    std::vector<std::pair<short, QString>> selected;
    QObject::connect(frame, &qxForms::MenuItemSelected, [&](short i, const QString &c) { selected.emplace_back(i, c); });
    // Adding to the 9 fixed entries inserts a separator at 9 and the new entry at 10, giving 11.
    frame->FormMenuAdd(QStringLiteral("关于"), true);
    ASSERT_EQ(frame->systemMenu().count(), 11);
    EXPECT_EQ(frame->GetMenuItemValue(9, 0).toString(), "-");
    // An empty caption leaves the entry's text as it is; property 1 becomes false and property 2
    // true.
    frame->ModifyAddedMenu(10, QString(), false, true, true);
    EXPECT_EQ(frame->GetMenuItemValue(10, 0).toString(), "关于");
    EXPECT_FALSE(frame->GetMenuItemValue(10, 1).toBool());
    EXPECT_TRUE(frame->GetMenuItemValue(10, 2).toBool()); // property 2: the check mark
    // Index 6 lies among the fixed entries, so the call changes nothing and the entry stays
    // enabled.
    frame->ModifyAddedMenu(6, QStringLiteral("x"), false, false, false); // fixed entries are protected
    EXPECT_TRUE(frame->GetMenuItemValue(6, 1).toBool());
    // A click on an added entry is reported through MenuItemSelected with its index and caption.
    frame->mnuSyst_Click(10);
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].first, 10);
    EXPECT_EQ(selected[0].second, "关于");
    frame->FormMenuRemove(10); // the separator left last goes too
    EXPECT_EQ(frame->systemMenu().count(), 9);

    // Captions: only indexes 0-4, 6, 8 and never empty; Close keeps its suffix and sets the tooltip.
    frame->SetqxFormsMenuCaption(5, QStringLiteral("x"));
    frame->SetqxFormsMenuCaption(7, QStringLiteral("x"));
    frame->SetqxFormsMenuCaption(6, QString());
    EXPECT_EQ(frame->GetMenuItemValue(5, 0).toString(), "-");
    EXPECT_EQ(frame->GetMenuItemValue(6, 0).toString(), "关闭(&C)            Alt+F4");
    // The caption is followed by the fixed spacing and Alt+F4 suffix, while the tooltip takes the
    // caption alone.
    frame->SetqxFormsMenuCaption(6, QStringLiteral("退出"));
    EXPECT_EQ(frame->GetMenuItemValue(6, 0).toString(), "退出            Alt+F4");
    EXPECT_EQ(frame->captionButton(0).toolTip, "退出");
}

TEST_F(FrameTest, AlwaysOnTopTwiceReturnsToNormal)
{
    load();
    frame->mnuSyst_Click(SystemMenu::AlwaysOnTop);
    // The flag change goes through the form's window flags, and the entry at index 8 shows a check
    // mark.
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(frame->GetMenuItemValue(8, 2).toBool());
    // Qt hides a widget whose window flags change, so the form must be shown again for this to
    // hold.
    EXPECT_TRUE(form->isVisible());
    frame->mnuSyst_Click(SystemMenu::AlwaysOnTop);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(frame->GetMenuItemValue(8, 2).toBool());
}

TEST_F(FrameTest, MaximiseToWorkAreaAndRestoreBounds)
{
    load();
    const QRect normal = form->geometry();
    ASSERT_EQ(normal, QRect(50, 60, 400, 300));
    const QRect work = form->screen()->availableGeometry();

    // Maximise fills the screen's available geometry, not its full geometry.
    click(buttonCentre(1)); // the Maximise button
    EXPECT_EQ(frame->WindowState(), 2);
    EXPECT_EQ(form->geometry(), work);
    EXPECT_EQ(frame->size(), work.size());
    EXPECT_TRUE(frame->GetMenuItemValue(0, 1).toBool());  // Restore enabled
    EXPECT_FALSE(frame->GetMenuItemValue(4, 1).toBool()); // Maximise disabled
    mouse(frame, QEvent::MouseMove, buttonCentre(1), Qt::NoButton, Qt::NoButton);
    // While the window is maximised, button 1's tooltip names restore instead of maximise.
    EXPECT_EQ(frame->toolTip(), "向下还原");
    mouse(frame, QEvent::MouseMove, buttonCentre(2), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(frame->toolTip(), "最小化");

    // While maximised the title bar does not move the window.
    mouse(frame, QEvent::MouseButtonPress, QPoint(100, 10));
    mouse(frame, QEvent::MouseMove, QPoint(150, 40), Qt::NoButton, Qt::LeftButton);
    mouse(frame, QEvent::MouseButtonRelease, QPoint(150, 40), Qt::LeftButton, Qt::NoButton);
    // The drag is ignored while maximised, so the form stays exactly on the work area.
    EXPECT_EQ(form->geometry(), work);

    frame->mnuSyst_Click(SystemMenu::Restore);
    EXPECT_EQ(frame->WindowState(), 0);
    EXPECT_EQ(form->geometry(), normal);
    EXPECT_EQ(frame->size(), normal.size());

    // Moved and sized by the window system rather than by the frame: restore comes back there.
    const QRect moved(70, 90, 420, 310);
    form->setGeometry(moved);
    // processEvents delivers the move and resize from the window system, so the frame records them
    // as the bounds to restore to.
    QCoreApplication::processEvents();
    frame->mnuSyst_Click(SystemMenu::Maximise);
    EXPECT_EQ(form->geometry(), work);
    frame->mnuSyst_Click(SystemMenu::Restore);
    EXPECT_EQ(form->geometry(), moved);
    form->setGeometry(normal);
    QCoreApplication::processEvents();

    // A double click on the title bar toggles too.
    int dbl = 0;
    QObject::connect(frame, &qxForms::DblClick, [&] { ++dbl; });
    // The move before the double click reaches the frame first, as it would in a real double
    // click.
    mouse(frame, QEvent::MouseMove, QPoint(100, 10), Qt::NoButton, Qt::NoButton);
    mouse(frame, QEvent::MouseButtonDblClick, QPoint(100, 10));
    // Each double click toggles: the first maximises and the second restores. Both raise DblClick.
    EXPECT_EQ(form->geometry(), work);
    mouse(frame, QEvent::MouseButtonDblClick, QPoint(100, 10));
    EXPECT_EQ(form->geometry(), normal);
    EXPECT_EQ(dbl, 2);

    // Without a Maximise button a double click neither toggles nor raises DblClick.
    frame->setMaxButton(false);
    // With MaxButton false, nothing moves and the count stays at 2.
    mouse(frame, QEvent::MouseButtonDblClick, QPoint(100, 10));
    EXPECT_EQ(form->geometry(), normal);
    EXPECT_EQ(dbl, 2);
}

TEST_F(FrameTest, AStoredMaximisedStateIsAppliedWhenTheFormFirstMoves)
{
    form::PropertyBag bag;
    bag.writeProperty(QStringLiteral("WindowState"), 2);
    load(bag);
    // The stored state takes effect only once the shown form's first geometry events are
    // processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(form->geometry(), form->screen()->availableGeometry());
    EXPECT_EQ(frame->size(), form->size());
    EXPECT_TRUE(frame->GetMenuItemValue(SystemMenu::Restore, 1).toBool());
    frame->qxWindowState(false);
    // qxWindowState(false) toggles back to the geometry load() set.
    EXPECT_EQ(form->geometry(), QRect(50, 60, 400, 300));
}

TEST_F(FrameTest, TitleBarMovesTheWindow)
{
    load();
    mouse(frame, QEvent::MouseButtonPress, QPoint(100, 10));
    mouse(frame, QEvent::MouseMove, QPoint(130, 30), Qt::NoButton, Qt::LeftButton);
    mouse(frame, QEvent::MouseButtonRelease, QPoint(130, 30), Qt::LeftButton, Qt::NoButton);
    // A press at (100, 10) dragged to (130, 30) moves the form by (30, 20), from (50, 60) to (80,
    // 80).
    EXPECT_EQ(form->pos(), QPoint(80, 80));
    // The move also updates the remembered restore bounds to the host's new bounds.
    EXPECT_EQ(frame->restoreBounds(), host->bounds());
    // Below the title bar the frame is no handle.
    mouse(frame, QEvent::MouseButtonPress, QPoint(100, 100));
    mouse(frame, QEvent::MouseMove, QPoint(130, 130), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(form->pos(), QPoint(80, 80));
}

TEST_F(FrameTest, CaptionButtonPressDragAndRelease)
{
    load();
    int closeClick = 0;
    QObject::connect(frame, &qxForms::qxCloseClick, [&] { ++closeClick; });
    // Press on Close, drag to Minimise, release: nothing happens but Minimise drawn hot.
    mouse(frame, QEvent::MouseButtonPress, buttonCentre(0));
    // The press on Close is remembered even while the pointer later leaves that button.
    EXPECT_EQ(frame->pressedIndex(), 0);
    mouse(frame, QEvent::MouseMove, buttonCentre(2), Qt::NoButton, Qt::LeftButton);
    mouse(frame, QEvent::MouseButtonRelease, buttonCentre(2), Qt::LeftButton, Qt::NoButton);
    // Releasing over a different button clicks neither: Close is not raised and Minimise does not
    // minimise.
    EXPECT_EQ(closeClick, 0);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isMinimized());
    EXPECT_EQ(frame->pressedIndex(), -1);
    const CaptionButton &mini = frame->captionButton(2);
    const gdi::Colour outline = gdi::blend(frame->darkColor(), gdi::Black, 128);
    // The hot look draws an outline in the dark colour blended half with black along the button's
    // top row.
    EXPECT_EQ(px(mini.left + 5, mini.top), outline); // the hot look's outline
    EXPECT_EQ(frame->cursor().shape(), Qt::BitmapCursor); // the frame's own pointer image

    // Leaving the control redraws every button normal.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(frame, &leave);
    EXPECT_NE(px(mini.left + 5, mini.top), outline);
    EXPECT_EQ(frame->hotIndex(), -1);

    // A real click on Close raises qxCloseClick and unloads the form.
    click(buttonCentre(0));
    EXPECT_EQ(closeClick, 1);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(FrameTest, AltF4ClosesOnlyWithTheCloseButton)
{
    form::PropertyBag bag;
    bag.writeProperty(QStringLiteral("CloseButton"), false);
    load(bag);
    // With CloseButton false, Alt+F4 sent straight to the frame leaves the form open.
    QKeyEvent altF4(QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier);
    QApplication::sendEvent(frame, &altF4);
    EXPECT_TRUE(form->isVisible());
    // The same keys taken by the window system arrive as its close request, which is refused.
    ASSERT_TRUE(form->windowHandle());
    QCloseEvent request;
    QApplication::sendEvent(form->windowHandle(), &request);
    // The frame refuses a close request aimed at the form's native window by leaving the event
    // unaccepted.
    EXPECT_FALSE(request.isAccepted());
    EXPECT_TRUE(form->isVisible());

    frame->setCloseButton(true);
    QApplication::sendEvent(frame, &altF4);
    // With the button back, the same keys close the form.
    EXPECT_FALSE(form->isVisible());
    // The form is shown again so a close request has a window handle to reach.
    form->show();
    ASSERT_TRUE(form->windowHandle());
    QCloseEvent again;
    QApplication::sendEvent(form->windowHandle(), &again);
    EXPECT_TRUE(again.isAccepted());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(FrameTest, SizingGripsKeepTheirLimits)
{
    load();
    // The grips are created on the first mouse move over the frame.
    mouse(frame, QEvent::MouseMove, QPoint(200, 150), Qt::NoButton, Qt::NoButton); // creates the grips
    QWidget *right = frame->gripRight();
    QWidget *bottom = frame->gripBottom();
    ASSERT_TRUE(right && bottom);
    const int H = frame->titleBarHeight();
    // The right grip is 3 wide at x = width - 4 and runs from H + 9 down to 1 pixel above the
    // bottom. The bottom grip is 3 high at y = height - 4 and spans x 4 to 395.
    EXPECT_EQ(right->geometry(), QRect(396, H + 9, 3, 300 - (H + 10)));
    EXPECT_EQ(bottom->geometry(), QRect(4, 296, 392, 3));
    EXPECT_EQ(bottom->objectName(), "m_picBottom");

    // Lower part of the right grip: both directions; drag far up-left.
    const QPoint low(1, right->height() - 2);
    mouse(right, QEvent::MouseMove, low, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(right->cursor().shape(), Qt::SizeFDiagCursor);
    mouse(right, QEvent::MouseButtonPress, low);
    mouse(right, QEvent::MouseMove, QPoint(-300, -250), Qt::NoButton, Qt::LeftButton);
    mouse(right, QEvent::MouseButtonRelease, QPoint(-300, -250), Qt::LeftButton, Qt::NoButton);
    // The far drag is clamped to the minimum size: width 135, and height H + 20 (51 with the
    // 31-pixel bar).
    EXPECT_EQ(form->size(), QSize(135, H + 20));
    EXPECT_EQ(frame->size(), form->size());

    // The bottom grip away from the corner sizes the height only.
    mouse(frame, QEvent::MouseMove, QPoint(50, 50), Qt::NoButton, Qt::NoButton);
    mouse(bottom, QEvent::MouseMove, QPoint(10, 1), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(bottom->cursor().shape(), Qt::SizeVerCursor);
    mouse(bottom, QEvent::MouseButtonPress, QPoint(10, 1));
    mouse(bottom, QEvent::MouseMove, QPoint(10, 100), Qt::NoButton, Qt::LeftButton);
    mouse(bottom, QEvent::MouseButtonRelease, QPoint(10, 100), Qt::LeftButton, Qt::NoButton);
    // the grip sits at SH - 4; the mouse 100 below its top makes the height SH - 4 + 100 + 5
    EXPECT_EQ(form->size(), QSize(135, H + 20 + 101));
}

TEST_F(FrameTest, GripsDoNothingWhileMaximisedOrWithAFixedBorder)
{
    struct Case {
        const char *name;
        bool maximise;
        int borderStyle;
    };
    const Case cases[] = {{"maximised", true, 1}, {"fixed border", false, 0}, {"fixed border 2", false, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        form::PropertyBag bag;
        bag.writeProperty(QStringLiteral("BorderStyle"), c.borderStyle);
        load(bag);
        // Index 4 maximises, making the grips inert for this case.
        if (c.maximise)
            frame->mnuSyst_Click(4);
        mouse(frame, QEvent::MouseMove, QPoint(200, 150), Qt::NoButton, Qt::NoButton);
        QWidget *right = frame->gripRight();
        ASSERT_TRUE(right);
        const QSize before = form->size();
        const QPoint low(1, right->height() - 2);
        mouse(right, QEvent::MouseMove, low, Qt::NoButton, Qt::NoButton);
        // An inert grip keeps the arrow pointer instead of a sizing shape.
        EXPECT_EQ(right->cursor().shape(), Qt::ArrowCursor);
        mouse(right, QEvent::MouseButtonPress, low);
        mouse(right, QEvent::MouseMove, QPoint(-100, -80), Qt::NoButton, Qt::LeftButton);
        mouse(right, QEvent::MouseButtonRelease, QPoint(-100, -80), Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(form->size(), before);
        if (c.maximise)
            frame->mnuSyst_Click(0);
        // Deleting the frame lets the next load() build a fresh one on the same form; the pointer
        // is nulled so the form's later deletion does not reach it twice.
        delete frame;
        frame = nullptr;
    }
}

TEST_F(FrameTest, MinimiseAndTheSystemMenuFromTheMouse)
{
    load();
    std::vector<QPoint> menus;
    // The popup hook records where each menu would open and returns -1, meaning no entry was
    // chosen.
    frame->setMenuPopup([&](const QPoint &at, int) {
        menus.push_back(frame->mapFromGlobal(at));
        return -1;
    });
    const int H = frame->titleBarHeight();
    // Right click on the title bar away from the buttons, and a left press on the icon.
    mouse(frame, QEvent::MouseButtonPress, QPoint(200, H / 2), Qt::RightButton, Qt::RightButton);
    mouse(frame, QEvent::MouseButtonRelease, QPoint(200, H / 2), Qt::RightButton, Qt::NoButton);
    mouse(frame, QEvent::MouseButtonPress, QPoint(5, H / 2));
    mouse(frame, QEvent::MouseButtonRelease, QPoint(5, H / 2), Qt::LeftButton, Qt::NoButton);
    // Below the title bar neither does.
    mouse(frame, QEvent::MouseButtonPress, QPoint(200, H + 20), Qt::RightButton, Qt::RightButton);
    mouse(frame, QEvent::MouseButtonRelease, QPoint(200, H + 20), Qt::RightButton, Qt::NoButton);
    // Exactly two menus: the click below the title bar opened none.
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[0], QPoint(200, H / 2));
    EXPECT_EQ(menus[1], QPoint(3, H));

    // A double click below the title bar leaves the window as it is.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(200, H + 20), QPointF(frame->mapToGlobal(QPoint(200, H + 20))),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &dbl);
    // Unlike a title-bar double click, this one leaves the state at 0.
    EXPECT_EQ(frame->WindowState(), 0);

    // The Minimise button and the Minimise menu entry minimise.
    click(buttonCentre(2));
    // Both paths set the host's window state to 1. showNormal in between makes the second check
    // independent of the first.
    EXPECT_EQ(host->windowState(), 1);
    form->showNormal();
    frame->mnuSyst_Click(3);
    EXPECT_EQ(host->windowState(), 1);
}

TEST_F(FrameTest, ErrorLogShowsAndAppendsRecords)
{
    load();
    // The name and version are read when each record is written, so setting them after load()
    // still shows in the title and the file.
    QCoreApplication::setApplicationName(QStringLiteral("Tarvo"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.108"));
    const QString path = dir.path() + QStringLiteral("/ErrorLog.txt");
    ASSERT_FALSE(QFile::exists(path));
    frame->errorLog().log(398, QStringLiteral("说明 \"x\""), QStringLiteral("qxForms"), QStringLiteral("DrawTitleBar"));
    frame->errorLog().log(5, QString(), QStringLiteral("qxForms"), QStringLiteral("Let Style"));
    // Each logged error raises one message box.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, "Tarvo - ERROR");
    // Lines are separated by CRLF; the Description line is left out when the description is empty,
    // as in the second box.
    EXPECT_EQ(boxes[0].text, "Error occured: 398\r\nDescription: 说明 \"x\"\r\nModule: qxForms\r\nFunction: DrawTitleBar");
    EXPECT_EQ(boxes[1].text, "Error occured: 5\r\nModule: qxForms\r\nFunction: Let Style");

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Splitting on newlines and dropping empty parts gives one entry per record.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // A record holds a timestamp between #s, the number, a quoted description with inner quotes
    // doubled, module, function, "name vversion" and two more quoted fields. Only their quoting is
    // checked.
    const QRegularExpression record(QStringLiteral(
        "^#\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d#,398,\"说明 \"\"x\"\"\",\"qxForms\",\"DrawTitleBar\",\"Tarvo v1\\.2\\.108\",\"[^\"]*\",\"[^\"]*\"$"));
    EXPECT_TRUE(record.match(lines[0]).hasMatch()) << lines[0].toStdString();
    // An empty description is still written as an empty quoted field.
    EXPECT_TRUE(lines[1].contains(QLatin1String(",5,\"\",\"qxForms\",\"Let Style\",")));
}

TEST_F(FrameTest, BackgroundReachesTheOtherControls)
{
    // The controls are created before the frame, so they are present when the backgrounds change.
    auto *text = new ColouredControl(form.get());
    text->setObjectName(QStringLiteral("Text1"));
    text->setBackColor(gdi::SysWindow);
    auto *panel = new ColouredControl(form.get());
    panel->setObjectName(QStringLiteral("Panel1"));
    form::PropertyBag bag;
    bag.writeProperty(QStringLiteral("ThemeColor"), 0);
    bag.writeProperty(QStringLiteral("BackColorStyle"), 1);
    load(bag);
    activate(true);
    mouse(frame, QEvent::MouseMove, QPoint(200, 150), Qt::NoButton, Qt::NoButton); // grips exist
    // With BackColorStyle 1, changing all backgrounds recolours the panel (still at the
    // button-face default), the grips and the frame's own background. The text control set to
    // SysWindow keeps its colour.
    frame->setChangeAllBackgrounds(true);
    EXPECT_EQ(panel->BackColor(), rgb(221, 236, 254));
    EXPECT_EQ(text->BackColor(), gdi::SysWindow);
    EXPECT_EQ(frame->gripRight()->palette().color(QPalette::Window), QColor(19, 97, 156));
    EXPECT_EQ(px(200, 150), rgb(221, 236, 254));
}

TEST_F(FrameTest, RelayoutKeepsChildrenClearOfTheTitleBar)
{
    form->setGeometry(50, 60, 400, 300);
    // Here the frame is built by hand with child controls already in place and the form never
    // shown, so the relayout on ReadProperties can be seen.
    frame = new qxForms(host.get(), form.get());
    frame->setObjectName(QStringLiteral("qxForms1"));
    auto *a = new QWidget(frame);
    a->setObjectName(QStringLiteral("labA"));
    a->setGeometry(10, 5, 50, 20);
    auto *b = new QWidget(frame);
    b->setObjectName(QStringLiteral("labB"));
    b->setGeometry(10, 80, 50, 20);
    frame->setMessageBox([](const QString &, const QString &, bool) {});
    frame->ReadProperties(form::PropertyBag());
    // R is the reference line, the title-bar height + 20. The highest child (labA at 5) moves to
    // R, every child moves by the same R - 5, and the form grows by R - 5 as well.
    const int R = frame->titleBarHeight() + 20;
    EXPECT_EQ(a->y(), R);
    EXPECT_EQ(b->y(), 80 + R - 5);
    EXPECT_EQ(form->height(), 300 + R - 5);

    // Style 1 makes the bar 10 pixels taller: everything moves down, and back up again.
    const int h = form->height();
    frame->setStyle(1);
    // Style 1's 10 extra pixels shift every child and the form height by 10; style 2 takes them
    // back.
    EXPECT_EQ(a->y(), R + 10);
    EXPECT_EQ(form->height(), h + 10);
    frame->setStyle(2);
    EXPECT_EQ(a->y(), R);
    EXPECT_EQ(form->height(), h);

    // Controls far below the bar move up together until the highest stands on the reference
    // line (the title-bar height + 20) again.
    b->move(10, R + 200);
    a->move(10, R + 40);
    // Changing the icon size changes the bar height and triggers the relayout. labA at R + 40
    // rises to R2, and labB rises by the same R + 40 - R2.
    frame->setIconSize(20);
    const int R2 = frame->titleBarHeight() + 20;
    EXPECT_EQ(a->y(), R2);
    EXPECT_EQ(b->y(), R + 200 - (R + 40 - R2));

    // A frame without controls of its own leaves the form alone.
    QWidget bare;
    bare.setGeometry(0, 0, 300, 200);
    form::WidgetFormHost bareHost(&bare);
    // This frame has no children, so there is nothing to align and the form keeps its 300x200
    // size.
    qxForms empty(&bareHost, &bare);
    empty.setMessageBox([](const QString &, const QString &, bool) {});
    empty.ReadProperties(form::PropertyBag());
    EXPECT_EQ(bare.size(), QSize(300, 200));
}

} // namespace

#include "qxforms_test.moc"
