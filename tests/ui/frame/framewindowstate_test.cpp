#include "ui/frame/framewindowstate.h"

#include <gtest/gtest.h>

namespace {

using S = frame::FrameWindowState;

// Applying puts the state in force; a toggle swaps normal and maximised; a minimised window
// stays minimised either way, and an unknown state asks nothing.
TEST(FrameWindowStateTest, RequestsByState)
{
    struct Case {
        int state;
        bool apply;
        S::Step step;
        int after;
    };
    const Case cases[] = {
        {S::StateNormal, true, S::Step::Restore, S::StateNormal},
        {S::StateNormal, false, S::Step::Maximise, S::StateMaximised},
        {S::StateMaximised, true, S::Step::Maximise, S::StateMaximised},
        {S::StateMaximised, false, S::Step::Restore, S::StateNormal},
        {S::StateMinimised, true, S::Step::Minimise, S::StateMinimised},
        {S::StateMinimised, false, S::Step::Minimise, S::StateMinimised},
        {5, false, S::Step::None, 5},
    };
    for (const Case &c : cases) {
        S w;
        w.setState(c.state);
        EXPECT_EQ(w.request(c.apply), c.step) << c.state << " apply " << c.apply;
        EXPECT_EQ(w.state(), c.after) << c.state << " apply " << c.apply;
    }
}

// A restore returns to the remembered bounds, centred on the screen only when it leaves the
// window system's maximised state; only a maximised window's restore height follows growth.
TEST(FrameWindowStateTest, RestoreBoundsFollowTheForm)
{
    S w;
    w.setRestoreBounds(QRect(300, 600, 6000, 4500));
    EXPECT_EQ(w.restoreTarget(false, QPoint(14400, 10800)), QRect(300, 600, 6000, 4500));
    EXPECT_EQ(w.restoreTarget(true, std::nullopt), QRect(300, 600, 6000, 4500));
    EXPECT_EQ(w.restoreTarget(true, QPoint(14400, 10800)).center(), QPoint(14400, 10800));
    EXPECT_EQ(w.restoreTarget(true, QPoint(14400, 10800)).size(), QSize(6000, 4500));

    w.grewBy(150);
    EXPECT_EQ(w.restoreBounds().height(), 4500);
    w.setState(S::StateMaximised);
    w.grewBy(150);
    EXPECT_EQ(w.restoreBounds(), QRect(300, 600, 6000, 4650));
}

} // namespace
