/*
 * Builds pixel regions for window masks: rectangles, polygons and round rectangles, the last
 * assembled row by row from the per-row insets that ellipseRowInsets computes by integer error
 * stepping. The factories swap reversed corners and wrap a QRegion in a Region. Combining and
 * translating delegate to QRegion and return new values.
 */
#include "ui/gdi/region.h"

#include <QPolygon>

#include <algorithm>
#include <cstdlib>

namespace gdi {

QVector<int> ellipseRowInsets(int width, int height)
{
    // One entry per row, all zero to start; a negative height gives an empty vector instead of a
    // failure.
    QVector<int> insets(std::max(height, 0), 0);
    // Too small to have a curve, so no row is cut.
    if (width < 2 || height < 2)
        return insets;
    // Integer ellipse rasterisation (A. Zingl), walking the lower half from the middle row
    // outwards; the upper half mirrors it.
    const qint64 a = width - 1;
    // The error terms multiply sizes three times, such as a * b * b, which passes 32 bits for
    // large shapes, so they are 64-bit.
    const qint64 b = height - 1;
    const qint64 b1 = b & 1;
    qint64 dx = 4 * (1 - a) * b * b;
    qint64 dy = 4 * (b1 + 1) * a * a;
    qint64 err = dx + dy + b1 * a * a;
    int x = 0;
    int y = height / 2;
    insets[y] = 0;
    // Each x step moves one column outwards, and each y step starts a new row whose inset is the x
    // reached so far. For 3 x 3: start at row 1 with inset 0; the first pass steps both and sets
    // row 2 to 1; the second pass steps only x, to 2, which ends the loop; mirroring gives 1, 0,
    // 1.
    while (x <= width / 2) {
        const qint64 e2 = 2 * err;
        if (e2 >= dx) {
            ++x;
            err += dx += 8 * b * b;
        }
        if (e2 <= dy) {
            ++y;
            err += dy += 8 * a * a;
            if (y < height)
                insets[y] = x;
        }
    }
    // Copies the lower rows onto the upper ones, so the top half matches the bottom half row for
    // row.
    for (int i = 0; i < height / 2; ++i)
        insets[i] = insets[height - 1 - i];
    return insets;
}

Region::Region(const QRegion &pixels)
    : m_pixels(pixels)
{
}

Region Region::rect(int left, int top, int right, int bottom)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    if (left == right || top == bottom)
        return Region();
    return Region(QRegion(left, top, right - left, bottom - top));
}

Region Region::roundRect(int left, int top, int right, int bottom, int ellipseWidth,
                         int ellipseHeight)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    // Leaves out the right column and the bottom row; the corner sizes below are clamped to this
    // shrunk rectangle.
    --right;
    --bottom;
    // abs lets a negative corner size act as its magnitude.
    ellipseWidth = std::min(right - left, std::abs(ellipseWidth));
    ellipseHeight = std::min(bottom - top, std::abs(ellipseHeight));
    if (ellipseWidth < 2 || ellipseHeight < 2)
        return rect(left, top, right, bottom);

    const QVector<int> insets = ellipseRowInsets(ellipseWidth, ellipseHeight);
    // Ellipse rows 0 .. half - 1 shape the top corners, row half spans the straight sides, and the
    // rest shape the bottom corners against the shrunk bottom edge.
    const int half = ellipseHeight / 2;
    QRegion pixels;
    auto addRow = [&](int y0, int y1, int inset) {
        const int x0 = left + inset;
        const int x1 = right - inset;
        // Rows whose insets meet or cross in the middle add nothing.
        if (x1 > x0 && y1 > y0)
            pixels += QRect(x0, y0, x1 - x0, y1 - y0);
    };
    for (int i = 0; i < half; ++i)
        addRow(top + i, top + i + 1, insets[i]);
    // The middle row of the ellipse stretches over the straight sides.
    addRow(top + half, bottom - ellipseHeight + half + 1, insets[half]);
    for (int i = half + 1; i < ellipseHeight; ++i)
        addRow(bottom - ellipseHeight + i, bottom - ellipseHeight + i + 1, insets[i]);
    return Region(pixels);
}

Region Region::ellipse(int left, int top, int right, int bottom)
{
    // roundRect clamps these full differences to the shrunk size, so the corner ellipse becomes
    // the whole rectangle.
    return roundRect(left, top, right, bottom, std::abs(right - left), std::abs(bottom - top));
}

Region Region::polygon(const QVector<QPoint> &points, FillMode mode)
{
    // Fewer than three points enclose no area.
    if (points.size() < 3)
        return Region();
    return Region(QRegion(QPolygon(points), mode == Winding ? Qt::WindingFill : Qt::OddEvenFill));
}

Region Region::combined(const Region &other, CombineMode mode) const
{
    switch (mode) {
    case And:
        return Region(m_pixels.intersected(other.m_pixels));
    case Or:
        return Region(m_pixels.united(other.m_pixels));
    case Xor:
        return Region(m_pixels.xored(other.m_pixels));
    case Diff:
        return Region(m_pixels.subtracted(other.m_pixels));
    case Copy:
        // Copy yields this region and ignores other.
        return *this;
    }
    // Reached only for a value outside the enum.
    return *this;
}

Region Region::translated(int dx, int dy) const
{
    return Region(m_pixels.translated(dx, dy));
}

} // namespace gdi
