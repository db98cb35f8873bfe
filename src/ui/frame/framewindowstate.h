#pragma once

#include <QPoint>
#include <QRect>

#include <optional>

namespace frame {

// The frame's window state (the stored WindowState: normal, minimised, maximised) and the form's
// bounds in twips while it was last normal, which a restore returns to. It decides what a
// request to apply or toggle the state does; the frame carries the step out on the form.
class FrameWindowState
{
public:
    enum Id { StateNormal = 0, StateMinimised = 1, StateMaximised = 2 };
    // What the form has to do for a request.
    enum class Step { None, Minimise, Maximise, Restore };

    int state() const { return m_state; }
    void setState(int state) { m_state = state; }
    bool isNormal() const { return m_state == StateNormal; }
    bool isMaximised() const { return m_state == StateMaximised; }

    QRect restoreBounds() const { return m_restore; }
    void setRestoreBounds(const QRect &bounds) { m_restore = bounds; }
    // The children moved and the form grew: a maximised window's restore height grows with it.
    void grewBy(int twips);

    // apply: put the current state in force on the form; otherwise toggle between normal and
    // maximised (a double click, the Maximise button). Updates the state and says what to do.
    Step request(bool apply);
    // The bounds a restore sets: the restore bounds, centred on the screen's centre (twips) when
    // the form leaves the window system's own maximised state.
    QRect restoreTarget(bool leavingSystemMaximised, std::optional<QPoint> screenCentre) const;

private:
    int m_state = StateNormal;
    QRect m_restore;
};

} // namespace frame
