#pragma once

#include <cmath>

namespace gdi {

// Fractions become integers by rounding to the nearest integer, a half going to the even
// neighbour (2.5 -> 2, 3.5 -> 4, -0.5 -> 0). Every size, position and colour channel of the
// toolkit that comes from a division or a product goes through this.
inline int roundHalfEven(double v)
{
    // nearbyint honours the default rounding mode, which is round-to-nearest-even.
    return static_cast<int>(std::nearbyint(v));
}

} // namespace gdi
