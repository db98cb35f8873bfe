#include "ui/frame/framesizer.h"

#include <gtest/gtest.h>

using frame::FrameSizer;

namespace {

// The form's size for a grip drag: each mode moves only its own edges, 5 pixels beyond the
// pointer, and the pointer counts at least 130 from the left and 15 below a 31-pixel title bar.
TEST(FrameSizerTest, SizeFollowsThePointerWithinItsLimits)
{
    struct Case {
        int mode;
        QPoint pointer;
        QSize size;
        bool widthAtLimit, heightAtLimit;
    };
    const QSize current(400, 300);
    const Case cases[] = {
        {FrameSizer::SizeRight, {250, 200}, {255, 300}, false, false},
        {FrameSizer::SizeBottom, {250, 200}, {400, 205}, false, false},
        {FrameSizer::SizeCorner, {250, 200}, {255, 205}, false, false},
        {FrameSizer::SizeCorner, {129, 45}, {135, 51}, true, true},
        {FrameSizer::SizeCorner, {130, 46}, {135, 51}, false, false},
        {FrameSizer::SizeRight, {20, 10}, {135, 300}, true, true},
        {FrameSizer::NoSizing, {250, 200}, {400, 300}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at " << c.pointer.x() << "," << c.pointer.y());
        const FrameSizer::Sizing s = FrameSizer::sizeFor(c.mode, c.pointer, 31, current);
        EXPECT_EQ(s.size, c.size);
        EXPECT_EQ(s.widthAtLimit, c.widthAtLimit);
        EXPECT_EQ(s.heightAtLimit, c.heightAtLimit);
    }
}

// Each strip sizes its own edge and, in its last stretch, the corner.
TEST(FrameSizerTest, GripShapeByPlaceOnTheStrip)
{
    struct Case {
        bool rightGrip;
        QPoint at;
        FrameSizer::Mode shape;
    };
    FrameSizer::FrameState frame;
    frame.titleBarHeight = 31;
    frame.size = QSize(400, 300);
    const Case cases[] = {
        {true, {1, 100}, FrameSizer::SizeRight},
        {true, {1, 249}, FrameSizer::SizeRight},
        {true, {1, 250}, FrameSizer::SizeCorner},
        {false, {200, 1}, FrameSizer::SizeBottom},
        {false, {385, 1}, FrameSizer::SizeBottom},
        {false, {386, 1}, FrameSizer::SizeCorner},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FrameSizer::shapeFor(c.rightGrip, c.at, frame), c.shape)
            << (c.rightGrip ? "right " : "bottom ") << c.at.x() << "," << c.at.y();
}

} // namespace
