#pragma once

#include <QColor>
#include <QtGlobal>

// Colours of the toolkit.
//
// A colour is a 32-bit value 0x00BBGGRR: red in the low byte, then green, then blue; the top
// byte is 0 for a plain colour. A value 0x800000nn names system colour nn (0x8000000F the button
// face, 0x80000005 the window background, ...). Controls keep and persist colours in this form
// and translate them with TranslateColor() before drawing. A colour that cannot be translated
// becomes InvalidColour (-1 as a signed value); drawing with it draws white, as only the low
// 24 bits of a colour reach the pixels.
namespace gdi {

using Colour = quint32;

constexpr Colour InvalidColour = 0xFFFFFFFFu;

// System colour indices (the platform's COLOR_* numbers).
enum SystemColourIndex : int {
    ColorScrollBar = 0,
    ColorBackground = 1,
    ColorActiveCaption = 2,
    ColorInactiveCaption = 3,
    ColorMenu = 4,
    ColorWindow = 5,
    ColorWindowFrame = 6,
    ColorMenuText = 7,
    ColorWindowText = 8,
    ColorCaptionText = 9,
    ColorActiveBorder = 10,
    ColorInactiveBorder = 11,
    ColorAppWorkspace = 12,
    ColorHighlight = 13,
    ColorHighlightText = 14,
    ColorBtnFace = 15,
    ColorBtnShadow = 16,
    ColorGrayText = 17,
    ColorBtnText = 18,
    ColorInactiveCaptionText = 19,
    ColorBtnHighlight = 20,
    Color3DDkShadow = 21,
    Color3DLight = 22,
    ColorInfoText = 23,
    ColorInfoBk = 24,
    ColorHotLight = 26,
    ColorGradientActiveCaption = 27,
    ColorGradientInactiveCaption = 28,
    ColorMenuHilight = 29,
    ColorMenuBar = 30,
};

// The stored form of a system colour: 0x80000000 | index.
constexpr Colour systemColour(int index) { return 0x80000000u | static_cast<Colour>(index); }

// Frequently used stored values.
constexpr Colour SysButtonFace = 0x8000000Fu;
constexpr Colour SysButtonText = 0x80000012u;
constexpr Colour SysGrayText = 0x80000011u;
constexpr Colour SysWindow = 0x80000005u;
constexpr Colour SysWindowText = 0x80000008u;
constexpr Colour SysAppWorkspace = 0x8000000Cu;

// RGB(r, g, b) = r + 256 g + 65536 b. Channels are taken modulo 256.
constexpr Colour rgb(int r, int g, int b)
{
    return (static_cast<Colour>(r) & 0xFF) | ((static_cast<Colour>(g) & 0xFF) << 8)
        | ((static_cast<Colour>(b) & 0xFF) << 16);
}
constexpr int redOf(Colour c) { return static_cast<int>(c & 0xFF); }
constexpr int greenOf(Colour c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int blueOf(Colour c) { return static_cast<int>((c >> 16) & 0xFF); }

constexpr Colour Black = 0x000000u;
constexpr Colour White = 0xFFFFFFu;

// The default RGB value of a system colour index 0..30, as on a default installation of the
// platform (fixed, so drawing is the same on every machine). InvalidColour for other indices.
Colour sysColor(int index);

// OLE colour translation without a palette: a plain colour (top byte 0) is returned as it is;
// a palette-relative RGB (top byte 2) gives its low 24 bits; a system colour 0x800000nn with a
// known index gives the table value; everything else (unknown index, palette indices without a
// palette, other top bytes) gives InvalidColour.
Colour TranslateColor(Colour c);

// The colour a control draws with: TranslateColor, and for a value that cannot be translated
// its own low three bytes (the surface's fore colour behaves so).
Colour DrawableColour(Colour c);

// Blend of two plain colours, alpha 0..255: each channel (alpha a + (255 - alpha) b) / 255,
// rounded half to even; alpha 255 gives a, 0 gives b.
Colour blend(Colour a, Colour b, int alpha);

// Each channel x + f * 255 rounded half to even; for f > 0 channels above 255 become 255, for
// f <= 0 channels below 0 become 0 (the other bound cannot be crossed).
Colour ShiftColor(Colour c, double f);

// Each channel (a + b) / 2 rounded half to even.
Colour MixColors(Colour c1, Colour c2);

// Pixel value of a plain colour in a 32-bit image (0xAARRGGBB with alpha 255), and back.
constexpr QRgb toQRgb(Colour c)
{
    return 0xFF000000u | (static_cast<QRgb>(redOf(c)) << 16) | (static_cast<QRgb>(greenOf(c)) << 8)
        | static_cast<QRgb>(blueOf(c));
}
constexpr Colour fromQRgb(QRgb p) { return rgb(qRed(p), qGreen(p), qBlue(p)); }
inline QColor toQColor(Colour c) { return QColor(redOf(c), greenOf(c), blueOf(c)); }
inline Colour fromQColor(const QColor &c) { return rgb(c.red(), c.green(), c.blue()); }

} // namespace gdi
