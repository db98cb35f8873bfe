/*
 * Draws the fixed small images of the check box, the option button and the spin control on a
 * gdi::Canvas and returns them as QImage. The check box and option images share one indexing rule:
 * the index modulo 4 picks a MarkLook, whose colours come from coloursFor, and the index divided
 * by 4 picks what is drawn on top. The option mark is copied pixel by pixel into a transparent
 * image through a round region. The spin arrows use their own colours and the SpinArrowImage
 * numbering instead.
 */
#include "ui/controls/markimages.h"

#include "ui/gdi/canvas.h"

using gdi::Colour;
using gdi::rgb;

namespace controls {

namespace {

// Side in pixels of the check box and option images; every rectangle below is laid out from it.
constexpr int kMark = 13;

struct LookColours {
    Colour outline;
    Colour fillTop;    // gradient of the inside, top-left ...
    Colour fillBottom; // ... to bottom-right
    Colour glow;       // inner ring of the hover look (fill colour for none)
    Colour tick;
};

LookColours coloursFor(MarkLook look)
{
    switch (look) {
    case MarkLook::Hover:
        return {rgb(28, 81, 128), rgb(255, 240, 207), rgb(248, 179, 48), rgb(250, 200, 90), rgb(33, 161, 33)};
    case MarkLook::Pressed:
        return {rgb(28, 81, 128), rgb(176, 176, 167), rgb(226, 226, 218), rgb(176, 176, 167), rgb(33, 161, 33)};
    case MarkLook::Disabled:
        return {rgb(202, 200, 187), rgb(245, 244, 234), rgb(245, 244, 234), rgb(245, 244, 234), rgb(202, 200, 187)};
    case MarkLook::Normal:
    default:
        return {rgb(28, 81, 128), rgb(220, 220, 215), rgb(255, 255, 255), rgb(255, 255, 255), rgb(33, 161, 33)};
    }
}

// Adding 4 before the second modulo keeps negative indices in 0..3: index -1 gives (-1 + 4) % 4 =
// 3, Disabled, where a plain % would give -1.
MarkLook lookOf(int index) { return static_cast<MarkLook>(((index % 4) + 4) % 4); }

} // namespace

QImage checkBoxImage(int index)
{
    const LookColours c = coloursFor(lookOf(index));
    gdi::Canvas canvas(kMark, kMark, gdi::White);
    canvas.clear();
    canvas.gradientFill({1, 1, kMark - 1, kMark - 1}, c.fillTop, c.fillBottom, gdi::GradientDirection::Vertical);
    // Only the hover look gets the inner ring; the other looks keep the gradient right up to the
    // outline.
    if (lookOf(index) == MarkLook::Hover)
        canvas.frameRect({1, 1, kMark - 1, kMark - 1}, c.glow);
    canvas.frameRect({0, 0, kMark, kMark}, c.outline);
    // Integer division picks the value: index 5 gives 5 / 4 = 1, a tick in the hover look. A
    // quotient of 0, or any other than 1 or 2, leaves the box empty.
    switch (index / 4) {
    case 1: // a tick three pixels thick
        // Each pass moves both strokes of the tick down one pixel, so the path (3,5)-(5,7)-(10,2)
        // is drawn on three rows.
        for (int d = 0; d < 3; ++d) {
            canvas.drawLine(3, 5 + d, 5, 7 + d, c.tick);
            canvas.drawLine(5, 7 + d, 10, 2 + d, c.tick);
        }
        break;
    case 2: // the third state: a filled square
        canvas.fillRect({3, 3, kMark - 3, kMark - 3}, c.tick);
        break;
    default:
        break;
    }
    return canvas.image();
}

QImage optionMarkImage(int index)
{
    const LookColours c = coloursFor(lookOf(index));
    QImage image(kMark, kMark, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    gdi::Canvas canvas(kMark, kMark, gdi::White);
    canvas.clear();
    canvas.gradientFill({0, 0, kMark, kMark}, c.fillTop, c.fillBottom, gdi::GradientDirection::Vertical);
    if (lookOf(index) == MarkLook::Hover)
        canvas.drawRoundRect({1, 1, kMark - 1, kMark - 1}, 11, 11, c.glow);
    canvas.drawRoundRect({0, 0, kMark, kMark}, 13, 13, c.outline);
    // Indices 4 to 7 are the set looks and get the centre dot in the tick colour.
    if (index >= 4)
        canvas.drawRoundRect({4, 4, kMark - 4, kMark - 4}, 5, 5, c.tick, c.tick);
    // Outside the circle the picture is transparent, so the control's background shows.
    const gdi::Region circle = gdi::Region::roundRect(0, 0, kMark + 1, kMark + 1, 13, 13);
    for (int y = 0; y < kMark; ++y)
        for (int x = 0; x < kMark; ++x)
            if (circle.contains(x, y))
                image.setPixel(x, y, gdi::toQRgb(canvas.pixel(x, y)));
    return image;
}

QImage spinArrowImage(int index)
{
    constexpr int w = 16, h = 10;
    MarkLook look = MarkLook::Normal;
    bool up = false;
    // An index outside the enum keeps the normal downward arrow.
    switch (index) {
    case DownHover: look = MarkLook::Hover; break;
    case DownNormal: break;
    case UpNormal: up = true; break;
    case DownPressed: look = MarkLook::Pressed; break;
    case UpPressed: look = MarkLook::Pressed, up = true; break;
    case UpHover: look = MarkLook::Hover, up = true; break;
    case UpDisabled: look = MarkLook::Disabled, up = true; break;
    case DownDisabled: look = MarkLook::Disabled; break;
    default: break;
    }
    gdi::Canvas canvas(w, h, gdi::White);
    canvas.clear();
    Colour top = rgb(225, 234, 254), bottom = rgb(185, 203, 243), edge = rgb(180, 200, 246), arrow = rgb(77, 97, 133);
    if (look == MarkLook::Hover)
        top = rgb(253, 255, 255), bottom = rgb(200, 218, 255), edge = rgb(152, 181, 226);
    else if (look == MarkLook::Pressed)
        top = rgb(110, 142, 241), bottom = rgb(185, 203, 243), edge = rgb(131, 158, 216);
    else if (look == MarkLook::Disabled)
        top = bottom = rgb(244, 243, 238), edge = rgb(232, 232, 232), arrow = rgb(201, 199, 186);
    canvas.gradientFill({0, 0, w, h}, top, bottom, gdi::GradientDirection::Vertical);
    canvas.frameRect({0, 0, w, h}, edge);
    // A triangle four rows high, centred.
    for (int row = 0; row < 4; ++row) {
        // The narrow row is the point. Row 0 spans x 7..9 and row 3 spans x 4..12. They sit at y 3
        // down to 6 for an up arrow and y 6 up to 3 for a down one.
        const int y = up ? 3 + row : 6 - row;
        canvas.drawLine(8 - row - 1, y, 8 + row + 1, y, arrow);
    }
    return canvas.image();
}

} // namespace controls
