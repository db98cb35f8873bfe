/*
 * Checks the two number helpers: numberText prints a double with at most 15 significant digits and
 * no trailing zeros, switching to exponent form from 1E+15 up and below 0.0001, and numberPrefix
 * reads the number at the start of a text, giving 0 when there is none.
 */
#include "ui/controls/numbertext.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>

using controls::numberPrefix;
using controls::numberText;

TEST(NumberText, FifteenSignificantDigitsWithoutTrailingZeros)
{
    const struct
    {
        double value;
        const char *text;
    } cases[] = {
        {100.0 / 3, "33.3333333333333"},
        {200.0 / 3, "66.6666666666667"},
        {2.5, "2.5"},
        {50, "50"},
        {0.1 + 0.2, "0.3"},
        {-0.0, "0"},
        {-12.75, "-12.75"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E+15"},
        {123456789012345678.0, "1.23456789012346E+17"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {1.5e-5, "1.5E-05"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(numberText(c.value), QString::fromLatin1(c.text)) << c.value;
}

TEST(NumberText, LeadingNumberOfAText)
{
    const struct
    {
        const char *text;
        double value;
    } cases[] = {
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"2.5", 2.5},
        {"  -3.25 m", -3.25},
        {"1 2 3", 123},
        {"+7", 7},
        {"--7", 0},
        {"4-5", 4},
        {"1.2.3", 1.2},
        {".5", 0.5},
        {"-", 0},
        {"1E+20", 1e20},
        {"1.5E-05", 1.5e-5},
        {"3d2", 300},
        {"12E", 12},
        {"12e-x", 12},
        {"F:\\Java\\", 0},
    };
    // Leading spaces are skipped, spaces between digits are dropped, reading stops at the first
    // character that cannot continue the number, D marks an exponent like E, and an exponent
    // without digits is ignored.
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(numberPrefix(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(NumberText, PrintedNumbersReadBack)
{
    // The tolerance is 1e-14 of the value, so 0 must read back exactly.
    for (double v : {0.0, 2.5, -1.0 / 7, 1e20, 3.5e-7, 123456.789})
        EXPECT_NEAR(numberPrefix(numberText(v)), v, std::abs(v) * 1e-14) << v;
}
