/*
 * Tests the layout functions behind the button. accessKeyOf picks the access key from a caption,
 * pictureBoxFor chooses the picture box for a PictureSize value, and layoutCaption places the
 * picture and caption and reports the caption and focus rectangles. base() supplies one 100 x 40
 * input, so each case changes only the fields it is about.
 */
#include "support/testsupport.h"
#include "ui/button/buttonlayout.h"

#include <gtest/gtest.h>

using namespace button;

namespace {

// A doubled && stands for a literal ampersand and marks nothing. The first single & marks the next
// character, which comes back in lower case. A trailing & marks nothing.
TEST(ButtonAccessKey, FirstSingleAmpersandMarksTheKey)
{
    const struct {
        const char *caption;
        QChar key;
    } cases[] = {
        {"&Start", QChar('s')},
        {"A&&B", QChar()},
        {"&&A&b", QChar('b')},
        {"x&", QChar()},
        {"&", QChar()},
        {"", QChar()},
        {"Save &As", QChar('a')},
        {"&&A&&b", QChar()},
        {"&&A&", QChar()},
        {"开始&D", QChar('d')},
    };
    for (const auto &c : cases)
        EXPECT_EQ(accessKeyOf(QString::fromUtf8(c.caption)), c.key) << c.caption;
}

// Sizes 1 to 3 force square boxes of 16, 24 and 32. Size 0 keeps the picture's own size, and any
// other value, 4 or -1 here, keeps the previous box.
TEST(ButtonLayout, PictureBoxBySize)
{
    const QSize natural(32, 20), previous(7, 9);
    EXPECT_EQ(pictureBoxFor(0, natural, previous), natural);
    EXPECT_EQ(pictureBoxFor(1, natural, previous), QSize(16, 16));
    EXPECT_EQ(pictureBoxFor(2, natural, previous), QSize(24, 24));
    EXPECT_EQ(pictureBoxFor(3, natural, previous), QSize(32, 32));
    EXPECT_EQ(pictureBoxFor(4, natural, previous), previous);
    EXPECT_EQ(pictureBoxFor(-1, natural, previous), previous);
}

CaptionLayoutInput base(int pictureAlign, int captionAlign)
{
    CaptionLayoutInput in;
    in.w = in.surfaceWidth = 100;
    in.h = in.surfaceHeight = 40;
    in.hasPicture = true;
    in.pw = in.ph = 16;
    in.tw = 30;
    in.th = 14;
    in.pictureAlign = pictureAlign;
    in.captionAlign = captionAlign;
    return in;
}

// Worked for PictureAlign 4, centred: px = (100 - 16) / 2 = 42, py = (40 - 16) / 2 = 12, tx = (100
// - 30) / 2 = 35, ty = (40 - 14) / 2 = 13.
TEST(ButtonLayout, PictureAndCaptionPlacesForEveryAlignment)
{
    // w 100, h 40, picture 16 x 16, caption 30 x 14.
    const struct {
        int pictureAlign, captionAlign;
        int px, py, tx, ty;
    } cases[] = {
        {0, 1, 4, 12, 43, 13},
        {1, 1, 27, 12, 46, 13},
        {2, 1, 80, 12, 35, 13},   // centred, since the right-edge tx is not negative
        {3, 1, 57, 12, 24, 13},
        {4, 1, 42, 12, 35, 13},
        {5, 1, 42, 4, 35, 23},
        {6, 1, 42, 5, 35, 23},
        {7, 1, 42, 20, 35, 3},
        {8, 1, 42, 19, 35, 3},
        {9, 1, 1, 1, 0, 0},
        {0, 0, 4, 12, 24, 13},
        {1, 0, 4, 12, 24, 13},
        {2, 0, 80, 12, 4, 13},
        {3, 0, 34, 12, 4, 13},
        {6, 0, 42, 5, 4, 13 + 10},
        {0, 2, 4, 12, 66, 13},
        {1, 2, 46, 12, 66, 13},
        {2, 2, 80, 12, 50, 13},
        {3, 2, 80, 12, 50, 13},
        {7, 2, 42, 20, 66, 3},
    };
    for (const auto &c : cases) {
        const CaptionLayout r = layoutCaption(base(c.pictureAlign, c.captionAlign));
        // The four values are packed into a QRect only so that one assertion compares and prints
        // them together; they are not a rectangle.
        EXPECT_EQ(QRect(r.px, r.py, r.tx, r.ty), QRect(c.px, c.py, c.tx, c.ty))
            << "PictureAlign " << c.pictureAlign << " CaptionAlign " << c.captionAlign;
    }
}

TEST(ButtonLayout, WideCaptionLeftOfPictureNeverStartsOverThePicture)
{
    CaptionLayoutInput in = base(0, 1);
    in.tw = 300;
    // A 300-pixel caption cannot fit in 100, so it is held at pw + 8 = 24, just right of the
    // 16-pixel picture at x 4.
    EXPECT_EQ(layoutCaption(in).tx, in.pw + 8);
}

TEST(ButtonLayout, PictureLargerThanTheSurfaceIsCut)
{
    CaptionLayoutInput in = base(4, 1);
    in.pw = 120;
    in.ph = 60;
    const CaptionLayout r = layoutCaption(in);
    // A 120 x 60 picture on the 100 x 40 surface is placed at (1, 1) and cut to 92 x 36.
    EXPECT_EQ(r.px, 1);
    EXPECT_EQ(r.py, 1);
    EXPECT_EQ(r.pw, 92);
    EXPECT_EQ(r.ph, 36);
}

TEST(ButtonLayout, CaptionWithoutPicture)
{
    // Without a picture, the caption alone is aligned: left at 4, centre at (100 - 30) / 2 = 35
    // and right at 100 - 30 - 4 = 66. An access key moves the right-aligned caption 3 further, to
    // 69.
    CaptionLayoutInput in = base(1, 0);
    in.hasPicture = false;
    EXPECT_EQ(layoutCaption(in).tx, 4);
    in.captionAlign = 1;
    EXPECT_EQ(layoutCaption(in).tx, 35);
    in.captionAlign = 2;
    EXPECT_EQ(layoutCaption(in).tx, 66);
    EXPECT_EQ(layoutCaption(in).ty, 13);
    in.hasAccessKey = true;
    EXPECT_EQ(layoutCaption(in).tx, 69);
}

// Classic hot gives the caption rectangle (35, 13, 65, 27), which is (tx, ty, tx + tw, ty + th).
// Classic and Toolbar pressed move both the picture and the caption by 1. The stored focus
// rectangle is (tx - 2, ty, tx + tw + 1, ty + th + 1) = (33, 13, 66, 28). Among these cases, only
// Classic hot and Soft normal update it.
TEST(ButtonLayout, PressedShiftAndCaptionRectangleByStyle)
{
    const struct {
        int style;
        ButtonState state;
        int dx, dy;
        QRect caption; // left, top, right, bottom packed as x, y, width, height fields
        bool focusStored;
    } cases[] = {
        {0, ButtonState::Pressed, 1, 1, QRect(36, 14, 66, 28), false},
        {8, ButtonState::Pressed, 1, 1, QRect(36, 14, 66, 28), false},
        {0, ButtonState::Hot, 0, 0, QRect(35, 13, 65, 27), true},
        {5, ButtonState::Pressed, 2, 2, QRect(36, 15, 66, 28), false},
        {5, ButtonState::Normal, -1, -1, QRect(33, 11, 63, 25), false},
        {14, ButtonState::Normal, 0, 0, QRect(35, 12, 65, 26), false},
        {6, ButtonState::Pressed, 0, 0, QRect(35, 13, 65, 27), false},
        {6, ButtonState::Normal, 0, 0, QRect(35, 13, 65, 27), true},
    };
    for (const auto &c : cases) {
        CaptionLayoutInput in = base(4, 1);
        in.buttonStyle = c.style;
        in.state = c.state;
        const CaptionLayout r = layoutCaption(in);
        EXPECT_EQ(r.px, 42 + c.dx) << c.style;
        EXPECT_EQ(r.py, 12 + c.dy) << c.style;
        EXPECT_EQ(QRect(r.captionLeft, r.captionTop, r.captionRight, r.captionBottom), c.caption) << c.style;
        EXPECT_EQ(r.focusRectUpdated, c.focusStored) << c.style;
        if (c.focusStored) {
            EXPECT_EQ(QRect(r.focusLeft, r.focusTop, r.focusRight, r.focusBottom), QRect(33, 13, 66, 28));
        }
    }
}

} // namespace
