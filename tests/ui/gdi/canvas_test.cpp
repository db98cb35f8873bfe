#include "support/testsupport.h"
#include "ui/gdi/canvas.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace gdi;

namespace {

constexpr Colour Red = rgb(255, 0, 0);
constexpr Colour Blue = rgb(0, 0, 255);

// The pixels of the canvas that differ from the white background, as "x,y" strings.
QSet<QString> painted(const Canvas &c)
{
    QSet<QString> out;
    for (int y = 0; y < c.height(); ++y) {
        for (int x = 0; x < c.width(); ++x) {
            if (c.pixel(x, y) != White)
                out.insert(QStringLiteral("%1,%2").arg(x).arg(y));
        }
    }
    return out;
}

QSet<QString> points(std::initializer_list<std::pair<int, int>> list)
{
    QSet<QString> out;
    for (auto [x, y] : list)
        out.insert(QStringLiteral("%1,%2").arg(x).arg(y));
    return out;
}

} // namespace

TEST(CanvasTest, LinesLeaveOutTheirEndPoint)
{
    struct Case
    {
        int x1, y1, x2, y2;
        QSet<QString> expected;
    };
    const Case cases[] = {
        {1, 1, 4, 1, points({{1, 1}, {2, 1}, {3, 1}})},
        {4, 1, 1, 1, points({{4, 1}, {3, 1}, {2, 1}})},
        {2, 0, 2, 3, points({{2, 0}, {2, 1}, {2, 2}})},
        {0, 0, 3, 3, points({{0, 0}, {1, 1}, {2, 2}})},
        {3, 3, 3, 3, {}},
        {-2, 1, 2, 1, points({{0, 1}, {1, 1}})}, // clipped at the edge, not moved
    };
    for (const Case &c : cases) {
        Canvas canvas(6, 6);
        canvas.drawLine(c.x1, c.y1, c.x2, c.y2, Red);
        EXPECT_EQ(painted(canvas), c.expected) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
    }
}

TEST(CanvasTest, RectanglesLieInsideTheirRightAndBottomEdges)
{
    Canvas canvas(8, 8);
    canvas.frameRect({1, 1, 5, 4}, Red);
    EXPECT_EQ(painted(canvas), points({{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {4, 2}, {1, 3}, {2, 3}, {3, 3}, {4, 3}}));

    canvas.clear();
    canvas.fillRect({2, 2, 4, 3}, Red);
    EXPECT_EQ(painted(canvas), points({{2, 2}, {3, 2}}));

    canvas.clear();
    canvas.drawRectangle({0, 0, 4, 4}, Red, Blue);
    EXPECT_EQ(canvas.pixel(3, 3), Red);
    EXPECT_EQ(canvas.pixel(4, 4), White);
    EXPECT_EQ(canvas.pixel(1, 1), Blue);
    EXPECT_EQ(canvas.pixel(2, 2), Blue);

    // An outline of width w ends at x + w - 1; empty rectangles draw nothing.
    canvas.clear();
    canvas.frameRect({3, 3, 3, 6}, Red);
    canvas.fillRect({5, 5, 4, 7}, Red);
    EXPECT_TRUE(painted(canvas).isEmpty());
}

TEST(CanvasTest, PolylineLeavesOutOnlyTheLastPoint)
{
    // The frame's rectangle primitive: (x, y) to (x + w, y) to (x + w, y + h) to (x, y + h) to (x, y).
    Canvas canvas(6, 6);
    canvas.drawPolyline({{1, 1}, {3, 1}, {3, 3}, {1, 3}, {1, 1}}, Red);
    EXPECT_EQ(painted(canvas), points({{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}, {2, 3}, {1, 3}, {1, 2}}));
}

TEST(CanvasTest, EdgesUseSystemColoursWithBottomRightOwningTheCorners)
{
    const Colour light = rgb(227, 227, 227), dark = rgb(105, 105, 105);
    const Colour highlight = White, shadow = rgb(160, 160, 160);
    Canvas canvas(6, 6, Red);
    canvas.clear();
    canvas.drawEdge({0, 0, 6, 6}, EdgeRaised);
    EXPECT_EQ(canvas.pixel(0, 0), light);
    EXPECT_EQ(canvas.pixel(4, 0), light);
    EXPECT_EQ(canvas.pixel(5, 0), dark);  // top-right corner
    EXPECT_EQ(canvas.pixel(0, 5), dark);  // bottom-left corner
    EXPECT_EQ(canvas.pixel(5, 5), dark);
    EXPECT_EQ(canvas.pixel(1, 1), highlight);
    EXPECT_EQ(canvas.pixel(3, 1), highlight);
    EXPECT_EQ(canvas.pixel(4, 1), shadow);
    EXPECT_EQ(canvas.pixel(4, 4), shadow);
    EXPECT_EQ(canvas.pixel(2, 2), Red); // the middle is left alone

    canvas.clear();
    canvas.drawEdge({0, 0, 6, 6}, EdgeSunken);
    EXPECT_EQ(canvas.pixel(0, 0), shadow);
    EXPECT_EQ(canvas.pixel(5, 5), highlight);
    EXPECT_EQ(canvas.pixel(1, 1), dark);
    EXPECT_EQ(canvas.pixel(4, 4), light);

    // A thin raised edge is the inner raised border alone, on the outermost pixels.
    canvas.clear();
    canvas.drawEdge({0, 0, 6, 6}, BdrRaisedInner);
    EXPECT_EQ(canvas.pixel(0, 0), highlight);
    EXPECT_EQ(canvas.pixel(5, 5), shadow);
    EXPECT_EQ(canvas.pixel(1, 1), Red);
}

TEST(CanvasTest, FocusRectangleInvertsAlternatePixelsAndUndoesItself)
{
    Canvas canvas(8, 6, rgb(10, 20, 30));
    canvas.clear();
    const QImage before = canvas.image().copy();
    canvas.drawFocusRect({1, 1, 7, 5});
    const Colour inverted = rgb(245, 235, 225);
    EXPECT_EQ(canvas.pixel(1, 1), inverted);
    EXPECT_EQ(canvas.pixel(2, 1), rgb(10, 20, 30));
    EXPECT_EQ(canvas.pixel(3, 1), inverted);
    EXPECT_EQ(canvas.pixel(6, 2), inverted); // right column, x + y even
    EXPECT_EQ(canvas.pixel(2, 2), rgb(10, 20, 30)); // inside the frame
    EXPECT_EQ(canvas.pixel(1, 3), inverted);
    EXPECT_EQ(canvas.pixel(5, 4), rgb(10, 20, 30));
    EXPECT_EQ(canvas.pixel(7, 5), rgb(10, 20, 30)); // outside
    canvas.drawFocusRect({1, 1, 7, 5});
    EXPECT_EQ(canvas.image(), before);
}

TEST(CanvasTest, TwoVertexGradientTruncatesPerChannel)
{
    Canvas canvas(4, 3);
    canvas.gradientFill({0, 0, 4, 3}, rgb(0, 255, 10), rgb(255, 0, 13), GradientDirection::Horizontal);
    // Offset i of 4: c1 + (c2 - c1) * i / 4, truncated: 63.75 -> 63, 191.25 -> 191, 10.75 -> 10.
    EXPECT_EQ(canvas.pixel(0, 0), rgb(0, 255, 10));
    EXPECT_EQ(canvas.pixel(1, 2), rgb(63, 191, 10));
    EXPECT_EQ(canvas.pixel(2, 1), rgb(127, 127, 11));
    EXPECT_EQ(canvas.pixel(3, 0), rgb(191, 63, 12)); // the last column falls short of c2

    Canvas tall(2, 3);
    tall.gradientFill({0, 3, 2, 0}, Black, rgb(30, 30, 30), GradientDirection::Vertical); // corners swapped
    EXPECT_EQ(tall.pixel(1, 0), Black);
    EXPECT_EQ(tall.pixel(0, 1), rgb(10, 10, 10));
    EXPECT_EQ(tall.pixel(0, 2), rgb(20, 20, 20));

    Canvas none(2, 2);
    none.gradientFill({1, 0, 1, 2}, Black, Black, GradientDirection::Horizontal);
    EXPECT_TRUE(painted(none).isEmpty());
}

TEST(CanvasTest, BitmapCopiesStretchAndCombine)
{
    QImage source(2, 2, QImage::Format_RGB32);
    source.setPixel(0, 0, toQRgb(Red));
    source.setPixel(1, 0, toQRgb(Blue));
    source.setPixel(0, 1, toQRgb(rgb(0, 255, 0)));
    source.setPixel(1, 1, toQRgb(rgb(0xF0, 0x0F, 0x33)));

    Canvas canvas(6, 6);
    canvas.drawImage(1, 1, 4, 4, source, 0, 0, 2, 2);
    EXPECT_EQ(canvas.pixel(1, 1), Red);
    EXPECT_EQ(canvas.pixel(2, 2), Red);
    EXPECT_EQ(canvas.pixel(3, 1), Blue);
    EXPECT_EQ(canvas.pixel(1, 4), rgb(0, 255, 0));
    EXPECT_EQ(canvas.pixel(4, 4), rgb(0xF0, 0x0F, 0x33));
    EXPECT_EQ(canvas.pixel(5, 5), White);

    // The top-left 1 x 1 pixels, not scaled.
    Canvas part(3, 3);
    part.drawImage(0, 0, 1, 1, source, 0, 0, 1, 1);
    EXPECT_EQ(painted(part), points({{0, 0}}));

    Canvas ops(2, 1, rgb(0x0F, 0xFF, 0x00));
    ops.clear();
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(toQRgb(rgb(0x3C, 0x0F, 0x81)));
    ops.drawImage(0, 0, 1, 1, one, 0, 0, 1, 1, RasterOp::SrcAnd);
    ops.drawImage(1, 0, 1, 1, one, 0, 0, 1, 1, RasterOp::SrcPaint);
    EXPECT_EQ(ops.pixel(0, 0), rgb(0x0C, 0x0F, 0x00));
    EXPECT_EQ(ops.pixel(1, 0), rgb(0x3F, 0xFF, 0x81));

    Canvas keyed(2, 2, Black);
    keyed.clear();
    keyed.transparentBlt(0, 0, 2, 2, source, 0, 0, 2, 2, Blue);
    EXPECT_EQ(keyed.pixel(0, 0), Red);
    EXPECT_EQ(keyed.pixel(1, 0), Black); // the transparent colour left out
}

TEST(CanvasTest, ClipRegionLimitsEveryPrimitive)
{
    Canvas canvas(6, 6);
    canvas.setClipRegion(Region::rect(0, 0, 3, 6));
    canvas.fillRect({0, 0, 6, 1}, Red);
    canvas.drawLine(0, 2, 6, 2, Red);
    canvas.setPixel(4, 4, Red);
    canvas.clearClip();
    canvas.setPixel(5, 5, Red);
    EXPECT_EQ(painted(canvas), points({{0, 0}, {1, 0}, {2, 0}, {0, 2}, {1, 2}, {2, 2}, {5, 5}}));
}

TEST(CanvasTest, ClearPaintsBackgroundColourThenPicture)
{
    QImage picture(2, 1, QImage::Format_RGB32);
    picture.fill(toQRgb(Red));
    Canvas canvas(3, 2, Blue);
    canvas.setBackPicture(picture);
    canvas.setClipRegion(Region::rect(0, 0, 1, 1)); // clearing ignores the clip
    canvas.clear();
    EXPECT_EQ(canvas.pixel(0, 0), Red);
    EXPECT_EQ(canvas.pixel(1, 0), Red);
    EXPECT_EQ(canvas.pixel(2, 0), Blue);
    EXPECT_EQ(canvas.pixel(0, 1), Blue);
    canvas.setPixel(2, 1, Red); // the clip still holds for drawing
    EXPECT_EQ(canvas.pixel(2, 1), Blue);
}

// At a ratio above 1 the shown surface is ratio x the size; every pixel of the geometry covers
// whole device pixels (edges stay crisp, no blend), the text is drawn at the full resolution,
// and image() keeps exactly the pixels of ratio 1.
TEST(CanvasTest, FineSurfaceKeepsGeometryCrispAndDrawsTextAtFullResolution)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    auto draw = [&](Canvas &c) {
        c.clear();
        c.fillRect({3, 3, 17, 9}, Blue);
        c.drawLine(0, 20, 40, 20, Red);
        c.textOut(2, 24, QStringLiteral("Wg"), Red, font);
        c.drawText(QStringLiteral("&Ok"), {20, 24, 40, 40}, DtLeft, Blue, font);
    };
    Canvas plain(40, 40);
    draw(plain);
    EXPECT_EQ(plain.surface(), plain.image()); // ratio 1: the image itself

    for (const qreal ratio : {1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        Canvas fine(40, 40);
        fine.setDevicePixelRatio(ratio);
        draw(fine);
        EXPECT_EQ(fine.image(), plain.image());
        const QImage &s = fine.surface();
        EXPECT_EQ(s.size(), QSize(qRound(40 * ratio), qRound(40 * ratio)));
        EXPECT_EQ(s.devicePixelRatio(), ratio);
        // The rectangle's device pixels: its edges at round(edge x ratio), nothing blended.
        auto at = [&](int x, int y) { return fromQRgb(s.pixel(x, y)); };
        for (int x = 0; x < s.width(); ++x) {
            const bool inside = x >= qRound(3 * ratio) && x < qRound(17 * ratio);
            EXPECT_EQ(at(x, qRound(5 * ratio)), inside ? Blue : White) << x;
        }
        for (int y = 0; y < qRound(20 * ratio); ++y) {
            const bool inside = y >= qRound(3 * ratio) && y < qRound(9 * ratio);
            EXPECT_EQ(at(qRound(10 * ratio), y), inside ? Blue : White) << y;
        }
        EXPECT_EQ(at(0, qRound(20 * ratio)), Red);
        EXPECT_EQ(at(0, qRound(21 * ratio)), White);
        // The text's soft edge has its own device pixels: not every pixel equals the other
        // three of its 2x2 block, as an enlarged surface would have.
        int unevenBlocks = 0, inked = 0;
        for (int y = qRound(24 * ratio); y + 1 < s.height(); y += 2) {
            for (int x = 0; x + 1 < s.width(); x += 2) {
                const QRgb p = s.pixel(x, y);
                inked += p != 0xFFFFFFFFu;
                unevenBlocks += p != s.pixel(x + 1, y) || p != s.pixel(x, y + 1) || p != s.pixel(x + 1, y + 1);
            }
        }
        EXPECT_GT(inked, 20);
        if (ratio == 2.0) {
            EXPECT_GT(unevenBlocks, inked / 4);
        }
    }
}

// A drawing after the text covers it only where its own pixels lie; another canvas drawn in
// brings its fine surface along.
TEST(CanvasTest, FineSurfaceKeepsTextBesideLaterDrawingAndCopiesAlong)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    Canvas base(30, 20);
    base.setDevicePixelRatio(2);
    base.clear();
    base.textOut(1, 1, QStringLiteral("M"), Blue, font);
    const QImage withText = base.surface().copy();
    base.setPixel(29, 19, Red);
    const QImage after = base.surface();
    EXPECT_EQ(after.copy(0, 0, 56, 36), withText.copy(0, 0, 56, 36));
    EXPECT_EQ(fromQRgb(after.pixel(59, 39)), Red);

    Canvas copy(30, 20);
    copy.setDevicePixelRatio(2);
    copy.clear();
    copy.drawCanvas(0, 0, base);
    EXPECT_EQ(copy.image(), base.image());
    EXPECT_EQ(copy.surface(), base.surface());
}
