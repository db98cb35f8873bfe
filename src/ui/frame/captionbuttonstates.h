#pragma once

#include "ui/frame/titlebarpainter.h"

#include <QVector>

namespace frame {

// The hover and press state of the title bar's caption buttons, apart from their drawing: which
// button is under the pointer (hot), which one is drawn hot, and which one took the left button
// (pressed). Each input answers with the drawings it needs, in order; a pressed button shows
// pressed while the pointer is over it, a hot one hot, every other one normal. Indexes are those
// of the caption buttons (-1: none).
class CaptionButtonStates
{
public:
    struct Draw
    {
        int index;
        TitleBarPainter::ButtonLook look;
        bool operator==(const Draw &o) const { return index == o.index && look == o.look; }
    };
    using Draws = QVector<Draw>;

    int hot() const { return m_hot; }
    int drawnHot() const { return m_drawnHot; }
    int pressed() const { return m_pressed; }

    // A mouse button went down over `hit`; only the left one presses.
    Draws press(int hit, bool leftButton);
    // The pointer moved over `hit`. *entered: a button became the drawn-hot one; *left: the
    // drawn-hot one is left for no button.
    Draws move(int hit, bool *entered, bool *left);
    // The left button came up over `hit`. *clicked: the button whose click completes (released
    // over the button it went down on, or over any button when none was pressed), else -1.
    Draws release(int hit, int *clicked);
    // Another button came up: no press is pending any more.
    void cancelPress() { m_pressed = -1; }
    // The drawn-hot button back to normal (the window is being minimised); none afterwards.
    Draws dropHot();
    // Everything was drawn normal anew; returns whether a button had been drawn hot.
    bool allNormal();

private:
    int m_hot = -1;
    int m_drawnHot = -1;
    int m_pressed = -1;
};

} // namespace frame
