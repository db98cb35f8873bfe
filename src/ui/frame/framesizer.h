#pragma once

#include "ui/gdi/colour.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>

namespace frame {

// The frame's sizing grips and its move by the title bar. The grips are two thin strips of the
// form along its right and bottom edges, created at the frame's first mouse move while running;
// pressing one starts sizing, and the pointer's moves over it reach the frame as its own moves,
// which then asks sizeForm. A drag on the title bar first asks the window system to move the
// window; when that is refused the sizer moves the form itself after the pointer.
// Single GUI thread; the grips belong to the form, the sizer only watches them.
class FrameSizer : public QObject
{
public:
    // The grips' pointer shapes, which are also the sizing modes: the edges a drag moves.
    enum Mode { NoSizing = 0, SizeBottom = 7, SizeCorner = 8, SizeRight = 9 };
    // What the frame is when a grip is used.
    struct FrameState {
        bool maximised = false;
        bool resizable = true;
        int titleBarHeight = 0;
        QSize size;
    };
    using StateQuery = std::function<FrameState()>;
    // A move over a grip while sizing, in the frame's pixels, handed to the frame's own move.
    using MoveHandler = std::function<void(Qt::MouseButtons, Qt::KeyboardModifiers, QPoint pos, QPoint global)>;

    // The form's size for the pointer at p (frame pixels) in a sizing mode: the pointer counts at
    // least 130 pixels from the left and 15 below the title bar, and the moved edges lie 5 pixels
    // beyond it. The flags tell which limit held, so that its grip gives up its pointer shape.
    struct Sizing {
        QSize size;
        bool widthAtLimit = false;
        bool heightAtLimit = false;
    };
    static Sizing sizeFor(int mode, QPoint p, int titleBarHeight, QSize current);
    // The shape a grip shows for the pointer at p (grip pixels) when the frame is resizable.
    static Mode shapeFor(bool rightGrip, QPoint p, const FrameState &frame);

    FrameSizer(QWidget *frame, StateQuery state, MoveHandler move);

    void createGrips(QWidget *form, gdi::Colour colour);
    bool hasGrips() const { return m_right && m_bottom; }
    bool isGrip(const QWidget *w) const { return w && (w == m_right || w == m_bottom); }
    static bool isGripName(const QString &objectName);
    QWidget *gripRight() const { return m_right; }
    QWidget *gripBottom() const { return m_bottom; }
    void placeGrips();
    void showGrips(bool shown);
    // Both grips back to the default pointer.
    void resetShapes();

    bool isSizing() const { return m_mode != NoSizing; }
    // Sizes the form after the pointer at p (frame pixels) in the current mode.
    void sizeForm(QWidget *form, QPoint p);

    // A press on the frame: a later drag starts afresh.
    void pressed(QPoint global, QPoint formPos);
    // A drag with the left button; onTitleBar when it may move the window (title bar, left of the
    // caption buttons, no button pressed, moveable).
    void drag(QWidget *form, QPoint global, bool onTitleBar);
    void released();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setShape(QWidget *grip, int shape);

    QWidget *m_frame;
    StateQuery m_state;
    MoveHandler m_move;
    QPointer<QWidget> m_right;
    QPointer<QWidget> m_bottom;
    int m_rightShape = NoSizing;
    int m_bottomShape = NoSizing;
    int m_mode = NoSizing;
    bool m_systemMoveTried = false;
    bool m_selfMove = false;
    QPoint m_pressGlobal;
    QPoint m_pressFormPos;
};

} // namespace frame
