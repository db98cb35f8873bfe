/*
 * Sizes the form through two thin grip widgets watched by an event filter, and moves it when the
 * title bar is dragged. On each move the filter sets the grip's pointer shape from shapeFor. A
 * press fixes m_mode from that shape, and while a mode is set each move is handed to the frame's
 * MoveHandler in frame coordinates; the frame answers by calling sizeForm, which applies sizeFor.
 * pressed, drag and released bracket a title-bar drag: the first drag asks the window system to
 * move the window once, and only if that is refused does drag move the form by the pointer's
 * offset. The StateQuery callback supplies maximised, resizable, title-bar height and size
 * whenever they are needed.
 */
#include "ui/frame/framesizer.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QWindow>

#include <algorithm>

namespace frame {

namespace {

// These object names also let isGripName spot the grips among the host's controls.
const char *const kGripRight = "m_picRight";
const char *const kGripBottom = "m_picBottom";

Qt::CursorShape cursorFor(int shape)
{
    // The Mode values stand for these cursors. Any other shape, NoSizing included, gives the
    // arrow.
    switch (shape) {
    case FrameSizer::SizeBottom: return Qt::SizeVerCursor;
    case FrameSizer::SizeCorner: return Qt::SizeFDiagCursor;
    case FrameSizer::SizeRight: return Qt::SizeHorCursor;
    default: return Qt::ArrowCursor;
    }
}

} // namespace

FrameSizer::FrameSizer(QWidget *frame, StateQuery state, MoveHandler move)
    : QObject(frame), m_frame(frame), m_state(std::move(state)), m_move(std::move(move))
{
}

FrameSizer::Sizing FrameSizer::sizeFor(int mode, QPoint p, int titleBarHeight, QSize current)
{
    Sizing s;
    int x = p.x(), y = p.y();
    // Example with titleBarHeight 30: p=(100,40) becomes x=130 with widthAtLimit set and y=45 with
    // heightAtLimit set. SizeCorner then gives a size of 135×50.
    if (x < 130) {
        x = 130;
        s.widthAtLimit = true;
    }
    if (y < titleBarHeight + 15) {
        y = titleBarHeight + 15;
        s.heightAtLimit = true;
    }
    s.size = current;
    // Only the edges that the mode moves change; the other dimension keeps the current value.
    if (mode == SizeBottom || mode == SizeCorner)
        s.size.setHeight(y + 5);
    if (mode == SizeRight || mode == SizeCorner)
        s.size.setWidth(x + 5);
    return s;
}

FrameSizer::Mode FrameSizer::shapeFor(bool rightGrip, QPoint p, const FrameState &frame)
{
    // The last stretch of each strip sizes both edges.
    if (rightGrip)
        return p.y() > frame.size.height() - frame.titleBarHeight - 20 ? SizeCorner : SizeRight;
    // p is in grip coordinates but is compared with the frame's size. The right grip is SH−(H+10)
    // tall, so about its last 10 pixels give the corner. The bottom grip starts at x=4, so past
    // SW−15 only its last few pixels do.
    return p.x() > frame.size.width() - 15 ? SizeCorner : SizeBottom;
}

bool FrameSizer::isGripName(const QString &objectName)
{
    return objectName == QLatin1String(kGripRight) || objectName == QLatin1String(kGripBottom);
}

void FrameSizer::createGrips(QWidget *form, gdi::Colour colour)
{
    // Each grip is a child of the form, filled with the given colour and watched by this filter.
    // Mouse tracking lets the filter see moves with no button down, and raise puts the grip above
    // the form's other children.
    auto make = [&](const char *name) {
        auto *g = new QWidget(form);
        g->setObjectName(QLatin1String(name));
        g->setAutoFillBackground(true);
        QPalette pal = g->palette();
        pal.setColor(QPalette::Window, gdi::toQColor(colour));
        g->setPalette(pal);
        g->setMouseTracking(true);
        g->installEventFilter(this);
        g->show();
        g->raise();
        return g;
    };
    m_right = make(kGripRight);
    m_bottom = make(kGripBottom);
    // The grips get their places from the frame's current size at once.
    placeGrips();
}

void FrameSizer::placeGrips()
{
    if (!hasGrips())
        return;
    const int SW = m_frame->width(), SH = m_frame->height(), H = m_state().titleBarHeight;
    // The right strip is 3 pixels wide at SW−4 and starts 9 below the title bar. The bottom strip
    // is 3 high at SH−4 and inset 4 at each end. max(0, …) keeps the lengths from going negative
    // on a tiny frame.
    m_right->setGeometry(SW - 4, H + 9, 3, std::max(0, SH - (H + 10)));
    m_bottom->setGeometry(4, SH - 4, std::max(0, SW - 8), 3);
    // The grips are raised again on each placing, so that children added later cannot cover them.
    m_right->raise();
    m_bottom->raise();
}

void FrameSizer::showGrips(bool shown)
{
    for (QWidget *g : {m_right.data(), m_bottom.data()})
        if (g)
            g->setVisible(shown);
}

void FrameSizer::resetShapes()
{
    setShape(m_right, NoSizing);
    setShape(m_bottom, NoSizing);
}

void FrameSizer::setShape(QWidget *grip, int shape)
{
    if (!grip)
        return;
    (grip == m_right ? m_rightShape : m_bottomShape) = shape;
    if (shape == NoSizing)
        grip->unsetCursor();
    else
        grip->setCursor(cursorFor(shape));
}

void FrameSizer::sizeForm(QWidget *form, QPoint p)
{
    // The title-bar height is asked afresh on each call, so a style change made during sizing
    // counts.
    const Sizing s = sizeFor(m_mode, p, m_state().titleBarHeight, form->size());
    // A dimension held at its limit takes the pointer shape off that grip.
    if (s.widthAtLimit)
        setShape(m_right, NoSizing);
    if (s.heightAtLimit)
        setShape(m_bottom, NoSizing);
    form->resize(s.size);
}

void FrameSizer::pressed(QPoint global, QPoint formPos)
{
    m_pressGlobal = global;
    m_pressFormPos = formPos;
    m_systemMoveTried = m_selfMove = false;
}

void FrameSizer::drag(QWidget *form, QPoint global, bool onTitleBar)
{
    if (!form)
        return;
    // Only the first title-bar drag after a press tries startSystemMove. If the form has no window
    // handle or the system refuses, m_selfMove makes this and every later drag move the form by
    // hand.
    if (onTitleBar && !m_systemMoveTried) {
        m_systemMoveTried = true;
        QWindow *handle = form->windowHandle();
        m_selfMove = !(handle && handle->startSystemMove());
    }
    if (m_selfMove)
        form->move(m_pressFormPos + (global - m_pressGlobal));
}

void FrameSizer::released()
{
    // Clearing both flags lets the next drag try a system move again.
    m_systemMoveTried = m_selfMove = false;
}

bool FrameSizer::eventFilter(QObject *watched, QEvent *event)
{
    // Only the two grips are handled here; every other watched object goes to the base filter.
    if (!isGrip(qobject_cast<QWidget *>(watched)))
        return QObject::eventFilter(watched, event);
    auto *grip = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        const QPoint p = e->position().toPoint();
        const FrameState frame = m_state();
        // A maximised frame shows no sizing shape. A frame that is not resizable leaves the grip's
        // shape as it was.
        if (frame.maximised)
            setShape(grip, NoSizing);
        else if (frame.resizable)
            setShape(grip, shapeFor(grip == m_right, p, frame));
        // grip->pos() + p turns the grip point into the form's coordinates, which the handler
        // takes as frame pixels.
        if (m_mode != NoSizing && m_move)
            m_move(e->buttons(), e->modifiers(), grip->pos() + p, e->globalPosition().toPoint());
        // Moves over a grip are consumed, so they never reach the form's own handlers.
        return true;
    }
    case QEvent::MouseButtonPress:
        // The press takes the shape that the last move set. When maximised, m_mode is left
        // unchanged.
        if (!m_state().maximised)
            m_mode = grip == m_right ? m_rightShape : m_bottomShape;
        return true;
    case QEvent::MouseButtonRelease:
        // Any release on a grip ends sizing.
        m_mode = NoSizing;
        return true;
    default:
        // Other events go on to the grip itself.
        return false;
    }
}

} // namespace frame
