/*
 * Turns pointer input on the caption buttons into the repaints it needs, keeping three indexes:
 * m_hot for the latest hit, m_drawnHot for the button currently painted hot, and m_pressed for the
 * one the left button went down on. press, move and release each update these indexes and return
 * Draw entries in the order they must be painted, so an old look is put back before a new one goes
 * on. dropHot and allNormal forget the drawn-hot button when the whole bar is, or is about to be,
 * painted normal.
 */
#include "ui/frame/captionbuttonstates.h"

namespace frame {

using Look = TitleBarPainter::ButtonLook;

CaptionButtonStates::Draws CaptionButtonStates::press(int hit, bool leftButton)
{
    m_hot = hit;
    if (!leftButton || hit < 0)
        return {};
    m_pressed = hit;
    // The pressed button counts as the drawn one, so a following move over it gives no extra
    // drawing.
    m_drawnHot = hit;
    return {{hit, Look::Pressed}};
}

CaptionButtonStates::Draws CaptionButtonStates::move(int hit, bool *entered, bool *left)
{
    *entered = *left = false;
    m_hot = hit;
    Draws draws;
    if (hit >= 0) {
        // Still over the button that is already drawn: nothing to repaint.
        if (hit == m_drawnHot)
            return draws;
        if (m_drawnHot >= 0)
            draws.append({m_drawnHot, Look::Normal});
        // While another button holds the press, the newly hit one is not drawn at all. Only the
        // pressed button gets back its pressed look when the pointer returns to it.
        if (m_pressed == -1)
            draws.append({hit, Look::Hot});
        else if (m_pressed == hit)
            draws.append({hit, Look::Pressed});
        m_drawnHot = hit;
        *entered = true;
    } else if (m_drawnHot >= 0) {
        draws.append({m_drawnHot, Look::Normal});
        m_drawnHot = -1;
        *left = true;
    }
    return draws;
}

CaptionButtonStates::Draws CaptionButtonStates::release(int hit, int *clicked)
{
    *clicked = -1;
    m_hot = hit;
    Draws draws;
    // Example: press on 1 and release on 1 gives clicked 1. Press on 0 and release on 1 gives no
    // click and draws 1 hot. A release with nothing pressed clicks whatever it lands on.
    if (hit >= 0 && (hit == m_pressed || m_pressed == -1)) {
        *clicked = hit;
    } else if (hit >= 0) {
        draws.append({hit, Look::Hot});
        m_drawnHot = hit;
    } else if (m_pressed >= 0) {
        // released away from the pressed button: it goes back to normal
        draws.append({m_pressed, Look::Normal});
        if (m_drawnHot == m_pressed)
            m_drawnHot = -1;
    }
    // Every release ends the press, whatever it hit.
    m_pressed = -1;
    return draws;
}

CaptionButtonStates::Draws CaptionButtonStates::dropHot()
{
    Draws draws;
    if (m_drawnHot >= 0)
        draws.append({m_drawnHot, Look::Normal});
    m_drawnHot = -1;
    return draws;
}

bool CaptionButtonStates::allNormal()
{
    const bool wasHot = m_drawnHot >= 0;
    // m_pressed is left untouched; only the hover state is forgotten.
    m_hot = m_drawnHot = -1;
    return wasHot;
}

} // namespace frame
