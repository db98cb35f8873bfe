#pragma once

class QScreen;

namespace form {

// Conversion between twips (1440 per inch), the unit of window and control positions and
// sizes, and pixels of the screen. Twips per pixel = 1440 / the screen's logical dots per inch
// (15 at 96 DPI, 12 at 120 DPI); it need not be whole. Conversions to whole pixels or twips
// round to the nearest integer, a half to the even neighbour.
class Twips
{
public:
    explicit Twips(double twipsPerPixelX = 15.0, double twipsPerPixelY = 15.0);
    // From the screen's logical DPI; 15 per pixel when there is no screen.
    static Twips fromScreen(const QScreen *screen);

    double twipsPerPixelX() const { return m_x; }
    double twipsPerPixelY() const { return m_y; }

    double toPixelsX(double twips) const { return twips / m_x; }
    double toPixelsY(double twips) const { return twips / m_y; }
    int pixelsX(double twips) const;
    int pixelsY(double twips) const;

    double toTwipsX(double pixels) const { return pixels * m_x; }
    double toTwipsY(double pixels) const { return pixels * m_y; }
    int twipsX(double pixels) const;
    int twipsY(double pixels) const;

private:
    double m_x;
    double m_y;
};

} // namespace form
