/*
 * Runs the button's face state and its notifications from input events without touching any
 * window. Each handler updates the shared flags (pointer over, mouse held, space held, focus,
 * parent active), picks Normal, Hot or Pressed, and reports its effects as ButtonAction records
 * handed synchronously to the sink in the order they occur. Value is written back through the
 * ButtonInputs it shares with the owner. Because sink handlers may re-enter, each step's position
 * in a sequence decides which state a handler sees.
 */
#include "ui/button/buttonstatemachine.h"

namespace button {

ButtonStateMachine::ButtonStateMachine(ButtonInputs &inputs, ButtonActionSink &sink)
    : m_in(inputs), m_sink(sink)
{
}

void ButtonStateMachine::emitAction(ButtonAction::Kind kind)
{
    m_sink.perform(ButtonAction{kind});
}

void ButtonStateMachine::emitMouse(ButtonAction::Kind kind, const MouseArgs &m)
{
    ButtonAction a{kind};
    a.mouse = m;
    m_sink.perform(a);
}

void ButtonStateMachine::toggleValue()
{
    // Value is flipped before ValueToggled goes out, so the sink already reads the new value.
    m_in.value = !m_in.value;
    emitAction(ButtonAction::ValueToggled);
}

void ButtonStateMachine::hookMouseMove(bool overSelf)
{
    // A move outside while the mouse is captured has just been reported as a leave; taking it
    // for an entry would show the hot face with the pointer elsewhere.
    if (m_mouseOver || !overSelf)
        return;
    // An entry is reported only once per stay: later moves return early until a leave clears the
    // flag.
    m_mouseOver = true;
    if (m_leaveTracking)
        emitAction(ButtonAction::TrackLeave);
    if (!m_spaceDown)
        m_state = ButtonState::Hot;
    // The repaint goes out before MouseEnter, so the hot face is up when the handler runs.
    emitAction(ButtonAction::Repaint);
    emitAction(ButtonAction::MouseEnter);
}

void ButtonStateMachine::hookMouseLeave()
{
    m_mouseOver = false;
    // A held space keeps the pressed face; its release decides what the leave meant.
    if (m_spaceDown)
        return;
    // A disabled button keeps whatever state it had.
    if (m_in.enabled)
        m_state = ButtonState::Normal;
    emitAction(ButtonAction::Repaint);
    emitAction(ButtonAction::MouseLeave);
}

void ButtonStateMachine::parentActivation(bool active)
{
    if (active) {
        m_parentActive = true;
        m_state = ButtonState::Normal;
        if (m_displayAsDefault)
            emitAction(ButtonAction::Repaint);
        emitAction(ButtonAction::Repaint);
    } else {
        // Losing activation drops every press and the focus, so no pressed face survives in an
        // inactive window; the pointer-over flag is kept.
        m_mouseDown = false;
        m_spaceDown = false;
        m_hasFocus = false;
        m_parentActive = false;
        m_state = ButtonState::Normal;
        emitAction(ButtonAction::Repaint);
    }
}

void ButtonStateMachine::mouseDown(const MouseArgs &m)
{
    // Stored for every button, before the filter, so dblClick can replay the last press. Right and
    // middle presses stop after the cursor and report no MouseDown.
    m_lastMouse = m;
    if (m_in.handPointer)
        emitAction(ButtonAction::HandCursor);
    if (m.button != LeftButton)
        return;
    m_hasFocus = true;
    m_mouseDown = true;
    if (m_mouseOver)
        m_state = ButtonState::Pressed;
    emitAction(ButtonAction::Repaint);
    emitMouse(ButtonAction::MouseDown, m);
}

void ButtonStateMachine::mouseMove(const MouseArgs &m, bool overSelf)
{
    // Each move reported outside clears the pointer-over flag and sends MouseLeave again.
    if (!overSelf) {
        m_mouseOver = false;
        emitAction(ButtonAction::MouseLeave);
    }
    if (m_leaveTracking)
        emitAction(ButtonAction::TrackLeave);
    if (m_mouseOver) {
        if (m_in.handPointer)
            emitAction(ButtonAction::HandCursor);
        if (m_mouseDown)
            m_state = ButtonState::Pressed;
        else if (!m_spaceDown)
            m_state = ButtonState::Hot;
        emitAction(ButtonAction::Repaint);
    }
    emitMouse(ButtonAction::MouseMove, m);
}

void ButtonStateMachine::mouseUp(const MouseArgs &m, double scaleWidth, double scaleHeight)
{
    if (m_in.handPointer)
        emitAction(ButtonAction::HandCursor);
    if (m.button == LeftButton) {
        m_mouseDown = false;
        // The release must fall strictly inside the face: with scaleWidth 100, x = 0 or x = 100
        // gives no click. The face state is not changed here.
        if (m.x > 0 && m.x < scaleWidth && m.y > 0 && m.y < scaleHeight) {
            if (m_in.checkBoxMode)
                toggleValue();
            emitAction(ButtonAction::Repaint);
            emitAction(ButtonAction::Click);
        }
    }
    emitMouse(ButtonAction::MouseUp, m);
}

void ButtonStateMachine::dblClick()
{
    if (m_in.handPointer)
        emitAction(ButtonAction::HandCursor);
    if (m_lastMouse.button != LeftButton)
        return;
    // Replays the last left press: capture, Pressed and a repaint, then mouseDown repaints again
    // and sends MouseDown before DblClick.
    emitAction(ButtonAction::CaptureMouse);
    m_state = ButtonState::Pressed;
    emitAction(ButtonAction::Repaint);
    mouseDown(m_lastMouse);
    emitAction(ButtonAction::DblClick);
}

void ButtonStateMachine::keyDown(int keyCode, int shift)
{
    switch (keyCode) {
    case KeyEnter:
        emitAction(ButtonAction::Click);
        break;
    case KeySpace:
        // A space pressed while the mouse is held changes nothing but still asks for the capture.
        if (!m_mouseDown) {
            if (shift & AltMask) {
                // Returns before KeyDown is sent, so the system menu's Alt+Space is hidden from
                // the host.
                m_altSpaceSwallowed = true;
                return;
            }
            // A new press: an Alt+Space whose release went to the system menu is over.
            m_altSpaceSwallowed = false;
            m_spaceDown = true;
            // In check-box mode Value flips on the press and the pressed face is not shown.
            if (m_in.checkBoxMode) {
                toggleValue();
            } else {
                m_state = ButtonState::Pressed;
                emitAction(ButtonAction::Repaint);
            }
        }
        emitAction(ButtonAction::CaptureMouse);
        break;
    case KeyArrowLeft:
    case KeyArrowUp:
        emitAction(ButtonAction::FocusPrevious);
        break;
    case KeyArrowRight:
    case KeyArrowDown:
        emitAction(ButtonAction::FocusNext);
        break;
    default:
        break;
    }
    ButtonAction a{ButtonAction::KeyDown};
    a.keyCode = keyCode;
    a.shift = shift;
    m_sink.perform(a);
}

void ButtonStateMachine::keyUp(int keyCode, int shift)
{
    if (keyCode != KeySpace)
        return;
    // The swallowed release is consumed with no click and no KeyUp.
    if (m_altSpaceSwallowed) {
        m_altSpaceSwallowed = false;
        return;
    }
    // With the pointer away the release clicks and restores Normal; over the button with the mouse
    // held it only keeps Pressed; otherwise it shows Hot and clicks.
    if (!m_mouseOver) {
        m_state = ButtonState::Normal;
        emitAction(ButtonAction::Repaint);
        emitAction(ButtonAction::Click);
    } else if (m_mouseDown) {
        m_state = ButtonState::Pressed;
        emitAction(ButtonAction::Repaint);
    } else {
        m_state = ButtonState::Hot;
        emitAction(ButtonAction::Repaint);
        emitAction(ButtonAction::Click);
    }
    ButtonAction a{ButtonAction::KeyUp};
    a.keyCode = keyCode;
    a.shift = shift;
    m_sink.perform(a);
    // Cleared after KeyUp, so its handler still sees the space and mouse as held.
    m_spaceDown = false;
    m_mouseDown = false;
}

void ButtonStateMachine::accessKeyPress(int keyAscii)
{
    if (!m_in.enabled)
        return;
    // An access key abandons a held space press.
    if (m_spaceDown) {
        m_spaceDown = false;
        m_mouseDown = false;
    }
    if (m_in.checkBoxMode) {
        // In check-box mode Escape and Enter do nothing at all, not even a click.
        if (keyAscii == KeyEscape || keyAscii == KeyEnter)
            return;
        const bool wasSet = m_in.value;
        toggleValue();
        // Unchecking returns the face to Normal; checking keeps the current face.
        if (wasSet)
            m_state = ButtonState::Normal;
        emitAction(ButtonAction::Repaint);
    }
    // Pending messages are processed before Click, so the repaint is on screen when the handler
    // runs.
    emitAction(ButtonAction::ProcessEvents);
    emitAction(ButtonAction::Click);
}

void ButtonStateMachine::focusIn()
{
    m_hasFocus = true;
    if (m_mouseOver)
        m_state = ButtonState::Hot;
    else if (!m_mouseDown)
        m_state = ButtonState::Normal;
    // The focus rectangle must show as soon as Tab lands here, not at the next unrelated repaint.
    emitAction(ButtonAction::Repaint);
}

void ButtonStateMachine::focusOut()
{
    m_hasFocus = false;
    m_mouseDown = false;
    m_spaceDown = false;
    m_altSpaceSwallowed = false;
    m_state = (m_parentActive && m_mouseOver) ? ButtonState::Hot : ButtonState::Normal;
    emitAction(ButtonAction::Repaint);
    // A default button gets a second repaint.
    if (m_displayAsDefault)
        emitAction(ButtonAction::Repaint);
}

void ButtonStateMachine::ambientChanged(const QString &name, bool displayAsDefault)
{
    // The flag is stored on every announcement; only DisplayAsDefault and BackColor, compared
    // case-insensitively, cause a repaint.
    m_displayAsDefault = displayAsDefault;
    if (name.compare(QLatin1String("DisplayAsDefault"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("BackColor"), Qt::CaseInsensitive) == 0)
        emitAction(ButtonAction::Repaint);
}

} // namespace button
