#pragma once

#include "ui/button/buttonstatemachine.h"
#include "ui/gdi/canvas.h"
#include "ui/gdi/colour.h"

#include <functional>
#include <optional>

namespace button {

// Style numbers of ButtonStyle.
enum ButtonStyleId : int {
    Classic = 0,
    ThinEdge = 1,
    BlueGlow = 2,
    Silver = 3,
    SkyGloss = 4,
    Shadow = 5,
    Soft = 6,
    Amber = 7,
    Toolbar = 8,
    Highlight = 9,
    Glossy = 10,
    HoverEdge = 11,
    HoverThin = 12,
    SplitShade = 13,
    Pill = 14,
    SideShade = 15,
};

// Everything one face paint reads about the button.
struct FacePaintContext {
    int w = 0;
    int h = 0;
    int style = 0;
    ButtonState state = ButtonState::Normal;
    gdi::Colour backColor = 0;        // stored BackColor (translated by the painter)
    gdi::Colour ambientBackColor = 0; // the container's background, stored form
    bool enabled = true;
    bool checkBoxMode = false;
    bool value = false;
    bool mouseOver = false;
    bool mouseDown = false;
    bool hasFocus = false;
    bool parentActive = false;
    bool displayAsDefault = false;
    bool userMode = true;
    bool showFocusRect = false;
    // The caption focus rectangle kept from the last caption drawing (Soft style).
    gdi::Rect captionFocusRect;
};

// Draws the face of one ButtonStyle for one ButtonState onto the canvas, with the primitives
// whose arithmetic the looks are defined by. Painters may rebuild the window region (through
// the callback) and may rewrite the surface background and the caption colour (reported in
// foreColorOverride).
class ButtonPainter
{
public:
    ButtonPainter(gdi::Canvas &canvas, const FacePaintContext &ctx, std::function<void()> buildShapeRegion);

    // Paints the face of ctx.style; a style above 15 paints nothing.
    void paintFace();

    // Set by a painter that rewrites ForeColor (Silver).
    std::optional<gdi::Colour> foreColorOverride;

    // Primitives. Colours are plain 0x00BBGGRR values.
    void DrawGradient(int x, int y, int gw, int gh, gdi::Colour c1, gdi::Colour c2, int direction);
    void DrawLine(int x1, int y1, int x2, int y2, gdi::Colour c);
    void DrawFrame(int x, int y, int fw, int fh, gdi::Colour c);
    void FillFace(gdi::Colour c, const gdi::Rect &r);
    void DrawCornerDots(gdi::Colour c);
    void focusRect(const gdi::Rect &r);
    // The surface's background becomes the container's background, clearing it.
    void useAmbientBackground();
    void buildRegion();

    // The standard focus rule: parent active, ShowFocusRect, run mode, focus or default.
    bool focusRuleHolds() const;
    gdi::Rect faceRect() const { return {0, 0, m_ctx.w, m_ctx.h}; }
    // BackColor through TranslateColor.
    gdi::Colour K() const { return m_k; }
    const FacePaintContext &ctx() const { return m_ctx; }
    gdi::Canvas &canvas() { return m_canvas; }

private:
    void paintClassic();
    void paintShadow();
    void paintToolbar();
    void paintHighlight();
    void paintSplitShade();
    void paintSideShade();

    gdi::Canvas &m_canvas;
    const FacePaintContext &m_ctx;
    std::function<void()> m_buildShapeRegion;
    gdi::Colour m_k;
};

} // namespace button
