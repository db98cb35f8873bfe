/*
 * Checks that Region builders (rect, roundRect, ellipse, polygon) take the pixels whose centres
 * lie inside the shape, leaving out the right column and bottom row. It also checks combining and
 * translating regions, and that Canvas::drawRoundRect outlines exactly the boundary of the
 * matching region.
 */
#include "support/testsupport.h"
#include "ui/gdi/canvas.h"
#include "ui/gdi/region.h"

#include <gtest/gtest.h>

using namespace gdi;

namespace {

// Rows of the region inside a w x h box: '#' inside, '.' outside.
QStringList rows(const Region &r, int w, int h)
{
    // One string per row, top to bottom, so a whole region compares as a small picture.
    QStringList out;
    for (int y = 0; y < h; ++y) {
        QString line;
        for (int x = 0; x < w; ++x)
            line += r.contains(x, y) ? QLatin1Char('#') : QLatin1Char('.');
        out << line;
    }
    return out;
}

} // namespace

TEST(RegionTest, RectangleLeavesOutRightColumnAndBottomRow)
{
    // Spans x 1..3 and y 1..2: the right edge 4 and bottom edge 3 are excluded.
    const Region r = Region::rect(1, 1, 4, 3);
    EXPECT_EQ(rows(r, 5, 4), QStringList({".....", ".###.", ".###.", "....."}));
    EXPECT_EQ(Region::rect(4, 3, 1, 1), r); // corners in either order
    // Left and right are both 2, so the width is zero and nothing is inside, whatever the height.
    EXPECT_TRUE(Region::rect(2, 2, 2, 5).isEmpty());
    // QRegion takes width and height, so (1, 1, 3, 2) covers the same pixels as corners (1, 1) to
    // (4, 3).
    EXPECT_EQ(r.toQRegion(), QRegion(1, 1, 3, 2));
}

TEST(RegionTest, RoundRectangleShrinksByOnePixelAndCutsCorners)
{
    struct Case
    {
        int right, bottom, ellipse;
        QStringList expected;
    };
    // Ellipse sizes 3 and 4 cut the same single corner pixel at this size.
    const Case cases[] = {
        // A face of 6 x 4 with a 3 x 3 corner ellipse: (0, 0, w + 1, h + 1).
        {7, 5, 3, {".####.", "######", "######", ".####."}},
        {7, 5, 4, {".####.", "######", "######", ".####."}},
        // Below 2 the corner ellipse is dropped: the shrunk rectangle.
        {7, 5, 1, {"######", "######", "######", "######"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rows(Region::roundRect(0, 0, c.right, c.bottom, c.ellipse, c.ellipse), 6, 4), c.expected)
            << c.ellipse;
    // The ellipse of the whole square.
    EXPECT_EQ(rows(Region::ellipse(0, 0, 9, 9), 8, 8),
              QStringList({"..####..", ".######.", "########", "########", "########", "########",
                           ".######.", "..####.."}));
}

TEST(RegionTest, RoundRectangleIsSymmetricForLargeCorners)
{
    const int w = 40, h = 24;
    // Right and bottom are w + 1 and h + 1, so after the one-pixel shrink the face is exactly w x
    // h.
    const Region r = Region::roundRect(0, 0, w + 1, h + 1, 18, 18);
    EXPECT_FALSE(r.contains(0, 0));
    EXPECT_TRUE(r.contains(w / 2, 0));
    EXPECT_TRUE(r.contains(0, h / 2));
    // Column w lies past the shrunk face, so even its middle row is outside.
    EXPECT_FALSE(r.contains(w, h / 2));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Checked against the mirrored column and row, so a corner cut one pixel wider on one
            // side fails.
            ASSERT_EQ(r.contains(x, y), r.contains(w - 1 - x, y)) << x << "," << y;
            ASSERT_EQ(r.contains(x, y), r.contains(x, h - 1 - y)) << x << "," << y;
        }
    }
}

TEST(RegionTest, PolygonsFollowCentreSamplingAndFillModes)
{
    // A polygon through a rectangle's corners samples the same centres as rect, so the right and
    // bottom edges are left out.
    EXPECT_EQ(Region::polygon({{1, 1}, {4, 1}, {4, 3}, {1, 3}}), Region::rect(1, 1, 4, 3));
    const Region triangle = Region::polygon({{0, 0}, {4, 0}, {0, 4}});
    // Pixel (x, y) is inside when x + y < 4: row 0 keeps 4 pixels, row 3 keeps one and row 4 none.
    EXPECT_EQ(rows(triangle, 5, 5), QStringList({"####.", "###..", "##...", "#....", "....."}));

    // A star traced once: its centre is outside under Alternate and inside under Winding.
    const QVector<QPoint> star = {{10, 0}, {16, 20}, {0, 7}, {20, 7}, {4, 20}};
    EXPECT_FALSE(Region::polygon(star, Region::Alternate).contains(10, 10));
    EXPECT_TRUE(Region::polygon(star, Region::Winding).contains(10, 10));
    // Two points enclose no area, so the region is empty.
    EXPECT_TRUE(Region::polygon({{0, 0}, {1, 1}}).isEmpty());
}

TEST(RegionTest, CombiningRegions)
{
    const Region a = Region::rect(0, 0, 4, 4);
    const Region b = Region::rect(2, 2, 6, 6);
    // The overlap of the two is x 2..3, y 2..3, which is rect(2, 2, 4, 4).
    EXPECT_EQ(a.intersected(b), Region::rect(2, 2, 4, 4));
    EXPECT_EQ(a.united(b).toQRegion(), QRegion(0, 0, 4, 4).united(QRegion(2, 2, 4, 4)));
    EXPECT_FALSE(a.subtracted(b).contains(3, 3));
    EXPECT_TRUE(a.subtracted(b).contains(1, 3));
    EXPECT_FALSE(a.combined(b, Region::Xor).contains(2, 2));
    // Moving a by (2, 2) yields exactly b.
    EXPECT_EQ(a.translated(2, 2), b);
}

TEST(RegionTest, RoundRectDrawingLinesTheRegionBuiltFromOuterCorners)
{
    // A control's rounded window region (0, 0, W, H) and its border outline (0, 0, W - 1, H - 1).
    const int w = 30, h = 12, d = 5;
    // The canvas is w x h with a white background, so anything outside the shape must stay white.
    Canvas canvas(w, h);
    canvas.drawRoundRect({0, 0, w - 1, h - 1}, d, d, rgb(255, 0, 0), rgb(0, 0, 255));
    const Region shape = Region::roundRect(0, 0, w, h, d, d);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool inside = shape.contains(x, y);
            // A border pixel is one inside the shape with at least one of its four neighbours
            // outside.
            const bool border = inside
                && (!shape.contains(x - 1, y) || !shape.contains(x + 1, y) || !shape.contains(x, y - 1)
                    || !shape.contains(x, y + 1));
            const Colour expected = !inside ? White : border ? rgb(255, 0, 0) : rgb(0, 0, 255);
            ASSERT_EQ(canvas.pixel(x, y), expected) << x << "," << y;
        }
    }
    EXPECT_EQ(canvas.pixel(w / 2, 0), rgb(255, 0, 0));
    // The outline's bottom row is h - 2: drawing at (w - 1, h - 1) plus the shape's right and
    // bottom exclusion lands one pixel in.
    EXPECT_EQ(canvas.pixel(w / 2, h - 2), rgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(w / 2, h - 1), White);
    // Writes the picture into the build directory for inspection; nothing checks the file.
    canvas.image().save(testsupport::buildDir() + QStringLiteral("/gdi-roundrect.png"));
}
