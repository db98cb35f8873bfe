/*
 * Drives ButtonStateMachine directly with mouse, key, focus, activation and ambient calls, and
 * checks the exact sequence of actions it asks its sink to perform. Recorder is that sink: it
 * turns each action into a word, and take() hands back the words logged since the last take. The
 * StateMachine fixture wires the inputs, the recorder and the machine together and turns leave
 * tracking on, so most expected logs contain Track requests. Tests usually call take() once to
 * discard the setup's actions, so that each expectation covers only the step under test.
 */
#include "support/testsupport.h"
#include "ui/button/buttonstatemachine.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace button;

namespace {

// Records every action as a short word; a repaint records the state it would draw.
class Recorder : public ButtonActionSink
{
public:
    // Set by the fixture right after construction; perform dereferences it on every repaint, so it
    // must be set before any input reaches the machine.
    ButtonStateMachine *machine = nullptr;
    QStringList log;
    void perform(const ButtonAction &a) override
    {
        // Indexed by the action kind, so the order must match ButtonAction's kinds one for one; a
        // new kind needs a word here.
        static const char *const names[] = {"Repaint", "Click", "DblClick", "MouseEnter", "MouseLeave",
                                            "MouseMove", "MouseUp", "MouseDown", "KeyDown", "KeyUp",
                                            "Track", "Hand", "Capture", "FocusPrev", "FocusNext",
                                            "Pump", "Toggled"};
        QString s = QString::fromLatin1(names[a.kind]);
        // The state is read from the machine at the moment of the repaint, not taken from the
        // action, so the log shows the face that would be drawn then.
        if (a.kind == ButtonAction::Repaint) {
            static const char *const states[] = {"Normal", "Hot", "Pressed"};
            s += QLatin1Char('/') + QLatin1String(states[int(machine->state())]);
        }
        // Key actions add their code and shift, so keyDown(32, 0) logs "KeyDown(32,0)".
        if (a.kind == ButtonAction::KeyDown || a.kind == ButtonAction::KeyUp)
            s += QStringLiteral("(%1,%2)").arg(a.keyCode).arg(a.shift);
        log << s;
    }
    // Joins with single spaces and clears, so an empty log reads "" and each expectation sees only
    // the actions since the previous take.
    QString take()
    {
        const QString s = log.join(QLatin1Char(' '));
        log.clear();
        return s;
    }
};

class StateMachine : public ::testing::Test
{
protected:
    // in and rec are declared before sm, so both exist when sm receives them; moving the sm
    // declaration above them would hand it unconstructed objects.
    StateMachine() : sm(in, rec)
    {
        rec.machine = &sm;
        // This is why Track appears in most logs; WithoutLeaveTrackingNoTrackingIsRequested turns
        // it off.
        sm.setLeaveTracking(true);
    }
    // The pointer arrives: the window handles the move first, the after-hook then sees it.
    void enter(double x = 10, double y = 10)
    {
        sm.mouseMove({0, 0, x, y}, true);
        sm.hookMouseMove();
    }
    // A left-button press with no shift; the default point (10,10) lies inside the 80 by 30 size
    // passed to mouseUp in these tests.
    static MouseArgs left(double x = 10, double y = 10) { return {LeftButton, 0, x, y}; }

    ButtonInputs in;
    Recorder rec;
    ButtonStateMachine sm;
};

TEST_F(StateMachine, ClickWithTheMouse)
{
    enter();
    // mouseMove logs Track MouseMove; the hook then requests tracking again, repaints Hot and
    // reports the entry.
    EXPECT_EQ(rec.take(), "Track MouseMove Track Repaint/Hot MouseEnter");
    sm.mouseDown(left());
    EXPECT_EQ(sm.state(), ButtonState::Pressed);
    EXPECT_TRUE(sm.hasFocus());
    EXPECT_EQ(rec.take(), "Repaint/Pressed MouseDown");
    // 80 and 30 are the width and height used to hit-test the release point.
    sm.mouseUp(left(), 80, 30);
    // The release alone leaves the face pressed until the next move or leave.
    EXPECT_EQ(sm.state(), ButtonState::Pressed);
    EXPECT_EQ(rec.take(), "Repaint/Pressed Click MouseUp");
    sm.mouseMove({0, 0, 11, 10}, true);
    // The first move after the release is what turns the pressed face back to Hot.
    EXPECT_EQ(rec.take(), "Track Repaint/Hot MouseMove");
    sm.hookMouseLeave();
    EXPECT_EQ(rec.take(), "Repaint/Normal MouseLeave");
    EXPECT_FALSE(sm.mouseOver());
}

TEST_F(StateMachine, ReleaseOnOrOutsideTheEdgeIsNoClick)
{
    // Points on the lines x = 0, x = 80, y = 0 and y = 30, and points outside them, give no click;
    // points just within, such as (0.5, 29.5) and (79, 1), do.
    const struct {
        double x, y;
        bool click;
    } cases[] = {{0, 10, false}, {80, 10, false}, {10, 30, false}, {10, 0, false}, {-5, 10, false},
                 {0.5, 29.5, true}, {79, 1, true}};
    for (const auto &c : cases) {
        sm.mouseDown(left());
        rec.take();
        sm.mouseUp(left(c.x, c.y), 80, 30);
        // With no enter in this test, a clicking release repaints Normal, not Hot; the streamed
        // x,y names the failing case.
        EXPECT_EQ(rec.take(), c.click ? "Repaint/Normal Click MouseUp" : "MouseUp") << c.x << "," << c.y;
    }
}

TEST_F(StateMachine, OnlyTheLeftButtonPressesButEveryReleaseIsReported)
{
    enter();
    rec.take();
    // A right press logs nothing and leaves the face Hot.
    sm.mouseDown({RightButton, 0, 5, 5});
    EXPECT_EQ(rec.take(), "");
    EXPECT_EQ(sm.state(), ButtonState::Hot);
    sm.mouseUp({RightButton, 0, 5, 5}, 80, 30);
    // The right release still reports MouseUp, but there is no Click because no left press was
    // pending.
    EXPECT_EQ(rec.take(), "MouseUp");
}

TEST_F(StateMachine, MovesOutsideWhileCapturedReportLeaveEachTime)
{
    enter();
    sm.mouseDown(left());
    rec.take();
    // The after-hook sees these moves too, but they are no entry.
    sm.mouseMove({LeftButton, 0, 200, 5}, false);
    sm.hookMouseMove(false);
    sm.mouseMove({LeftButton, 0, 201, 5}, false);
    sm.hookMouseMove(false);
    // Each move outside reports MouseLeave again before its MouseMove, while capture keeps the
    // state Pressed.
    EXPECT_EQ(rec.take(), "MouseLeave Track MouseMove MouseLeave Track MouseMove");
    EXPECT_EQ(sm.state(), ButtonState::Pressed);
    // Back inside: the hook sees a new entry and the pressed face comes back.
    sm.mouseMove({LeftButton, 0, 5, 5}, true);
    sm.hookMouseMove();
    // On re-entry the face first repaints Hot; the next move inside, below, brings Pressed back
    // while the left button is still held.
    EXPECT_EQ(rec.take(), "Track MouseMove Track Repaint/Hot MouseEnter");
    sm.mouseMove({LeftButton, 0, 6, 5}, true);
    EXPECT_EQ(rec.take(), "Track Repaint/Pressed MouseMove");
}

TEST_F(StateMachine, HandPointerIsShownOnEveryMouseInput)
{
    in.handPointer = true;
    enter();
    sm.mouseDown(left());
    sm.mouseUp(left(), 80, 30);
    // With handPointer set, Hand comes before the repaint on both the press and the release; the
    // entry itself logs no Hand.
    EXPECT_EQ(rec.take(), "Track MouseMove Track Repaint/Hot MouseEnter Hand Repaint/Pressed MouseDown "
                          "Hand Repaint/Pressed Click MouseUp");
}

TEST_F(StateMachine, DoubleClickPressesAgainAndTheReleaseClicks)
{
    enter();
    sm.mouseDown(left(3, 4));
    sm.mouseUp(left(3, 4), 80, 30);
    rec.take();
    sm.dblClick();
    // After a completed click, dblClick captures, repaints Pressed twice and reports MouseDown
    // before DblClick.
    EXPECT_EQ(rec.take(), "Capture Repaint/Pressed Repaint/Pressed MouseDown DblClick");
    sm.mouseUp(left(3, 4), 80, 30);
    EXPECT_EQ(rec.take(), "Repaint/Pressed Click MouseUp");
    // lastMouse keeps the point of the latest mouse input: the release at (3, 4).
    EXPECT_EQ(sm.lastMouse().x, 3);
}

TEST_F(StateMachine, DoubleClickOfAnotherButtonDoesNothing)
{
    sm.mouseDown({RightButton, 0, 3, 4});
    rec.take();
    // The preceding press was with the right button, so the double click logs nothing.
    sm.dblClick();
    EXPECT_EQ(rec.take(), "");
}

TEST_F(StateMachine, EnterKeyClicksBeforeKeyDown)
{
    sm.keyDown(13, 0);
    // Enter clicks on the press itself, before KeyDown is reported; its release logs nothing.
    EXPECT_EQ(rec.take(), "Click KeyDown(13,0)");
    sm.keyUp(13, 0);
    EXPECT_EQ(rec.take(), "");
}

TEST_F(StateMachine, SpaceKeyPressesAndReleaseClicks)
{
    // Not over the button: the release gives Normal and a click.
    sm.keyDown(32, 0);
    // A space press repaints Pressed, captures and sets spaceDown, which stays set until the
    // release.
    EXPECT_EQ(rec.take(), "Repaint/Pressed Capture KeyDown(32,0)");
    EXPECT_TRUE(sm.spaceDown());
    sm.keyUp(32, 0);
    // The pointer was never over the button, so the release repaints Normal before clicking.
    EXPECT_EQ(rec.take(), "Repaint/Normal Click KeyUp(32,0)");
    EXPECT_FALSE(sm.spaceDown());
    // Over the button: Hot and a click.
    enter();
    rec.take();
    sm.keyDown(32, 0);
    sm.keyUp(32, 0);
    EXPECT_EQ(rec.take(), "Repaint/Pressed Capture KeyDown(32,0) Repaint/Hot Click KeyUp(32,0)");
}

TEST_F(StateMachine, SpaceHeldKeepsThePressedFaceWhileThePointerComesAndGoes)
{
    sm.keyDown(32, 0);
    enter();
    // The held space keeps Pressed even though the entry would otherwise show Hot.
    EXPECT_EQ(sm.state(), ButtonState::Pressed);
    rec.take();
    // The leave notification is left to the space release: no repaint, no MouseLeave.
    sm.hookMouseLeave();
    EXPECT_EQ(sm.state(), ButtonState::Pressed);
    EXPECT_FALSE(sm.mouseOver());
    EXPECT_EQ(rec.take(), "");
    sm.keyUp(32, 0);
    // The space release does the work the leave skipped: Normal, then Click.
    EXPECT_EQ(rec.take(), "Repaint/Normal Click KeyUp(32,0)");
}

TEST_F(StateMachine, SpaceWithMouseReleaseShowsPressedAndNoClick)
{
    enter();
    sm.keyDown(32, 0);
    sm.mouseDown(left());
    sm.mouseUp(left(), 80, 30);
    rec.take();
    // The mouse click inside already clicked; mouseDown is clear again after the release...
    sm.mouseDown(left());
    rec.take();
    // ...so hold it this time: the space release with the mouse held shows Pressed, no click.
    sm.keyUp(32, 0);
    // Releasing space while the mouse is held repaints Pressed with no Click, and clears both
    // mouseDown and spaceDown.
    EXPECT_EQ(rec.take(), "Repaint/Pressed KeyUp(32,0)");
    EXPECT_FALSE(sm.mouseDown());
    EXPECT_FALSE(sm.spaceDown());
}

TEST_F(StateMachine, AltSpaceIsLeftToTheSystemMenu)
{
    enter();
    rec.take();
    // Space with AltMask over a Hot button logs nothing and leaves the state alone.
    sm.keyDown(32, AltMask);
    EXPECT_EQ(rec.take(), "");
    EXPECT_EQ(sm.state(), ButtonState::Hot);
    sm.keyUp(32, AltMask);
    EXPECT_EQ(rec.take(), "");
    EXPECT_EQ(sm.state(), ButtonState::Hot);
    // The release went to the system menu: the next space press and release click as usual.
    sm.keyDown(32, AltMask);
    rec.take();
    sm.keyDown(32, 0);
    sm.keyUp(32, 0);
    // After the Alt press, a plain press and release behave as in SpaceKeyPressesAndReleaseClicks,
    // ending Hot.
    EXPECT_EQ(rec.take(), "Repaint/Pressed Capture KeyDown(32,0) Repaint/Hot Click KeyUp(32,0)");
    EXPECT_FALSE(sm.spaceDown());
    // With the mouse held the Alt test is skipped.
    sm.mouseDown(left());
    rec.take();
    sm.keyDown(32, AltMask);
    // The log shows AltMask as shift 4; with the mouse held there is no Pressed repaint before
    // Capture.
    EXPECT_EQ(rec.take(), "Capture KeyDown(32,4)");
}

TEST_F(StateMachine, SpaceInCheckBoxModeTogglesWithoutRepaint)
{
    in.checkBoxMode = true;
    sm.keyDown(32, 0);
    // In check-box mode the space press flips in.value and logs Toggled where the Pressed repaint
    // would be.
    EXPECT_TRUE(in.value);
    EXPECT_EQ(rec.take(), "Toggled Capture KeyDown(32,0)");
}

TEST_F(StateMachine, ArrowKeysMoveTheFocus)
{
    const struct {
        int key;
        const char *action;
    } cases[] = {{37, "FocusPrev"}, {38, "FocusPrev"}, {39, "FocusNext"}, {40, "FocusNext"}};
    for (const auto &c : cases) {
        sm.keyDown(c.key, 0);
        EXPECT_EQ(rec.take(), QStringLiteral("%1 KeyDown(%2,0)").arg(QLatin1String(c.action)).arg(c.key));
    }
    sm.keyDown(65, 1);
    // Any other key, here 65 with shift 1, only reports KeyDown.
    EXPECT_EQ(rec.take(), "KeyDown(65,1)");
}

TEST_F(StateMachine, AccessKeyClicksAndTogglesInCheckBoxMode)
{
    sm.accessKeyPress('s');
    // Outside check-box mode an access key pumps and clicks with no repaint.
    EXPECT_EQ(rec.take(), "Pump Click");

    in.checkBoxMode = true;
    // The state is forced to Hot first; the first toggle then repaints Hot and the second repaints
    // Normal.
    sm.setState(ButtonState::Hot);
    sm.accessKeyPress('s');
    EXPECT_TRUE(in.value);
    EXPECT_EQ(rec.take(), "Toggled Repaint/Hot Pump Click");
    sm.accessKeyPress('s');
    EXPECT_FALSE(in.value);
    EXPECT_EQ(rec.take(), "Toggled Repaint/Normal Pump Click");

    // Enter and Esc arriving as access keys do nothing in check-box mode.
    sm.accessKeyPress(13);
    sm.accessKeyPress(27);
    EXPECT_EQ(rec.take(), "");
    EXPECT_FALSE(in.value);
    // Enter as a key press still clicks, without toggling.
    sm.keyDown(13, 0);
    EXPECT_EQ(rec.take(), "Click KeyDown(13,0)");
    // Enter still clicks through keyDown but leaves in.value false.
    EXPECT_FALSE(in.value);

    in.enabled = false;
    sm.accessKeyPress('s');
    // A disabled button ignores access keys entirely.
    EXPECT_EQ(rec.take(), "");
}

TEST_F(StateMachine, AccessKeyEndsAHeldSpace)
{
    sm.keyDown(32, 0);
    rec.take();
    sm.accessKeyPress('s');
    EXPECT_FALSE(sm.spaceDown());
    // The access key clears the held space and clicks without any KeyUp being reported.
    EXPECT_EQ(rec.take(), "Pump Click");
}

TEST_F(StateMachine, FocusChanges)
{
    // The parent is activated first, so focus changes are not blocked by an inactive parent.
    sm.parentActivation(true);
    enter();
    rec.take();
    sm.focusIn();
    EXPECT_TRUE(sm.hasFocus());
    EXPECT_EQ(sm.state(), ButtonState::Hot);
    EXPECT_EQ(rec.take(), "Repaint/Hot"); // the focus rectangle shows at once
    sm.mouseDown(left());
    sm.focusOut();
    EXPECT_FALSE(sm.hasFocus());
    // focusOut clears focus and the pending mouse press but keeps Hot, since the pointer is still
    // over the button.
    EXPECT_FALSE(sm.mouseDown());
    EXPECT_EQ(sm.state(), ButtonState::Hot);
    rec.take();
    sm.setDisplayAsDefault(true);
    sm.hookMouseLeave();
    rec.take();
    sm.focusOut();
    // Default display on, pointer gone: the focus loss repaints Normal twice.
    EXPECT_EQ(rec.take(), "Repaint/Normal Repaint/Normal");
}

TEST_F(StateMachine, FocusInWhileTheMouseIsHeldOutsideKeepsTheState)
{
    sm.mouseDown(left());
    sm.setState(ButtonState::Pressed);
    sm.focusIn();
    // focusIn leaves a pressed state set while the mouse is held.
    EXPECT_EQ(sm.state(), ButtonState::Pressed);
}

TEST_F(StateMachine, ParentActivation)
{
    enter();
    sm.mouseDown(left());
    sm.keyDown(32, 0);
    rec.take();
    sm.parentActivation(false);
    EXPECT_FALSE(sm.mouseDown());
    EXPECT_FALSE(sm.spaceDown());
    EXPECT_FALSE(sm.hasFocus());
    EXPECT_FALSE(sm.parentActive());
    // Deactivation clears the mouse and space presses and the focus, with one Normal repaint.
    EXPECT_EQ(rec.take(), "Repaint/Normal");
    sm.setDisplayAsDefault(true);
    sm.parentActivation(true);
    EXPECT_TRUE(sm.parentActive());
    // With default display on, reactivation repaints twice.
    EXPECT_EQ(rec.take(), "Repaint/Normal Repaint/Normal");
}

TEST_F(StateMachine, LeaveOfADisabledButtonKeepsItsState)
{
    enter();
    in.enabled = false;
    rec.take();
    sm.hookMouseLeave();
    EXPECT_EQ(sm.state(), ButtonState::Hot);
    // Once disabled, a leave still repaints and reports MouseLeave but the state stays Hot.
    EXPECT_EQ(rec.take(), "Repaint/Hot MouseLeave");
}

TEST_F(StateMachine, WithoutLeaveTrackingNoTrackingIsRequested)
{
    sm.setLeaveTracking(false);
    enter();
    // Without leave tracking neither mouseMove nor the hook requests Track.
    EXPECT_EQ(rec.take(), "MouseMove Repaint/Hot MouseEnter");
}

TEST_F(StateMachine, AmbientChangesRepaintForDefaultAndBackColour)
{
    sm.ambientChanged("DisplayAsDefault", true);
    EXPECT_TRUE(sm.displayAsDefault());
    sm.ambientChanged("backcolor", true);
    sm.ambientChanged("Font", false);
    EXPECT_FALSE(sm.displayAsDefault());
    // Only the first two calls repaint; "Font" logs nothing.
    EXPECT_EQ(rec.take(), "Repaint/Normal Repaint/Normal");
}

} // namespace
