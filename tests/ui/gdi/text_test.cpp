/*
 * Checks Canvas text drawing and measuring: font family substitution, alignment in a rectangle,
 * access-key markers, word breaking, clipping and textOut placement. Glyph pixels vary by font, so
 * inkBox reduces each canvas to the bounding box of its non-white pixels, and most checks allow a
 * margin of a pixel or two around the expected positions.
 */
#include "support/testsupport.h"
#include "ui/gdi/canvas.h"

#include <gtest/gtest.h>

#include <QFontInfo>

using namespace gdi;

namespace {

// Bounding box of the pixels that are not white, as a Rect (empty when there are none).
Rect inkBox(const Canvas &c)
{
    // Starts inverted (left at the width, right at 0), so the first inked pixel sets every side.
    // With no ink the box stays inverted and Rect{} is returned.
    Rect box{c.width(), c.height(), 0, 0};
    for (int y = 0; y < c.height(); ++y) {
        for (int x = 0; x < c.width(); ++x) {
            if (c.pixel(x, y) != White) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                // Right and bottom are exclusive, one past the last inked pixel, like the Rect
                // bounds used elsewhere.
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
        }
    }
    return box.isEmpty() ? Rect{} : box;
}

QFont testFont()
{
    // Tahoma is expected to resolve to DejaVu Sans, as the substitution test checks.
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(9);
    return f;
}

} // namespace

TEST(TextTest, SubstitutedFamiliesExist)
{
    // The requested families must resolve to these installed ones; the Chinese name and SimSun
    // both map to the same family.
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("宋体"))).family(), QStringLiteral("WenQuanYi Micro Hei"));
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("SimSun"))).family(), QStringLiteral("WenQuanYi Micro Hei"));
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Tahoma"))).family(), QStringLiteral("DejaVu Sans"));
}

TEST(TextTest, SingleLineAlignmentAndVerticalCentre)
{
    const QFont font = testFont();
    const QString text = QStringLiteral("Hello");
    const int tw = Canvas::textWidth(font, text);
    const int th = Canvas::textHeight(font);
    // The four values are left, top, right and bottom, so the box is 140 wide and 60 high. With th
    // = 14, DtVCenter puts the line's top at 5 + (60 - 14) / 2 = 28.
    const Rect r{10, 5, 150, 65};
    struct Case
    {
        unsigned format;
        int left; // where the line starts
        int top;
    };
    const Case cases[] = {
        {DtSingleLine, 10, 5},
        {DtSingleLine | DtVCenter, 10, 5 + (60 - th) / 2},
        {DtSingleLine | DtVCenter | DtCenter, 10 + (140 - tw) / 2, 5 + (60 - th) / 2},
        {DtSingleLine | DtBottom | DtRight, 150 - tw, 65 - th},
    };
    for (const Case &c : cases) {
        Canvas canvas(200, 80);
        // For a single line the returned height is one text height, whatever the alignment.
        EXPECT_EQ(canvas.drawText(text, r, c.format, Black, font), th);
        const Rect ink = inkBox(canvas);
        // Glyphs start within a pixel or two of the line's origin and stay inside the line box.
        EXPECT_NEAR(ink.left, c.left, 2) << c.format;
        EXPECT_GE(ink.top, c.top) << c.format;
        EXPECT_LE(ink.bottom, c.top + th) << c.format;
        // The glyphs may run one pixel past the measured width.
        EXPECT_LE(ink.right, c.left + tw + 1) << c.format;
    }
}

TEST(TextTest, AccessKeysTakeNoRoomAndAreUnderlined)
{
    const QFont font = testFont();
    const Rect wide{0, 0, 300, 40};
    // A single & is a marker and takes no width, && draws one literal &, and DtNoPrefix measures
    // the & as ordinary text.
    EXPECT_EQ(Canvas::measureText(QStringLiteral("&File"), wide, DtSingleLine, font).width(),
              Canvas::textWidth(font, QStringLiteral("File")));
    EXPECT_EQ(Canvas::measureText(QStringLiteral("A&&B"), wide, DtSingleLine, font).width(),
              Canvas::textWidth(font, QStringLiteral("A&B")));
    EXPECT_EQ(Canvas::measureText(QStringLiteral("&File"), wide, DtSingleLine | DtNoPrefix, font).width(),
              Canvas::textWidth(font, QStringLiteral("&File")));

    // The underline reaches below the glyphs of the same text drawn without the marker.
    Canvas plain(100, 40), marked(100, 40);
    plain.drawText(QStringLiteral("ace"), wide, DtSingleLine, Black, font);
    marked.drawText(QStringLiteral("&ace"), wide, DtSingleLine, Black, font);
    EXPECT_GT(inkBox(marked).bottom, inkBox(plain).bottom);
    // The marker moves nothing sideways: the text starts at the same column and only the underline
    // below it is added.
    EXPECT_EQ(inkBox(marked).left, inkBox(plain).left);
}

TEST(TextTest, WordBreakClippingAndMeasuring)
{
    const QFont font = testFont();
    const int th = Canvas::textHeight(font);
    const QString text = QStringLiteral("one two three four");
    // Two pixels wider than "one two", so that pair fits on a line but "one two three" does not.
    const int narrow = Canvas::textWidth(font, QStringLiteral("one two")) + 2;
    const Rect r{0, 0, narrow, 200};
    const Rect need = Canvas::measureText(text, r, DtWordBreak, font);
    EXPECT_EQ(need.height(), 3 * th); // "one two" / "three" / "four"
    EXPECT_LE(need.width(), narrow);
    // DtSingleLine ignores the width, so the same text takes one line's height.
    EXPECT_EQ(Canvas::measureText(text, r, DtSingleLine, font).height(), th);

    Canvas canvas(200, 200);
    // drawText returns the height it filled, the same three lines that measuring reported.
    EXPECT_EQ(canvas.drawText(text, r, DtWordBreak, Black, font), 3 * th);
    EXPECT_LE(inkBox(canvas).right, narrow);

    // Clipped to the rectangle unless asked not to; DtCalcRect draws nothing.
    Canvas clipped(200, 40);
    // Eight W glyphs are far wider than 20 pixels, so any ink past 20 would show clipping had
    // failed.
    clipped.drawText(QStringLiteral("WWWWWWWW"), {0, 0, 20, 40}, DtSingleLine, Black, font);
    EXPECT_LE(inkBox(clipped).right, 20);
    Canvas unclipped(200, 40);
    unclipped.drawText(QStringLiteral("WWWWWWWW"), {0, 0, 20, 40}, DtSingleLine | DtNoClip, Black, font);
    EXPECT_GT(inkBox(unclipped).right, 20);
    Canvas calc(200, 40);
    // With DtCalcRect the height is still returned but the canvas stays blank.
    EXPECT_EQ(calc.drawText(QStringLiteral("x"), {0, 0, 50, 40}, DtSingleLine | DtCalcRect, Black, font), th);
    EXPECT_TRUE(inkBox(calc).isEmpty());
}

TEST(TextTest, TextOutPlacesTheTopLeftCorner)
{
    // Requests the Chinese family name, which resolves to the substituted family, so the string
    // mixes CJK and Latin glyphs.
    const QFont font(QStringLiteral("宋体"), 9);
    Canvas canvas(200, 40);
    // textOut's point is the top-left corner of the text line, not its baseline.
    canvas.textOut(20, 10, QStringLiteral("下载 50%"), rgb(0, 0, 255), font);
    const Rect ink = inkBox(canvas);
    EXPECT_NEAR(ink.left, 20, 2);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.bottom, 10 + Canvas::textHeight(font));
    // Saves the result into the build directory; only the ink box above is checked.
    canvas.image().save(testsupport::buildDir() + QStringLiteral("/gdi-text.png"));
}
