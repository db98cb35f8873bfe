/*
 * Pins the arithmetic of the button colour helpers to exact channel values: ShiftColor moves each
 * channel by a fraction of 255, MixColors averages two colours, gradientColor gives one step of a
 * run, and gradientImage fills an image along one of four directions. Each case states its
 * expected colour, so a change to rounding or clamping shows up as one differing channel.
 */
#include "support/testsupport.h"
#include "ui/button/buttoncolors.h"
#include "ui/gdi/colour.h"

#include <gtest/gtest.h>

using namespace button;
using gdi::Colour;
using gdi::MixColors;
using gdi::ShiftColor;
using gdi::redOf;
constexpr Colour rgbColor(int r, int g, int b) { return gdi::rgb(r, g, b); }

namespace {

struct ShiftCase {
    Colour in;
    double f;
    Colour out;
};

// Worked: 0.1 * 255 = 25.5, so green 10 becomes 35.5, which rounds to the even 36, while red 250
// reaches 275.5 and clamps at 255. With -0.1, the 200 channels give 174.5, which rounds down to
// the even 174, and 5 clamps at 0.
TEST(ButtonColors, ShiftColorRoundsHalvesToEvenAndClampsOnlyTheSideMovedTowards)
{
    const ShiftCase cases[] = {
        {rgbColor(250, 10, 10), 0.1, rgbColor(255, 36, 36)},
        {rgbColor(5, 200, 200), -0.1, rgbColor(0, 174, 174)},
        {rgbColor(100, 100, 100), 0.2, rgbColor(151, 151, 151)},
        // 0.5 * 255 = 127.5: 0 + 127.5 goes to 128, 1 + 127.5 to 128.
        {rgbColor(0, 1, 2), 0.5, rgbColor(128, 128, 130)},
        {rgbColor(255, 255, 255), -0.5, rgbColor(128, 128, 128)},
        {rgbColor(12, 34, 56), 0.0, rgbColor(12, 34, 56)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ShiftColor(c.in, c.f), c.out) << std::hex << c.in << " by " << c.f;
}

TEST(ButtonColors, MixColorsRoundsHalvesToEven)
{
    EXPECT_EQ(MixColors(rgbColor(255, 255, 255), rgbColor(0, 0, 0)), rgbColor(128, 128, 128));
    EXPECT_EQ(MixColors(rgbColor(1, 2, 3), rgbColor(2, 2, 6)), rgbColor(2, 2, 4));
    EXPECT_EQ(MixColors(rgbColor(236, 235, 231), rgbColor(255, 255, 255)), rgbColor(246, 245, 243));
}

// Truncating toward zero makes the descending steps -3 and -6, not -4 and -7, so the run down
// reads 10, 7, 4, 0 and not 10, 6, 3, 0.
TEST(ButtonColors, GradientStepsTruncateTowardZero)
{
    // Three steps from 0 to 10: 0, 3, 6, 10; down from 10 to 0: 10, 7, 4, 0.
    const int up[] = {0, 3, 6, 10};
    const int down[] = {10, 7, 4, 0};
    for (int k = 0; k <= 3; ++k) {
        EXPECT_EQ(redOf(gradientColor(rgbColor(0, 0, 0), rgbColor(10, 0, 0), k, 3)), up[k]) << k;
        EXPECT_EQ(redOf(gradientColor(rgbColor(10, 0, 0), rgbColor(0, 0, 0), k, 3)), down[k]) << k;
    }
}

// The expected values halve each colour with truncation before adding: red 255 / 2 + 1 / 2 = 127 +
// 0, green 101 / 2 + 50 / 2 = 50 + 25, blue 7 / 2 + 200 / 2 = 3 + 100. Every row of the 1 x 5
// image holds this one colour.
TEST(ButtonColors, OnePixelGradientIsTheHalfSumOfBothColours)
{
    const QImage img = gradientImage(1, 5, rgbColor(255, 101, 7), rgbColor(1, 50, 200), 0);
    ASSERT_EQ(img.size(), QSize(1, 5));
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(img.pixel(0, y), qRgb(127 + 0, 50 + 25, 3 + 100)) << y;
}

// The checked pixels follow step index x for direction 0, y for direction 1, x + y for direction 2
// and x + (2 - y) for direction 3. For example, d2 at (1, 2) is step 3, giving 3 * 12 = 36, and d3
// at (0, 0) is step 2, giving 24. A zero width or a negative height yields a null image.
TEST(ButtonColors, GradientDirectionsPickTheirStep)
{
    const Colour a = rgbColor(0, 0, 0), b = rgbColor(60, 0, 0);
    // 4 x 3: direction 0 has 3 steps (0, 20, 40, 60), direction 1 two (0, 30, 60),
    // directions 2 and 3 five (0, 12, 24, ...).
    const QImage d0 = gradientImage(4, 3, a, b, 0);
    const QImage d1 = gradientImage(4, 3, a, b, 1);
    const QImage d2 = gradientImage(4, 3, a, b, 2);
    const QImage d3 = gradientImage(4, 3, a, b, 3);
    EXPECT_EQ(qRed(d0.pixel(2, 1)), 40);
    EXPECT_EQ(qRed(d1.pixel(3, 1)), 30);
    EXPECT_EQ(qRed(d2.pixel(1, 2)), 36);
    EXPECT_EQ(qRed(d3.pixel(1, 2)), 12);
    EXPECT_EQ(qRed(d3.pixel(0, 0)), 24);
    EXPECT_TRUE(gradientImage(0, 5, a, b, 1).isNull());
    EXPECT_TRUE(gradientImage(5, -1, a, b, 1).isNull());
}

} // namespace
