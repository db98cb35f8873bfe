/*
 * Renders the skinned title bar in two layers on a gdi::Canvas. drawInitial paints a base layer
 * (bar background and icon) and returns its width W. drawTitleBar then places the caption buttons
 * in the TitleBarState and paints the rest of the bar from W, the frame below it, the caption text
 * and the buttons. DrawCaptionBtns can later redraw one button in its hot or pressed look over the
 * same background figure. All figures are built from lines that leave out their end point,
 * five-point outlines and line-by-line gradients, with positions rounded by roundHalfEven.
 */
#include "ui/frame/titlebarpainter.h"

#include "ui/gdi/rounding.h"

namespace frame {

using gdi::blend;
using gdi::Colour;
using gdi::roundHalfEven;

namespace {

// The lightCentre given to most cylinder gradients here; DrawGradCilinder divides the extent by it
// to find where the first band ends.
constexpr double kCylinderCentre = 5.01;

// Darkens a colour by blending it with black at weight 128; used for the frame's inner lines, the
// caption shadow and button outlines.
Colour shade(Colour c) { return blend(c, gdi::Black, 128); }

} // namespace

int TitleBarState::leftmostButton() const
{
    // Scans from index 2 down, so Minimise wins over Maximise, and Maximise over Close. Buttons
    // are placed right to left in index order, so the highest shown index is the one furthest left
    // on screen.
    for (int i = 2; i >= 0; --i)
        if (buttons[i].shown)
            return i;
    return -1;
}

int TitleBarState::hitTest(int x, int y) const
{
    for (int i = 0; i < 3; ++i) {
        const CaptionButton &b = buttons[i];
        // The bounds are exclusive on all four sides, so a point on a button's outline is a miss.
        if (b.shown && b.left < x && x < b.left + b.width && b.top < y && y < b.top + b.height)
            return i;
    }
    return -1;
}

void TitleBarPainter::APILineEx(int x1, int y1, int x2, int y2, Colour colour)
{
    // The line ends one pixel short of (x2, y2), because Canvas::drawLine stops before the end
    // point.
    m_c.drawLine(x1, y1, x2, y2, colour);
}

void TitleBarPainter::ApiRectangle(int x, int y, int w, int h, Colour colour)
{
    // Five points make four segments that each leave out their end, so each corner is plotted once
    // and the outline covers w + 1 by h + 1 pixels; w = h = 1 gives a 2 x 2 block.
    m_c.drawPolyline({QPoint(x, y), QPoint(x + w, y), QPoint(x + w, y + h), QPoint(x, y + h), QPoint(x, y)}, colour);
}

void TitleBarPainter::lineGradient(Colour c1, Colour c2, int x1, int y1, int x2, int y2, bool vertical)
{
    // The last coordinate along the gradient is used as the step count, not as an end position,
    // which is why callers pass a height or width there. If n <= 0, nothing is drawn.
    const int n = vertical ? y2 : x2;
    if (n <= 0)
        return;
    auto channel = [n](int a, int b, int i) { return roundHalfEven(a + double(b - a) * i / n); };
    for (int i = 1; i < n; ++i) {
        const Colour c = gdi::rgb(channel(gdi::redOf(c1), gdi::redOf(c2), i),
                                  channel(gdi::greenOf(c1), gdi::greenOf(c2), i),
                                  channel(gdi::blueOf(c1), gdi::blueOf(c2), i));
        if (vertical)
            m_c.drawLine(x1, y1 + i, x2, y1 + i, c);
        else
            m_c.drawLine(x1 + i, y1, x1 + i, y2, c);
    }
}

void TitleBarPainter::DrawGradCilinder(Colour a, Colour b, int x, int y, int w, int h, bool vertical, double lightCentre)
{
    // If lightCentre were at or below 1, L - 1 would make the second band empty or negative, so
    // such values are raised to 1.01.
    const double L = lightCentre <= 1 ? 1.01 : lightCentre;
    if (vertical) {
        // The first band fades a to b over h / L lines. The second starts one line before that
        // band ends and fades b back to a over (L - 1) h / L + 1 lines. Example: h 32 and L 5.01
        // give 6 lines, then 27 lines starting at y + 5.
        lineGradient(a, b, x, y, x + w, roundHalfEven(h / L), true);
        lineGradient(b, a, x, roundHalfEven(h / L + y - 1), x + w, roundHalfEven((L - 1) * h / L + 1), true);
    } else {
        lineGradient(a, b, x, y, roundHalfEven(w / L), y + h, false);
        lineGradient(b, a, roundHalfEven(w / L + x - 1), y, roundHalfEven((L - 1) * w / L + 1), y + h, false);
    }
}

void TitleBarPainter::DrawGradientInRectangle(Colour a, Colour b, int x, int y, int w, int h, int direction,
                                              bool border, Colour borderColour, double lightCentre)
{
    switch (direction) {
    // Directions 0 and 1 are plain fades from b to a, vertical and horizontal; 2 and 3 are
    // cylinders. Any other value draws no fill, only the optional border.
    case 0: lineGradient(b, a, x, y, x + w, h, true); break;
    case 1: lineGradient(b, a, x, y, w, y + h, false); break;
    case 2: DrawGradCilinder(a, b, x, y, w, h, true, lightCentre); break;
    case 3: DrawGradCilinder(a, b, x, y, w, h, false, lightCentre); break;
    default: break;
    }
    if (border)
        ApiRectangle(x, y, w, h, borderColour);
}

void TitleBarPainter::PaintShpInBar(Colour light, Colour dark, int band, int SW)
{
    // Centres a row of nine dot pairs, 4 pixels apart, in the surface width. Example: SW 200 gives
    // x0 = 83.
    const int x0 = roundHalfEven((SW - 18 - 16) / 2.0);
    const int y0 = roundHalfEven((band - 2) / 2.0);
    for (int i = 0; i < 9; ++i) {
        // Each size-1 ApiRectangle is a 2 x 2 block. The dark block, drawn second, covers the
        // light one except for three pixels at its lower right.
        ApiRectangle(x0 + 4 * i + 1, y0 + 1, 1, 1, light);
        ApiRectangle(x0 + 4 * i, y0, 1, 1, dark);
    }
}

void TitleBarPainter::paintBarBackground(const TitleBarState &s, int x, int w, bool base)
{
    const Colour dark = s.dark, light = s.light;
    const int H = s.H;
    auto cylinder = [&](int y, int h) { DrawGradientInRectangle(dark, light, x, y, w, h, 2, false, 0, kCylinderCentre); };
    switch (s.style) {
    case CylinderBar:
        // The base layer, or any layer starting at the left edge, gets the cylinder with a dark
        // outline; the outline's top side at y = -1 lies above the surface.
        if (base || x <= 0) {
            DrawGradientInRectangle(dark, light, x, -1, w, H + 1, 2, true, dark, kCylinderCentre);
        } else {
            // A continuation that starts inside the bar (the base layer was drawn narrower) must
            // not show the outline's left side as a seam there: only its bottom side is visible.
            cylinder(-1, H + 1);
            APILineEx(x, H, x + w, H, dark);
        }
        break;
    case TallBar:
        // A thin cylinder band from y = -2, over a cylinder from y = 7 down to the bar's bottom.
        cylinder(-2, 10);
        cylinder(7, H - 7);
        break;
    case DarkBar:
        // The light fade band lies over a dark-to-dark cylinder, which comes out as flat dark
        // because both colours are the same.
        DrawGradientInRectangle(dark, light, x, -2, w, 10, 0, false, 0, kCylinderCentre);
        DrawGradientInRectangle(dark, dark, x, 7, w, H - 7, 2, false, 0, kCylinderCentre);
        break;
    case FadeBar:
        DrawGradientInRectangle(dark, light, x, -1, w, H + 1, 0, false, 0, kCylinderCentre);
        break;
    case RaisedBar:
        cylinder(-2, 7);
        DrawGradientInRectangle(light, dark, x, 4, w, H - 4, 2, false, 0, 1.01);
        break;
    case GlassBar: {
        // The glass band fades from light to a mid tone between light and the shaded dark. The
        // highlight lines at y 0 and 8 reach one pixel past x + w.
        const Colour m = blend(light, shade(dark), 128);
        DrawGradientInRectangle(light, m, x, -2, w, 12, 2, false, 0, 1.01);
        DrawGradientInRectangle(dark, dark, x, 8, w, H - 8, 2, false, 0, 7.01);
        APILineEx(x, 0, x + w + 1, 0, blend(gdi::White, light, 128));
        APILineEx(x, 8, x + w + 1, 8, blend(dark, light, 128));
        break;
    }
    default:
        break;
    }
}

int TitleBarPainter::drawInitial(const TitleBarState &s)
{
    // Without an icon W is 0, so the base layer is only a 2-pixel strip from -1, and drawTitleBar
    // paints the whole bar from x = 0.
    const bool hasIcon = !s.icon.isNull();
    const int W = hasIcon ? s.SW - 1 : 0;
    m_c.clear();
    paintBarBackground(s, -1, W + 2, true);
    if (hasIcon) {
        // The icon is centred vertically, with TallBar adding 10 for its taller bar. Example: H 32
        // and iconSize 16 give y = 10; TallBar with H 42 gives 19.
        const int y = s.style == TallBar ? roundHalfEven((s.H - s.iconSize - 8) / 2.0 + 10)
                                   : roundHalfEven((s.H - s.iconSize) / 2.0 + 2);
        m_c.drawIcon(9, y, s.iconSize, s.iconSize, s.icon);
    }
    return W;
}

int TitleBarPainter::buttonLeft(int SW, int placed)
{
    // Each slot is 21 pixels wide, counted from 3 pixels inside the right edge. Example: SW 200
    // places slots 0, 1 and 2 at 176, 155 and 134.
    return roundHalfEven(SW - 3 - 21.0 * (placed + 1));
}

gdi::Rect TitleBarPainter::captionRect(const TitleBarState &s)
{
    // The caption ends 12 pixels before the leftmost shown button, or 12 before SW when no button
    // is shown.
    const int leftmost = s.leftmostButton();
    const int Lx = leftmost >= 0 ? s.buttons[leftmost].left : s.SW;
    gdi::Rect r = s.style == TallBar ? gdi::Rect{9, 11, Lx - 12, s.H + 3} : gdi::Rect{9, 4, Lx - 12, s.H};
    if (!s.icon.isNull()) {
        // With an icon, the text starts after the icon plus 6 pixels, and the right edge also
        // moves 6 pixels right.
        r.left += s.iconSize + 6;
        r.right += 6;
    }
    return r;
}

void TitleBarPainter::drawTitleBar(TitleBarState &s, int W)
{
    const int SW = s.SW, SH = s.SH, H = s.H;
    const Colour dark = s.dark, light = s.light, darker = shade(dark);
    const int h = 18;
    // B is the top of an 18-pixel band centred in the bar, 3 pixels lower on TallBar; the buttons
    // go 2 pixels below it. Example: H 32 gives B 7 and button tops at 9.
    const int B = s.style == TallBar ? roundHalfEven((H - h) / 2.0 + 3) : roundHalfEven((H - h) / 2.0);

    // Buttons are placed for the current width before anything reads their positions.
    int placed = 0;
    for (CaptionButton &b : s.buttons) {
        if (!b.shown)
            continue;
        // Shown buttons take consecutive slots in index order, so hidden ones leave no gap, and
        // Close, when shown, takes the rightmost slot.
        b.left = buttonLeft(SW, placed++);
        b.top = B + 2;
        b.width = b.height = 18;
    }

    // With an icon W = SW - 1, so the base layer already spans the bar and this step is skipped.
    if (SW > W + 1)
        paintBarBackground(s, W, SW + 2, false);
    if (s.style == TallBar)
        PaintShpInBar(light, darker, 7, SW);

    // Three nested outlines form the frame below the bar, the innermost in the shaded colour.
    ApiRectangle(0, H + 1, SW - 1, SH - H - 2, dark);
    ApiRectangle(1, H + 1, SW - 3, SH - H - 3, dark);
    ApiRectangle(2, H + 1, SW - 5, SH - H - 4, darker);

    if (s.shadow) {
        const Colour g = s.back;
        const Colour g2 = shade(g);
        // The shadow is an 8-pixel fade of the background colour just below the bar. The bar's
        // bottom line is then drawn over it in dark, and again in darker inset by 5 pixels.
        DrawGradientInRectangle(g, g2, 3, H, SW - 6, 8, 0, false, 0, 2.01);
        APILineEx(-1, H, SW + 1, H, dark);
        APILineEx(5, H, SW - 5, H, darker);
    } else if (s.style != 0) {
        APILineEx(-1, H, SW + 1, H, dark);
    }

    // Pixels just under the bar at both sides, first in dark and then in darker, round off the
    // join between the bar and the frame.
    for (const QPoint &p : {QPoint(2, H + 1), QPoint(2, H + 2), QPoint(3, H + 1), QPoint(SW - 3, H + 1),
                            QPoint(SW - 3, H + 2), QPoint(SW - 4, H + 1)})
        m_c.setPixel(p.x(), p.y(), dark);
    for (const QPoint &p : {QPoint(4, H + 1), QPoint(3, H + 2), QPoint(SW - 5, H + 1), QPoint(SW - 4, H + 2)})
        m_c.setPixel(p.x(), p.y(), darker);

    if (!s.caption.isEmpty()) {
        gdi::Rect r = captionRect(s);
        // The caption rectangle's width limits the text. When not even one character with "..."
        // fits, TrimWord gives empty text and no caption is drawn.
        const QString text = TrimWord(s.caption, r.width(), s.font);
        if (!text.isEmpty()) {
            const unsigned flags = gdi::DtSingleLine | gdi::DtVCenter;
            m_c.drawText(text, r, flags, light, s.font);
            // Except on DarkBar and GlassBar, a darker copy goes one pixel up and left over the
            // light one, so the light copy shows only as an edge below and to the right.
            if (s.style != 2 && s.style != 5)
                m_c.drawText(text, r.adjusted(-1, -1, -1, -1), flags, darker, s.font);
        }
    }

    // The leftmost shown button is drawn first, then each shown button in index order, so the
    // leftmost one is drawn twice. The glyph colour starts as dark, but DarkBar and GlassBar
    // switch it to light.
    DrawCaptionBtns(s, Normal, dark, -1);
    for (int i = 0; i < 3; ++i)
        if (s.buttons[i].shown)
            DrawCaptionBtns(s, Normal, dark, i);
}

void TitleBarPainter::DrawCaptionBtns(const TitleBarState &s, ButtonLook look, Colour glyph, int index)
{
    // -1 selects the leftmost shown button. If no button is shown, or the index is outside 0 to 2,
    // nothing is drawn.
    if (index < 0)
        index = s.leftmostButton();
    if (index < 0 || index > 2)
        return;
    const CaptionButton &b = s.buttons[index];
    const Colour dark = s.dark, light = s.light;
    const int H = s.H;
    int X = b.left, Y = b.top;
    const int w = b.width, h = b.height;
    // Outline colour of the hot and pressed figure: black on the dark styles, shaded dark on the
    // others.
    const Colour o = (s.style == DarkBar || s.style == GlassBar) ? gdi::Black : shade(dark);

    if (look == Normal || look == Pressed) {
        // Normal and Pressed first repaint the bar background under the button, starting one pixel
        // left of it and 4 pixels wider, with the same figures as paintBarBackground.
        const int x = X - 1, bw = w + 4;
        auto cylinder = [&](int y, int hh) { DrawGradientInRectangle(dark, light, x, y, bw, hh, 2, false, 0, kCylinderCentre); };
        switch (s.style) {
        case CylinderBar: cylinder(-1, H + 1); break;
        case TallBar: cylinder(7, H - 7); break;
        case DarkBar:
            DrawGradientInRectangle(dark, light, x, -2, bw, 10, 0, false, 0, kCylinderCentre);
            DrawGradientInRectangle(dark, dark, x, 7, bw, H - 7, 2, false, 0, kCylinderCentre);
            glyph = light;
            break;
        case FadeBar: DrawGradientInRectangle(dark, light, x, -1, bw, H + 1, 0, false, 0, kCylinderCentre); break;
        case RaisedBar:
            cylinder(-2, 7);
            DrawGradientInRectangle(light, dark, x, 4, bw, H - 4, 2, false, 0, 1.01);
            break;
        case GlassBar: {
            const Colour m = blend(light, shade(dark), 128);
            DrawGradientInRectangle(light, m, x, -2, bw, 12, 2, false, 0, 1.01);
            DrawGradientInRectangle(dark, dark, x, 8, bw, H - 9, 2, false, 0, 7.01);
            APILineEx(x, 8, X + w + 1, 8, blend(dark, light, 128));
            APILineEx(x, 8, X + w + 1, 8, blend(gdi::White, light, 128));
            glyph = light;
            break;
        }
        default: break;
        }
    }
    // The hot figure is a light fade inside the button with an outline of four separate lines that
    // leaves the corners open.
    auto hotFigure = [&] {
        DrawGradientInRectangle(blend(glyph, gdi::White, 128), gdi::White, X + 1, Y, w - 1, h, 2, false, 0, 2.01);
        APILineEx(X + 1, Y, X + w, Y, o);
        APILineEx(X, Y + 1, X, Y + h, o);
        APILineEx(X + 1, Y + h, X + w, Y + h, o);
        APILineEx(X + w, Y + 1, X + w, Y + h, o);
    };
    if (look == Hot)
        hotFigure();
    if (look == Pressed) {
        // Pressed shifts the figure and glyph one pixel down and right, and draws the glyph in
        // dark even on styles that chose a light glyph above.
        ++X;
        ++Y;
        glyph = dark;
        hotFigure();
    }

    auto line = [&](int x1, int y1, int x2, int y2) { APILineEx(X + x1, Y + y1, X + x2, Y + y2, glyph); };
    // The glyph depends on the index: 0 is a cross of thick diagonals, 2 is a three-line bar near
    // the bottom, and 1 is a single box or, while maximised, two overlapping boxes.
    if (index == 0) {
        line(6, 5, 14, 13);
        line(5, 5, 14, 14);
        line(5, 6, 13, 14);
        line(5, 12, 13, 4);
        line(5, 13, 14, 4);
        line(6, 13, 14, 5);
    } else if (index == 2) {
        for (int y = 11; y <= 13; ++y)
            line(5, y, 14, y);
    } else if (!s.maximised) {
        line(4, 5, 15, 5);
        ApiRectangle(X + 4, Y + 6, 10, 8, glyph);
    } else {
        line(7, 5, 7, 8);
        line(7, 5, 16, 5);
        line(7, 4, 16, 4);
        line(15, 4, 15, 11);
        line(15, 11, 11, 11);
        line(3, 9, 11, 9);
        ApiRectangle(X + 3, Y + 8, 8, 7, glyph);
    }
}

QString TitleBarPainter::TrimWord(const QString &text, int width, const QFont &font)
{
    // Shortens the text one character at a time from the end, measuring it with "..." appended,
    // until it fits. Example: if "Capt..." is still too wide but "Cap..." fits, the result is
    // "Cap...".
    if (gdi::Canvas::textWidth(font, text) <= width)
        return text;
    const QString dots = QStringLiteral("...");
    int n = text.size();
    while (n > 0 && gdi::Canvas::textWidth(font, text.left(n) + dots) > width)
        --n;
    return n > 0 ? text.left(n) + dots : QString();
}

int TitleBarPainter::captionHeight(const QFont &font, int iconSize)
{
    // The caption height is the text height plus 10, but at least iconSize + 15. Example: a text
    // height of 16 with a 16-pixel icon gives max(26, 31) = 31.
    const int c = roundHalfEven(gdi::Canvas::textHeight(font) + 10.0);
    return c < iconSize + 15 ? iconSize + 15 : c;
}

} // namespace frame
