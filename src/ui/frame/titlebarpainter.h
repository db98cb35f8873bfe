#pragma once

#include "ui/gdi/canvas.h"

#include <QFont>
#include <QImage>
#include <QString>

#include <array>

namespace frame {

// The six title-bar figures (the frame's Style).
enum TitleBarStyle : int {
    CylinderBar = 0,   // one cylinder gradient
    TallBar = 1,       // a thin band over a taller bar (10 pixels higher)
    DarkBar = 2,       // a light band over a dark bar; light glyphs
    FadeBar = 3,       // a vertical gradient
    RaisedBar = 4,     // a thin band over a light-to-dark cylinder
    GlassBar = 5,      // a glass band over a dark bar; light glyphs
};

// A caption button of the skinned title bar: index 0 Close, 1 Maximise (Restore while
// maximised), 2 Minimise.
struct CaptionButton
{
    int left = 0;
    int top = 0;
    int width = 18;
    int height = 18;
    QString toolTip;
    bool shown = false;
};

// Everything the title bar's look depends on. dark and light are the current colour pair,
// back the frame's translated background colour, SW x SH the surface size, C the caption
// height and H the title-bar height.
struct TitleBarState
{
    int SW = 0;
    int SH = 0;
    int style = 0;
    int iconSize = 16;
    int C = 31;
    int H = 31;
    gdi::Colour dark = 0;
    gdi::Colour light = 0;
    gdi::Colour back = 0;
    bool shadow = true;
    QImage icon; // null: the form has none
    QFont font;
    QString caption;
    bool maximised = false;
    std::array<CaptionButton, 3> buttons;

    // The highest index among the shown buttons, or -1 when none is shown.
    int leftmostButton() const;
    // The first shown button, in index order, strictly inside whose bounds (x, y) lies; -1 for none.
    int hitTest(int x, int y) const;
};

// Draws the skinned title bar, frame and caption buttons on a canvas, as pure functions of a
// TitleBarState. The drawing primitives keep the figures of the platform calls the look was
// designed with: lines without their end point, outlines of w x h rectangles through five corner
// points (so w + 1 x h + 1 pixels), gradients line by line.
class TitleBarPainter
{
public:
    explicit TitleBarPainter(gdi::Canvas &canvas) : m_c(canvas) {}

    // Caption-button looks.
    enum ButtonLook { Normal = 0, Hot = 1, Pressed = 2 };

    void APILineEx(int x1, int y1, int x2, int y2, gdi::Colour colour);
    void ApiRectangle(int x, int y, int w, int h, gdi::Colour colour);
    void lineGradient(gdi::Colour c1, gdi::Colour c2, int x1, int y1, int x2, int y2, bool vertical);
    void DrawGradCilinder(gdi::Colour a, gdi::Colour b, int x, int y, int w, int h, bool vertical, double lightCentre);
    void DrawGradientInRectangle(gdi::Colour a, gdi::Colour b, int x, int y, int w, int h, int direction,
                                 bool border, gdi::Colour borderColour, double lightCentre);
    void PaintShpInBar(gdi::Colour light, gdi::Colour dark, int band, int SW);

    // The bar background by style, from x = left (-1 for the base layer) to `right` (exclusive,
    // at least the surface's right edge); the caption-button background uses the same figures.
    void paintBarBackground(const TitleBarState &s, int left, int width, bool base);
    // The base layer: the bar background up to the cached width and the icon. Returns that
    // width W (SW - 1 with an icon, 0 without, where everything is left to the dynamic layer).
    int drawInitial(const TitleBarState &s);
    // The dynamic layer over the base layer: the rest of the bar from W, frame, shadow, corners,
    // caption and the buttons in their normal look. Also updates the buttons' tops and lefts.
    void drawTitleBar(TitleBarState &s, int W);
    // One caption button (index -1: the leftmost shown one) in a look, glyph in `glyph`.
    void DrawCaptionBtns(const TitleBarState &s, ButtonLook look, gdi::Colour glyph, int index);

    // The text rectangle of the caption (before the icon shift), and with it.
    static gdi::Rect captionRect(const TitleBarState &s);
    // The text cut to fit the width with "..." (empty when not even one character fits).
    static QString TrimWord(const QString &text, int width, const QFont &font);
    // Caption height C and title-bar height H for a font, icon size and style.
    static int captionHeight(const QFont &font, int iconSize);
    static int titleBarHeight(int captionHeight, int style) { return style == TallBar ? captionHeight + 10 : captionHeight; }
    static int buttonLeft(int SW, int placed);

private:
    gdi::Canvas &m_c;
};

} // namespace frame
