/*
 * Tests the ForMsgx message box: which buttons each flags value shows and where, what it returns
 * for each pressed button, closing by Esc or the frame, resultOf's caption table, and screenshots.
 * The fixture's show calls dwMessageBox, which returns only when the box closes. Through the shown
 * hook it queues a step that records the visible buttons, title, prompt and width in twips, then
 * runs the test's action. A five-second timer closes a box the action left open and sets
 * m_timedOut.
 */
#include "support/mouseclick.h"
#include "support/testsupport.h"
#include "ui/dialogs/formsgx.h"
#include "ui/dialogs/plaincontrols.h"
#include "ui/form/controlfactory.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <functional>

namespace {

using dialogs::ForMsgx;

// The visible buttons of a shown box: caption and left edge in twips (15 per pixel here).
struct ShownButton
{
    QString caption;
    int left;
    int top;
    // All three fields are compared, so a button with the right caption in the wrong place fails.
    bool operator==(const ShownButton &o) const { return caption == o.caption && left == o.left && top == o.top; }
};

// Lets gtest print a mismatched button as caption@left,top.
void PrintTo(const ShownButton &b, std::ostream *os)
{
    *os << b.caption.toStdString() << "@" << b.left << "," << b.top;
}

class ForMsgxTest : public ::testing::Test
{
protected:
    // Fills the factory before each test so the box can build its controls from it.
    void SetUp() override { dialogs::registerWindowControls(m_factory); }

    // Shows a box and, once it is up, records what it shows and runs action on it.
    qint32 show(qint32 &flags, std::function<void(ForMsgx *)> action, ForMsgx **kept = nullptr)
    {
        // The box lives on show's stack, so a pointer stored through kept is valid only while show
        // runs.
        ForMsgx box(m_factory);
        if (kept)
            *kept = &box;
        // A box the action failed to close must not hold the test for ever.
        m_timedOut = false;
        // The timer's context is the box, so Qt drops the timeout once the box is destroyed.
        QTimer::singleShot(5000, &box, [&] {
            m_timedOut = true;
            box.close();
        });
        box.setShownHook([&](ForMsgx *b) {
            // A zero-delay timer runs the step from the event loop after the hook returns, once
            // the box is up.
            QTimer::singleShot(0, b, [&, b] {
                m_shown.clear();
                // Only the three button slots are looked at. Positions are turned to twips at 15
                // per pixel.
                for (int i = 0; i < 3; ++i)
                    if (b->cmdButton(i)->isVisible())
                        m_shown.push_back({b->cmdButton(i)->Caption(), b->cmdButton(i)->x() * 15,
                                           b->cmdButton(i)->y() * 15});
                m_caption = b->windowTitle();
                m_prompt = b->lbText()->text();
                m_width = b->width() * 15;
                action(b);
            });
        });
        // flags goes by reference, and the call may rewrite the caller's variable, as flagsAfter
        // records.
        return box.dwMessageBox(QStringLiteral("下载地址不能为空!"), flags, QStringLiteral("错误提示"), nullptr);
    }

    static void click(QWidget *w) { testsupport::click(w); }

    form::ControlFactory m_factory;
    std::vector<ShownButton> m_shown;
    QString m_caption;
    QString m_prompt;
    int m_width = 0;
    bool m_timedOut = false;
};

struct FlagsCase
{
    qint32 flags;
    qint32 flagsAfter;   // what the caller's variable reads afterwards
    QStringList captions;
};

void PrintTo(const FlagsCase &c, std::ostream *os)
{
    *os << "flags " << c.flags;
}

class ForMsgxSets : public ForMsgxTest, public ::testing::WithParamInterface<FlagsCase>
{
};

TEST_P(ForMsgxSets, ShowsTheButtonSetCentredAndRemovesTheIconPart)
{
    qint32 flags = GetParam().flags;
    show(flags, [](ForMsgx *b) { b->close(); });
    EXPECT_EQ(flags, GetParam().flagsAfter);
    EXPECT_EQ(m_caption, QStringLiteral("错误提示"));
    EXPECT_EQ(m_prompt, QStringLiteral("下载地址不能为空!"));
    ASSERT_EQ(m_width, 5070);

    // One row, 120 twips apart, centred in the window's width, all at top 1680.
    const int n = int(GetParam().captions.size());
    std::vector<ShownButton> expected;
    // The buttons are 1200 twips wide with 120 between them. For two buttons, (5070 - 2400 - 120)
    // / 2 = 1275 and 2595. For three buttons, (5070 - 3600 - 240) / 2 = 615.
    int left = (5070 - 1200 * n - 120 * (n - 1)) / 2;
    for (const QString &caption : GetParam().captions) {
        expected.push_back({caption, left, 1680});
        left += 1320;
    }
    EXPECT_EQ(m_shown, expected);
}

// Some values come back changed (16 to 0, 35 to 3, 68 to 4, 79 to 15) and others unchanged. Cases
// with no captions show no button at all.
INSTANTIATE_TEST_SUITE_P(
    Flags, ForMsgxSets,
    ::testing::Values(FlagsCase{0, 0, {"OK"}}, FlagsCase{16, 0, {"OK"}}, FlagsCase{1, 1, {"OK", "Cancel"}},
                      FlagsCase{2, 2, {"OK", "Ignore"}}, FlagsCase{35, 3, {"Yes", "No"}},
                      FlagsCase{4, 4, {"Yes", "No", "Cancel"}}, FlagsCase{68, 4, {"Yes", "No", "Cancel"}},
                      FlagsCase{79, 15, {}}, FlagsCase{80, 80, {}}, FlagsCase{5, 5, {}}),
    [](const ::testing::TestParamInfo<FlagsCase> &info) { return "Flags" + std::to_string(info.param.flags); });

struct PressCase
{
    qint32 flags;
    int button;
    qint32 result;
};

void PrintTo(const PressCase &c, std::ostream *os)
{
    *os << "flags " << c.flags << ", button " << c.button;
}

class ForMsgxPress : public ForMsgxTest, public ::testing::WithParamInterface<PressCase>
{
};

TEST_P(ForMsgxPress, ReturnsTheCodeOfThePressedButton)
{
    qint32 flags = GetParam().flags;
    // The step clicks the button at the case's index; the box's return value must be that button's
    // code.
    const qint32 result = show(flags, [this](ForMsgx *b) { click(b->cmdButton(GetParam().button)); });
    EXPECT_EQ(result, GetParam().result);
}

// The same index means different buttons in different sets: index 1 is Cancel for flags 1 and
// Ignore for flags 2.
INSTANTIATE_TEST_SUITE_P(Buttons, ForMsgxPress,
                         ::testing::Values(PressCase{0, 0, ForMsgx::OK}, PressCase{1, 1, ForMsgx::Cancel},
                                           PressCase{2, 1, ForMsgx::Ignore}, PressCase{3, 0, ForMsgx::Yes},
                                           PressCase{4, 1, ForMsgx::No}, PressCase{4, 2, ForMsgx::Cancel}),
                         [](const ::testing::TestParamInfo<PressCase> &info) {
                             return "Flags" + std::to_string(info.param.flags) + "Button"
                                 + std::to_string(info.param.button);
                         });

TEST_F(ForMsgxTest, EscOrTheFrameClosesWithoutAButtonAndReturnsZero)
{
    auto esc = [](QWidget *to) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(to, &key);
    };
    qint32 flags = 80; // no button at all: only Esc or the frame can close it
    // Esc goes to the focus widget if there is one, otherwise to the box.
    EXPECT_EQ(show(flags, [&](ForMsgx *b) { esc(b->focusWidget() ? b->focusWidget() : b); }), ForMsgx::None);
    EXPECT_FALSE(m_timedOut);

    // Esc while a button has the focus: the button passes the key on to the box.
    for (int focused = 0; focused < 3; ++focused) {
        flags = 4;
        EXPECT_EQ(show(flags, [&](ForMsgx *b) {
            b->cmdButton(focused)->setFocus();
            esc(b->cmdButton(focused));
        }), ForMsgx::None) << focused;
        EXPECT_FALSE(m_timedOut) << focused;
    }

    flags = 4;
    // Closing the window directly also returns None.
    EXPECT_EQ(show(flags, [](ForMsgx *b) { b->close(); }), ForMsgx::None);
    EXPECT_FALSE(m_timedOut);
}

TEST_F(ForMsgxTest, CaptionsOutsideTheTableLeaveTheResultAlone)
{
    // Lookup is by exact caption, so "ok" and a caption not in the table both give 0, while "No"
    // gives 5.
    EXPECT_EQ(ForMsgx::resultOf(QStringLiteral("ok")), 0); // letter case counts
    EXPECT_EQ(ForMsgx::resultOf(QStringLiteral("Retry")), 0);
    EXPECT_EQ(ForMsgx::resultOf(QStringLiteral("No")), 5);
}

TEST_F(ForMsgxTest, Screenshots)
{
    const QString dir = testsupport::buildDir() + QStringLiteral("/screenshots/app");
    QDir().mkpath(dir);
    // One-button and three-button boxes are saved under the app screenshots folder. Each name is
    // captured as a QString for the queued step.
    for (const auto &[flags0, name] : {std::pair{0, "formsgx-one-button.png"}, std::pair{4, "formsgx-three-buttons.png"}}) {
        qint32 flags = flags0;
        show(flags, [&, name = QString::fromLatin1(name)](ForMsgx *b) {
            EXPECT_TRUE(b->grab().toImage().save(dir + QLatin1Char('/') + name));
            b->close();
        });
    }
}

} // namespace
