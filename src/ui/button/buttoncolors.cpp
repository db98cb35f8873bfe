#include "ui/button/buttoncolors.h"

#include <cfenv>
#include <cmath>

namespace button {

int roundHalfEven(double v)
{
    // std::nearbyint follows the current rounding mode, which is to-nearest-even unless changed.
    const int old = std::fegetround();
    if (old != FE_TONEAREST)
        std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(v);
    if (old != FE_TONEAREST)
        std::fesetround(old);
    return int(r);
}

static int shiftChannel(int x, double f)
{
    const int v = roundHalfEven(x + f * 255);
    if (f > 0)
        return v > 255 ? 255 : v;
    return v < 0 ? 0 : v;
}

ColorRef ShiftColor(ColorRef c, double f)
{
    return rgbColor(shiftChannel(redOf(c), f), shiftChannel(greenOf(c), f), shiftChannel(blueOf(c), f));
}

ColorRef MixColors(ColorRef c1, ColorRef c2)
{
    auto mix = [](int a, int b) { return roundHalfEven((a + b) / 2.0); };
    return rgbColor(mix(redOf(c1), redOf(c2)), mix(greenOf(c1), greenOf(c2)), mix(blueOf(c1), blueOf(c2)));
}

ColorRef gradientColor(ColorRef c1, ColorRef c2, int k, int n)
{
    if (n == 0) {
        auto half = [](int a, int b) { return a / 2 + b / 2; };
        return rgbColor(half(redOf(c1), redOf(c2)), half(greenOf(c1), greenOf(c2)), half(blueOf(c1), blueOf(c2)));
    }
    // C++ integer division truncates toward zero, which is the rule for the steps.
    auto step = [k, n](int a, int b) { return a + k * (b - a) / n; };
    return rgbColor(step(redOf(c1), redOf(c2)), step(greenOf(c1), greenOf(c2)), step(blueOf(c1), blueOf(c2)));
}

QImage gradientImage(int gw, int gh, ColorRef c1, ColorRef c2, int direction)
{
    if (gw <= 0 || gh <= 0)
        return {};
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
            default: k = px + (gh - 1 - py); break;
            }
            const ColorRef c = gradientColor(c1, c2, k, n);
            line[px] = qRgb(redOf(c), greenOf(c), blueOf(c));
        }
    }
    return img;
}

} // namespace button
