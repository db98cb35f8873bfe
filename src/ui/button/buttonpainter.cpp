/*
 * Paints one button face onto a gdi::Canvas from a FacePaintContext. paintFace sends the four
 * classic-like styles to paintClassic, five styles each to a routine of its own and seven skin
 * styles to SkinPainter, which receives this painter; any other style paints nothing. Each routine
 * chooses fills, gradients, frames and focus rectangle from the state (Normal, Hot, Pressed), the
 * check-box value, the enabled flag and focus. The routines here run the shape-region callback
 * only in the Normal state, and paintHighlight never does. m_k, the back colour translated once at
 * construction, is the base colour of most faces.
 */
#include "ui/button/buttonpainter.h"

#include "ui/button/buttoncolors.h"
#include "ui/button/skinpainter.h"
#include "ui/gdi/rounding.h"

namespace button {

using gdi::MixColors;
using gdi::rgb;
using gdi::ShiftColor;
using gdi::TranslateColor;

// buildShapeRegion may be empty; buildRegion checks before calling it.
ButtonPainter::ButtonPainter(gdi::Canvas &canvas, const FacePaintContext &ctx, std::function<void()> buildShapeRegion)
    : m_canvas(canvas), m_ctx(ctx), m_buildShapeRegion(std::move(buildShapeRegion)), m_k(TranslateColor(ctx.backColor))
{
}

void ButtonPainter::DrawGradient(int x, int y, int gw, int gh, gdi::Colour c1, gdi::Colour c2, int direction)
{
    // gradientImage gives a null image for a non-positive size, so such a call draws nothing.
    const QImage block = gradientImage(gw, gh, c1, c2, direction);
    if (!block.isNull())
        m_canvas.drawImage(x, y, block);
}

void ButtonPainter::DrawLine(int x1, int y1, int x2, int y2, gdi::Colour c)
{
    m_canvas.drawLine(x1, y1, x2, y2, c);
}

void ButtonPainter::DrawFrame(int x, int y, int fw, int fh, gdi::Colour c)
{
    m_canvas.frameRect(gdi::Rect::fromSize(x, y, fw, fh), c);
}

void ButtonPainter::FillFace(gdi::Colour c, const gdi::Rect &r)
{
    m_canvas.fillRect(r, c);
}

void ButtonPainter::DrawCornerDots(gdi::Colour c)
{
    // The four pixels one step inside each corner.
    const int w = m_ctx.w, h = m_ctx.h;
    m_canvas.setPixel(1, 1, c);
    m_canvas.setPixel(1, h - 2, c);
    m_canvas.setPixel(w - 2, 1, c);
    m_canvas.setPixel(w - 2, h - 2, c);
}

void ButtonPainter::focusRect(const gdi::Rect &r)
{
    m_canvas.drawFocusRect(r);
}

void ButtonPainter::useAmbientBackground()
{
    m_canvas.setBackColor(TranslateColor(m_ctx.ambientBackColor));
    m_canvas.clear();
}

void ButtonPainter::buildRegion()
{
    if (m_buildShapeRegion)
        m_buildShapeRegion();
}

// Shared by paintSideShade; paintClassic tests the same four conditions inline, and paintShadow
// leaves out userMode.
bool ButtonPainter::focusRuleHolds() const
{
    return m_ctx.parentActive && m_ctx.showFocusRect && m_ctx.userMode && (m_ctx.hasFocus || m_ctx.displayAsDefault);
}

void ButtonPainter::paintFace()
{
    switch (m_ctx.style) {
    case Classic:
    case ThinEdge:
    case HoverEdge:
    case HoverThin:
        paintClassic();
        break;
    case Shadow: paintShadow(); break;
    case Toolbar: paintToolbar(); break;
    case Highlight: paintHighlight(); break;
    case SplitShade: paintSplitShade(); break;
    case SideShade: paintSideShade(); break;
    case BlueGlow:
    case Silver:
    case SkyGloss:
    case Soft:
    case Amber:
    case Glossy:
    case Pill:
        SkinPainter(*this).paint();
        break;
    default:
        break;
    }
}

void ButtonPainter::paintClassic()
{
    const int w = m_ctx.w, h = m_ctx.h, style = m_ctx.style;
    const gdi::Colour workspace = TranslateColor(gdi::SysAppWorkspace);
    const gdi::Rect face = faceRect();

    // A checked check-box draws a slightly shifted face and returns before the state drawing and
    // the usual focus handling; HoverThin gets no edge at all.
    if (m_ctx.checkBoxMode && m_ctx.value) {
        FillFace(ShiftColor(m_k, 0.02), face);
        if (style == HoverThin)
            return;
        m_canvas.drawEdge(face, gdi::EdgeSunken);
        // Classic shows focus here as a workspace-coloured frame 4 pixels in.
        if (style == Classic && m_ctx.showFocusRect && m_ctx.hasFocus)
            DrawFrame(4, 4, w - 7, h - 7, workspace);
        return;
    }

    switch (m_ctx.state) {
    case ButtonState::Normal:
        buildRegion();
        FillFace(m_k, face);
        if (style == Classic)
            m_canvas.drawEdge(face, gdi::EdgeRaised);
        else if (style == ThinEdge)
            m_canvas.drawEdge(face, gdi::BdrRaisedInner);
        break;
    case ButtonState::Hot:
        FillFace(m_k, face);
        if (style == ThinEdge || style == HoverThin)
            m_canvas.drawEdge(face, gdi::BdrRaisedInner);
        else
            m_canvas.drawEdge(face, gdi::EdgeRaised);
        break;
    case ButtonState::Pressed:
        FillFace(m_k, face);
        if (style == Classic) {
            DrawFrame(1, 1, w - 2, h - 2, rgb(172, 168, 153));
            DrawFrame(0, 0, w, h, gdi::Black);
        } else if (style == ThinEdge || style == HoverThin) {
            DrawFrame(0, 0, w, h, gdi::White);
            // One pixel larger than the face: only its top and left lines show.
            DrawFrame(0, 0, w + 1, h + 1, TranslateColor(gdi::SysGrayText));
        } else {
            m_canvas.drawEdge(face, gdi::EdgeSunken);
        }
        break;
    }

    if (m_ctx.hasFocus || m_ctx.displayAsDefault) {
        if (m_ctx.showFocusRect && m_ctx.userMode && m_ctx.parentActive) {
            // Classic and HoverEdge inset 4, the others 3: w = 75 gives a rectangle from 4 to 71.
            const int inset = (style == Classic || style == HoverEdge) ? 4 : 3;
            focusRect({inset, inset, w - inset, h - inset});
        }
        // A focused or default Classic button gets an extra black outline: the raised edge is
        // redrawn one pixel smaller, framed in workspace colour, then framed in black at full
        // size.
        if (style == Classic && m_ctx.state != ButtonState::Pressed) {
            m_canvas.drawEdge({0, 0, w - 1, h - 1}, gdi::EdgeRaised);
            DrawFrame(0, 0, w - 1, h - 1, workspace);
            DrawFrame(0, 0, w, h, gdi::Black);
        }
    }
}

void ButtonPainter::paintShadow()
{
    const int w = m_ctx.w, h = m_ctx.h;
    // A disabled face is the base colour shifted by 0.1.
    const gdi::Colour f = m_ctx.enabled ? m_k : ShiftColor(m_k, 0.1);
    const bool pressed = m_ctx.state == ButtonState::Pressed;

    // The area around the face first takes the ambient colour, so the shadow sits on the parent's
    // background.
    useAmbientBackground();
    if (pressed) {
        // Pressed: the face moves 3 pixels down and right onto the shadow's place, and no shadow
        // is drawn.
        FillFace(f, {3, 3, w, h});
        DrawFrame(3, 3, w - 3, h - 3, ShiftColor(f, 0.3));
    } else {
        if (m_ctx.state == ButtonState::Normal)
            buildRegion();
        // Three frames, each ending one pixel further right and down, darkest (128) inside to
        // lightest (192) outside; the face drawn next covers most of their top and left lines,
        // leaving the shadow on the right and bottom.
        DrawFrame(6, 6, w - 9, h - 9, rgb(128, 128, 128));
        DrawFrame(5, 5, w - 7, h - 7, rgb(160, 160, 160));
        DrawFrame(4, 4, w - 5, h - 5, rgb(192, 192, 192));
        FillFace(f, {0, 0, w - 5, h - 5});
        DrawFrame(0, 0, w - 4, h - 4, ShiftColor(f, 0.3));
    }
    // The run-mode condition of the usual focus rule does not apply here.
    if (m_ctx.parentActive && m_ctx.showFocusRect && (m_ctx.hasFocus || m_ctx.displayAsDefault)) {
        if (pressed)
            focusRect({6, 6, w - 3, h - 3});
        else
            focusRect({3, 3, w - 6, h - 6});
    }
}

void ButtonPainter::paintToolbar()
{
    const int w = m_ctx.w, h = m_ctx.h;
    const gdi::Colour frame = rgb(97, 158, 202);
    // Disabled: a flat face, with corner dots in the same colour and no frame.
    if (!m_ctx.enabled) {
        FillFace(m_k, faceRect());
        DrawCornerDots(m_k);
        return;
    }
    switch (m_ctx.state) {
    case ButtonState::Normal:
        buildRegion();
        FillFace(m_k, faceRect());
        break;
    case ButtonState::Hot:
        // Light blue gradient over the inner face; the solid block starts at row round(h / 1.7),
        // so h = 24 gives row 14.
        DrawGradient(1, 1, w - 2, h - 2, rgb(241, 249, 253), rgb(208, 236, 248), 1);
        // The lower part is solid.
        DrawGradient(1, gdi::roundHalfEven(h / 1.7), w - 2, h - 2, rgb(208, 236, 248), rgb(208, 236, 248), 1);
        DrawFrame(0, 0, w, h, frame);
        DrawFrame(1, 1, w - 2, h - 2, gdi::White);
        // The corner pixels inside the frame take the frame colour shifted by 0.3.
        DrawCornerDots(ShiftColor(frame, 0.3));
        break;
    case ButtonState::Pressed:
        DrawGradient(1, 1, w - 2, h - 2, rgb(176, 222, 241), rgb(219, 241, 249), 1);
        DrawFrame(0, 0, w, h, frame);
        DrawFrame(1, 1, w - 2, h - 2, gdi::White);
        DrawCornerDots(ShiftColor(frame, 0.3));
        break;
    }
}

void ButtonPainter::paintHighlight()
{
    const int w = m_ctx.w, h = m_ctx.h;
    // Vertical gradient from a white mix of the lightened base colour down to the base colour.
    auto soft = [&] { DrawGradient(0, 0, w, h, MixColors(ShiftColor(m_k, 0.26), gdi::White), m_k, 1); };
    auto look = [&](gdi::Colour fill, gdi::Colour frame) {
        FillFace(fill, faceRect());
        DrawFrame(0, 0, w, h, frame);
    };
    // Disabled paints the soft face first; the check-box and state drawing below still runs and
    // may paint over it.
    if (!m_ctx.enabled)
        soft();
    if (m_ctx.checkBoxMode && m_ctx.value) {
        if (m_ctx.state == ButtonState::Hot)
            look(rgb(152, 181, 226), rgb(49, 106, 197));
        else
            look(rgb(225, 230, 232), ShiftColor(rgb(75, 75, 111), 0.05));
        return;
    }
    switch (m_ctx.state) {
    case ButtonState::Normal: soft(); break;
    case ButtonState::Hot: look(rgb(193, 210, 238), rgb(49, 106, 197)); break;
    case ButtonState::Pressed: look(rgb(152, 181, 226), rgb(75, 75, 111)); break;
    }
}

void ButtonPainter::paintSplitShade()
{
    const int w = m_ctx.w, h = m_ctx.h;
    const gdi::Colour frame = rgb(0, 0, 128);
    // A checked check-box picks its gradient by mouseOver rather than by state.
    if (m_ctx.checkBoxMode && m_ctx.value) {
        if (m_ctx.mouseOver)
            DrawGradient(0, 0, w, h, rgb(254, 145, 78), rgb(255, 211, 142), 1);
        else
            DrawGradient(0, 0, w, h, rgb(255, 213, 140), rgb(255, 173, 85), 1);
        DrawFrame(0, 0, w, h, frame);
        return;
    }
    switch (m_ctx.state) {
    case ButtonState::Hot:
        DrawGradient(0, 0, w, h, rgb(255, 244, 204), rgb(255, 208, 145), 1);
        DrawFrame(0, 0, w, h, frame);
        break;
    case ButtonState::Pressed:
        DrawGradient(0, 0, w, h, rgb(254, 145, 78), rgb(255, 211, 142), 1);
        DrawFrame(0, 0, w, h, frame);
        break;
    case ButtonState::Normal: {
        buildRegion();
        // The face splits at m = round(h / 2), halves to even: h = 25 gives m = 12 and a lower
        // block round(13.5) = 14 rows high starting at row 12.
        const int m = gdi::roundHalfEven(h / 2.0);
        DrawGradient(0, 0, w, m, ShiftColor(m_k, 0.05), m_k, 1);
        DrawGradient(0, m, w, gdi::roundHalfEven(h / 2.0 + 1), ShiftColor(m_k, -0.01), ShiftColor(m_k, -0.13), 1);
        break;
    }
    }
}

void ButtonPainter::paintSideShade()
{
    const int w = m_ctx.w, h = m_ctx.h;
    ButtonState state = m_ctx.state;
    // A checked check-box is painted as pressed whatever its state.
    if (m_ctx.checkBoxMode && m_ctx.value)
        state = ButtonState::Pressed;
    if (state == ButtonState::Pressed) {
        // Direction 0: the shade runs left to right.
        DrawGradient(0, 0, w, h, ShiftColor(m_k, -0.05), ShiftColor(m_k, 0.03), 0);
    } else {
        if (state == ButtonState::Normal)
            buildRegion();
        DrawGradient(0, 0, w, h, m_k, ShiftColor(m_k, 0.08), 0);
    }
    // The frame is drawn in every state, over the gradient.
    DrawFrame(0, 0, w, h, rgb(126, 128, 125));
    if (focusRuleHolds())
        focusRect({3, 3, w - 3, h - 3});
}

} // namespace button
