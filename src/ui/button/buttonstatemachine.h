#pragma once

#include <QString>
#include <QtGlobal>

namespace button {

// The face a painter draws.
enum class ButtonState { Normal = 0, Hot = 1, Pressed = 2 };

// Mouse buttons and shift states as the button's events carry them.
enum MouseButtonBits : int { LeftButton = 1, RightButton = 2, MiddleButton = 4 };
enum ShiftBits : int { ShiftMask = 1, CtrlMask = 2, AltMask = 4 };

struct MouseArgs {
    int button = 0;
    int shift = 0;
    double x = 0;
    double y = 0;
};

// One effect of an input on the button, handed to the host in the order it happens.
struct ButtonAction {
    enum Kind {
        Repaint,
        Click,
        DblClick,
        MouseEnter,
        MouseLeave,
        MouseMove,
        MouseUp,
        MouseDown,
        KeyDown,
        KeyUp,
        TrackLeave,     // ask for a leave notification on the own window
        HandCursor,     // show the hand cursor
        CaptureMouse,   // take the mouse capture unless the button already holds it
        FocusPrevious,  // move the focus as Shift+Tab would
        FocusNext,      // move the focus as Tab would
        ProcessEvents,  // process pending window messages once
        ValueToggled,   // Value has just been flipped
    };
    Kind kind;
    MouseArgs mouse{};
    int keyCode = 0;
    int shift = 0;
};

// Receives the actions synchronously: an event handler that re-enters the button sees the
// state as it stands at that point of the sequence.
class ButtonActionSink
{
public:
    virtual ~ButtonActionSink() = default;
    virtual void perform(const ButtonAction &action) = 0;
};

// The inputs the state machine reads from the button's properties; Value it also writes.
struct ButtonInputs {
    bool enabled = true;
    bool checkBoxMode = false;
    bool value = false;
    bool handPointer = false;
};

// Visual state and input handling of the push button, free of any window: pointer enter and
// leave, parent activation, mouse, double click, keys, access keys and focus.
class ButtonStateMachine
{
public:
    static constexpr int KeyEnter = 13;
    static constexpr int KeyEscape = 27;
    static constexpr int KeySpace = 32;
    static constexpr int KeyArrowLeft = 37;
    static constexpr int KeyArrowUp = 38;
    static constexpr int KeyArrowRight = 39;
    static constexpr int KeyArrowDown = 40;

    ButtonStateMachine(ButtonInputs &inputs, ButtonActionSink &sink);

    ButtonState state() const { return m_state; }
    void setState(ButtonState s) { m_state = s; }

    bool mouseOver() const { return m_mouseOver; }
    bool mouseDown() const { return m_mouseDown; }
    bool hasFocus() const { return m_hasFocus; }
    bool spaceDown() const { return m_spaceDown; }
    bool parentActive() const { return m_parentActive; }
    bool displayAsDefault() const { return m_displayAsDefault; }
    bool leaveTracking() const { return m_leaveTracking; }
    const MouseArgs &lastMouse() const { return m_lastMouse; }

    void setLeaveTracking(bool on) { m_leaveTracking = on; }
    void setDisplayAsDefault(bool on) { m_displayAsDefault = on; }

    // A pointer movement reported on the own window, after the window has handled it.
    // overSelf: the pointer is over the button (a captured pointer may be far outside).
    void hookMouseMove(bool overSelf = true);
    // The pointer-leave notification of the own window.
    void hookMouseLeave();
    // The parent window was activated (true) or deactivated (false).
    void parentActivation(bool active);

    void mouseDown(const MouseArgs &m);
    // overSelf: the window under the cursor is the button's own window.
    void mouseMove(const MouseArgs &m, bool overSelf);
    // scaleWidth / scaleHeight: the face size in the units of X and Y.
    void mouseUp(const MouseArgs &m, double scaleWidth, double scaleHeight);
    void dblClick();

    void keyDown(int keyCode, int shift);
    void keyUp(int keyCode, int shift);
    // The character code of the access key that was pressed (Enter and Esc arrive here too
    // when the button is its container's default or cancel button).
    void accessKeyPress(int keyAscii);

    // Both repaint, so the focus rectangle appears and goes with the focus.
    void focusIn();
    void focusOut();
    // The container announced a change of the ambient property `name`.
    void ambientChanged(const QString &name, bool displayAsDefault);

private:
    void emitAction(ButtonAction::Kind kind);
    void emitMouse(ButtonAction::Kind kind, const MouseArgs &m);
    void toggleValue();

    ButtonInputs &m_in;
    ButtonActionSink &m_sink;
    ButtonState m_state = ButtonState::Normal;
    bool m_mouseOver = false;
    bool m_mouseDown = false;
    bool m_hasFocus = false;
    bool m_spaceDown = false;
    bool m_parentActive = false;
    bool m_displayAsDefault = false;
    bool m_leaveTracking = false;
    // Alt+Space belongs to the window's system menu: its release must not act as a space release.
    bool m_altSpaceSwallowed = false;
    MouseArgs m_lastMouse;
};

} // namespace button
