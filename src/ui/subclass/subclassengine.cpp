/*
 * Manages one owner's subclassed widgets. sc_Subclass checks the widget, makes a Block and pushes
 * it on the widget's SubclassChain, and m_map records the widget, its liveness and its block for
 * later calls, which find the block through zMap_hWnd. sc_AddMsg and sc_DelMsg edit the before and
 * after tables that decide when the owner's procedure runs. Failures go through the reporter, by
 * default a system-log entry and a modal warning. Lookups report an error until sc_Subclass has
 * set m_started, and the destructor releases every widget still alive.
 */
#include "ui/subclass/subclassengine.h"

#include "ui/form/systemlog.h"

#include "ui/subclass/subclasschain.h"

#include <QMessageBox>
#include <QThread>

namespace subclass {


SubclassEngine::SubclassEngine(SubclassOwner *owner, const QString &typeName)
    : m_owner(owner), m_typeName(typeName), m_reporter(&SubclassEngine::defaultReport)
{
}

SubclassEngine::~SubclassEngine()
{
    sc_ReleaseAll();
}

void SubclassEngine::setReporter(Reporter reporter)
{
    // An empty reporter restores the default, so report always has something to call.
    m_reporter = reporter ? std::move(reporter) : Reporter(&SubclassEngine::defaultReport);
}

void SubclassEngine::report(const QString &routine, const QString &message)
{
    m_reporter(m_typeName, routine, message);
}

void SubclassEngine::defaultReport(const QString &typeName, const QString &routine, const QString &message)
{
    form::logSystemError(typeName + QLatin1Char('.') + routine, message);
    // exec blocks until the user closes the box.
    QMessageBox box(QMessageBox::Warning, QLatin1String("Error in ") + typeName + QLatin1Char('.') + routine,
                    message + QLatin1Char('.'));
    box.exec();
}

bool SubclassEngine::sc_Subclass(QWidget *lng_hWnd, qint32 lParamUser, int nOrdinal, SubclassOwner *oCallback,
                                 bool bIdeSafety)
{
    Q_UNUSED(bIdeSafety) // there is no development host to probe
    const QString routine = QStringLiteral("sc_Subclass");
    if (!lng_hWnd) {
        report(routine, QStringLiteral("Invalid window handle"));
        return false;
    }
    // Only a widget living in the calling thread is accepted.
    if (lng_hWnd->thread() != QThread::currentThread()) {
        report(routine, QStringLiteral("Window handle belongs to another process"));
        return false;
    }
    SubclassOwner *owner = oCallback ? oCallback : m_owner;
    // Only ordinal 1 is accepted; without a callback object the engine's own owner is used.
    if (!owner || nOrdinal != 1) {
        report(routine, QStringLiteral("Callback method not found"));
        return false;
    }
    m_started = true;
    // Walks backwards so removeAt does not skip the next entry; dead entries are dropped before
    // the duplicate test.
    for (int i = m_map.size() - 1; i >= 0; --i) {
        if (!m_map[i].alive)
            m_map.removeAt(i); // a widget that died; its address may come back for a new one
        else if (m_map[i].key == lng_hWnd) {
            report(routine, QStringLiteral("Window handle is already subclassed"));
            return false;
        }
    }
    auto block = std::make_shared<Block>();
    block->hWnd = lng_hWnd;
    block->owner = owner;
    block->userValue = lParamUser;
    // Creates and installs the widget's chain on first use; a widget hooked by several engines
    // gets one block per engine on the same chain.
    SubclassChain::of(lng_hWnd, true)->push(block);
    m_map.append(Entry{lng_hWnd, lng_hWnd, block});
    return true;
}

std::shared_ptr<SubclassEngine::Block> SubclassEngine::zMap_hWnd(QWidget *lng_hWnd)
{
    const QString routine = QStringLiteral("zMap_hWnd");
    if (!m_started) {
        report(routine, QStringLiteral("Subclassing hasn't been started"));
        return nullptr;
    }
    // Dead entries are skipped, so a destroyed widget reads as not subclassed.
    for (const Entry &e : std::as_const(m_map))
        if (e.key == lng_hWnd && e.alive)
            return e.block;
    report(routine, QStringLiteral("Window handle isn't subclassed"));
    return nullptr;
}

void SubclassEngine::sc_AddMsg(QWidget *lng_hWnd, qint32 uMsg, int when)
{
    auto block = zMap_hWnd(lng_hWnd);
    if (!block)
        return;
    if (when & WHEN_BEFORE)
        zAddMsg(uMsg, block->before);
    if (when & WHEN_AFTER)
        zAddMsg(uMsg, block->after);
    // Turns on mouse tracking so that moves without a pressed button reach the filter as MouseMove
    // events.
    if ((uMsg == qint32(WM_MOUSEMOVE) || uMsg == ALL_MESSAGES) && (when & (WHEN_BEFORE | WHEN_AFTER)))
        lng_hWnd->setMouseTracking(true);
}

void SubclassEngine::sc_DelMsg(QWidget *lng_hWnd, qint32 uMsg, int when)
{
    auto block = zMap_hWnd(lng_hWnd);
    if (!block)
        return;
    if (when & WHEN_BEFORE)
        zDelMsg(uMsg, block->before);
    if (when & WHEN_AFTER)
        zDelMsg(uMsg, block->after);
}

void SubclassEngine::zAddMsg(qint32 uMsg, Table &table)
{
    // Every message is stored as the count itself, with no list.
    if (uMsg == ALL_MESSAGES) {
        table.count = ALL_MESSAGES;
        return;
    }
    // An "every message" table turns into a table of just this one.
    const int count = table.count < 0 ? 0 : table.count;
    // A message already listed behind a freed slot must not be listed twice, and a full table
    // still takes a message in a slot freed by a delete.
    for (int i = 0; i < count; ++i)
        if (table.entries[i] == uMsg)
            return;
    // Reuses the first freed slot before growing: entries 5, 0, 7 with count 3 take a new 9 in
    // slot 1.
    for (int i = 0; i < count; ++i) {
        if (table.entries[i] == 0) {
            table.entries[i] = uMsg;
            return;
        }
    }
    if (count >= MSG_ENTRIES) {
        report(QStringLiteral("zAddMsg"),
               QStringLiteral("Message table overflow. Either increase the value of Const MSG_ENTRIES or use "
                              "ALL_MESSAGES instead of specific message values"));
        return;
    }
    // Appends after the last used slot.
    table.entries[count] = uMsg;
    table.count = count + 1;
}

void SubclassEngine::zDelMsg(qint32 uMsg, Table &table)
{
    if (uMsg == ALL_MESSAGES) {
        // A zero count lists nothing; the slots left behind are overwritten by later adds.
        table.count = 0;
        return;
    }
    // A found slot becomes zero and the count stays, so later adds can refill it. A table set to
    // every message has a negative count and no list, so removing one message from it reports the
    // message as not found.
    for (int i = 0; i < table.count; ++i) {
        if (table.entries[i] == uMsg) {
            table.entries[i] = 0;
            return;
        }
    }
    report(QStringLiteral("zDelMsg"), QLatin1String("Message &H") + QString::number(quint32(uMsg), 16).toUpper()
                                          + QLatin1String(" not found in table"));
}

void SubclassEngine::sc_UnSubclass(QWidget *lng_hWnd)
{
    if (!m_started) {
        report(QStringLiteral("sc_UnSubclass"), QStringLiteral("Window handle isn't subclassed"));
        return;
    }
    if (auto block = zMap_hWnd(lng_hWnd)) {
        // The block is not unlinked here: with both tables empty it only passes messages down, and
        // callPrevious unlinks it after the next message through it, once no call is under way.
        block->release = -1;
        zDelMsg(ALL_MESSAGES, block->before);
        zDelMsg(ALL_MESSAGES, block->after);
    }
    // The entry is removed even when the lookup failed, so a dead widget's entry still goes by its
    // key.
    for (int i = 0; i < m_map.size(); ++i) {
        if (m_map[i].key == lng_hWnd) {
            m_map.removeAt(i);
            break;
        }
    }
}

void SubclassEngine::sc_ReleaseAll()
{
    if (!m_started)
        return;
    for (int i = m_map.size() - 1; i >= 0; --i) {
        // Re-checked because sc_UnSubclass shrinks the map while the loop runs.
        if (i >= m_map.size())
            continue;
        // Only live widgets are released; the clear below drops dead entries.
        if (QWidget *w = m_map[i].alive)
            sc_UnSubclass(w);
    }
    m_map.clear();
    m_started = false;
}

qint32 SubclassEngine::sc_CallOldProc(QWidget *lng_hWnd, quint32 uMsg, qint32 wParam, qint32 lParam)
{
    auto block = zMap_hWnd(lng_hWnd);
    // Nothing is called once the block has been unlinked.
    if (!block || !block->chain)
        return 0;
    // The message carries no Qt event, so at the widget it is converted the way a sent message is.
    SubclassMessage m{uMsg, wParam, lParam, nullptr, false};
    // Goes below without touching nesting, so a hook calling its old procedure does not set off
    // its own unlinking.
    return block->chain->callBelow(block, m);
}

qint32 SubclassEngine::sc_UserValue(QWidget *lng_hWnd)
{
    auto block = zMap_hWnd(lng_hWnd);
    return block ? block->userValue : 0;
}

void SubclassEngine::sc_UserValue(QWidget *lng_hWnd, qint32 newValue)
{
    if (auto block = zMap_hWnd(lng_hWnd))
        block->userValue = newValue;
}

qint32 SubclassEngine::sendMessage(QWidget *hWnd, quint32 uMsg, qint32 wParam, qint32 lParam)
{
    if (!hWnd)
        return 0;
    SubclassMessage m{uMsg, wParam, lParam, nullptr, false};
    // Creates the widget's chain if it has none, so a message sent to an unhooked widget still
    // reaches deliver.
    return SubclassChain::of(hWnd, true)->send(m);
}

int SubclassEngine::hookCount(QWidget *hWnd)
{
    // Looks up without creating, so counting never installs a filter.
    SubclassChain *chain = SubclassChain::of(hWnd, false);
    return chain ? chain->count() : 0;
}

QEvent *SubclassEngine::currentEvent()
{
    // The Qt event the filter is processing, or null outside eventFilter.
    return SubclassChain::current();
}

} // namespace subclass
