/*
 * Builds the twips-per-pixel factors from a screen's logical DPI and rounds whole conversions half
 * to even.
 */
#include "ui/form/twips.h"

#include "ui/gdi/rounding.h"

#include <QScreen>

namespace form {

// Non-positive factors fall back to 15, so toPixelsX and toPixelsY never divide by zero.
Twips::Twips(double twipsPerPixelX, double twipsPerPixelY)
    : m_x(twipsPerPixelX > 0 ? twipsPerPixelX : 15.0)
    , m_y(twipsPerPixelY > 0 ? twipsPerPixelY : 15.0)
{
}

Twips Twips::fromScreen(const QScreen *screen)
{
    if (!screen)
        return Twips();
    const double dpiX = screen->logicalDotsPerInchX();
    const double dpiY = screen->logicalDotsPerInchY();
    return Twips(dpiX > 0 ? 1440.0 / dpiX : 15.0, dpiY > 0 ? 1440.0 / dpiY : 15.0);
}

// At 15 twips per pixel, 337.5 twips is 22.5 pixels and rounds to 22, while 352.5 is 23.5 and
// rounds to 24.
int Twips::pixelsX(double twips) const { return gdi::roundHalfEven(toPixelsX(twips)); }
int Twips::pixelsY(double twips) const { return gdi::roundHalfEven(toPixelsY(twips)); }
int Twips::twipsX(double pixels) const { return gdi::roundHalfEven(toTwipsX(pixels)); }
int Twips::twipsY(double pixels) const { return gdi::roundHalfEven(toTwipsY(pixels)); }

} // namespace form
