/*
 * Tests SubclassEngine, which hooks a widget and passes each listed event or message to its
 * owner's zSubclass_Proc, once in a before pass and once in an after pass. Every test writes into
 * one shared trace vector. TraceWidget logs what reaches the widget's own handlers. Each Owner
 * logs every callback and can run a react function that sets the handled flag, the return value or
 * the user value. Tests then compare the order of the trace entries, the engine's refusal reports
 * and E::hookCount. Together these show how hooks chain, release and translate Qt events into
 * Windows-style message numbers.
 */
#include "support/testsupport.h"
#include "ui/subclass/subclassengine.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

#include <functional>
#include <vector>

namespace {

using subclass::SubclassOwner;
using subclass::SubclassEngine;
using E = SubclassEngine;

// One refusal, as the engine's reporter hands it over; type is the name the engine was built with
// ("qxForms" below).
struct Report {
    QString type, routine, message;
};

// One trace entry: who is the owner's name or "widget", before tells the pass, and widget entries
// always carry before false and zero parameters.
struct Call {
    QString who;
    bool before;
    quint32 msg;
    qint32 wParam, lParam;
};

// A widget that logs what reaches its own handling into a shared trace.
class TraceWidget : public QWidget
{
public:
    explicit TraceWidget(std::vector<Call> *trace) : m_trace(trace) {}
    int presses = 0;

protected:
    // presses lets a test see whether a message stopped in a before pass still reached the widget.
    void mousePressEvent(QMouseEvent *) override
    {
        ++presses;
        m_trace->push_back({QStringLiteral("widget"), false, E::WM_LBUTTONDOWN, 0, 0});
    }
    void mouseMoveEvent(QMouseEvent *) override
    {
        m_trace->push_back({QStringLiteral("widget"), false, E::WM_MOUSEMOVE, 0, 0});
    }

private:
    std::vector<Call> *m_trace;
};

// An owning control: an engine, a name, and an optional reaction to each callback.
class Owner : public SubclassOwner
{
public:
    // The engine gets this owner and the type name that every report carries back; the reporter
    // lambda captures this, which holds because the engine is a member and dies with its owner.
    Owner(const QString &name, std::vector<Call> *trace) : engine(this, QStringLiteral("qxForms")), m_name(name), m_trace(trace)
    {
        engine.setReporter([this](const QString &t, const QString &r, const QString &m) { reports.push_back({t, r, m}); });
    }
    // The call is logged before react runs, so a callback that handles the message still leaves
    // its entry; react may change bHandled, lReturn and lParamUser through the references, and the
    // engine reads them back (see the 77, 142 and 5 results below).
    void zSubclass_Proc(bool bBefore, bool &bHandled, qint32 &lReturn, QWidget *, quint32 uMsg, qint32 wParam,
                        qint32 lParam, qint32 &lParamUser) override
    {
        m_trace->push_back({m_name, bBefore, uMsg, wParam, lParam});
        if (react)
            react(bBefore, bHandled, lReturn, uMsg, lParamUser);
    }
    // Counts this owner's entries for msg in both passes, skipping the other owners' entries in
    // the shared trace; each bool match adds 1.
    int callsFor(quint32 msg) const
    {
        int n = 0;
        for (const Call &c : *m_trace)
            n += c.who == m_name && c.msg == msg;
        return n;
    }

    SubclassEngine engine;
    std::vector<Report> reports;
    std::function<void(bool, bool &, qint32 &, quint32, qint32 &)> react;

private:
    QString m_name;
    std::vector<Call> *m_trace;
};

// trace is declared first so it is destroyed last; b and a, with their engines, go before the
// widget they hooked.
class SubclassEngineTest : public ::testing::Test
{
protected:
    std::vector<Call> trace;
    TraceWidget widget{&trace};
    Owner a{QStringLiteral("A"), &trace};
    Owner b{QStringLiteral("B"), &trace};

    // Gives "routine|message" of the newest report, or an empty string when there is none; tests
    // clear reports first when they need to know that a report is new.
    QString lastReport(const Owner &o) const
    {
        return o.reports.empty() ? QString() : o.reports.back().routine + QLatin1Char('|') + o.reports.back().message;
    }
    // Turns the trace into labels such as "B before" or "widget", so call order compares as a
    // list.
    std::vector<QString> order() const
    {
        std::vector<QString> out;
        for (const Call &c : trace)
            out.push_back(c.who == QLatin1String("widget") ? c.who : c.who + (c.before ? QLatin1String(" before") : QLatin1String(" after")));
        return out;
    }
};

TEST_F(SubclassEngineTest, RefusedCallsAreReportedWithTheirRoutine)
{
    // Before any start: lookups fail as "not started"; unsubclass says "isn't subclassed".
    a.engine.sc_AddMsg(&widget, E::WM_MOUSEMOVE, E::WHEN_AFTER);
    EXPECT_EQ(lastReport(a), "zMap_hWnd|Subclassing hasn't been started");
    a.engine.sc_UnSubclass(&widget);
    EXPECT_EQ(lastReport(a), "sc_UnSubclass|Window handle isn't subclassed");

    // The refusals below leave no hook behind, as the hookCount check after them shows.
    EXPECT_FALSE(a.engine.sc_Subclass(nullptr));
    EXPECT_EQ(lastReport(a), "sc_Subclass|Invalid window handle");
    EXPECT_FALSE(a.engine.sc_Subclass(&widget, 0, 2));
    EXPECT_EQ(lastReport(a), "sc_Subclass|Callback method not found");
    EXPECT_EQ(E::hookCount(&widget), 0);

    ASSERT_TRUE(a.engine.sc_Subclass(&widget));
    a.engine.sc_AddMsg(&widget, E::WM_MOUSEMOVE, E::WHEN_AFTER);
    // The same engine subclassing the same widget again is refused and reported.
    EXPECT_FALSE(a.engine.sc_Subclass(&widget));
    EXPECT_EQ(lastReport(a), "sc_Subclass|Window handle is already subclassed");
    EXPECT_EQ(a.reports.back().type, "qxForms");
    // the first subclassing is intact
    EXPECT_EQ(E::hookCount(&widget), 1);
    E::sendMessage(&widget, E::WM_MOUSEMOVE);
    EXPECT_EQ(a.callsFor(E::WM_MOUSEMOVE), 1);

    // A widget this engine never hooked: the lookup reports it, and sc_CallOldProc gives 0.
    QWidget other;
    a.engine.sc_UserValue(&other);
    EXPECT_EQ(lastReport(a), "zMap_hWnd|Window handle isn't subclassed");
    EXPECT_EQ(a.engine.sc_CallOldProc(&other, E::WM_MOUSEMOVE, 0, 0), 0);
}

TEST_F(SubclassEngineTest, MessageTableSemantics)
{
    ASSERT_TRUE(a.engine.sc_Subclass(&widget));
    // Clears the trace, sends msg, and is true if A was called for it in either pass.
    auto delivered = [&](quint32 msg) {
        trace.clear();
        E::sendMessage(&widget, msg);
        return a.callsFor(msg) > 0;
    };

    // A message added twice is in the table once: one delete removes it, a second is refused.
    a.engine.sc_AddMsg(&widget, 0x100, E::WHEN_BEFORE);
    a.engine.sc_AddMsg(&widget, 0x100, E::WHEN_BEFORE);
    a.engine.sc_DelMsg(&widget, 0x100, E::WHEN_BEFORE);
    EXPECT_FALSE(delivered(0x100));
    // Cleared so that lastReport can only show the refusal of the second delete.
    a.reports.clear();
    a.engine.sc_DelMsg(&widget, 0x100, E::WHEN_BEFORE);
    EXPECT_EQ(lastReport(a), "zDelMsg|Message &H100 not found in table");

    // Behind a freed slot, a listed message is still found rather than listed a second time.
    a.engine.sc_AddMsg(&widget, 0x101, E::WHEN_BEFORE);
    a.engine.sc_AddMsg(&widget, 0x102, E::WHEN_BEFORE);
    a.engine.sc_DelMsg(&widget, 0x101, E::WHEN_BEFORE);
    // The re-add must find 0x102 behind 0x101's freed slot; if it took that slot instead, the
    // single delete below would leave a copy and 0x102 would still be delivered.
    a.engine.sc_AddMsg(&widget, 0x102, E::WHEN_BEFORE);
    a.engine.sc_DelMsg(&widget, 0x102, E::WHEN_BEFORE);
    EXPECT_FALSE(delivered(0x102));

    // Fill the after table: 32 fit, the 33rd overflows and changes nothing.
    for (int m = 1; m <= E::MSG_ENTRIES; ++m)
        a.engine.sc_AddMsg(&widget, 0x1000 + m, E::WHEN_AFTER);
    a.reports.clear();
    a.engine.sc_AddMsg(&widget, 0x2000, E::WHEN_AFTER);
    EXPECT_EQ(lastReport(a), "zAddMsg|Message table overflow. Either increase the value of Const MSG_ENTRIES or use "
                             "ALL_MESSAGES instead of specific message values");
    // The overflowing add changed nothing: 0x2000 is not delivered, while the last entry that fit
    // still is.
    EXPECT_FALSE(delivered(0x2000));
    EXPECT_TRUE(delivered(0x1000 + E::MSG_ENTRIES));
    // Deleting one frees its slot for the next add.
    a.engine.sc_DelMsg(&widget, 0x1005, E::WHEN_AFTER);
    a.reports.clear();
    a.engine.sc_AddMsg(&widget, 0x2000, E::WHEN_AFTER);
    EXPECT_TRUE(a.reports.empty());
    EXPECT_TRUE(delivered(0x2000));
    // The deleted entry is gone while its slot now holds 0x2000.
    EXPECT_FALSE(delivered(0x1005));

    // ALL_MESSAGES, then a specific message: a table of that one message.
    a.engine.sc_AddMsg(&widget, E::ALL_MESSAGES, E::WHEN_AFTER);
    EXPECT_TRUE(delivered(0x4321));
    a.engine.sc_AddMsg(&widget, E::WM_MOVE, E::WHEN_AFTER);
    EXPECT_TRUE(delivered(E::WM_MOVE));
    EXPECT_FALSE(delivered(0x4321));
    // The earlier 32 specific entries are gone too, not only the every-message marker.
    EXPECT_FALSE(delivered(0x1000 + E::MSG_ENTRIES));

    // Deleting a specific message from an "every message" table is refused; ALL_MESSAGES empties.
    a.engine.sc_AddMsg(&widget, E::ALL_MESSAGES, E::WHEN_AFTER);
    a.engine.sc_DelMsg(&widget, E::WM_MOUSEMOVE, E::WHEN_AFTER);
    EXPECT_EQ(lastReport(a), "zDelMsg|Message &H200 not found in table");
    EXPECT_TRUE(delivered(E::WM_MOUSEMOVE));
    a.engine.sc_DelMsg(&widget, E::ALL_MESSAGES, E::WHEN_AFTER);
    EXPECT_FALSE(delivered(E::WM_MOUSEMOVE));
    EXPECT_FALSE(delivered(E::WM_MOVE));

    // The selector: both tables at once.
    a.engine.sc_AddMsg(&widget, E::WM_SIZE, E::WHEN_BEFORE | E::WHEN_AFTER);
    trace.clear();
    E::sendMessage(&widget, E::WM_SIZE);
    EXPECT_EQ(order(), (std::vector<QString>{"A before", "A after"}));
}

TEST_F(SubclassEngineTest, TwoEnginesChainOnOneWidget)
{
    ASSERT_TRUE(a.engine.sc_Subclass(&widget));
    ASSERT_TRUE(b.engine.sc_Subclass(&widget));
    // Each engine adds its own hook, so two engines give a count of 2.
    EXPECT_EQ(E::hookCount(&widget), 2);
    for (Owner *o : {&a, &b})
        o->engine.sc_AddMsg(&widget, E::WM_LBUTTONDOWN, E::WHEN_BEFORE | E::WHEN_AFTER);

    // A real Qt event: the later subclasser is the outer hook.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(7, 9), QPointF(7, 9), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // A Qt press, not a sendMessage call, which the engine turns into WM_LBUTTONDOWN for both
    // hooks.
    QApplication::sendEvent(&widget, &press);
    EXPECT_EQ(order(), (std::vector<QString>{"B before", "A before", "widget", "A after", "B after"}));
    // The press at (7, 9) arrives packed by makeLParam.
    EXPECT_EQ(trace.front().lParam, E::makeLParam(7, 9));
    EXPECT_EQ(trace.front().wParam, 1); // MK_LBUTTON

    // Handled in B's before pass: neither A, the widget nor any after pass sees it.
    trace.clear();
    // Handling in the before pass means the message is not passed inward, so A, the widget and
    // every after pass are skipped.
    b.react = [](bool before, bool &handled, qint32 &result, quint32, qint32 &) {
        if (before) {
            handled = true;
            result = 77;
        }
    };
    // sendMessage returns the lReturn that B's callback set.
    EXPECT_EQ(E::sendMessage(&widget, E::WM_LBUTTONDOWN, 1, E::makeLParam(1, 1)), 77);
    QApplication::sendEvent(&widget, &press);
    // Two "B before" entries, one from sendMessage and one from the Qt event; presses stays at 1
    // from the first press.
    EXPECT_EQ(order(), (std::vector<QString>{"B before", "B before"}));
    EXPECT_EQ(widget.presses, 1);

    // B's previous procedure is A's hook: what A answers is what B's sc_CallOldProc returns.
    b.react = nullptr;
    // A answers 42 plus the user value it is handed, then writes 5 back as the new user value.
    a.react = [](bool before, bool &handled, qint32 &result, quint32, qint32 &user) {
        if (before) {
            handled = true;
            result = 42 + user;
            user = 5;
        }
    };
    // With a value, sc_UserValue sets it; without one, it reads it.
    a.engine.sc_UserValue(&widget, 100);
    EXPECT_EQ(a.engine.sc_UserValue(&widget), 100);
    // B's previous procedure is A's hook, which handles the call in its before pass: 42 + 100 =
    // 142.
    EXPECT_EQ(b.engine.sc_CallOldProc(&widget, E::WM_LBUTTONDOWN, 0, 0), 142);
    EXPECT_EQ(a.engine.sc_UserValue(&widget), 5); // written back through the callback
}

TEST_F(SubclassEngineTest, UnsubclassFromInsideTheCallback)
{
    struct Case {
        const char *name;
        int when;       // the pass in which the owner unsubclasses itself
        int hooksAfterThatMessage;
    };
    const Case cases[] = {
        {"before pass: released as soon as the previous procedure returns", E::WHEN_BEFORE, 0},
        {"after pass: released at the next message", E::WHEN_AFTER, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        trace.clear();
        TraceWidget w(&trace);
        ASSERT_TRUE(a.engine.sc_Subclass(&w));
        a.engine.sc_AddMsg(&w, E::WM_LBUTTONDOWN, c.when);
        // The owner removes its own hook in the pass under test; the comparison picks the before
        // pass for WHEN_BEFORE and the after pass otherwise.
        a.react = [&](bool before, bool &, qint32 &, quint32, qint32 &) {
            if (before == (c.when == E::WHEN_BEFORE))
                a.engine.sc_UnSubclass(&w);
        };
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &press);
        // The message still reaches the widget even though its hook was removed during it.
        EXPECT_EQ(w.presses, 1); // the message completed normally
        EXPECT_EQ(E::hookCount(&w), c.hooksAfterThatMessage);
        QApplication::sendEvent(&w, &press);
        EXPECT_EQ(E::hookCount(&w), 0);
        EXPECT_EQ(w.presses, 2);
        // Only one callback in total: the second press reaches no owner.
        EXPECT_EQ(a.callsFor(E::WM_LBUTTONDOWN), 1); // never called again
        // Cleared so the lambda, which refers to this iteration's w and c, does not outlive them.
        a.react = nullptr;
    }
}

TEST_F(SubclassEngineTest, ReleasingTheInnerHookKeepsTheOuterOne)
{
    ASSERT_TRUE(a.engine.sc_Subclass(&widget));
    ASSERT_TRUE(b.engine.sc_Subclass(&widget));
    b.engine.sc_AddMsg(&widget, E::WM_MOUSEMOVE, E::WHEN_AFTER);
    // A subclassed first, so its hook is the inner one; B's hook must keep working after A's is
    // removed.
    a.engine.sc_UnSubclass(&widget);
    E::sendMessage(&widget, E::WM_MOUSEMOVE);
    // Once a message has passed, only B's hook remains.
    EXPECT_EQ(E::hookCount(&widget), 1);
    E::sendMessage(&widget, E::WM_MOUSEMOVE);
    EXPECT_EQ(b.callsFor(E::WM_MOUSEMOVE), 2);

    // An engine that goes away releases its hooks, so its dead owner is never called.
    {
        std::vector<Call> t2;
        // C logs into its own t2, so any late callback would show there and not in the fixture's
        // trace.
        auto c = std::make_unique<Owner>(QStringLiteral("C"), &t2);
        ASSERT_TRUE(c->engine.sc_Subclass(&widget));
        c->engine.sc_AddMsg(&widget, E::WM_MOUSEMOVE, E::WHEN_AFTER);
        // Destroying the owner destroys its engine, which must drop its hook on the widget.
        c.reset();
        E::sendMessage(&widget, E::WM_MOUSEMOVE);
        EXPECT_TRUE(t2.empty());
    }
    // C's hook is gone and B's is still the one left.
    EXPECT_EQ(E::hookCount(&widget), 1);

    // sc_ReleaseAll forgets every window: the engine is as new.
    b.engine.sc_ReleaseAll();
    b.engine.sc_AddMsg(&widget, E::WM_MOUSEMOVE, E::WHEN_AFTER);
    // After sc_ReleaseAll, the engine reports as one that was never started.
    EXPECT_EQ(lastReport(b), "zMap_hWnd|Subclassing hasn't been started");
    E::sendMessage(&widget, E::WM_MOUSEMOVE);
    // B's hook on the widget is gone once a message has passed, and subclassing again is accepted
    // without an "already subclassed" refusal.
    EXPECT_EQ(E::hookCount(&widget), 0);
    EXPECT_TRUE(b.engine.sc_Subclass(&widget));
}

TEST_F(SubclassEngineTest, QtEventsArriveAsMessages)
{
    ASSERT_TRUE(a.engine.sc_Subclass(&widget));
    a.engine.sc_AddMsg(&widget, E::ALL_MESSAGES, E::WHEN_AFTER);
    // With every message requested, the widget has mouse tracking on, so moves with no button held
    // reach the hook.
    EXPECT_TRUE(widget.hasMouseTracking());

    struct Case {
        const char *name;
        std::function<void()> send;
        std::vector<std::pair<quint32, qint32>> messages; // number, wParam
    };
    const Case cases[] = {
        {"move", [&] {
             // Each case lists, in order, the messages A sees and their wParam.
             QMouseEvent e(QEvent::MouseMove, QPointF(3, 4), QPointF(3, 4), Qt::NoButton, Qt::NoButton, Qt::ShiftModifier);
             QApplication::sendEvent(&widget, &e);
         }, {{E::WM_SETCURSOR, 0}, {E::WM_MOUSEMOVE, 4}}},
        {"leave", [&] { QEvent e(QEvent::Leave); QApplication::sendEvent(&widget, &e); }, {{E::WM_MOUSELEAVE, 0}}},
        {"activate", [&] { QEvent e(QEvent::WindowActivate); QApplication::sendEvent(&widget, &e); },
         {{E::WM_NCACTIVATE, 1}, {E::WM_ACTIVATE, E::WA_ACTIVE}}},
        {"deactivate", [&] { QEvent e(QEvent::WindowDeactivate); QApplication::sendEvent(&widget, &e); },
         {{E::WM_NCACTIVATE, 0}, {E::WM_ACTIVATE, E::WA_INACTIVE}}},
        {"right button up", [&] {
             // A right-button release, where the event's buttons no longer include the right
             // button.
             QMouseEvent e(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::RightButton, Qt::NoButton, Qt::NoModifier);
             QApplication::sendEvent(&widget, &e);
         }, {{E::WM_RBUTTONUP, 0}}},
        {"program close", [&] { QCloseEvent e; QApplication::sendEvent(&widget, &e); }, {{E::WM_CLOSE, 0}}},
    };
    // Only A's entries are kept, because TraceWidget also logs the move case into the trace.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        trace.clear();
        c.send();
        std::vector<std::pair<quint32, qint32>> got;
        for (const Call &call : trace)
            if (call.who == QLatin1String("A"))
                got.emplace_back(call.msg, call.wParam);
        EXPECT_EQ(got, c.messages);
    }
    // The position of a move travels in lParam.
    trace.clear();
    QMoveEvent mv(QPoint(30, 40), QPoint(0, 0));
    QApplication::sendEvent(&widget, &mv);
    // One entry: A is the only hook and the widget does not log move events; x goes in the low
    // word of lParam and y in the high word.
    ASSERT_EQ(trace.size(), 1u);
    EXPECT_EQ(trace[0].msg, E::WM_MOVE);
    EXPECT_EQ(E::loWord(trace[0].lParam), 30);
    EXPECT_EQ(E::hiWord(trace[0].lParam), 40);
}

TEST_F(SubclassEngineTest, AHookThatKeepsTheCloseRequestKeepsTheWindowOpen)
{
    struct Case {
        const char *name;
        quint32 kept;    // the message the hook keeps from the window in its before pass (0: none)
        bool closes;
        std::vector<quint32> seen;
    };
    const Case cases[] = {
        {"nothing kept", 0, true, {E::WM_SYSCOMMAND, E::WM_CLOSE}},
        {"SC_CLOSE kept: no WM_CLOSE follows", E::WM_SYSCOMMAND, false, {E::WM_SYSCOMMAND}},
        {"WM_CLOSE kept", E::WM_CLOSE, false, {E::WM_SYSCOMMAND, E::WM_CLOSE}},
    };
    ASSERT_TRUE(a.engine.sc_Subclass(&widget));
    a.engine.sc_AddMsg(&widget, E::WM_SYSCOMMAND, E::WHEN_BEFORE);
    a.engine.sc_AddMsg(&widget, E::WM_CLOSE, E::WHEN_BEFORE);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Handled only for the case's kept message; for the value 0, nothing matches.
        a.react = [&](bool, bool &handled, qint32 &, quint32 msg, qint32 &) { handled = msg == c.kept; };
        // Shown each time because the previous case may have closed it, and so that windowHandle
        // exists.
        widget.show();
        trace.clear();
        // a close request of the window system, as the window manager's Alt+F4 sends it
        QCloseEvent request;
        // The request goes to the QWindow, the way the window system delivers it, not to the
        // widget.
        QApplication::sendEvent(widget.windowHandle(), &request);
        std::vector<quint32> seen;
        for (const Call &call : trace)
            seen.push_back(call.msg);
        EXPECT_EQ(seen, c.seen);
        // The request stays accepted and the widget hides only when no hook kept a message.
        EXPECT_EQ(request.isAccepted(), c.closes);
        EXPECT_EQ(widget.isVisible(), !c.closes);
    }
}

} // namespace
