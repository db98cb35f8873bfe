/*
 * Tests the progress bar control standalone for clamping, text, colour helpers and painting, and
 * under a form host for stored properties. The painting checks read the control's canvas pixel by
 * pixel and compare it with colours rebuilt from the theme table through ramp. They rely on each
 * half of a 20 px bar being a two-colour gradient over ten steps. The store tests cover what a new
 * control writes, a round trip through a JSON property bag, and what absent or unreadable entries
 * leave behind.
 */
#include "ui/controls/progressbars.h"

#include "support/testsupport.h"
#include "ui/form/hostedcontrol.h"
#include "ui/form/propertybag.h"
#include "ui/form/widgetformhost.h"
#include "ui/gdi/rounding.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QWidget>

using controls::ProgressBars;

using gdi::Colour;
using gdi::rgb;

namespace {

// One channel of a two-colour gradient at offset i of n, as the drawing layer fills it.
int ramp(int a, int b, int i, int n)
{
    // Weights a by n - i and b by i in 1/256 units with 64-bit products, then truncates through
    // two divisions; for a 0, b 200, i 5, n 10 this gives 256000 / 10 / 256 = 100.
    return static_cast<int>((qint64(a) * 256 * (n - i) + qint64(b) * 256 * i) / n / 256);
}
Colour ramp(Colour a, Colour b, int i, int n)
{
    return rgb(ramp(gdi::redOf(a), gdi::redOf(b), i, n), ramp(gdi::greenOf(a), gdi::greenOf(b), i, n),
               ramp(gdi::blueOf(a), gdi::blueOf(b), i, n));
}

// A bar without text, of a given size.
struct Bar
{
    // Text style 0 draws no text, so every pixel is fill or outline.
    explicit Bar(int w = 100, int h = 20)
    {
        bar.resize(w, h);
        bar.setTextStyle(0);
    }
    // The tests read pixels straight after setters, with no paint event between, so the canvas
    // holds the current painting at that point.
    Colour at(int x, int y) const { return bar.canvas().pixel(x, y); }
    ProgressBars bar;
};

} // namespace

TEST(ProgressBarsLimits, ClampOnEveryWrite)
{
    ProgressBars bar;
    bar.resize(40, 10);
    // Max is held at 1 or more.
    bar.setMax(0);
    EXPECT_EQ(bar.Max(), 1);
    bar.setMax(100);

    bar.setValue(150);
    EXPECT_EQ(bar.Value(), 100);
    bar.setValue(-3);
    EXPECT_EQ(bar.Value(), 0);

    bar.setMin(100); // not below Max
    EXPECT_EQ(bar.Min(), 99);
    EXPECT_EQ(bar.Value(), 99); // raised with Min
    // A negative Min is raised to 0.
    bar.setMin(-5);
    EXPECT_EQ(bar.Min(), 0);

    bar.setMin(10);
    // Max is held at Min + 1 or more, so 5 becomes 11, and Value, which was 99, drops to 11.
    bar.setMax(5); // not above Min
    EXPECT_EQ(bar.Max(), 11);
    EXPECT_EQ(bar.Value(), 11); // lowered with Max

    bar.setMin(0);
    bar.setMax(100);
    bar.setValue(80);
    // Lowering Max below Value pulls Value down to 60.
    bar.setMax(60);
    EXPECT_EQ(bar.Value(), 60);
    // Value stays 60 because Min is first cut to Max - 1 = 59.
    bar.setMin(70); // Min above Value raises Value
    EXPECT_EQ(bar.Min(), 59);
    EXPECT_EQ(bar.Value(), 60);
    bar.setMin(20);
    // A Value below Min is raised to Min.
    bar.setValue(5);
    EXPECT_EQ(bar.Value(), 20);
}

TEST(ProgressBarsText, ByTextStyle)
{
    ProgressBars bar;
    bar.resize(40, 10);
    bar.setMax(3);
    bar.setValue(1);
    bar.setText(QStringLiteral("1.30 KB/2.76 MB(532 bytes/S)"));
    // Style 1 shows Value, style 2 shows Value / Max * 100 in 15 significant digits (1 of 3 gives
    // 33.3333333333333%), style 3 shows Text, and styles 0 and 4 show nothing.
    const struct
    {
        int style;
        QString text;
    } cases[] = {
        {1, QStringLiteral("1")},
        {2, QStringLiteral("33.3333333333333%")},
        {3, QStringLiteral("1.30 KB/2.76 MB(532 bytes/S)")},
        {0, QString()},
        {4, QString()},
    };
    for (const auto &c : cases) {
        bar.setTextStyle(c.style);
        EXPECT_EQ(bar.barText(), c.text) << c.style;
    }
    // Min does not enter the percentage.
    bar.setMax(100);
    bar.setMin(20);
    bar.setValue(20);
    bar.setTextStyle(2);
    // 20 of 100 gives 20%, not (20 - 20) / 80 = 0%.
    EXPECT_EQ(bar.barText(), QStringLiteral("20%"));
}

TEST(ProgressBarsColours, GreyColourReadsTheStoredValue)
{
    const struct
    {
        Colour in;
        int level;
    } cases[] = {
        {rgb(0, 0, 0), 0},
        {rgb(255, 255, 255), 255}, // the mean would be 256
        {rgb(255, 0, 0), 85},     // 255 + round(255 / 256) + 0 = 256
        {rgb(0, 255, 0), 85},     // 0 + 255 + round(65280 / 65536)
        {rgb(0, 0, 255), 85},
        {rgb(128, 128, 128), 128},
        {rgb(128, 2, 0), 43},   // 640 / 256 = 2.5 rounds to 2
        {rgb(0, 128, 2), 43},   // 163840 / 65536 = 2.5 rounds to 2
        {rgb(204, 62, 192), 153}, // 204 + round(16076 / 256) + round(12599052 / 65536)
        {gdi::SysButtonFace, 0}, // negative as stored: black
    };
    // For the cases with a sum in their comment, the level is that sum divided by three and
    // truncated: 256 / 3 gives 85, 130 / 3 gives 43 and 459 / 3 gives 153.
    for (const auto &c : cases)
        EXPECT_EQ(ProgressBars::GreyColour(c.in), rgb(c.level, c.level, c.level)) << std::hex << c.in;
}

TEST(ProgressBarsColours, LightenAndThemeTen)
{
    // Each channel gains the amount and is capped at 255: 250 + 50 stops at 255, 10 + 50 = 60 and
    // 128 + 50 = 178.
    EXPECT_EQ(ProgressBars::LightenColour(rgb(250, 10, 128), 50), rgb(255, 60, 178));
    EXPECT_EQ(ProgressBars::LightenColour(rgb(0, 0, 255), 180), rgb(180, 180, 255));

    ProgressBars::ColourTable table{};
    const Colour blue = rgb(0, 0, 255), white = rgb(255, 255, 255);
    ASSERT_TRUE(ProgressBars::loadThemeColours(10, blue, white, table));
    // With theme 10, slots 0 to 7 (background) take the second colour, slots 8 to 15 (bar) take
    // the first colour lightened by 180, 50, 0 and 80 in pairs, and slot 16 (outline) takes the
    // first colour.
    const Colour expected[17] = {white, white, white, white, white, white, white, white,
                                 rgb(180, 180, 255), rgb(180, 180, 255), rgb(50, 50, 255), rgb(50, 50, 255),
                                 blue, blue, rgb(80, 80, 255), rgb(80, 80, 255), blue};
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(table[i], expected[i]) << i;

    // Theme 9 gives colours that do not come from the zero arguments.
    ASSERT_TRUE(ProgressBars::loadThemeColours(9, 0, 0, table));
    EXPECT_EQ(table[0], rgb(231, 243, 232));
    EXPECT_EQ(table[1], rgb(231, 243, 232));
    EXPECT_EQ(table[16], rgb(188, 184, 188));
    // Other themes keep the colours last loaded.
    EXPECT_FALSE(ProgressBars::loadThemeColours(11, blue, white, table));
    EXPECT_EQ(table[16], rgb(188, 184, 188));
}

TEST(ProgressBarsPainting, HorizontalGradientsBarAndBorder)
{
    Bar b(100, 20); // theme 1, Value 50 of 100: the bar ends at x = 50
    ProgressBars::ColourTable t{};
    ProgressBars::loadThemeColours(1, 0, 0, t);
    // Each half is 10 rows, so ramp runs with n = 10: row 5 is step 5 of the upper half, and row
    // 15 is step 5 of the lower half, which starts at row 10.
    EXPECT_EQ(b.at(25, 5), ramp(t[8], t[10], 5, 10));   // bar, upper half
    EXPECT_EQ(b.at(49, 15), ramp(t[12], t[14], 5, 10)); // bar, lower half
    EXPECT_EQ(b.at(50, 5), ramp(t[0], t[2], 5, 10));    // background from L on
    // Row 12 is step 2 of the lower background half.
    EXPECT_EQ(b.at(75, 12), ramp(t[4], t[6], 2, 10));
    EXPECT_EQ(b.at(25, 10), t[12]); // the lower half starts with its first colour
    // The outline: top row, bottom row at H - 2 and right column at W - 2 (the window shape
    // leaves out the last row and column).
    EXPECT_EQ(b.at(50, 0), t[16]);
    EXPECT_EQ(b.at(50, 18), t[16]);
    EXPECT_EQ(b.at(98, 10), t[16]);
    EXPECT_EQ(b.at(0, 10), t[16]);
    EXPECT_TRUE(b.bar.windowRegion().contains(50, 18));
    EXPECT_FALSE(b.bar.windowRegion().contains(50, 19));
    EXPECT_FALSE(b.bar.windowRegion().contains(0, 0)); // rounded corner cut away
    EXPECT_TRUE(b.bar.windowRegion().contains(3, 3));

    b.bar.setValue(0); // no bar at all
    EXPECT_EQ(b.at(2, 5), ramp(t[0], t[2], 5, 10));

    b.bar.setMin(20);
    b.bar.setValue(20); // 20 % long, not empty
    // Length counts from 0, not from Min: Value 20 of Max 100 fills columns 0 to 19 even though
    // Value equals Min.
    EXPECT_EQ(b.at(19, 5), ramp(t[8], t[10], 5, 10));
    EXPECT_EQ(b.at(20, 5), ramp(t[0], t[2], 5, 10));
}

TEST(ProgressBarsPainting, VerticalFillsFromTheTop)
{
    Bar b(20, 40);
    b.bar.setTheme(8);
    // Orientation 2 fills downward with Value 50 of 100, covering rows 0 to 19, and splits the
    // gradient into left and right halves of 10 columns.
    b.bar.setOrientations(2);
    ProgressBars::ColourTable t{};
    ProgressBars::loadThemeColours(8, 0, 0, t);
    // Column 5 is step 5 of the left half and column 15 is step 5 of the right half; column 12 is
    // step 2.
    EXPECT_EQ(b.at(5, 10), ramp(t[8], t[10], 5, 10));   // left half of the bar
    EXPECT_EQ(b.at(15, 19), ramp(t[12], t[14], 5, 10)); // right half
    EXPECT_EQ(b.at(5, 20), ramp(t[0], t[2], 5, 10));    // below the bar: background
    EXPECT_EQ(b.at(12, 30), ramp(t[4], t[6], 2, 10));

    b.bar.setOrientations(3); // neither: only the cleared surface and the outline
    EXPECT_EQ(b.at(5, 10), gdi::TranslateColor(gdi::SysButtonFace));
    EXPECT_EQ(b.at(0, 10), t[16]);
}

TEST(ProgressBarsPainting, ThemeTenSecondHalfIsTheBarColour)
{
    Bar b(100, 20);
    b.bar.setPBSCustomeColor1(rgb(0, 0, 255));
    b.bar.setPBSCustomeColor2(rgb(255, 255, 255));
    b.bar.setTheme(10);
    // Row 10 of the bar is lower-half step 0, slot 12, which theme 10 sets to colour 1 unchanged;
    // past the bar, both halves show colour 2.
    EXPECT_EQ(b.at(20, 10), rgb(0, 0, 255));
    EXPECT_EQ(b.at(80, 5), rgb(255, 255, 255));
    EXPECT_EQ(b.at(80, 10), rgb(255, 255, 255));
}

TEST(ProgressBarsPainting, DisabledIsGreyTextIncluded)
{
    Bar b(120, 24);
    b.bar.setTheme(3);
    b.bar.setTextStyle(2);
    b.bar.setTextForeColor(rgb(255, 0, 0));
    b.bar.setTextEffectColor(rgb(0, 0, 255));
    b.bar.setTextEffect(2);
    // Counts pixels whose red, green and blue differ; a disabled bar must have none, so the red
    // text and blue effect are greyed too.
    auto coloured = [&b] {
        int n = 0;
        const QImage &img = b.bar.canvas().image();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                n += qRed(p) != qGreen(p) || qGreen(p) != qBlue(p);
            }
        return n;
    };
    EXPECT_GT(coloured(), 0);
    b.bar.setEnabled(false);
    EXPECT_EQ(coloured(), 0);
    EXPECT_FALSE(b.bar.isEnabled());
    b.bar.setEnabled(true);

    // A container enabling its controls through the widget writes the property; a disabled
    // container alone does not.
    QWidget container;
    b.bar.setParent(&container);
    // Enabling through the hosted widget writes the Enabled property and repaints.
    form::HostedControl(&b.bar).setEnabled(false);
    EXPECT_FALSE(b.bar.Enabled());
    EXPECT_EQ(coloured(), 0);
    form::HostedControl(&b.bar).setEnabled(true);
    EXPECT_TRUE(b.bar.Enabled());
    // Disabling only the parent leaves the property true and the bar painted in colour.
    container.setEnabled(false);
    EXPECT_TRUE(b.bar.Enabled());
    EXPECT_GT(coloured(), 0);
    b.bar.setParent(nullptr);
}

TEST(ProgressBarsPainting, TextPositionsAndEffects)
{
    // Ink of a text drawn on an otherwise equal bar lies in the box its position gives.
    const QString text = QStringLiteral("45%");
    ProgressBars plain, bar;
    for (ProgressBars *b : {&plain, &bar}) {
        b->resize(160, 30);
        b->setMax(200);
        b->setValue(90);
    }
    plain.setTextStyle(0);
    bar.setTextStyle(2);
    // Pixels that differ between plain, which has no text, and bar, which shows the percentage,
    // are the text ink; the lambda returns their bounding box.
    auto inkBox = [&](int alignment, int effect) {
        bar.setTextAlignment(alignment);
        bar.setTextEffect(effect);
        QRect box;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 160; ++x)
                if (plain.canvas().pixel(x, y) != bar.canvas().pixel(x, y))
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    const QFont font = bar.TextFont()->toQFont();
    const int tw = gdi::Canvas::textWidth(font, text);
    const int th = gdi::Canvas::textHeight(font);
    for (int alignment = 1; alignment <= 9; ++alignment) {
        // Column (a - 1) / 3 picks left, centre or right, and row (a - 1) % 3 picks top, middle or
        // bottom; alignment 5 is centre-middle and alignment 3 is left-bottom.
        const int column = (alignment - 1) / 3, row = (alignment - 1) % 3;
        // The centred x on a 160 px bar is 80 - tw / 2 - 1, rounded half to even; right alignment
        // leaves 3 px and bottom alignment leaves 1 px.
        const int x = column == 0 ? 1 : column == 1 ? gdi::roundHalfEven(80 - tw / 2.0 - 1) : 160 - tw - 3;
        const int y = row == 0 ? 0 : row == 1 ? gdi::roundHalfEven(15 - th / 2.0 - 1) : 30 - th - 1;
        const QRect box = inkBox(alignment, 1);
        ASSERT_FALSE(box.isEmpty()) << alignment;
        // The ink must fit a box one pixel wider than the measured text.
        EXPECT_TRUE(QRect(x, y, tw + 1, th).contains(box)) << alignment << " " << box.x() << "," << box.y();
        // Effect 5 adds a copy one pixel right and down; effect 4 one on each side.
        const QRect shadow = inkBox(alignment, 5);
        EXPECT_EQ(shadow, box.united(box.translated(1, 1)).intersected(QRect(0, 0, 160, 30))) << alignment;
        const QRect around = inkBox(alignment, 4);
        EXPECT_EQ(around, box.adjusted(-1, -1, 1, 1).intersected(QRect(0, 0, 160, 30))) << alignment;
        // Effect 2: copies up-left and down-right; effect 3: down-right and left.
        const QRect bevel = inkBox(alignment, 2);
        EXPECT_EQ(bevel, box.translated(-1, -1).united(box.translated(1, 1)).intersected(QRect(0, 0, 160, 30)))
            << alignment;
        const QRect sunk = inkBox(alignment, 3);
        EXPECT_EQ(sunk, box.translated(1, 1).united(box.translated(-1, 0)).intersected(QRect(0, 0, 160, 30)))
            << alignment;
    }
    EXPECT_TRUE(inkBox(5, 0).isEmpty()); // unknown effects show no text
    EXPECT_TRUE(inkBox(5, 6).isEmpty());
}

TEST(ProgressBarsGradients, PublicMethods)
{
    gdi::Canvas canvas(10, 10, rgb(1, 2, 3));
    canvas.clear();
    // Width and Height are the right and bottom edges.
    ProgressBars::GradientTwoColour(canvas, 0, rgb(0, 0, 0), rgb(200, 100, 40), 2, 3, 6, 5);
    // Direction 0 runs left to right across x 2 to 5; x 4 is halfway and gets half of each
    // channel, while x 6 and y 5 stay outside.
    EXPECT_EQ(canvas.pixel(2, 3), rgb(0, 0, 0));
    EXPECT_EQ(canvas.pixel(4, 4), rgb(100, 50, 20));
    EXPECT_EQ(canvas.pixel(6, 4), rgb(1, 2, 3));
    EXPECT_EQ(canvas.pixel(5, 5), rgb(1, 2, 3));
    ProgressBars::GradientTwoColour(canvas, 1, rgb(0, 0, 0), rgb(200, 100, 40), 0, 0, 1, 4);
    // Direction 1 runs top to bottom; row 2 of rows 0 to 3 is halfway.
    EXPECT_EQ(canvas.pixel(0, 2), rgb(100, 50, 20));

    gdi::Canvas four(7, 5, rgb(1, 2, 3));
    four.clear();
    const Colour tl = rgb(0, 0, 0), tr = rgb(240, 0, 0), bl = rgb(0, 240, 0), br = rgb(0, 0, 240);
    // Here columns 1 to 5 and rows 0 to 4 are filled corner to corner, and the centre (3, 2) is
    // the mean of the four corners, 60 in each channel.
    ProgressBars::DrawGradientFourColour(four, 1, 0, 5, 5, tl, tr, bl, br);
    EXPECT_EQ(four.pixel(1, 0), tl);
    EXPECT_EQ(four.pixel(5, 0), tr);
    EXPECT_EQ(four.pixel(1, 4), bl);
    EXPECT_EQ(four.pixel(5, 4), br);
    EXPECT_EQ(four.pixel(3, 0), rgb(120, 0, 0)); // linear along the top row
    EXPECT_EQ(four.pixel(1, 2), rgb(0, 120, 0)); // and down the left edge
    EXPECT_EQ(four.pixel(3, 2), rgb(60, 60, 60));
    EXPECT_EQ(four.pixel(0, 2), rgb(1, 2, 3));
    EXPECT_EQ(four.pixel(6, 2), rgb(1, 2, 3));
}

TEST(ProgressBarsStore, NewControlWritesOnlyWhatDiffers)
{
    QWidget form;
    form::WidgetFormHost host(&form);
    ProgressBars bar(&host, &form);
    // InitProperties gives a new control its start-up text, alignment 5 and effect 5.
    bar.InitProperties();
    EXPECT_EQ(bar.barText(), QStringLiteral("R27K ProgressBar"));
    EXPECT_EQ(bar.TextAlignment(), 5);
    EXPECT_EQ(bar.TextEffect(), 5);
    form::PropertyBag bag;
    bar.WriteProperties(bag);
    // Only these four differ from what ReadProperties assigns when they are absent, as the last
    // test shows, so only they are written.
    EXPECT_EQ(bag.names(), (QStringList{"TextStyle", "Text", "TextEffectColor", "TextEffect"}));
}

TEST(ProgressBarsStore, RoundTripInOrder)
{
    QWidget form;
    form::WidgetFormHost host(&form);
    ProgressBars a(&host, &form);
    a.setObjectName("allProcess");
    a.setOrientations(2);
    a.setMax(300);
    a.setMin(200);
    a.setValue(250);
    a.setRoundedValue(9);
    a.setEnabled(false);
    a.setTheme(10);
    a.setTextStyle(2);
    QFont f(QStringLiteral("DejaVu Sans"), 11);
    f.setBold(true);
    a.setTextFont(form::StdFont::create(f));
    a.setTextForeColor(gdi::SysWindowText);
    a.setTextAlignment(9);
    a.setText(QStringLiteral("第 3/7 个"));
    a.setTextEffectColor(rgb(1, 2, 3));
    a.setTextEffect(3);
    a.setPBSCustomeColor2(rgb(4, 5, 6));
    a.setPBSCustomeColor1(rgb(7, 8, 9));
    // Each setter reports a change to the host under the object name, a dot and the property name.
    EXPECT_TRUE(host.changedProperties().contains("allProcess.PBSCustomeColor1"));

    form::PropertyBag bag;
    a.WriteProperties(bag);
    // Written in the table's fixed order, with Max before Min and Value.
    EXPECT_EQ(bag.names(),
              (QStringList{"Orientations", "Max", "Min", "Value", "RoundedValue", "Enabled", "Theme",
                           "TextStyle", "TextFont", "TextForeColor", "TextAlignment", "Text",
                           "TextEffectColor", "TextEffect", "PBSCustomeColor2", "PBSCustomeColor1"}));
    // Through the data-file form too.
    const form::PropertyBag stored = form::PropertyBag::fromJson(bag.toJson());

    ProgressBars b(&host, &form);
    b.ReadProperties(stored);
    EXPECT_EQ(b.Orientations(), 2);
    EXPECT_EQ(b.Max(), 300); // read before Min and Value, so nothing is clamped away
    EXPECT_EQ(b.Min(), 200);
    EXPECT_EQ(b.Value(), 250);
    EXPECT_EQ(b.RoundedValue(), 9);
    EXPECT_FALSE(b.Enabled());
    EXPECT_EQ(b.Theme(), 10);
    EXPECT_EQ(b.TextStyle(), 2);
    EXPECT_EQ(b.TextFont()->Size(), 11);
    EXPECT_TRUE(b.TextFont()->Bold());
    EXPECT_EQ(b.TextForeColor(), gdi::SysWindowText);
    EXPECT_EQ(b.TextAlignment(), 9);
    EXPECT_EQ(b.Text(), QStringLiteral("第 3/7 个"));
    EXPECT_EQ(b.TextEffectColor(), rgb(1, 2, 3));
    EXPECT_EQ(b.TextEffect(), 3);
    EXPECT_EQ(b.PBSCustomeColor2(), rgb(4, 5, 6));
    EXPECT_EQ(b.PBSCustomeColor1(), rgb(7, 8, 9));
}

TEST(ProgressBarsStore, AbsentAndUnreadableValues)
{
    QWidget form;
    form::WidgetFormHost host(&form);
    ProgressBars bar(&host, &form);
    bar.setObjectName("partProcess");
    bar.setTheme(4);
    form::PropertyBag bag;
    bag.writeProperty("theme", QStringLiteral("not a number")); // names match in any case
    bag.writeProperty("Min", 5);
    bar.ReadProperties(bag);
    EXPECT_EQ(bar.Theme(), 4); // left as it was
    EXPECT_EQ(bar.Min(), 5);
    // Min 5 sits below the default Max 100 and Value 50, so neither is clamped.
    EXPECT_EQ(bar.Max(), 100);
    EXPECT_EQ(bar.Value(), 50);
    EXPECT_EQ(bar.TextStyle(), 1);
    EXPECT_EQ(bar.TextEffect(), 1);
    EXPECT_EQ(bar.TextEffectColor(), rgb(200, 200, 200));
    EXPECT_EQ(bar.Text(), QStringLiteral("partProcess")); // the control's name
    // With no TextFont stored, the font is the host's ambient font.
    EXPECT_EQ(bar.TextFont()->toQFont(), host.ambientFont());
}
