/*
 * Drives CaptionButtonStates through press, move and release steps, comparing the redraws each
 * step returns and, on release, the clicked index. A hit of -1 means the pointer is over no
 * button. Every case must end with no button held pressed.
 */
#include "ui/frame/captionbuttonstates.h"

#include <gtest/gtest.h>

#include <string>

using frame::CaptionButtonStates;
using frame::TitleBarPainter;

namespace {

using Look = TitleBarPainter::ButtonLook;

// Each draw becomes its index and N, H or P followed by a space, so moving from button 2 to 1
// reads "2N 1H ".
std::string text(const CaptionButtonStates::Draws &draws)
{
    std::string s;
    for (const auto &d : draws)
        s += std::to_string(d.index) + (d.look == Look::Normal ? "N " : d.look == Look::Hot ? "H " : "P ");
    return s;
}

// Each step of the pointer gives the drawings it needs: pressed over hot over normal, and a
// click only where the press began.
TEST(CaptionButtonStates, StepsGiveTheirDrawingsAndClicks)
{
    enum Kind { Press, Move, Release };
    struct Step {
        Kind kind;
        int hit;
        const char *draws;
        // -1 where no click is expected.
        int clicked; // for releases
    };
    const struct {
        const char *name;
        std::vector<Step> steps;
    } cases[] = {
        {"hover, leave", {{Move, 0, "0H ", -1}, {Move, 0, "", -1}, {Move, -1, "0N ", -1}}},
        {"hover across", {{Move, 2, "2H ", -1}, {Move, 1, "2N 1H ", -1}}},
        {"click", {{Move, 1, "1H ", -1}, {Press, 1, "1P ", -1}, {Release, 1, "", 1}}},
        {"press, drag off and back",
         {{Press, 0, "0P ", -1}, {Move, 2, "0N ", -1}, {Move, 0, "2N 0P ", -1}, {Release, 0, "", 0}}},
        {"press, release on another", {{Press, 0, "0P ", -1}, {Move, 2, "0N ", -1}, {Release, 2, "2H ", -1}}},
        {"press, release away", {{Press, 1, "1P ", -1}, {Release, -1, "1N ", -1}}},
        {"release without a press", {{Release, 2, "", 2}}},
    };
    for (const auto &c : cases) {
        // Each case starts from a fresh state. While a press is held, moving over another button
        // only redraws the pressed one normal. A release over another button draws that one hot
        // without a click.
        CaptionButtonStates s;
        for (const Step &step : c.steps) {
            bool entered = false, left = false;
            int clicked = -1;
            CaptionButtonStates::Draws d;
            switch (step.kind) {
            case Press: d = s.press(step.hit, true); break;
            case Move: d = s.move(step.hit, &entered, &left); break;
            case Release: d = s.release(step.hit, &clicked); break;
            }
            EXPECT_EQ(text(d), step.draws) << c.name;
            EXPECT_EQ(clicked, step.clicked) << c.name;
        }
        // Every release clears the pressed button, whether or not it clicked.
        EXPECT_EQ(s.pressed(), -1) << c.name;
    }
    CaptionButtonStates s;
    EXPECT_EQ(text(s.press(1, false)), ""); // only the left button presses
    EXPECT_EQ(s.pressed(), -1);
    bool entered = false, left = false;
    // entered reports the move onto button 2.
    s.move(2, &entered, &left);
    EXPECT_TRUE(entered);
    // dropHot returns the redraw that puts the hot button 2 back to normal.
    EXPECT_EQ(text(s.dropHot()), "2N ");
    s.move(-1, &entered, &left);
    EXPECT_FALSE(left); // nothing was drawn hot any more
}

} // namespace
