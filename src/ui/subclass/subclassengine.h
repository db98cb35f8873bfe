#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QEvent;

namespace subclass {

// The receiving side of a subclassed window: the control that owns a SubclassEngine implements
// this (ordinal 1 is the only callback there is).
//
// zSubclass_Proc is called in the before pass (bBefore true, before the window's own handling)
// for messages listed in the before table and in the after pass (bBefore false) for those in the
// after table. bHandled and lReturn start at false and 0 for every message; setting bHandled in
// the before pass stops the message there: neither the window nor the after pass sees it, and
// the window procedure returns lReturn. lParamUser is the window's user value (read and write).
class SubclassOwner
{
public:
    virtual ~SubclassOwner() = default;
    virtual void zSubclass_Proc(bool bBefore, bool &bHandled, qint32 &lReturn, QWidget *lng_hWnd,
                                quint32 uMsg, qint32 wParam, qint32 lParam, qint32 &lParamUser) = 0;
};

// Lets a control watch, and answer, the messages of its own window and of its parent window.
//
// A "window" is a QWidget; its "window procedure" is the widget's event handling. Qt events are
// turned into window message numbers (table in subclassengine.cpp; the numbers keep the values of
// the Windows messages, e.g. WM_MOUSEMOVE 0x200 with wParam = MK_* key state and
// lParam = MAKELPARAM(x, y)); events without a number pass by untouched. Several engines may
// subclass one widget: each hook's "previous procedure" is the hook installed before it, down to
// the widget itself, so the last subclasser sees a message first in its before pass and last in
// its after pass. Hooks on one widget share one event filter, a child object of the widget.
//
// Adding WM_MOUSEMOVE to a table turns on the widget's mouse tracking, since a window receives
// moves without a pressed button. A close request of the window system (its close button,
// Alt+F4) arrives as WM_SYSCOMMAND with SC_CLOSE and then, only when that reached the widget,
// as WM_CLOSE; a WM_CLOSE kept from the widget leaves the window open.
//
// Refused calls are reported (see Reporter) and otherwise return as documented per method; no
// call throws. Everything runs in the widget's (GUI) thread. The engine must outlive none of its
// widgets' messages: its destructor calls sc_ReleaseAll, so a dead owner is never called.
class SubclassEngine
{
public:
    // Table count meaning "every message"; also the message argument that fills or empties a table.
    static constexpr qint32 ALL_MESSAGES = -1;
    static constexpr int MSG_ENTRIES = 32;
    // Table selector bits of sc_AddMsg / sc_DelMsg (3 = both tables).
    static constexpr int WHEN_BEFORE = 1;
    static constexpr int WHEN_AFTER = 2;

    // Message numbers that Qt events are mapped to.
    static constexpr quint32 WM_MOVE = 0x0003;
    static constexpr quint32 WM_SIZE = 0x0005;
    static constexpr quint32 WM_ACTIVATE = 0x0006;
    static constexpr quint32 WM_SETFOCUS = 0x0007;
    static constexpr quint32 WM_KILLFOCUS = 0x0008;
    static constexpr quint32 WM_ENABLE = 0x000A;
    static constexpr quint32 WM_SETTEXT = 0x000C;
    static constexpr quint32 WM_PAINT = 0x000F;
    static constexpr quint32 WM_CLOSE = 0x0010;
    static constexpr quint32 WM_SYSCOLORCHANGE = 0x0015;
    static constexpr quint32 WM_SHOWWINDOW = 0x0018;
    static constexpr quint32 WM_SETCURSOR = 0x0020;
    static constexpr quint32 WM_NCACTIVATE = 0x0086;
    static constexpr quint32 WM_KEYDOWN = 0x0100;
    static constexpr quint32 WM_KEYUP = 0x0101;
    static constexpr quint32 WM_SYSKEYDOWN = 0x0104;
    static constexpr quint32 WM_SYSKEYUP = 0x0105;
    static constexpr quint32 WM_SYSCOMMAND = 0x0112;
    static constexpr quint32 WM_MOUSEMOVE = 0x0200;
    static constexpr quint32 WM_LBUTTONDOWN = 0x0201;
    static constexpr quint32 WM_LBUTTONUP = 0x0202;
    static constexpr quint32 WM_LBUTTONDBLCLK = 0x0203;
    static constexpr quint32 WM_RBUTTONDOWN = 0x0204;
    static constexpr quint32 WM_RBUTTONUP = 0x0205;
    static constexpr quint32 WM_RBUTTONDBLCLK = 0x0206;
    static constexpr quint32 WM_MBUTTONDOWN = 0x0207;
    static constexpr quint32 WM_MBUTTONUP = 0x0208;
    static constexpr quint32 WM_MBUTTONDBLCLK = 0x0209;
    static constexpr quint32 WM_MOUSEWHEEL = 0x020A;
    static constexpr quint32 WM_MOUSELEAVE = 0x02A3;
    // wParam of WM_SYSCOMMAND for a close request from the window system (a spontaneous close).
    static constexpr qint32 SC_CLOSE = 0xF060;
    // wParam of WM_ACTIVATE / WM_NCACTIVATE.
    static constexpr qint32 WA_INACTIVE = 0;
    static constexpr qint32 WA_ACTIVE = 1;

    // How a failure is reported: the owner's type name (e.g. "qxForms"), the routine in which it
    // arose ("sc_Subclass", "sc_UnSubclass", "zAddMsg", "zDelMsg" or "zMap_hWnd") and the message.
    using Reporter = std::function<void(const QString &typeName, const QString &routine, const QString &message)>;

    // owner: the calling control (the owner used when sc_Subclass is given none); typeName: its
    // type name for reports. The reporter defaults to defaultReport.
    SubclassEngine(SubclassOwner *owner, const QString &typeName);
    ~SubclassEngine();
    SubclassEngine(const SubclassEngine &) = delete;
    SubclassEngine &operator=(const SubclassEngine &) = delete;

    void setReporter(Reporter reporter);
    QString typeName() const { return m_typeName; }

    // Hooks the widget. Refused (false, reported): a null widget ("Invalid window handle"), a
    // widget of another thread ("Window handle belongs to another process"), no owner or an
    // ordinal other than 1 ("Callback method not found"), a widget this engine already hooks
    // ("Window handle is already subclassed"). ideSafety has nothing to probe here; it is kept for
    // the callers' sake. Both tables start empty.
    bool sc_Subclass(QWidget *lng_hWnd, qint32 lParamUser = 0, int nOrdinal = 1,
                     SubclassOwner *oCallback = nullptr, bool bIdeSafety = true);
    // Lists uMsg (or ALL_MESSAGES) in the tables that `when` selects. More than MSG_ENTRIES
    // messages in one table is refused with the overflow text; adding a message twice keeps one.
    void sc_AddMsg(QWidget *lng_hWnd, qint32 uMsg, int when = WHEN_AFTER);
    // Removes uMsg from the selected tables (its slot becomes free, the count stays); ALL_MESSAGES
    // empties them. A message not in a table is reported ("Message &H.. not found in table").
    void sc_DelMsg(QWidget *lng_hWnd, qint32 uMsg, int when = WHEN_AFTER);
    // Stops calling the owner for this widget at once and drops the widget from this engine; the
    // hook leaves the widget's chain at the widget's next message, once no call into the previous
    // procedure through it is under way. Safe from inside zSubclass_Proc.
    void sc_UnSubclass(QWidget *lng_hWnd);
    // sc_UnSubclass for every hooked widget, last hooked first; afterwards the engine is as new.
    void sc_ReleaseAll();
    // Passes a message to the procedure this engine's hook replaced (the rest of the chain below
    // it) and returns its result; 0 when the widget is not hooked by this engine.
    qint32 sc_CallOldProc(QWidget *lng_hWnd, quint32 uMsg, qint32 wParam, qint32 lParam);
    qint32 sc_UserValue(QWidget *lng_hWnd);
    void sc_UserValue(QWidget *lng_hWnd, qint32 newValue);

    // Sends a message through the widget's whole chain of hooks down to the widget, like
    // SendMessage, and returns the window procedure's result. Mouse messages (lParam =
    // MAKELPARAM(x, y)) and WM_MOUSELEAVE reach the widget as the matching Qt events; other
    // messages have no Qt counterpart and end with result 0 below the hooks.
    static qint32 sendMessage(QWidget *hWnd, quint32 uMsg, qint32 wParam = 0, qint32 lParam = 0);
    // Number of hooks (of all engines) currently installed on the widget.
    static int hookCount(QWidget *hWnd);
    // The Qt event being dispatched as the current message, or null for a sent message; lets a
    // callback read details a message number cannot carry (e.g. the mouse button of a move).
    static QEvent *currentEvent();

    // Default reporter: an error entry in the system log ("type.routine: message") and a modal
    // warning box with the text message + "." titled "Error in " + type + "." + routine.
    static void defaultReport(const QString &typeName, const QString &routine, const QString &message);

    static qint32 makeLParam(int x, int y) { return qint32((quint32(quint16(y)) << 16) | quint16(x)); }
    static int loWord(qint32 v) { return qint16(quint32(v) & 0xFFFF); }
    static int hiWord(qint32 v) { return qint16(quint32(v) >> 16); }

    // A hooked window's block: the slots a machine-code thunk would hold on the platform,
    // as an ordinary object. Public so that the widget's chain can run it.
    struct Table {
        qint32 count = 0;
        std::array<qint32, MSG_ENTRIES> entries{};
    };
    struct Block;

private:
    std::shared_ptr<Block> zMap_hWnd(QWidget *lng_hWnd);
    void zAddMsg(qint32 uMsg, Table &table);
    void zDelMsg(qint32 uMsg, Table &table);
    void report(const QString &routine, const QString &message);

    struct Entry {
        QWidget *key;
        QPointer<QWidget> alive;
        std::shared_ptr<Block> block;
    };
    SubclassOwner *m_owner;
    QString m_typeName;
    Reporter m_reporter;
    bool m_started = false; // the window map exists
    QList<Entry> m_map;
};

} // namespace subclass
