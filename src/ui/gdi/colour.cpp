#include "ui/gdi/colour.h"

#include "ui/gdi/rounding.h"

#include <algorithm>
#include <array>

namespace gdi {

namespace {

// Default system colours of the platform's standard scheme; index 25 has no colour of its own
// and reads black there too.
constexpr std::array<Colour, 31> kSystemColours = {
    rgb(200, 200, 200), // 0 scroll bar
    rgb(0, 0, 0),       // 1 desktop
    rgb(153, 180, 209), // 2 active caption
    rgb(191, 205, 219), // 3 inactive caption
    rgb(240, 240, 240), // 4 menu
    rgb(255, 255, 255), // 5 window
    rgb(100, 100, 100), // 6 window frame
    rgb(0, 0, 0),       // 7 menu text
    rgb(0, 0, 0),       // 8 window text
    rgb(0, 0, 0),       // 9 caption text
    rgb(180, 180, 180), // 10 active border
    rgb(244, 247, 252), // 11 inactive border
    rgb(171, 171, 171), // 12 application workspace
    rgb(0, 120, 215),   // 13 highlight
    rgb(255, 255, 255), // 14 highlight text
    rgb(240, 240, 240), // 15 button face
    rgb(160, 160, 160), // 16 button shadow
    rgb(109, 109, 109), // 17 grey text
    rgb(0, 0, 0),       // 18 button text
    rgb(0, 0, 0),       // 19 inactive caption text
    rgb(255, 255, 255), // 20 button highlight
    rgb(105, 105, 105), // 21 3D dark shadow
    rgb(227, 227, 227), // 22 3D light
    rgb(0, 0, 0),       // 23 tooltip text
    rgb(255, 255, 225), // 24 tooltip background
    rgb(0, 0, 0),       // 25
    rgb(0, 102, 204),   // 26 hot-tracked item
    rgb(185, 209, 234), // 27 gradient of the active caption
    rgb(215, 228, 242), // 28 gradient of the inactive caption
    rgb(51, 153, 255),  // 29 menu highlight
    rgb(240, 240, 240), // 30 menu bar
};

int clampChannel(int v) { return std::clamp(v, 0, 255); }

} // namespace

Colour sysColor(int index)
{
    if (index < 0 || index >= static_cast<int>(kSystemColours.size()))
        return InvalidColour;
    return kSystemColours[static_cast<size_t>(index)];
}

Colour DrawableColour(Colour c)
{
    const Colour t = TranslateColor(c);
    return t == InvalidColour ? (c & 0xFFFFFFu) : t;
}

Colour TranslateColor(Colour c)
{
    switch (c >> 24) {
    case 0x00:
        return c;
    case 0x02:
        return c & 0xFFFFFF;
    case 0x80:
        if (c & 0x00FFFF00u)
            return InvalidColour;
        return sysColor(static_cast<int>(c & 0xFF));
    default:
        return InvalidColour;
    }
}

Colour blend(Colour a, Colour b, int alpha)
{
    auto mix = [alpha](int x, int y) {
        return clampChannel(roundHalfEven((alpha * x + (255 - alpha) * y) / 255.0));
    };
    return rgb(mix(redOf(a), redOf(b)), mix(greenOf(a), greenOf(b)), mix(blueOf(a), blueOf(b)));
}

Colour ShiftColor(Colour c, double f)
{
    auto shift = [f](int x) { return clampChannel(roundHalfEven(x + f * 255.0)); };
    return rgb(shift(redOf(c)), shift(greenOf(c)), shift(blueOf(c)));
}

Colour MixColors(Colour c1, Colour c2)
{
    auto mix = [](int a, int b) { return roundHalfEven((a + b) / 2.0); };
    return rgb(mix(redOf(c1), redOf(c2)), mix(greenOf(c1), greenOf(c2)), mix(blueOf(c1), blueOf(c2)));
}

} // namespace gdi
