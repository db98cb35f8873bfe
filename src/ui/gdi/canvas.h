#pragma once

#include "ui/gdi/colour.h"
#include "ui/gdi/region.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QVector>

#include <optional>
#include <vector>

namespace gdi {

// A rectangle given by its corners, as the platform's RECT: left and top are inside, right and
// bottom are the first column and row outside. Width right - left, height bottom - top.
struct Rect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    // From a position and a size (x, y, w, h) -> (x, y, x + w, y + h).
    static constexpr Rect fromSize(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }
    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    constexpr bool isEmpty() const { return right <= left || bottom <= top; }
    constexpr Rect adjusted(int dl, int dt, int dr, int db) const
    {
        return {left + dl, top + dt, right + dr, bottom + db};
    }
    constexpr bool operator==(const Rect &o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// DrawEdge borders and edges (the platform's values).
enum EdgeBorder : unsigned {
    BdrRaisedOuter = 0x1,
    BdrSunkenOuter = 0x2,
    BdrRaisedInner = 0x4,
    BdrSunkenInner = 0x8,
    EdgeRaised = BdrRaisedOuter | BdrRaisedInner,
    EdgeSunken = BdrSunkenOuter | BdrSunkenInner,
    EdgeEtched = BdrSunkenOuter | BdrRaisedInner,
    EdgeBump = BdrRaisedOuter | BdrSunkenInner,
};
enum EdgeSides : unsigned {
    BfLeft = 0x1,
    BfTop = 0x2,
    BfRight = 0x4,
    BfBottom = 0x8,
    BfRect = 0xF,
};

// DrawText format flags, with the platform's values (so a caller may pass 0x24 as given).
enum TextFormat : unsigned {
    DtLeft = 0x0,
    DtCenter = 0x1,
    DtRight = 0x2,
    DtVCenter = 0x4,
    DtBottom = 0x8,
    DtWordBreak = 0x10,
    DtSingleLine = 0x20,
    DtNoClip = 0x100,
    DtCalcRect = 0x400,
    DtNoPrefix = 0x800,
};

enum class GradientDirection { Horizontal, Vertical };

// Raster operations of the bitmap copies: destination := source, source AND destination,
// source OR destination (per bit of the 24-bit colour).
enum class RasterOp { SrcCopy, SrcAnd, SrcPaint };

// The drawing surface of a drawn control: a 32-bit image (QImage::Format_RGB32) and the pixel
// rules of the platform's drawing services, which the controls' look is defined by.
//
// Coordinates are pixels of the surface, origin top-left. Nothing outside the image (and, when
// one is set, outside the clip region) is ever written; parts of a figure there are cut off,
// never moved. Colours are plain 0x00BBGGRR values: callers translate system colours first
// (TranslateColor); only the low 24 bits are used. All operations are immediate; the canvas
// keeps no pens or brushes. The image is owned by the canvas; image() may be painted by a
// widget's paintEvent or inspected by tests.
class Canvas
{
public:
    explicit Canvas(int width = 0, int height = 0, Colour background = White);

    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    const QImage &image() const { return m_image; }
    QImage &image() { return m_image; }

    // The background colour that clear() paints with.
    Colour backColor() const { return m_backColor; }
    void setBackColor(Colour c) { m_backColor = c; }

    // A picture kept under the drawing, like a surface's background picture: clear() paints it
    // 1:1 at (0, 0) over the background colour. A null image removes it.
    const QImage &backPicture() const { return m_backPicture; }
    void setBackPicture(const QImage &picture) { m_backPicture = picture; }

    // Screens with more pixels per point: at a ratio above 1 the canvas also keeps surface(), an
    // image ratio x its size (with that device pixel ratio) where every pixel of image() covers
    // the device pixels under it, so edges stay crisp, and text is drawn at the full
    // resolution. image() keeps the pixels of ratio 1 (with its own text) either way. A new
    // ratio keeps the pixels drawn so far but not the fine text; callers draw anew.
    qreal devicePixelRatio() const { return m_ratio; }
    void setDevicePixelRatio(qreal ratio);
    // What a widget shows: image() at ratio 1, else the surface at the ratio.
    const QImage &surface() const;

    // New size; the whole surface is cleared (background colour, then the background picture).
    void resize(int width, int height);
    // Every pixel := the background colour, then the background picture on top (ignores the
    // clip region).
    void clear();

    // Drawing is limited to this region (besides the image bounds) until clearClip().
    void setClipRegion(const Region &clip);
    void clearClip();

    Colour pixel(int x, int y) const; // InvalidColour outside the image
    void setPixel(int x, int y, Colour c);

    // A one-pixel line from (x1, y1) towards (x2, y2); the end point itself is not drawn
    // (MoveToEx + LineTo). A line from a point to itself draws nothing.
    void drawLine(int x1, int y1, int x2, int y2, Colour c);
    // Consecutive lines through the points, each without its end point; the last point is not
    // drawn, every other one is (as the start of the next line).
    void drawPolyline(const QVector<QPoint> &points, Colour c);

    // Rectangle(): a one-pixel outline of the pixels left..right-1, top..bottom-1 in the pen
    // colour, the inside filled with the brush when one is given.
    void drawRectangle(const Rect &r, Colour pen, std::optional<Colour> brush = std::nullopt);
    // FrameRect(): a one-pixel outline inside the rectangle (right line at right - 1, bottom
    // line at bottom - 1). Empty rectangles draw nothing.
    void frameRect(const Rect &r, Colour c);
    // FillRect(): pixels left..right-1, top..bottom-1.
    void fillRect(const Rect &r, Colour c);
    void fillRegion(const Region &region, Colour c);

    // RoundRect(): a rounded rectangle occupying the pixels left..right-1, top..bottom-1, its
    // corners quarter ellipses of ellipseWidth x ellipseHeight; the shape is exactly
    // Region::roundRect(left, top, right + 1, bottom + 1, ...), so it lines a window region
    // built with the outer corners. The one-pixel outline (the shape's pixels next to a pixel
    // outside it) is drawn in the pen colour, the inside filled with the brush when given.
    void drawRoundRect(const Rect &r, int ellipseWidth, int ellipseHeight, Colour pen,
                       std::optional<Colour> brush = std::nullopt);
    // Polygon(): the interior (Region::polygon) filled with the brush when given, then the
    // closed outline through the points in the pen colour when given.
    void drawPolygon(const QVector<QPoint> &points, std::optional<Colour> pen,
                     std::optional<Colour> brush = std::nullopt,
                     Region::FillMode mode = Region::Alternate);

    // DrawEdge() with the default system colours: outer raised = 3D light top-left and 3D dark
    // shadow bottom-right, inner raised = button highlight / button shadow, outer sunken =
    // button shadow / button highlight, inner sunken = 3D dark shadow / 3D light. The outer
    // border lies on the rectangle's outermost pixels, the inner one a pixel inside; top and
    // left lines are drawn first, so the bottom-right colour owns the top-right and bottom-left
    // corner pixels. The middle is not filled.
    void drawEdge(const Rect &r, unsigned edge, unsigned sides = BfRect);

    // DrawFocusRect(): inverts (XOR with white) every other pixel of the one-pixel frame inside
    // the rectangle: the pixels whose x + y is even. Drawing it twice restores the surface.
    void drawFocusRect(const Rect &r);
    // Inverts every pixel of the rectangle.
    void invertRect(const Rect &r);

    // GradientFill() with two vertices, the rectangle's corners, and one rectangle. Channels
    // are taken as 16-bit values (c * 256); the pixel at offset i of n along the direction gets
    // (c1 * 256 * (n - i) + c2 * 256 * i) / n / 256 per channel, truncated. So the first
    // row or column is c1 exactly and the last one falls short of c2. Corners in either order.
    void gradientFill(const Rect &r, Colour c1, Colour c2, GradientDirection direction);

    // StretchBlt()/StretchDIBits(): the source rectangle (sx, sy, sw, sh) of the image, scaled
    // to (dx, dy, dw, dh) by nearest-pixel sampling (each destination pixel takes the source
    // pixel under its centre), combined by the raster operation. Source alpha is ignored, as
    // is any part of the source rectangle outside the source image (those pixels are black).
    void drawImage(int dx, int dy, int dw, int dh, const QImage &source, int sx, int sy, int sw,
                   int sh, RasterOp op = RasterOp::SrcCopy);
    // Another canvas 1:1 at (dx, dy): its image(), and at the same ratio its fine surface too.
    void drawCanvas(int dx, int dy, const Canvas &source);
    // The whole image 1:1 at (dx, dy).
    void drawImage(int dx, int dy, const QImage &source, RasterOp op = RasterOp::SrcCopy);
    // TransparentBlt(): as drawImage with source copy, but destination pixels whose sampled
    // source pixel has the transparent colour (compared on 24 bits) are left unchanged.
    void transparentBlt(int dx, int dy, int dw, int dh, const QImage &source, int sx, int sy,
                        int sw, int sh, Colour transparent);
    // DrawIconEx(): the image scaled to w x h and composed over the surface by its alpha
    // channel (fully transparent pixels leave the surface as it is).
    void drawIcon(int x, int y, int w, int h, const QImage &icon);

    // DrawText() in the colour, with no background. Format flags as TextFormat:
    // - DtSingleLine: one line; line breaks are not honoured. With DtVCenter the line's top is
    //   top + (height - line height) / 2 (integer division), with DtBottom bottom - line height.
    // - DtWordBreak (without DtSingleLine): lines break between words where the next word
    //   would pass the right edge, and at line breaks; a word longer than the width stays
    //   whole on its own line. Lines follow each other at the font's line height from top.
    // - DtCenter / DtRight: each line centred ((width - line width) / 2) or right-aligned.
    // - Unless DtNoPrefix, "&" marks the next character as the access key (drawn underlined)
    //   and "&&" shows one "&"; the ampersands take no room.
    // - Unless DtNoClip, nothing is drawn outside the rectangle.
    // - DtCalcRect: nothing is drawn; see measureText.
    // Returns the height of the drawn text in pixels (the number of lines times the line
    // height).
    int drawText(const QString &text, const Rect &r, unsigned format, Colour c, const QFont &font);
    // DrawText() with DtCalcRect: the rectangle the text needs, with the same left and top:
    // right = left + width of the widest line, bottom = top + lines x line height. With
    // DtWordBreak the lines are broken at the rectangle's width.
    static Rect measureText(const QString &text, const Rect &r, unsigned format, const QFont &font);

    // TextOut(): the text as it stands (no access keys, no clipping but the surface's) with
    // its top-left corner at (x, y).
    void textOut(int x, int y, const QString &text, Colour c, const QFont &font);
    // The surface's TextWidth / TextHeight: the width of the whole text as it stands
    // (ampersands included) and the font's line height (ascent + descent).
    static int textWidth(const QFont &font, const QString &text);
    static int textHeight(const QFont &font);

private:
    bool writable(int x, int y) const;
    void plot(int x, int y, QRgb value);
    // Pixels of image() changed since the surface was last brought up to date.
    void touch(int x, int y);
    void touchRect(int x0, int y0, int x1, int y1);
    void flushSurface() const;
    bool fine() const { return m_ratio != 1.0; }
    // Runs a text drawing on image() and, at a ratio above 1, on the surface as well.
    template <typename Draw> void drawTextLayers(Draw draw);

    QImage m_image;
    Colour m_backColor = White;
    QImage m_backPicture;
    std::optional<QRegion> m_clip;

    qreal m_ratio = 1.0;
    mutable QImage m_surface;
    mutable std::vector<unsigned char> m_dirty; // one flag per pixel of image()
    mutable QRect m_dirtyBox;
};

} // namespace gdi
