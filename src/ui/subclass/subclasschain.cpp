/*
 * Turns a widget's Qt events into window messages and passes each one through a stack of hook
 * blocks before the widget's own event handling. eventFilter maps an event with mapEvent into one
 * or two messages, and send runs each from the top block. run calls the owner's procedure before,
 * then the blocks below through callPrevious, then the procedure after. At the bottom, deliver
 * hands the original event to the widget once, or turns a sent mouse message into a mouse event. A
 * block scheduled for release is unlinked only when no call through it is under way, and s_current
 * exposes the event being processed, across nested calls.
 */
#include "ui/subclass/subclasschain.h"

#include "ui/form/inputcodes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QWheelEvent>

namespace subclass {

namespace {

using E = SubclassEngine;

// Object name by which of() finds the chain among the widget's direct children.
const char kChainName[] = "qt_subclass_chain";

// Key-state bits carried in wParam of mouse messages; HTCLIENT is the hit-test code put in the low
// word of WM_SETCURSOR's lParam.
constexpr qint32 MK_LBUTTON = 0x01;
constexpr qint32 MK_RBUTTON = 0x02;
constexpr qint32 MK_SHIFT = 0x04;
constexpr qint32 MK_CONTROL = 0x08;
constexpr qint32 MK_MBUTTON = 0x10;
constexpr qint32 HTCLIENT = 1;

// Packs buttons and modifiers into one key-state word: the left button with Shift gives 0x05. Alt
// has no bit here.
qint32 keyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    qint32 k = 0;
    if (buttons & Qt::LeftButton)
        k |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        k |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        k |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier)
        k |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        k |= MK_CONTROL;
    return k;
}

// Reverses keyState for the button bits, and modifiersOf does the same for the modifier bits, so a
// sent message's wParam rebuilds the mouse event's state.
Qt::MouseButtons buttonsOf(qint32 k)
{
    Qt::MouseButtons b;
    if (k & MK_LBUTTON)
        b |= Qt::LeftButton;
    if (k & MK_RBUTTON)
        b |= Qt::RightButton;
    if (k & MK_MBUTTON)
        b |= Qt::MiddleButton;
    return b;
}

Qt::KeyboardModifiers modifiersOf(qint32 k)
{
    Qt::KeyboardModifiers m;
    if (k & MK_SHIFT)
        m |= Qt::ShiftModifier;
    if (k & MK_CONTROL)
        m |= Qt::ControlModifier;
    return m;
}

// A zero count lists no message and a negative count lists every message; otherwise the first
// count slots are searched, never past MSG_ENTRIES.
bool listed(const E::Table &t, quint32 msg)
{
    if (t.count == 0)
        return false;
    if (t.count < 0)
        return true;
    for (int i = 0; i < t.count && i < E::MSG_ENTRIES; ++i)
        if (quint32(t.entries[i]) == msg)
            return true;
    return false;
}

} // namespace

QEvent *SubclassChain::s_current = nullptr;

// Parented to the widget so the chain is deleted with it; the name lets of() find it again.
SubclassChain::SubclassChain(QWidget *widget)
    : QObject(widget), m_widget(widget)
{
    setObjectName(QLatin1String(kChainName));
    widget->installEventFilter(this);
}

SubclassChain *SubclassChain::of(QWidget *widget, bool create)
{
    if (!widget)
        return nullptr;
    // Only a direct child counts, so the chain of a child widget is never taken for this widget's
    // own.
    auto *chain = widget->findChild<SubclassChain *>(QLatin1String(kChainName), Qt::FindDirectChildrenOnly);
    if (!chain && create)
        chain = new SubclassChain(widget);
    return chain;
}

// The newest block goes on top and runs first; the block that was on top becomes its previous
// procedure.
void SubclassChain::push(const std::shared_ptr<Block> &block)
{
    block->chain = this;
    block->previous = m_top;
    m_top = block;
}

int SubclassChain::count() const
{
    int n = 0;
    for (auto b = m_top; b; b = b->previous)
        ++n;
    return n;
}

qint32 SubclassChain::send(SubclassMessage &m)
{
    // A local copy keeps the top block alive while the message runs, even if unlinking resets
    // m_top.
    auto top = m_top;
    return top ? run(top, m) : deliver(m);
}

qint32 SubclassChain::callBelow(const std::shared_ptr<Block> &block, SubclassMessage &m)
{
    // With no block below, the widget itself comes next.
    auto below = block->previous;
    return below ? run(below, m) : deliver(m);
}

qint32 SubclassChain::run(const std::shared_ptr<Block> &block, SubclassMessage &m)
{
    bool handled = false;
    qint32 result = 0;
    // The owner's procedure is called only while an owner is set and the widget still exists; it
    // may set handled and result.
    auto call = [&](bool before) {
        if (block->owner && block->hWnd)
            block->owner->zSubclass_Proc(before, handled, result, block->hWnd, m.msg, m.wParam, m.lParam,
                                         block->userValue);
    };
    if (listed(block->before, m.msg))
        call(true);
    // A before-procedure that marks the message handled keeps it from the blocks below, from the
    // widget and from the after-procedure, and its result is returned.
    if (handled)
        return result;
    result = callPrevious(block, m);
    if (block->chain == nullptr)
        return result; // released on the way back: nothing of this hook runs any more
    if (listed(block->after, m.msg))
        call(false);
    return result;
}

qint32 SubclassChain::callPrevious(const std::shared_ptr<Block> &block, SubclassMessage &m)
{
    // nesting counts the calls under way through this block, re-entrant ones from its own
    // procedure included, so unlinking waits until the outermost one returns.
    ++block->nesting;
    const qint32 result = callBelow(block, m);
    --block->nesting;
    if (block->nesting == 0 && block->release != 0 && block->chain)
        unlink(block.get());
    return result;
}

qint32 SubclassChain::deliver(SubclassMessage &m)
{
    // eventFilter reads this flag to tell whether a hook let SC_CLOSE through.
    m.reachedWidget = true;
    if (m.event) {
        if (!m.delivered) {
            m.delivered = true;
            // The Qt event reaches the widget at most once. It goes through the public
            // QObject::event, which dispatches to the widget's override without running the
            // application's event filters, this chain included, again.
            static_cast<QObject *>(m_widget)->event(m.event);
        }
        // A message carrying a Qt event always gives 0 as the widget's result.
        return 0;
    }
    // A sent message: mouse messages become the widget's own mouse events.
    QEvent::Type type = QEvent::None;
    Qt::MouseButton button = Qt::NoButton;
    switch (m.msg) {
    case E::WM_MOUSEMOVE: type = QEvent::MouseMove; break;
    case E::WM_LBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::LeftButton; break;
    case E::WM_LBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::LeftButton; break;
    case E::WM_LBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; button = Qt::LeftButton; break;
    case E::WM_RBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::RightButton; break;
    case E::WM_RBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::RightButton; break;
    case E::WM_RBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; button = Qt::RightButton; break;
    case E::WM_MBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::MiddleButton; break;
    case E::WM_MBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::MiddleButton; break;
    case E::WM_MBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; button = Qt::MiddleButton; break;
    case E::WM_MOUSELEAVE: {
        QEvent leave(QEvent::Leave);
        static_cast<QObject *>(m_widget)->event(&leave);
        return 0;
    }
    // Other sent messages, the notification half of a pair included, reach the widget with no
    // effect and return 0.
    default: return 0;
    }
    // lParam carries widget-local coordinates, and the global position is derived from them.
    const QPointF local(E::loWord(m.lParam), E::hiWord(m.lParam));
    QMouseEvent me(type, local, m_widget->mapToGlobal(local), button, buttonsOf(m.wParam), modifiersOf(m.wParam));
    static_cast<QObject *>(m_widget)->event(&me);
    return 0;
}

void SubclassChain::unlink(Block *block)
{
    // Releasing the top block moves the top down; otherwise the block above the released one is
    // found and linked past it.
    if (m_top.get() == block) {
        m_top = block->previous;
    } else {
        for (auto b = m_top; b; b = b->previous) {
            if (b->previous.get() == block) {
                // the hook above now calls what this one called: nobody above is cut off
                b->previous = block->previous;
                break;
            }
        }
    }
    // A null chain tells run, on the way back, that this block is gone, and keeps callPrevious
    // from unlinking it twice.
    block->chain = nullptr;
}

// Fills out with zero, one or two messages. Only the last one carries the Qt event, so the widget
// gets the event once, after the notification.
int SubclassChain::mapEvent(QEvent *event, SubclassMessage out[2]) const
{
    auto one = [&](quint32 msg, qint32 w, qint32 l) {
        out[0] = {msg, w, l, event, false, false};
        return 1;
    };
    // The first message of a pair is a notification the widget itself has no handling for.
    auto two = [&](quint32 msg1, qint32 w1, qint32 l1, quint32 msg2, qint32 w2, qint32 l2) {
        out[0] = {msg1, w1, l1, nullptr, false, false};
        out[1] = {msg2, w2, l2, event, false, false};
        return 2;
    };
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        const QPoint p = me->position().toPoint();
        return two(E::WM_SETCURSOR, 0, E::makeLParam(HTCLIENT, E::WM_MOUSEMOVE), E::WM_MOUSEMOVE,
                   keyState(me->buttons(), me->modifiers()), E::makeLParam(p.x(), p.y()));
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto *me = static_cast<QMouseEvent *>(event);
        // Press, release and double-click follow each other from each button's down message, so
        // the step is added to that base.
        const int step = event->type() == QEvent::MouseButtonPress ? 0
                         : event->type() == QEvent::MouseButtonRelease ? 1 : 2;
        quint32 base = 0;
        if (me->button() == Qt::LeftButton)
            base = E::WM_LBUTTONDOWN;
        else if (me->button() == Qt::RightButton)
            base = E::WM_RBUTTONDOWN;
        else if (me->button() == Qt::MiddleButton)
            base = E::WM_MBUTTONDOWN;
        else
            return 0;
        const QPoint p = me->position().toPoint();
        return one(base + step, keyState(me->buttons(), me->modifiers()), E::makeLParam(p.x(), p.y()));
    }
    case QEvent::Wheel: {
        auto *we = static_cast<QWheelEvent *>(event);
        const QPoint g = we->globalPosition().toPoint();
        // wParam holds the vertical angle delta in the high word and the key state in the low
        // word: 120 with Control gives 0x00780008. lParam carries the global position, unlike the
        // other mouse messages.
        const qint32 w = qint32((quint32(quint16(we->angleDelta().y())) << 16)
                                | quint16(keyState(we->buttons(), we->modifiers())));
        return one(E::WM_MOUSEWHEEL, w, E::makeLParam(g.x(), g.y()));
    }
    case QEvent::Enter:
        return one(E::WM_SETCURSOR, 0, E::makeLParam(HTCLIENT, E::WM_MOUSEMOVE));
    case QEvent::Leave:
        return one(E::WM_MOUSELEAVE, 0, 0);
    case QEvent::Move: {
        const QPoint p = static_cast<QMoveEvent *>(event)->pos();
        return one(E::WM_MOVE, 0, E::makeLParam(p.x(), p.y()));
    }
    case QEvent::Resize: {
        const QSize s = static_cast<QResizeEvent *>(event)->size();
        // 1 when minimized, 2 when maximized, 0 otherwise.
        const qint32 kind = m_widget->isMinimized() ? 1 : m_widget->isMaximized() ? 2 : 0;
        return one(E::WM_SIZE, kind, E::makeLParam(s.width(), s.height()));
    }
    case QEvent::WindowActivate:
        return two(E::WM_NCACTIVATE, 1, 0, E::WM_ACTIVATE, E::WA_ACTIVE, 0);
    case QEvent::WindowDeactivate:
        return two(E::WM_NCACTIVATE, 0, 0, E::WM_ACTIVATE, E::WA_INACTIVE, 0);
    case QEvent::FocusIn:
        return one(E::WM_SETFOCUS, 0, 0);
    case QEvent::FocusOut:
        return one(E::WM_KILLFOCUS, 0, 0);
    case QEvent::EnabledChange:
        return one(E::WM_ENABLE, m_widget->isEnabled() ? 1 : 0, 0);
    case QEvent::Paint:
        return one(E::WM_PAINT, 0, 0);
    case QEvent::WindowTitleChange:
        return one(E::WM_SETTEXT, 0, 0);
    case QEvent::Show:
        return one(E::WM_SHOWWINDOW, 1, 0);
    case QEvent::Hide:
        return one(E::WM_SHOWWINDOW, 0, 0);
    case QEvent::Close:
        // A close request of the window system arrives the way a system-menu Close does.
        if (event->spontaneous())
            return two(E::WM_SYSCOMMAND, E::SC_CLOSE, 0, E::WM_CLOSE, 0, 0);
        return one(E::WM_CLOSE, 0, 0);
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto *ke = static_cast<QKeyEvent *>(event);
        const bool alt = ke->modifiers() & Qt::AltModifier;
        const bool down = event->type() == QEvent::KeyPress;
        const quint32 msg = down ? (alt ? E::WM_SYSKEYDOWN : E::WM_KEYDOWN) : (alt ? E::WM_SYSKEYUP : E::WM_KEYUP);
        // Bit 29 of lParam marks a key pressed with Alt, matching the system key messages chosen
        // above.
        return one(msg, form::keyCode(ke), alt ? (1 << 29) : 0);
    }
    case QEvent::ThemeChange:
    case QEvent::ApplicationPaletteChange:
        // Theme and palette changes both arrive as one colour-change message.
        return one(E::WM_SYSCOLORCHANGE, 0, 0);
    default:
        // Unmapped events take Qt's normal delivery, untouched by the hooks.
        return 0;
    }
}

bool SubclassChain::eventFilter(QObject *watched, QEvent *event)
{
    // An event of another object, or any event while the chain has no blocks, is left to Qt.
    if (watched != m_widget || !m_top)
        return false;
    SubclassMessage msgs[2];
    const int n = mapEvent(event, msgs);
    if (n == 0)
        return false;
    // The outer current event is kept and restored, so an event processed inside a hook's
    // procedure leaves the outer one current again afterwards.
    QEvent *const outer = s_current;
    s_current = event;
    bool delivered = false;
    for (int i = 0; i < n; ++i) {
        send(msgs[i]);
        // The event counts as delivered if either message of a pair brought it to the widget.
        delivered = delivered || msgs[i].delivered;
        // The window system's close request turns into WM_CLOSE only by the default handling of
        // SC_CLOSE: a hook that keeps SC_CLOSE from the window keeps the window open.
        if (msgs[i].msg == E::WM_SYSCOMMAND && msgs[i].wParam == E::SC_CLOSE && !msgs[i].reachedWidget)
            break;
    }
    s_current = outer;
    // Whether the widget handled it below the hooks or a hook kept it from the widget, it must not
    // be delivered a second time. An event a hook kept counts as accepted, except a close: a
    // WM_CLOSE that never reaches the window closes nothing.
    if (!delivered) {
        // Ignoring the close event keeps the window open.
        if (event->type() == QEvent::Close)
            event->ignore();
        else
            event->accept();
    }
    return true;
}

} // namespace subclass
