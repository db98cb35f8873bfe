#pragma once

#include "ui/gdi/colour.h"

#include <QImage>

namespace button {

// Colour number k of an n-step blend from c1 to c2: each channel a + k * (b - a) / n with the
// division truncating toward zero; n = 0 gives one colour, each channel a / 2 + b / 2.
gdi::Colour gradientColor(gdi::Colour c1, gdi::Colour c2, int k, int n);

// The gw x gh block of the button's gradient in direction 0 (left to right), 1 (top to bottom),
// 2 (top left to bottom right) or 3 (bottom left to top right): n = gw - 1, gh - 1 or
// gw + gh - 2 steps, pixel (px, py) taking colour px, py, px + py or px + (gh - 1 - py).
// A null image when gw or gh is not positive.
QImage gradientImage(int gw, int gh, gdi::Colour c1, gdi::Colour c2, int direction);

} // namespace button
