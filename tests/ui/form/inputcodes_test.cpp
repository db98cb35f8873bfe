/*
 * Checks form::keyCode and form::shiftCode against a table of Qt key events. Each case builds a
 * QKeyEvent from a Qt key and modifiers and expects the listed key code and shift value. The shift
 * value adds 1 for Shift, 2 for Control and 4 for Alt, so Ctrl+Shift gives 3 and Alt+F4 gives 4.
 */
#include "ui/form/inputcodes.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

namespace {

// What a key event of the window system reports as the key's code and shift state: a shifted
// character names the key under it, the number pad has codes of its own.
TEST(InputCodes, KeyEventsGiveTheKeysCodeAndShift)
{
    struct Case {
        const char *name;
        int key;
        Qt::KeyboardModifiers mods;
        int code;
        int shift;
    };
    // Shifted characters map back to the key under them: Key_Exclam with Shift gives 49, the code
    // of 1, and Key_Plus with Shift gives 0xBB, the = key's code. The same Key_Plus with
    // KeypadModifier gives the pad code 107 instead.
    const Case cases[] = {
        {"a", Qt::Key_A, Qt::NoModifier, 65, 0},
        {"Shift+A", Qt::Key_A, Qt::ShiftModifier, 65, 1},
        {"1", Qt::Key_1, Qt::NoModifier, 49, 0},
        {"Shift+1", Qt::Key_Exclam, Qt::ShiftModifier, 49, 1},
        {"Shift+2", Qt::Key_At, Qt::ShiftModifier, 50, 1},
        {"Shift+8", Qt::Key_Asterisk, Qt::ShiftModifier, 56, 1},
        {"Shift+0", Qt::Key_ParenRight, Qt::ShiftModifier, 48, 1},
        {"Shift+=", Qt::Key_Plus, Qt::ShiftModifier, 0xBB, 1},
        {"Shift+-", Qt::Key_Underscore, Qt::ShiftModifier, 0xBD, 1},
        {"Shift+/", Qt::Key_Question, Qt::ShiftModifier, 0xBF, 1},
        {"Shift+;", Qt::Key_Colon, Qt::ShiftModifier, 0xBA, 1},
        {"Ctrl+Shift+'", Qt::Key_QuoteDbl, Qt::ShiftModifier | Qt::ControlModifier, 0xDE, 3},
        {"pad *", Qt::Key_Asterisk, Qt::KeypadModifier, 106, 0},
        {"pad +", Qt::Key_Plus, Qt::KeypadModifier, 107, 0},
        {"pad -", Qt::Key_Minus, Qt::KeypadModifier, 109, 0},
        {"pad .", Qt::Key_Period, Qt::KeypadModifier, 110, 0},
        {"pad /", Qt::Key_Slash, Qt::KeypadModifier, 111, 0},
        {"pad 7", Qt::Key_7, Qt::KeypadModifier, 103, 0},
        {"pad Enter", Qt::Key_Enter, Qt::KeypadModifier, 13, 0},
        {"Print", Qt::Key_Print, Qt::NoModifier, 44, 0},
        {"Alt+F4", Qt::Key_F4, Qt::AltModifier, 115, 4},
        {"Shift+Left", Qt::Key_Left, Qt::ShiftModifier, 37, 1},
    };
    for (const Case &c : cases) {
        // The event carries only key and modifiers, no text, so both codes must come from those
        // alone.
        const QKeyEvent e(QEvent::KeyPress, c.key, c.mods);
        EXPECT_EQ(form::keyCode(&e), c.code) << c.name;
        EXPECT_EQ(form::shiftCode(e.modifiers()), c.shift) << c.name;
    }
}

} // namespace
