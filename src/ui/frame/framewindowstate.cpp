/*
 * Keeps the stored window state and the restore bounds and turns requests into Steps for the frame
 * to carry out. request changes m_state only for a toggle; an apply request reports the current
 * state without changing it.
 */
#include "ui/frame/framewindowstate.h"

namespace frame {

void FrameWindowState::grewBy(int twips)
{
    // Only the maximised case changes the stored height; a normal form's bounds are taken anew as
    // it moves or is resized.
    if (isMaximised())
        m_restore.setHeight(m_restore.height() + twips);
}

FrameWindowState::Step FrameWindowState::request(bool apply)
{
    switch (m_state) {
    // Minimised gives the same step for apply and toggle. Any unknown state value gives None.
    case StateMinimised:
        return Step::Minimise;
    case StateMaximised:
        if (apply)
            return Step::Maximise;
        m_state = StateNormal;
        return Step::Restore;
    case StateNormal:
        if (apply)
            return Step::Restore;
        m_state = StateMaximised;
        return Step::Maximise;
    default:
        return Step::None;
    }
}

QRect FrameWindowState::restoreTarget(bool leavingSystemMaximised, std::optional<QPoint> screenCentre) const
{
    QRect b = m_restore;
    // Centring keeps the size. For example, a 4000×3000 rectangle centred on (9600,7200) spans x
    // from 7600 to 11600.
    if (leavingSystemMaximised && screenCentre)
        b.moveCenter(*screenCentre);
    return b;
}

} // namespace frame
