#pragma once

#include <QImage>
#include <QtGlobal>

namespace button {

// A colour in the 0x00BBGGRR packing that the drawn controls keep and persist.
using ColorRef = quint32;

inline constexpr int redOf(ColorRef c) { return int(c & 0xFF); }
inline constexpr int greenOf(ColorRef c) { return int((c >> 8) & 0xFF); }
inline constexpr int blueOf(ColorRef c) { return int((c >> 16) & 0xFF); }
// Packs red + 256 * green + 65536 * blue, as the drawing services expect it.
inline constexpr ColorRef rgbColor(int r, int g, int b)
{
    return ColorRef(qint64(r) + 256 * qint64(g) + 65536 * qint64(b));
}

// Nearest integer, halves to the even neighbour.
int roundHalfEven(double v);

// Lightens (f > 0) or darkens (f <= 0) every channel by f * 255; only the side moved towards is clamped.
ColorRef ShiftColor(ColorRef c, double f);
// The per-channel mean of two colours, rounded halves to even.
ColorRef MixColors(ColorRef c1, ColorRef c2);

// Colour number k of an n-step blend (truncating steps); n = 0 gives the half-sum of both.
ColorRef gradientColor(ColorRef c1, ColorRef c2, int k, int n);
// The gw x gh block of a gradient in direction 0 (left to right), 1 (top to bottom),
// 2 (top left to bottom right) or 3 (bottom left to top right); a null image when empty.
QImage gradientImage(int gw, int gh, ColorRef c1, ColorRef c2, int direction);

} // namespace button
