#pragma once

#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QVector>

namespace gdi {

// A set of pixels with the platform's region rules; a value type (copies are independent).
//
// Coordinates are pixels; a pixel (x, y) is the unit square whose top-left corner is (x, y).
// Every constructor takes the figure's bounding corners (left, top, right, bottom) and leaves
// out the right column and the bottom row, as the platform does. toQRegion() gives the same
// pixels for QWidget::setMask; a control also keeps its Region so that tests can read the
// shape on platforms that ignore masks.
class Region
{
public:
    enum FillMode { Alternate = 1, Winding = 2 };
    enum CombineMode { And = 1, Or = 2, Xor = 3, Diff = 4, Copy = 5 };

    Region() = default; // empty
    explicit Region(const QRegion &pixels);

    // Pixels left <= x < right, top <= y < bottom; corners in either order.
    static Region rect(int left, int top, int right, int bottom);

    // The platform's rounded-rectangle region: the rectangle shrinks by one pixel on the right
    // and at the bottom first (pixels left <= x < right - 1, top <= y < bottom - 1), then each
    // corner is cut by a quarter of an ellipse of ellipseWidth x ellipseHeight pixels (each
    // limited to the shrunk size). A corner ellipse narrower or lower than 2 gives the plain
    // shrunk rectangle. So roundRect(0, 0, w + 1, h + 1, 3, 3) covers a w x h face with its
    // four corner pixels cut away.
    static Region roundRect(int left, int top, int right, int bottom, int ellipseWidth,
                            int ellipseHeight);

    // The ellipse inscribed in the same shrunk rectangle (a round rectangle whose corner
    // ellipse is the whole rectangle).
    static Region ellipse(int left, int top, int right, int bottom);

    // The polygon's interior under the fill mode, with the platform's (and X11's) scan rules:
    // a pixel belongs when its centre lies inside; pixels on the right and bottom edges do not.
    static Region polygon(const QVector<QPoint> &points, FillMode mode = Alternate);

    // CombineRgn: this op other.
    Region combined(const Region &other, CombineMode mode) const;
    Region intersected(const Region &other) const { return combined(other, And); }
    Region united(const Region &other) const { return combined(other, Or); }
    Region subtracted(const Region &other) const { return combined(other, Diff); }
    Region translated(int dx, int dy) const;

    bool isEmpty() const { return m_pixels.isEmpty(); }
    bool contains(int x, int y) const { return m_pixels.contains(QPoint(x, y)); }
    QRect boundingRect() const { return m_pixels.boundingRect(); }
    const QRegion &toQRegion() const { return m_pixels; }

    bool operator==(const Region &other) const { return m_pixels == other.m_pixels; }
    bool operator!=(const Region &other) const { return !(*this == other); }

private:
    QRegion m_pixels;
};

// The rows of a w x h ellipse as the platform rasterises it: for row i (0 .. h - 1) the number
// of pixels left out at each end of the row. Shared by the round-rectangle region and the
// round-rectangle drawing of the canvas, so that a filled shape and its window region agree.
QVector<int> ellipseRowInsets(int width, int height);

} // namespace gdi
