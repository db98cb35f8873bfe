/*
 * A GDI-style raster canvas drawn on a logical-pixel QImage (m_image), with a device-pixel copy
 * (m_surface) scaled by m_ratio. Each primitive writes logical pixels through the clip check and
 * calls touch, which flags the pixel in m_dirty and grows m_dirtyBox. flushSurface later copies
 * only the flagged pixels into their device-pixel blocks. Text and canvas-to-canvas copies are
 * also painted straight onto the surface after a flush, so they keep device resolution. Dirty
 * tracking and the surface work only while fine() holds; otherwise surface() returns m_image.
 */
#include "ui/gdi/canvas.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <vector>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace gdi {

namespace {

// XOR with this mask flips the three colour channels and leaves alpha alone, so inverting twice
// restores a pixel. ANDing with it drops alpha from source pixels.
constexpr QRgb kRgbMask = 0x00FFFFFFu;

// Text metrics are taken on an image like the canvas', so measuring and drawing agree.
const QPaintDevice *measureDevice()
{
    static const QImage device(1, 1, QImage::Format_RGB32);
    return &device;
}

// A text with its access-key markers resolved.
struct PrefixedText
{
    QString display;
    int underline = -1; // index into display, or -1
};

// With noPrefix the text passes through unchanged. Otherwise "&&" gives a literal "&", "&x" gives
// x marked for underlining, and a lone trailing "&" is dropped; with several markers the last one
// wins. Example: "&File" shows "File" with underline 0, and "A&&B" shows "A&B" with no underline.
PrefixedText resolvePrefixes(const QString &text, bool noPrefix)
{
    PrefixedText out;
    if (noPrefix) {
        out.display = text;
        return out;
    }
    out.display.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) {
            out.display += text[i];
            continue;
        }
        if (i + 1 >= text.size())
            break; // a trailing marker shows nothing
        ++i;
        if (text[i] != QLatin1Char('&'))
            out.underline = static_cast<int>(out.display.size());
        out.display += text[i];
    }
    return out;
}

// Measures the text after markers are resolved, so "&File" measures as "File".
int displayWidth(const QFontMetrics &fm, const QString &raw, bool noPrefix)
{
    return fm.horizontalAdvance(resolvePrefixes(raw, noPrefix).display);
}

// The lines DrawText would show for the format and width.
QStringList layoutLines(const QString &text, int width, unsigned format, const QFontMetrics &fm)
{
    // Single-line text is kept as one line, any line breaks included.
    if (format & DtSingleLine)
        return {text};
    // CRLF is replaced first and lone CR after it, so each line ending produces exactly one split.
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = normalised.split(QLatin1Char('\n'));
    if (!(format & DtWordBreak))
        return paragraphs;
    const bool noPrefix = format & DtNoPrefix;
    QStringList lines;
    for (const QString &paragraph : paragraphs) {
        // Runs of spaces collapse because empty parts are skipped, and an empty or all-space
        // paragraph still gives one empty line.
        const QStringList words = paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty()) {
            lines << QString();
            continue;
        }
        QString current;
        for (const QString &word : words) {
            if (current.isEmpty()) {
                current = word;
                continue;
            }
            const QString candidate = current + QLatin1Char(' ') + word;
            // Greedy packing: a word joins the current line while the joined text fits the width,
            // otherwise it starts a new line. A single word wider than the width is never split
            // and overflows its line.
            if (displayWidth(fm, candidate, noPrefix) <= width) {
                current = candidate;
            } else {
                lines << current;
                current = word;
            }
        }
        lines << current;
    }
    return lines;
}

} // namespace

Canvas::Canvas(int width, int height, Colour background)
    : m_backColor(background)
{
    resize(width, height);
}

void Canvas::resize(int width, int height)
{
    // Negative sizes become 0. Dropping the surface makes the next flush rebuild it at the new
    // size with every pixel dirty.
    m_image = QImage(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
    m_surface = QImage();
    clear();
}

void Canvas::setDevicePixelRatio(qreal ratio)
{
    // Non-positive ratios and the current ratio are ignored. A new ratio discards the surface and
    // marks the whole image dirty.
    if (ratio <= 0 || ratio == m_ratio)
        return;
    m_ratio = ratio;
    m_surface = QImage();
    touchRect(0, 0, m_image.width(), m_image.height());
}

namespace {

// The first device pixel of logical pixel x at the ratio.
int devicePixel(int x, qreal ratio)
{
    // Positions are rounded, so blocks can differ in width at fractional ratios. Example: at ratio
    // 1.5, logical x 0, 1 and 2 map to device 0, 2 and 3, so pixel 0 covers two device columns and
    // pixel 1 only one.
    return qRound(x * ratio);
}

} // namespace

void Canvas::touch(int x, int y)
{
    if (!fine())
        return;
    // m_dirty is indexed row-major and must already hold width x height flags; touchRect and
    // flushSurface assign it at that size.
    m_dirty[static_cast<size_t>(y) * m_image.width() + x] = 1;
    m_dirtyBox |= QRect(x, y, 1, 1);
}

void Canvas::touchRect(int x0, int y0, int x1, int y1)
{
    if (!fine())
        return;
    // The flag array is re-sized after an image resize, then the rectangle is clamped to the
    // image, with exclusive end coordinates.
    if (m_dirty.size() != static_cast<size_t>(m_image.width()) * m_image.height())
        m_dirty.assign(static_cast<size_t>(m_image.width()) * m_image.height(), 0);
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, m_image.width());
    y1 = std::min(y1, m_image.height());
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            touch(x, y);
}

void Canvas::flushSurface() const
{
    const int w = m_image.width();
    const int h = m_image.height();
    // A missing surface is rebuilt at device size, with every pixel flagged so the full image is
    // copied into it.
    if (m_surface.isNull()) {
        m_surface = QImage(devicePixel(w, m_ratio), devicePixel(h, m_ratio), QImage::Format_RGB32);
        m_surface.setDevicePixelRatio(m_ratio);
        m_dirty.assign(static_cast<size_t>(w) * h, 1);
        m_dirtyBox = QRect(0, 0, w, h);
    }
    if (m_dirtyBox.isEmpty())
        return;
    // Only the dirty box is walked, and within it only flagged pixels are copied, each filling its
    // device block; block ends are clamped to the surface for the last row and column.
    for (int y = m_dirtyBox.top(); y <= m_dirtyBox.bottom(); ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(m_image.constScanLine(y));
        const int dy0 = devicePixel(y, m_ratio);
        const int dy1 = std::min(devicePixel(y + 1, m_ratio), m_surface.height());
        for (int x = m_dirtyBox.left(); x <= m_dirtyBox.right(); ++x) {
            unsigned char &flag = m_dirty[static_cast<size_t>(y) * w + x];
            if (!flag)
                continue;
            flag = 0;
            const int dx0 = devicePixel(x, m_ratio);
            const int dx1 = std::min(devicePixel(x + 1, m_ratio), m_surface.width());
            for (int dy = dy0; dy < dy1; ++dy) {
                auto *line = reinterpret_cast<QRgb *>(m_surface.scanLine(dy));
                std::fill(line + dx0, line + dx1, src[x]);
            }
        }
    }
    m_dirtyBox = QRect();
}

const QImage &Canvas::surface() const
{
    // Without fine(), callers get the logical image itself.
    if (!fine())
        return m_image;
    flushSurface();
    return m_surface;
}

template <typename Draw>
void Canvas::drawTextLayers(Draw draw)
{
    {
        // The logical image is drawn first, and the inner scope closes its painter before the
        // surface is opened.
        QPainter painter(&m_image);
        draw(painter);
    }
    if (!fine())
        return;
    flushSurface(); // the text lies over what was drawn before it
    // Painter output is not flagged dirty, so a later flush keeps this device-resolution text
    // unless something is drawn over those pixels again.
    QPainter painter(&m_surface);
    draw(painter);
}

void Canvas::clear()
{
    // Fills with the background colour, flags everything dirty and lays the back picture over it
    // without clipping.
    m_image.fill(toQRgb(m_backColor));
    touchRect(0, 0, m_image.width(), m_image.height());
    if (!m_backPicture.isNull()) {
        std::optional<QRegion> clip;
        // m_clip is swapped out for the draw and back in afterwards, so the back picture covers
        // the whole canvas whatever clip is set.
        std::swap(clip, m_clip);
        drawImage(0, 0, m_backPicture);
        std::swap(clip, m_clip);
    }
}

void Canvas::setClipRegion(const Region &clip)
{
    m_clip = clip.toQRegion();
}

void Canvas::clearClip()
{
    m_clip.reset();
}

bool Canvas::writable(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height())
        return false;
    // Nothing outside the image is written; inside it, a set clip must also contain the point.
    return !m_clip || m_clip->contains(QPoint(x, y));
}

void Canvas::plot(int x, int y, QRgb value)
{
    if (writable(x, y)) {
        reinterpret_cast<QRgb *>(m_image.scanLine(y))[x] = value;
        touch(x, y);
    }
}

Colour Canvas::pixel(int x, int y) const
{
    // Reads outside the image return InvalidColour instead of a pixel.
    if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height())
        return InvalidColour;
    return fromQRgb(reinterpret_cast<const QRgb *>(m_image.constScanLine(y))[x]);
}

void Canvas::setPixel(int x, int y, Colour c)
{
    plot(x, y, toQRgb(c));
}

void Canvas::drawLine(int x1, int y1, int x2, int y2, Colour c)
{
    const QRgb value = toQRgb(c);
    // Bresenham, stopping before the end point.
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    int x = x1;
    int y = y1;
    // Equal end points draw nothing. Example: (0,0) to (3,0) plots x 0, 1 and 2.
    while (x != x2 || y != y2) {
        plot(x, y, value);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void Canvas::drawPolyline(const QVector<QPoint> &points, Colour c)
{
    // Each segment leaves out its end point, which is the next segment's start, so shared vertices
    // are plotted once.
    for (qsizetype i = 1; i < points.size(); ++i)
        drawLine(points[i - 1].x(), points[i - 1].y(), points[i].x(), points[i].y(), c);
}

void Canvas::drawRectangle(const Rect &r, Colour pen, std::optional<Colour> brush)
{
    // Corners may come in either order. If the normalised rectangle is empty, nothing is drawn.
    const Rect n{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                 std::max(r.top, r.bottom)};
    if (n.isEmpty())
        return;
    if (brush)
        fillRect(n.adjusted(1, 1, -1, -1), *brush);
    frameRect(n, pen);
}

void Canvas::frameRect(const Rect &r, Colour c)
{
    if (r.isEmpty())
        return;
    // Four one-pixel strips with exclusive right and bottom, so the frame lies inside r.
    fillRect({r.left, r.top, r.right, r.top + 1}, c);
    fillRect({r.left, r.bottom - 1, r.right, r.bottom}, c);
    fillRect({r.left, r.top, r.left + 1, r.bottom}, c);
    fillRect({r.right - 1, r.top, r.right, r.bottom}, c);
}

void Canvas::fillRect(const Rect &r, Colour c)
{
    const QRgb value = toQRgb(c);
    // The rectangle is clamped to the image with exclusive right and bottom, and the clip is
    // tested pixel by pixel.
    const int x0 = std::max(r.left, 0);
    const int x1 = std::min(r.right, m_image.width());
    const int y0 = std::max(r.top, 0);
    const int y1 = std::min(r.bottom, m_image.height());
    for (int y = y0; y < y1; ++y) {
        auto *line = reinterpret_cast<QRgb *>(m_image.scanLine(y));
        for (int x = x0; x < x1; ++x) {
            if (!m_clip || m_clip->contains(QPoint(x, y))) {
                line[x] = value;
                touch(x, y);
            }
        }
    }
}

void Canvas::fillRegion(const Region &region, Colour c)
{
    // Each rectangle of the region is filled on its own.
    for (const QRect &rect : region.toQRegion())
        fillRect(Rect::fromSize(rect.x(), rect.y(), rect.width(), rect.height()), c);
}

void Canvas::drawRoundRect(const Rect &r, int ellipseWidth, int ellipseHeight, Colour pen,
                           std::optional<Colour> brush)
{
    // right and bottom are passed one past r's, so the round shape includes them.
    const Region shape = Region::roundRect(r.left, r.top, r.right + 1, r.bottom + 1, ellipseWidth,
                                           ellipseHeight);
    if (shape.isEmpty())
        return;
    const QRegion &pixels = shape.toQRegion();
    const QRect box = pixels.boundingRect();
    // The shape as a grid with a free border of one pixel, so that each pixel and its four
    // neighbours are read in constant time (a region lookup per pixel made bars slow to draw).
    const int stride = box.width() + 2;
    std::vector<unsigned char> inside(size_t(stride) * size_t(box.height() + 2), 0);
    for (const QRect &band : pixels)
        for (int y = band.top(); y <= band.bottom(); ++y)
            std::fill_n(inside.begin() + (y - box.top() + 1) * stride + (band.left() - box.left() + 1), band.width(), 1);
    auto at = [&](int x, int y) { return inside[size_t((y - box.top() + 1) * stride + (x - box.left() + 1))] != 0; };
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (!at(x, y))
                continue;
            // A shape pixel with any of its four neighbours outside the shape is an edge and takes
            // the pen. The rest take the brush, or stay untouched without one. Example: a 3 x 3
            // block has only its centre as interior.
            const bool edge = !at(x - 1, y) || !at(x + 1, y) || !at(x, y - 1) || !at(x, y + 1);
            if (edge)
                setPixel(x, y, pen);
            else if (brush)
                setPixel(x, y, *brush);
        }
    }
}

void Canvas::drawPolygon(const QVector<QPoint> &points, std::optional<Colour> pen,
                         std::optional<Colour> brush, Region::FillMode mode)
{
    if (points.isEmpty())
        return;
    // The fill comes first so the pen outline lies over it; the outline is closed by repeating the
    // first point.
    if (brush)
        fillRegion(Region::polygon(points, mode), *brush);
    if (pen) {
        QVector<QPoint> closed = points;
        closed << points.first();
        drawPolyline(closed, *pen);
    }
}

void Canvas::drawEdge(const Rect &r, unsigned edge, unsigned sides)
{
    struct Border
    {
        Colour topLeft;
        Colour bottomRight;
    };
    std::vector<Border> borders;
    // If both bits are set, raised outer wins over sunken outer, and likewise for the inner
    // border; either border may be absent.
    if (edge & BdrRaisedOuter)
        borders.push_back({sysColor(Color3DLight), sysColor(Color3DDkShadow)});
    else if (edge & BdrSunkenOuter)
        borders.push_back({sysColor(ColorBtnShadow), sysColor(ColorBtnHighlight)});
    if (edge & BdrRaisedInner)
        borders.push_back({sysColor(ColorBtnHighlight), sysColor(ColorBtnShadow)});
    else if (edge & BdrSunkenInner)
        borders.push_back({sysColor(Color3DDkShadow), sysColor(Color3DLight)});

    // A lone border lies on the outermost pixels; with two, the second one a pixel inside.
    for (size_t i = 0; i < borders.size(); ++i) {
        const int d = static_cast<int>(i);
        const Rect b = r.adjusted(d, d, -d, -d);
        if (sides & BfTop)
            drawLine(b.left, b.top, b.right, b.top, borders[i].topLeft);
        if (sides & BfLeft)
            drawLine(b.left, b.top, b.left, b.bottom, borders[i].topLeft);
    }
    // Bottom and right lines come after all the top and left ones, so they win at shared corners.
    // They sit at bottom - 1 and right - 1 because those edges are exclusive.
    for (size_t i = 0; i < borders.size(); ++i) {
        const int d = static_cast<int>(i);
        const Rect b = r.adjusted(d, d, -d, -d);
        if (sides & BfBottom)
            drawLine(b.left, b.bottom - 1, b.right, b.bottom - 1, borders[i].bottomRight);
        if (sides & BfRight)
            drawLine(b.right - 1, b.top, b.right - 1, b.bottom, borders[i].bottomRight);
    }
}

void Canvas::drawFocusRect(const Rect &r)
{
    if (r.isEmpty())
        return;
    auto invert = [this](int x, int y) {
        // Only pixels with even x + y are inverted, which gives the dotted pattern; drawing the
        // same rectangle again restores them.
        if ((x + y) % 2 == 0 && writable(x, y)) {
            auto *p = reinterpret_cast<QRgb *>(m_image.scanLine(y)) + x;
            *p ^= kRgbMask;
            touch(x, y);
        }
    };
    for (int x = r.left; x < r.right; ++x) {
        invert(x, r.top);
        // Skipped when the rectangle is one pixel high, so that row is not inverted twice and
        // turned back to its original.
        if (r.bottom - 1 != r.top)
            invert(x, r.bottom - 1);
    }
    // The side loops leave out the top and bottom rows, which are already done.
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        invert(r.left, y);
        if (r.right - 1 != r.left)
            invert(r.right - 1, y);
    }
}

void Canvas::invertRect(const Rect &r)
{
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            if (writable(x, y)) {
                reinterpret_cast<QRgb *>(m_image.scanLine(y))[x] ^= kRgbMask;
                touch(x, y);
            }
        }
    }
}

void Canvas::gradientFill(const Rect &r, Colour c1, Colour c2, GradientDirection direction)
{
    const Rect n{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                 std::max(r.top, r.bottom)};
    if (n.isEmpty())
        return;
    const bool horizontal = direction == GradientDirection::Horizontal;
    const qint64 len = horizontal ? n.width() : n.height();
    auto channel = [len](int a, int b, qint64 pos) {
        // Integer channel mix that truncates. pos runs from 0 to len - 1, so c2 itself is never
        // reached. Example: 0 to 255 over len 4 gives 0, 63, 127 and 191.
        return static_cast<int>((qint64(a) * 256 * (len - pos) + qint64(b) * 256 * pos) / len / 256);
    };
    // Each step fills one full column (Horizontal) or one full row of the rectangle.
    for (qint64 pos = 0; pos < len; ++pos) {
        const Colour c = rgb(channel(redOf(c1), redOf(c2), pos), channel(greenOf(c1), greenOf(c2), pos),
                             channel(blueOf(c1), blueOf(c2), pos));
        const int p = static_cast<int>(pos);
        if (horizontal)
            fillRect({n.left + p, n.top, n.left + p + 1, n.bottom}, c);
        else
            fillRect({n.left, n.top + p, n.right, n.top + p + 1}, c);
    }
}

void Canvas::drawImage(int dx, int dy, int dw, int dh, const QImage &source, int sx, int sy, int sw,
                       int sh, RasterOp op)
{
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return;
    // Sources other than RGB32 and ARGB32 are converted first, so each pixel can be read as a
    // QRgb.
    const QImage src = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
        ? source
        : source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < dh; ++y) {
        const int ty = dy + y;
        // Nearest-neighbour scaling that samples at pixel centres. Example: scaling sw 2 to dw 4
        // reads source columns 0, 0, 1 and 1.
        const int srcY = sy + static_cast<int>((2 * qint64(y) + 1) * sh / (2 * qint64(dh)));
        for (int x = 0; x < dw; ++x) {
            const int tx = dx + x;
            if (!writable(tx, ty))
                continue;
            const int srcX = sx + static_cast<int>((2 * qint64(x) + 1) * sw / (2 * qint64(dw)));
            QRgb s = 0;
            // Samples outside the source read as black; alpha is always dropped and the result is
            // written opaque.
            if (srcX >= 0 && srcY >= 0 && srcX < src.width() && srcY < src.height())
                s = reinterpret_cast<const QRgb *>(src.constScanLine(srcY))[srcX] & kRgbMask;
            auto *d = reinterpret_cast<QRgb *>(m_image.scanLine(ty)) + tx;
            switch (op) {
            // SrcCopy replaces the pixel; SrcAnd and SrcPaint combine the colour bits with AND and
            // OR.
            case RasterOp::SrcCopy:
                *d = 0xFF000000u | s;
                break;
            case RasterOp::SrcAnd:
                *d = 0xFF000000u | (*d & s);
                break;
            case RasterOp::SrcPaint:
                *d = 0xFF000000u | (*d | s);
                break;
            }
            touch(tx, ty);
        }
    }
}

void Canvas::drawImage(int dx, int dy, const QImage &source, RasterOp op)
{
    drawImage(dx, dy, source.width(), source.height(), source, 0, 0, source.width(), source.height(), op);
}

void Canvas::drawCanvas(int dx, int dy, const Canvas &source)
{
    // The logical copy goes through drawImage, which flags its pixels dirty.
    drawImage(dx, dy, source.image());
    if (!fine() || source.m_ratio != m_ratio)
        return;
    // The flush turns those flagged pixels into blocky surface pixels first, so the source surface
    // painted next is not overwritten by them later. With different ratios, only the logical copy
    // is made.
    flushSurface();
    QPainter painter(&m_surface);
    if (m_clip)
        painter.setClipRegion(*m_clip);
    painter.drawImage(QPoint(dx, dy), source.surface());
}

void Canvas::transparentBlt(int dx, int dy, int dw, int dh, const QImage &source, int sx, int sy,
                            int sw, int sh, Colour transparent)
{
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return;
    // Pixels whose RGB equals the key colour are skipped; the others go through plot, so the clip
    // and dirty flags apply.
    const QImage src = source.convertToFormat(QImage::Format_RGB32);
    const QRgb key = toQRgb(transparent) & kRgbMask;
    for (int y = 0; y < dh; ++y) {
        // Uses the same centre-sampled scaling as drawImage.
        const int srcY = sy + static_cast<int>((2 * qint64(y) + 1) * sh / (2 * qint64(dh)));
        for (int x = 0; x < dw; ++x) {
            const int srcX = sx + static_cast<int>((2 * qint64(x) + 1) * sw / (2 * qint64(dw)));
            QRgb s = 0;
            if (srcX >= 0 && srcY >= 0 && srcX < src.width() && srcY < src.height())
                s = reinterpret_cast<const QRgb *>(src.constScanLine(srcY))[srcX] & kRgbMask;
            if (s != key)
                plot(dx + x, dy + y, 0xFF000000u | s);
        }
    }
}

void Canvas::drawIcon(int x, int y, int w, int h, const QImage &icon)
{
    if (w <= 0 || h <= 0 || icon.isNull())
        return;
    // Unlike drawImage, the icon is painted with QPainter, so its alpha blends over the canvas and
    // it is scaled to w x h.
    QPainter painter(&m_image);
    if (m_clip)
        painter.setClipRegion(*m_clip);
    painter.drawImage(QRect(x, y, w, h), icon);
    // The whole target rectangle is flagged dirty, clipped parts included.
    touchRect(x, y, x + w, y + h);
}

int Canvas::drawText(const QString &text, const Rect &r, unsigned format, Colour c, const QFont &font)
{
    // DtCalcRect only measures and returns the height; nothing is drawn.
    if (format & DtCalcRect)
        return measureText(text, r, format, font).height();
    const QFontMetrics fm(font, &m_image);
    const QStringList lines = layoutLines(text, r.width(), format, fm);
    const int lineHeight = fm.height();
    int y = r.top;
    // Vertical alignment applies only to single-line text; multi-line text always starts at r.top.
    // Example: an r height of 30 with line height 16 and DtVCenter gives y = r.top + 7.
    if (format & DtSingleLine) {
        if (format & DtVCenter)
            y = r.top + (r.height() - lineHeight) / 2;
        else if (format & DtBottom)
            y = r.bottom - lineHeight;
    }

    // The text is clipped to r unless DtNoClip is set, and always to the canvas clip when one is
    // set.
    QRegion clip = (format & DtNoClip) ? QRegion(m_image.rect())
                                       : QRegion(r.left, r.top, r.width(), r.height());
    if (m_clip)
        clip = clip.intersected(*m_clip);

    const bool noPrefix = format & DtNoPrefix;
    const int top = y;
    drawTextLayers([&](QPainter &painter) {
        painter.setFont(font);
        painter.setPen(toQColor(c));
        painter.setClipRegion(clip);
        int lineTop = top;
        for (const QString &line : lines) {
            const PrefixedText shown = resolvePrefixes(line, noPrefix);
            const int width = fm.horizontalAdvance(shown.display);
            int x = r.left;
            // Each line is aligned on its own, using its width after markers are resolved.
            if (format & DtCenter)
                x = r.left + (r.width() - width) / 2;
            else if (format & DtRight)
                x = r.right - width;
            const int baseline = lineTop + fm.ascent();
            painter.drawText(QPoint(x, baseline), shown.display);
            // The marked character gets a bar under it, as wide as that character and at least one
            // pixel thick, placed at the font's underline position.
            if (shown.underline >= 0) {
                const int ux = x + fm.horizontalAdvance(shown.display.left(shown.underline));
                const int uw = fm.horizontalAdvance(shown.display.mid(shown.underline, 1));
                const int thickness = std::max(1, fm.lineWidth());
                painter.fillRect(QRect(ux, baseline + fm.underlinePos(), uw, thickness), toQColor(c));
            }
            lineTop += lineHeight;
        }
    });
    // Returns the height of all laid-out lines, including any that were clipped away.
    return static_cast<int>(lines.size()) * lineHeight;
}

Rect Canvas::measureText(const QString &text, const Rect &r, unsigned format, const QFont &font)
{
    // Returns r's top-left corner, the widest line's width and the height of all lines; r's width
    // only limits word breaking.
    const QFontMetrics fm(font, measureDevice());
    const QStringList lines = layoutLines(text, r.width(), format, fm);
    int widest = 0;
    for (const QString &line : lines)
        widest = std::max(widest, displayWidth(fm, line, format & DtNoPrefix));
    return {r.left, r.top, r.left + widest, r.top + static_cast<int>(lines.size()) * fm.height()};
}

void Canvas::textOut(int x, int y, const QString &text, Colour c, const QFont &font)
{
    const QFontMetrics fm(font, &m_image);
    drawTextLayers([&](QPainter &painter) {
        if (m_clip)
            painter.setClipRegion(*m_clip);
        painter.setFont(font);
        painter.setPen(toQColor(c));
        // y is the top of the text, and the baseline is placed one ascent below it. Unlike
        // drawText, there is no layout, alignment or marker handling.
        painter.drawText(QPoint(x, y + fm.ascent()), text);
    });
}

int Canvas::textWidth(const QFont &font, const QString &text)
{
    // Measures the raw text, so "&" markers count as characters here.
    return QFontMetrics(font, measureDevice()).horizontalAdvance(text);
}

int Canvas::textHeight(const QFont &font)
{
    return QFontMetrics(font, measureDevice()).height();
}

} // namespace gdi
