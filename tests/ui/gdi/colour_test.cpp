/*
 * Checks how TranslateColor maps plain, system, palette-relative and malformed colour values, and
 * how the channel helpers (ShiftColor, MixColors, blend, roundHalfEven) round and clamp.
 */
#include "support/testsupport.h"
#include "ui/gdi/colour.h"
#include "ui/gdi/rounding.h"

#include <gtest/gtest.h>

using namespace gdi;

TEST(ColourTest, TranslateColorUsesFixedSystemTableAndRejectsTheRest)
{
    struct Case
    {
        Colour in;
        Colour out;
    };
    // Plain RGB passes unchanged and known system indices give fixed RGB values. A 0x02 high byte
    // is stripped to plain RGB. Index 31, a 0x01 palette index and any other high byte give
    // InvalidColour.
    const Case cases[] = {
        {0x00123456u, 0x00123456u},
        {SysButtonFace, rgb(240, 240, 240)},
        {SysButtonText, Black},
        {SysGrayText, rgb(109, 109, 109)},
        {SysWindow, White},
        {SysWindowText, Black},
        {SysAppWorkspace, rgb(171, 171, 171)},
        {systemColour(Color3DDkShadow), rgb(105, 105, 105)},
        {systemColour(ColorMenuBar), rgb(240, 240, 240)},
        {0x02102030u, 0x00102030u},    // palette-relative RGB
        {systemColour(31), InvalidColour}, // past the last index
        {0x80000100u, InvalidColour},
        {0x01000005u, InvalidColour},  // palette index without a palette
        {0xFF000000u, InvalidColour},
        {InvalidColour, InvalidColour},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TranslateColor(c.in), c.out) << std::hex << c.in;
}

TEST(ColourTest, ChannelArithmeticRoundsHalvesToEven)
{
    EXPECT_EQ(rgb(1, 2, 3), 0x030201u);
    // Channels clamp at 255 going up and at 0 going down, as the 250 and 5 channels show.
    EXPECT_EQ(ShiftColor(rgb(250, 10, 10), 0.1), rgb(255, 36, 36));
    EXPECT_EQ(ShiftColor(rgb(5, 200, 200), -0.1), rgb(0, 174, 174));
    EXPECT_EQ(ShiftColor(rgb(100, 100, 100), 0.2), rgb(151, 151, 151));
    EXPECT_EQ(MixColors(rgb(1, 2, 3), rgb(2, 3, 4)), rgb(2, 2, 4)); // 1.5 -> 2, 2.5 -> 2, 3.5 -> 4
    // Weight 255 returns the first colour whole and weight 0 the second, so the weight is the
    // first colour's share out of 255.
    EXPECT_EQ(blend(rgb(10, 20, 30), rgb(200, 100, 0), 255), rgb(10, 20, 30));
    EXPECT_EQ(blend(rgb(10, 20, 30), rgb(200, 100, 0), 0), rgb(200, 100, 0));
    // Inactive frame: 190/255 theme colour, 65/255 white. (190*19 + 65*255) / 255 = 79.16...
    EXPECT_EQ(blend(rgb(19, 97, 156), White, 190), rgb(79, 137, 181));
    // 128 towards black: 255 * 128 / 255 = 128 exactly; 3 * 128 / 255 = 1.505... -> 2
    EXPECT_EQ(blend(rgb(255, 3, 0), Black, 128), rgb(128, 2, 0));
    // Halves go to the even neighbour, so -0.5 gives 0 rather than -1.
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(3.5), 4);
    EXPECT_EQ(roundHalfEven(-0.5), 0);
}
