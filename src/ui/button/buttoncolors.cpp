/*
 * Produces the linear colour blends of the button faces: gradientColor works out one step of a
 * blend channel by channel in integer arithmetic, and gradientImage fills an RGB32 image pixel by
 * pixel from it, with the step count and each pixel's step chosen by the direction.
 */
#include "ui/button/buttoncolors.h"

namespace button {

using gdi::blueOf;
using gdi::greenOf;
using gdi::redOf;

gdi::Colour gradientColor(gdi::Colour c1, gdi::Colour c2, int k, int n)
{
    // With no steps there is nothing to divide by; each channel is halved before the sum, so 255
    // and 255 give 127 + 127 = 254.
    if (n == 0) {
        auto half = [](int a, int b) { return a / 2 + b / 2; };
        return gdi::rgb(half(redOf(c1), redOf(c2)), half(greenOf(c1), greenOf(c2)), half(blueOf(c1), blueOf(c2)));
    }
    // C++ integer division truncates toward zero, which is the rule for the steps.
    auto step = [k, n](int a, int b) { return a + k * (b - a) / n; };
    return gdi::rgb(step(redOf(c1), redOf(c2)), step(greenOf(c1), greenOf(c2)), step(blueOf(c1), blueOf(c2)));
}

QImage gradientImage(int gw, int gh, gdi::Colour c1, gdi::Colour c2, int direction)
{
    if (gw <= 0 || gh <= 0)
        return {};
    // n is the largest k the direction can reach, so the last pixel gets c2 exactly; a block one
    // pixel wide in direction 0 has n = 0 and takes the halved mix.
    int n = 0;
    switch (direction) {
    case 0: n = gw - 1; break;
    case 1: n = gh - 1; break;
    default: n = gw + gh - 2; break;
    }
    QImage img(gw, gh, QImage::Format_RGB32);
    for (int py = 0; py < gh; ++py) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(py));
        for (int px = 0; px < gw; ++px) {
            int k = 0;
            switch (direction) {
            case 0: k = px; break;
            case 1: k = py; break;
            case 2: k = px + py; break;
            // Counting rows from the bottom puts k = 0 at the bottom-left pixel and k = n at the
            // top-right.
            default: k = px + (gh - 1 - py); break;
            }
            line[px] = gdi::toQRgb(gradientColor(c1, c2, k, n));
        }
    }
    return img;
}

} // namespace button
