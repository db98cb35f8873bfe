/*
 * SkinPainter draws one of seven skinned button looks through the ButtonPainter it wraps. paint()
 * picks a routine from the context's style, and any style not in the switch draws nothing. Each
 * routine branches on the button state (Normal, Hot, Pressed), and some also branch on enabled,
 * the checkbox value, focus or default. Several call buildRegion only in the Normal or disabled
 * branch. Later draws cover earlier ones, so each routine lays down fills and gradients first and
 * frames, focus marks and corner dots last.
 */
#include "ui/button/skinpainter.h"

#include "ui/button/pillskin.h"
#include "ui/gdi/rounding.h"

namespace button {

using gdi::MixColors;
using gdi::rgb;
using gdi::ShiftColor;
using gdi::White;

namespace {
// h / 2 and h / 2.7 as the skins use them: rounded, halves to even.
int half(int h) { return gdi::roundHalfEven(h / 2.0); }
} // namespace

// The size and base colour are read once here, and every routine uses these copies rather than
// reading the context again.
SkinPainter::SkinPainter(ButtonPainter &p)
    : m_p(p), m_ctx(p.ctx()), m_w(p.ctx().w), m_h(p.ctx().h), m_k(p.K())
{
}

void SkinPainter::paint()
{
    // Only these seven styles draw anything. Any other value leaves the face to whatever else the
    // painter does.
    switch (m_ctx.style) {
    case BlueGlow: paintBlueGlow(); break;
    case Silver: paintSilver(); break;
    case SkyGloss: paintSkyGloss(); break;
    case Soft: paintSoft(); break;
    case Amber: paintAmber(); break;
    case Glossy: paintGlossy(); break;
    case Pill: paintPill(); break;
    default: break;
    }
}

void SkinPainter::paintBlueGlow()
{
    const int w = m_w, h = m_h;
    const gdi::Colour k = m_k;
    // A disabled BlueGlow button ignores state and focus: a flat face slightly lighter than k, a
    // darker frame and lighter dots, then an early return.
    if (!m_ctx.enabled) {
        m_p.buildRegion();
        m_p.FillFace(ShiftColor(k, 0.03), m_p.faceRect());
        m_p.DrawFrame(0, 0, w, h, ShiftColor(k, -0.1));
        m_p.DrawCornerDots(ShiftColor(k, 0.2));
        return;
    }
    // The body gradient runs from k lightened by 0.07 down to k, then a 5-pixel highlight is laid
    // over its top. Normal and Hot share it; only Normal builds the region first.
    auto gradients = [&] {
        m_p.DrawGradient(0, 0, w, h, ShiftColor(k, 0.07), k, 1);
        m_p.DrawGradient(0, 0, w, 5, ShiftColor(k, 0.2), ShiftColor(k, 0.08), 1);
    };
    switch (m_ctx.state) {
    case ButtonState::Normal:
        m_p.buildRegion();
        gradients();
        // A shadow three rows deep that darkens toward the bottom edge: at h = 23 the rows 19, 20
        // and 21 get shifts of -0.01, -0.05 and -0.09.
        m_p.DrawLine(1, h - 2, w - 2, h - 2, ShiftColor(k, -0.09));
        m_p.DrawLine(1, h - 3, w - 2, h - 3, ShiftColor(k, -0.05));
        m_p.DrawLine(1, h - 4, w - 2, h - 4, ShiftColor(k, -0.01));
        m_p.DrawLine(w - 2, 2, w - 2, h - 2, ShiftColor(k, -0.08));
        m_p.DrawLine(1, 1, 1, h - 2, MixColors(White, k));
        break;
    // The hot rim uses fixed warm colours that do not follow k. The lines draw two-pixel bands on
    // each side, the same positions the focus ring below uses.
    case ButtonState::Hot:
        gradients();
        m_p.DrawLine(1, 2, w - 2, 2, rgb(253, 216, 137));
        m_p.DrawLine(1, 1, w - 2, 1, rgb(255, 240, 207));
        m_p.DrawLine(1, 1, 1, h - 2, rgb(249, 189, 73));
        m_p.DrawLine(w - 2, 2, w - 2, h - 2, rgb(249, 189, 73));
        m_p.DrawLine(2, 2, 2, h - 3, rgb(252, 210, 122));
        m_p.DrawLine(w - 3, 3, w - 3, h - 3, rgb(252, 210, 122));
        m_p.DrawLine(2, h - 3, w - 2, h - 3, rgb(248, 179, 48));
        m_p.DrawLine(2, h - 2, w - 2, h - 2, rgb(229, 151, 0));
        break;
    // Pressed has no gradient. Dark top and left lines and lighter bottom and right lines make the
    // face look sunken.
    case ButtonState::Pressed:
        m_p.FillFace(ShiftColor(k, -0.05), m_p.faceRect());
        m_p.DrawLine(1, 1, w - 2, 1, ShiftColor(k, -0.16));
        m_p.DrawLine(1, 2, w - 2, 2, ShiftColor(k, -0.1));
        m_p.DrawLine(1, h - 2, w - 2, h - 2, ShiftColor(k, 0.07));
        m_p.DrawLine(1, 1, 1, h - 2, ShiftColor(k, -0.16));
        m_p.DrawLine(2, 2, 2, h - 2, ShiftColor(k, -0.1));
        m_p.DrawLine(w - 2, 2, w - 2, h - 2, ShiftColor(k, 0.04));
        break;
    }
    const bool focusOrDefault = m_ctx.hasFocus || m_ctx.displayAsDefault;
    // The blue ring is drawn only over the Normal state, and only while the parent is active. It
    // repaints the rows the Normal shadow drew, so it must come after the switch.
    if (m_ctx.state == ButtonState::Normal && m_ctx.parentActive && focusOrDefault) {
        m_p.DrawLine(1, 2, w - 2, 2, rgb(188, 212, 246));
        m_p.DrawLine(1, 1, w - 2, 1, rgb(206, 231, 255));
        m_p.DrawLine(1, 1, 1, h - 2, rgb(142, 175, 230));
        m_p.DrawLine(w - 2, 2, w - 2, h - 2, rgb(142, 175, 230));
        m_p.DrawLine(2, 2, 2, h - 3, rgb(184, 209, 244));
        m_p.DrawLine(w - 3, 3, w - 3, h - 3, rgb(184, 209, 244));
        m_p.DrawLine(2, h - 3, w - 2, h - 3, rgb(137, 173, 228));
        m_p.DrawLine(2, h - 2, w - 2, h - 2, rgb(105, 130, 238));
    }
    // Unlike the ring, the focus rectangle appears in any state, inset two pixels from every edge.
    if (m_ctx.parentActive && m_ctx.showFocusRect && focusOrDefault)
        m_p.focusRect({2, 2, w - 2, h - 2});
    // The border is drawn last in a fixed colour, whatever k is, so it covers the edge pixels of
    // every state; the dots are that border lightened by 0.3.
    const gdi::Colour border = rgb(0, 60, 116);
    m_p.DrawFrame(0, 0, w, h, border);
    m_p.DrawCornerDots(ShiftColor(border, 0.3));
}

void SkinPainter::paintSilver()
{
    const int w = m_w, h = m_h;
    m_p.useAmbientBackground();
    ButtonState state = m_ctx.state;
    // A checkbox-mode button whose value is set counts as "set". While the mouse is down on it, it
    // draws as Pressed rather than as set.
    const bool set = m_ctx.checkBoxMode && m_ctx.value;
    if (set && m_ctx.mouseDown)
        state = ButtonState::Pressed;
    const gdi::Colour buttonText = gdi::TranslateColor(gdi::SysButtonText);

    // The set look is a near-white face with button text, plus bottom and right shading when hot.
    // It returns early, so the foreground assignment at the end is never reached on this path.
    if (set && state != ButtonState::Pressed) {
        m_p.FillFace(rgb(254, 254, 254), m_p.faceRect());
        m_p.foreColorOverride = buttonText;
        m_p.DrawFrame(0, 0, w, h, rgb(122, 152, 175));
        m_p.DrawCornerDots(ShiftColor(rgb(160, 179, 193), -0.2));
        if (state == ButtonState::Hot) {
            m_p.DrawLine(w - 2, 2, w - 2, h - 2, rgb(242, 240, 237));
            m_p.DrawLine(2, h - 2, w - 2, h - 2, rgb(228, 222, 216));
            m_p.DrawLine(1, h - 3, w - 1, h - 3, rgb(239, 236, 232));
            m_p.DrawLine(1, h - 4, w - 1, h - 4, rgb(250, 249, 248));
        }
        return;
    }
    switch (state) {
    case ButtonState::Normal:
        m_p.buildRegion();
        m_p.FillFace(m_k, m_p.faceRect());
        break;
    case ButtonState::Hot:
        // The hot face is split at half(h). With h = 23, 11.5 halves to even and gives 12; with h
        // = 21, 10.5 gives 10.
        m_p.DrawGradient(0, 0, w, half(h), rgb(254, 254, 253), rgb(244, 244, 238), 1);
        m_p.DrawGradient(0, half(h), w, half(h), rgb(244, 244, 238), rgb(241, 241, 234), 1);
        m_p.DrawLine(w - 2, 2, w - 2, h - 2, rgb(234, 231, 224));
        m_p.DrawLine(w - 3, 2, w - 3, h - 2, rgb(240, 240, 234));
        m_p.DrawLine(0, h - 4, w, h - 4, rgb(238, 237, 229));
        m_p.DrawLine(0, h - 3, w, h - 3, rgb(228, 225, 214));
        m_p.DrawLine(0, h - 2, w, h - 2, rgb(215, 210, 198));
        m_p.DrawFrame(0, 0, w, h, rgb(206, 206, 195));
        m_p.DrawCornerDots(ShiftColor(rgb(212, 212, 201), -0.05));
        break;
    case ButtonState::Pressed:
        m_p.FillFace(rgb(229, 228, 221), m_p.faceRect());
        m_p.DrawLine(1, 1, w - 2, 1, ShiftColor(rgb(220, 218, 209), -0.02));
        m_p.DrawLine(1, 2, w - 2, 2, ShiftColor(rgb(227, 225, 218), -0.02));
        m_p.DrawLine(1, h - 3, w - 2, h - 3, ShiftColor(rgb(230, 229, 222), 0.02));
        m_p.DrawLine(1, h - 2, w - 2, h - 2, ShiftColor(rgb(235, 234, 229), 0.02));
        m_p.DrawFrame(0, 0, w, h, rgb(157, 157, 146));
        m_p.DrawCornerDots(ShiftColor(rgb(181, 180, 171), -0.2));
        break;
    }
    // Only the pressed look uses white text. Normal and Hot use the system button text colour.
    m_p.foreColorOverride = state == ButtonState::Pressed ? gdi::White : buttonText;
}

void SkinPainter::paintSkyGloss()
{
    // h2 is the dividing row for the upper and lower gradients and strips, rounded half to even as
    // half() does.
    const int w = m_w, h = m_h, h2 = half(h);
    const gdi::Colour k = m_k;
    // A disabled SkyGloss button is a flat face slightly lighter than k, with a dark outer and a
    // light inner frame, then an early return.
    if (!m_ctx.enabled) {
        m_p.buildRegion();
        m_p.FillFace(ShiftColor(k, 0.03), m_p.faceRect());
        m_p.DrawFrame(0, 0, w, h, ShiftColor(k, -0.25));
        m_p.DrawFrame(1, 1, w - 2, h - 2, ShiftColor(k, 0.25));
        m_p.DrawCornerDots(ShiftColor(k, -0.03));
        return;
    }
    // Five-pixel side strips, left to right, upper and lower half on each side.
    auto strips = [&](gdi::Colour upperOuter, gdi::Colour upperInner, gdi::Colour lowerOuter, gdi::Colour lowerInner) {
        // Upper strips start at row 3 and are h2 - 2 rows tall; lower strips start at h2. The
        // right-hand calls pass inner and outer in swapped order, so both sides shade the same way
        // toward the edge.
        m_p.DrawGradient(1, 3, 5, h2 - 2, upperOuter, upperInner, 0);
        m_p.DrawGradient(1, h2, 5, h - h2 - 1, lowerOuter, lowerInner, 0);
        m_p.DrawGradient(w - 6, 3, 5, h2 - 2, upperInner, upperOuter, 0);
        m_p.DrawGradient(w - 6, h2, 5, h - h2 - 1, lowerInner, lowerOuter, 0);
    };
    switch (m_ctx.state) {
    case ButtonState::Normal:
        m_p.buildRegion();
        m_p.DrawGradient(1, 1, w - 1, h, ShiftColor(k, 0.05), k, 1);
        m_p.DrawGradient(1, h2, w - 2, h - 2, ShiftColor(k, -0.02), ShiftColor(k, -0.15), 1);
        m_p.DrawFrame(0, 0, w, h, rgb(112, 112, 112));
        m_p.DrawFrame(1, 1, w - 2, h - 2, White);
        break;
    case ButtonState::Hot:
        m_p.DrawGradient(1, 1, w - 2, h2, rgb(228, 247, 255), rgb(218, 243, 255), 1);
        m_p.DrawGradient(1, h2, w - 2, h - 2, rgb(193, 233, 255), rgb(174, 225, 253), 1);
        strips(rgb(205, 238, 255), rgb(228, 247, 255), rgb(143, 214, 250), ShiftColor(rgb(172, 225, 253), 0.01));
        m_p.DrawFrame(0, 0, w, h, rgb(50, 117, 167));
        m_p.DrawFrame(1, 1, w - 2, h - 2, White);
        break;
    case ButtonState::Pressed:
        // Both gradients here have equal end colours, so the pressed face is two flat bands split
        // at h2.
        m_p.DrawGradient(1, 1, w - 1, h, rgb(194, 228, 246), rgb(194, 228, 246), 1);
        m_p.DrawGradient(1, h2, w - 2, h - 2, rgb(154, 210, 240), rgb(154, 210, 240), 1);
        m_p.DrawFrame(0, 0, w, h, rgb(29, 65, 92));
        m_p.DrawLine(1, 1, w - 1, 1, rgb(113, 156, 179));
        m_p.DrawLine(1, 2, w - 1, 2, rgb(169, 198, 214));
        m_p.DrawLine(1, 3, w - 1, 3, rgb(185, 217, 236));
        m_p.DrawLine(1, 1, 1, h2 - 1, rgb(115, 176, 207));
        m_p.DrawLine(1, h2, 1, h - h2 - 1, rgb(43, 145, 197));
        strips(ShiftColor(rgb(145, 200, 230), 0.02), ShiftColor(rgb(194, 228, 246), -0.01),
               ShiftColor(rgb(78, 171, 220), 0.02), ShiftColor(rgb(154, 210, 240), -0.01));
        break;
    }
    // The ring is drawn for focus or default, but the focus rectangle only for real focus, unlike
    // BlueGlow and Soft. Both need an active parent.
    if (m_ctx.parentActive) {
        if (m_ctx.state == ButtonState::Normal && (m_ctx.hasFocus || m_ctx.displayAsDefault)) {
            m_p.DrawFrame(0, 0, w, h, rgb(50, 117, 167));
            m_p.DrawFrame(1, 1, w - 2, h - 2, rgb(72, 216, 251));
        }
        if (m_ctx.showFocusRect && m_ctx.hasFocus)
            m_p.focusRect({2, 2, w - 2, h - 2});
    }
    // The dots use one fixed colour for all enabled states.
    m_p.DrawCornerDots(rgb(95, 150, 190));
}

void SkinPainter::paintSoft()
{
    const int w = m_w, h = m_h, h2 = half(h);
    const gdi::Colour k = m_k;
    // A disabled Soft button is drawn exactly as Normal, including buildRegion.
    const ButtonState state = m_ctx.enabled ? m_ctx.state : ButtonState::Normal;
    // Pressed darkens both halves and the frame. The inner white frame is h tall from row 1, the
    // same as in the other looks.
    if (state == ButtonState::Pressed) {
        m_p.DrawGradient(0, 0, w, h2, White, ShiftColor(k, -0.1), 1);
        m_p.DrawGradient(0, h2, w, h, ShiftColor(k, -0.1), ShiftColor(k, -0.05), 1);
        m_p.DrawFrame(1, 1, w - 2, h, White);
        m_p.DrawFrame(0, 0, w, h, ShiftColor(k, -0.23));
        m_p.DrawLine(2, h - 1, w - 2, h - 1, ShiftColor(k, -0.4));
    } else {
        // Hot shares the Normal face and only skips building the region.
        if (state == ButtonState::Normal)
            m_p.buildRegion();
        m_p.DrawGradient(0, 0, w, h2, White, k, 1);
        m_p.DrawGradient(0, h2, w, h, k, k, 1);
        m_p.DrawFrame(1, 1, w - 2, h, White);
        m_p.DrawFrame(0, 0, w, h, ShiftColor(k, -0.2));
        m_p.DrawLine(2, h - 1, w - 2, h - 1, ShiftColor(k, -0.25));
    }
    m_p.DrawCornerDots(ShiftColor(k, 0.05));
    // Soft places its focus rectangle on the caption's rectangle from the context instead of a
    // fixed inset.
    if (m_ctx.parentActive && m_ctx.showFocusRect && (m_ctx.hasFocus || m_ctx.displayAsDefault))
        m_p.focusRect(m_ctx.captionFocusRect);
}

void SkinPainter::paintAmber()
{
    const int w = m_w, h = m_h;
    const gdi::Colour k = m_k;
    // The upper band is h / 2.7 tall and the lower band takes the rest, both rounded half to even.
    // At h = 23, 8.52 gives t = 9 and 14.48 gives b = 14; at h = 27, t = 10 and b = 17.
    const int t = gdi::roundHalfEven(h / 2.7);
    const int b = gdi::roundHalfEven(h - h / 2.7);
    auto look = [&](gdi::Colour u1, gdi::Colour u2, gdi::Colour l1, gdi::Colour l2) {
        m_p.DrawGradient(0, 0, w, t, u1, u2, 1);
        m_p.DrawGradient(0, t, w, b, l1, l2, 1);
        m_p.DrawFrame(0, 0, w, h, ShiftColor(k, -0.34));
    };
    auto pressed = [&] { look(rgb(255, 193, 88), rgb(255, 175, 81), rgb(255, 143, 70), rgb(255, 211, 95)); };

    // A set checkbox ignores the state. It shows the bright look, and with the mouse over it, the
    // pressed look is painted on top.
    if (m_ctx.checkBoxMode && m_ctx.value) {
        look(rgb(255, 217, 169), rgb(255, 192, 111), rgb(255, 171, 63), rgb(255, 225, 117));
        if (m_ctx.mouseOver)
            pressed();
        return;
    }
    // Amber never calls buildRegion or draws corner dots. Only Normal fills the face before its
    // gradients.
    switch (m_ctx.state) {
    case ButtonState::Normal:
        m_p.FillFace(k, m_p.faceRect());
        look(MixColors(ShiftColor(k, 0.09), White), MixColors(ShiftColor(k, 0.07), k), k, ShiftColor(k, 0.03));
        break;
    case ButtonState::Hot:
        look(rgb(255, 255, 225), rgb(255, 234, 172), rgb(255, 215, 103), rgb(255, 228, 153));
        break;
    case ButtonState::Pressed:
        pressed();
        break;
    }
}

void SkinPainter::paintGlossy()
{
    const int w = m_w, h = m_h;
    const gdi::Colour k = m_k;
    // Each state only chooses these colours and the frame shift; the drawing after the switch is
    // shared.
    struct Look {
        gdi::Colour fill, top1, top2, body1, body2;
        double frameShift;
    };
    Look look{};
    switch (m_ctx.state) {
    case ButtonState::Normal:
        m_p.buildRegion();
        look = {k, ShiftColor(MixColors(k, White), 0.1), k, ShiftColor(k, -0.05),
                MixColors(White, ShiftColor(k, 0.1)), -0.33};
        break;
    case ButtonState::Hot: {
        const gdi::Colour lighter = ShiftColor(k, 0.05);
        look = {lighter, ShiftColor(MixColors(lighter, White), 0.15), lighter, k,
                MixColors(White, ShiftColor(k, 0.15)), -0.28};
        break;
    }
    case ButtonState::Pressed:
        look = {ShiftColor(k, -0.03), ShiftColor(MixColors(k, White), 0.1), k, ShiftColor(k, -0.08),
                MixColors(White, ShiftColor(k, 0.07)), -0.36};
        break;
    }
    // The top gradient covers rows 0 to 4 and the body starts at row 6. The frame is k shifted by
    // the state's amount, and the dots by -0.5.
    m_p.FillFace(look.fill, m_p.faceRect());
    m_p.DrawGradient(0, 0, w, 5, look.top1, look.top2, 1);
    m_p.DrawGradient(0, 6, w, h - 1, look.body1, look.body2, 1);
    m_p.DrawFrame(0, 0, w, h, ShiftColor(k, look.frameShift));
    m_p.DrawCornerDots(ShiftColor(k, -0.5));
}

void SkinPainter::paintPill()
{
    // A set checkbox draws as Pressed. A normal button with focus or default under an active
    // parent draws as Hot, so only the plain Normal state builds the region.
    ButtonState state = m_ctx.state;
    if (m_ctx.checkBoxMode && m_ctx.value)
        state = ButtonState::Pressed;
    if (state == ButtonState::Normal && m_ctx.parentActive && (m_ctx.hasFocus || m_ctx.displayAsDefault))
        state = ButtonState::Hot;
    m_p.useAmbientBackground();
    if (state == ButtonState::Normal)
        m_p.buildRegion();
    PillSkin::draw(m_p.canvas(), m_w, m_h, state);
}

} // namespace button
