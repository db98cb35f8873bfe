#pragma once

#include <Qt>

class QKeyEvent;

namespace form {

// The platform's numbers that the controls' mouse and key events and their window messages carry.

// Button: 1 left, 2 right, 4 middle (ORed).
int mouseButtonCode(Qt::MouseButtons buttons);
// Shift: 1 Shift, 2 Ctrl, 4 Alt (ORed).
int shiftCode(Qt::KeyboardModifiers modifiers);
// The virtual key code of a key (letters and digits as their upper-case character, Enter 13,
// Escape 27, arrows 37..40, F1 112, Print 44, ...); 0 for keys without one. A shifted
// character names its key (Shift+1 gives 49); number-pad keys have their own codes (digits
// 96..105, "*" 106, "+" 107, "-" 109, "." 110, "/" 111).
int keyCode(const QKeyEvent *event);
// The same for a Qt key code without modifiers (the number pad cannot be told apart).
int virtualKey(int key);
// The character code a key press types (KeyAscii): Enter 13, Backspace 8, Escape 27, the
// character's code for printable text; 0 when the press types nothing.
int keyAscii(const QKeyEvent *event);

} // namespace form
