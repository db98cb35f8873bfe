#include "ui/button/pillskin.h"

#include <algorithm>
#include <cmath>

namespace button {

using gdi::rgb;

namespace {

struct Skin {
    gdi::Colour face;
    gdi::Colour topBorder;     // the top and bottom rows
    gdi::Colour sideBorder;    // the second column from each side
    gdi::Colour outsideLeft;   // the outermost columns, a light margin
    gdi::Colour outsideRight;
    gdi::Colour sideLight;     // the inner highlight next to the side border
    gdi::Colour topLight;      // the first row under the top border
    gdi::Colour bottomShade;   // the row above the bottom border
};

const Skin &skinFor(ButtonState state)
{
    static const Skin normal{rgb(232, 231, 234), rgb(106, 105, 103), rgb(160, 160, 160), rgb(247, 247, 247),
                             rgb(246, 246, 246), rgb(252, 252, 252), rgb(255, 255, 255), rgb(198, 197, 203)};
    static const Skin hot{rgb(106, 166, 226), rgb(8, 6, 69), rgb(28, 52, 128), rgb(247, 247, 247),
                          rgb(246, 246, 246), rgb(160, 204, 246), rgb(205, 230, 253), rgb(62, 116, 196)};
    static const Skin pressed{rgb(106, 155, 204), rgb(10, 9, 60), rgb(24, 44, 108), rgb(247, 247, 247),
                              rgb(246, 246, 246), rgb(84, 128, 178), rgb(62, 102, 152), rgb(142, 184, 226)};
    switch (state) {
    case ButtonState::Hot: return hot;
    case ButtonState::Pressed: return pressed;
    default: return normal;
    }
}

gdi::Colour lerp(gdi::Colour a, gdi::Colour b, int k, int n)
{
    auto ch = [k, n](int x, int y) { return x + (y - x) * k / n; };
    return rgb(ch(gdi::redOf(a), gdi::redOf(b)), ch(gdi::greenOf(a), gdi::greenOf(b)), ch(gdi::blueOf(a), gdi::blueOf(b)));
}

// Row j of the top band (0 = the top row): border, then a highlight fading into the face.
gdi::Colour topRow(const Skin &s, int j)
{
    if (j == 0)
        return s.topBorder;
    return lerp(s.topLight, s.face, std::min(j - 1, 10), 10);
}

// Row j counted from the bottom (0 = the bottom row): border, then a shade fading into the face.
gdi::Colour bottomRow(const Skin &s, int j)
{
    if (j == 0)
        return s.topBorder;
    return lerp(s.bottomShade, s.face, std::min(j - 1, 9), 9);
}

// Column i counted from the side (0 = the outermost).
gdi::Colour sideColumn(const Skin &s, int i, bool right)
{
    switch (i) {
    case 0: return right ? s.outsideRight : s.outsideLeft;
    case 1: return s.sideBorder;
    case 2: return s.sideLight;
    case 3: return lerp(s.sideLight, s.face, 1, 2);
    default: return s.face;
    }
}

// Pixel (i, j) of a corner box, i from the side, j from the top or bottom edge: a quarter
// circle of radius 9 whose ring meets the side border at mid height and the band's border row.
gdi::Colour cornerPixel(const Skin &s, int i, int j, bool right, bool bottom)
{
    const int dx = std::max(0, 10 - i);
    const int dy = std::max(0, 9 - j);
    const double depth = 9.0 - std::sqrt(double(dx * dx + dy * dy));
    if (depth < -0.5)
        return right ? s.outsideRight : s.outsideLeft;
    if (depth < 0.5)
        return dy > dx ? s.topBorder : s.sideBorder;
    if (depth < 1.5 && dx >= dy)
        return s.sideLight;
    return bottom ? bottomRow(s, j) : topRow(s, j);
}

} // namespace

gdi::Colour PillSkin::faceColour(ButtonState state)
{
    return skinFor(state).face;
}

void PillSkin::draw(gdi::Canvas &canvas, int w, int h, ButtonState state)
{
    const Skin &s = skinFor(state);

    canvas.fillRect({4, 4, w - 4, h - 4}, s.face);

    for (int j = 0; j < 12; ++j) {
        for (int i = 0; i < 18; ++i) {
            canvas.setPixel(i, j, cornerPixel(s, i, j, false, false));
            canvas.setPixel(w - 1 - i, j, cornerPixel(s, i, j, true, false));
            canvas.setPixel(i, h - 1 - j, cornerPixel(s, i, j, false, true));
            canvas.setPixel(w - 1 - i, h - 1 - j, cornerPixel(s, i, j, true, true));
        }
    }

    for (int x = 0; x <= 17; ++x)
        canvas.drawLine(x, 11, x, h - 10, sideColumn(s, x, false));
    for (int x = w - 17; x <= w - 1; ++x)
        canvas.drawLine(x, 11, x, h - 10, sideColumn(s, w - 1 - x, true));

    for (int y = 0; y <= 11; ++y)
        canvas.drawLine(17, y, w - 17, y, topRow(s, y));
    for (int y = h - 11; y <= h - 1; ++y)
        canvas.drawLine(17, y, w - 17, y, bottomRow(s, h - 1 - y));
}

} // namespace button
