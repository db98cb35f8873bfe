/*
 * Checks what the fixture's 80 x 30 button draws, pixel by pixel. It covers a table of sample
 * points per style and look, the shape region each style cuts, the default-button frame, Silver's
 * caption colour and the check-box set looks. It also covers how pictures and captions are placed,
 * greyed, masked and swapped on hover. show() reaches each look through the fixture's synthetic
 * events, and px() reads the drawn surface. Expected colours are system colours looked up through
 * gdi, the 240 grey face, or exact channel values.
 */
#include "buttonfixture.h"

#include "ui/button/contentpainter.h"
#include "ui/gdi/colour.h"

#include <QPainter>

using button::ButtonState;
using gdi::rgb;
using gdi::sysColor;

namespace {

// The focused variants add window activation and focus on top of the hot or pressed pointer state.
enum class Look { Normal, Hot, Pressed, Disabled, Focused, FocusedHot, FocusedPressed };

class ButtonPainting : public ButtonFixture
{
protected:
    void SetUp() override
    {
        // The override is what FacePixelsPerStyleAndLook calls again per case, so each case gets a
        // fresh form that starts inactive.
        ButtonFixture::SetUp();
        // Start from an inactive window without focus, whatever the platform did on show.
        activateParent(false);
    }

    // show() only sets the style and adds state. It re-enables nothing and releases nothing, so a
    // second call on the same button starts from whatever the first left. Disabled returns before
    // any pointer or focus event.
    void show(int style, Look look)
    {
        button->setButtonStyle(style);
        if (look == Look::Disabled) {
            button->setEnabled(false);
            return;
        }
        if (look == Look::Focused || look == Look::FocusedHot || look == Look::FocusedPressed) {
            activateParent(true);
            focus(true);
            button->Redraw();
        }
        if (look == Look::Hot || look == Look::FocusedHot)
            moveTo({40, 15});
        if (look == Look::Pressed || look == Look::FocusedPressed) {
            moveTo({40, 15});
            press({40, 15});
        }
    }
};

const gdi::Colour face = rgb(240, 240, 240);
const gdi::Colour light3d = sysColor(gdi::Color3DLight);
const gdi::Colour dark3d = sysColor(gdi::Color3DDkShadow);
const gdi::Colour highlight = sysColor(gdi::ColorBtnHighlight);
const gdi::Colour shadow = sysColor(gdi::ColorBtnShadow);
const gdi::Colour workspace = rgb(171, 171, 171);
const gdi::Colour greyText = rgb(109, 109, 109);
// 240 ^ 255 = 15: a focus dot inverts each channel of the face beneath it. The Shadow entries
// follow the same rule: 0 ^ 255, 109 ^ 255, 170 ^ 255 = (255, 146, 85).
const gdi::Colour inverted = rgb(15, 15, 15); // the face under a focus rectangle's dot

// Surface pixel (x, y) of a button in this style and look must equal colour; 16 is past the last
// style and draws only the cleared face.
struct PixelCase {
    int style;
    Look look;
    int x, y;
    gdi::Colour colour;
};

// An 80 x 30 button without caption or picture.
const PixelCase pixelCases[] = {
    // Classic: raised edge; the black outer frame with the workspace frame inside only while
    // focused, never while pressed; the focus rectangle inset 4.
    {0, Look::Normal, 0, 0, light3d},
    {0, Look::Normal, 1, 1, highlight},
    {0, Look::Normal, 79, 29, dark3d},
    {0, Look::Normal, 40, 15, face},
    {0, Look::Hot, 79, 15, dark3d},
    {0, Look::FocusedHot, 79, 15, gdi::Black},
    {0, Look::Focused, 79, 15, gdi::Black},
    {0, Look::Focused, 78, 15, workspace},
    {0, Look::Focused, 4, 4, inverted},
    {0, Look::Focused, 5, 4, face},
    {0, Look::Pressed, 0, 0, gdi::Black},
    {0, Look::Pressed, 1, 1, rgb(172, 168, 153)},
    {0, Look::FocusedPressed, 78, 15, rgb(172, 168, 153)},
    // ThinEdge, HoverEdge, HoverThin.
    {1, Look::Normal, 0, 0, highlight},
    {1, Look::Normal, 79, 29, shadow},
    {1, Look::Pressed, 0, 15, greyText},
    {1, Look::Pressed, 79, 15, gdi::White},
    {1, Look::Focused, 3, 3, inverted},
    {11, Look::Normal, 0, 0, face},
    {11, Look::Hot, 0, 0, light3d},
    {11, Look::Pressed, 0, 0, shadow},
    {12, Look::Normal, 0, 0, face},
    {12, Look::Hot, 0, 0, highlight},
    // BlueGlow, K = (236,235,231).
    {2, Look::Normal, 10, 28, rgb(213, 212, 208)},
    {2, Look::Normal, 1, 10, rgb(246, 245, 243)},
    {2, Look::Normal, 0, 10, rgb(0, 60, 116)},
    {2, Look::Normal, 1, 1, rgb(76, 136, 192)},
    {2, Look::Hot, 10, 1, rgb(255, 240, 207)},
    {2, Look::Hot, 10, 2, rgb(253, 216, 137)},
    {2, Look::Hot, 78, 10, rgb(249, 189, 73)},
    {2, Look::Focused, 10, 1, rgb(206, 231, 255)},
    {2, Look::Focused, 10, 28, rgb(105, 130, 238)},
    // The blue glow belongs to the normal state only: hot and pressed keep their own lines.
    {2, Look::FocusedHot, 10, 1, rgb(255, 240, 207)},
    {2, Look::FocusedPressed, 10, 1, rgb(195, 194, 190)},
    {2, Look::Disabled, 10, 10, rgb(244, 243, 239)},
    {2, Look::Disabled, 0, 10, rgb(210, 210, 206)},
    // Silver.
    {3, Look::Normal, 10, 10, face},
    {3, Look::Hot, 0, 10, rgb(206, 206, 195)},
    {3, Look::Pressed, 10, 10, rgb(229, 228, 221)},
    {3, Look::Pressed, 0, 10, rgb(157, 157, 146)},
    // SkyGloss.
    {4, Look::Normal, 0, 10, rgb(112, 112, 112)},
    {4, Look::Normal, 1, 10, gdi::White},
    {4, Look::Normal, 1, 1, rgb(95, 150, 190)},
    {4, Look::Hot, 0, 10, rgb(50, 117, 167)},
    {4, Look::Pressed, 0, 10, rgb(29, 65, 92)},
    {4, Look::Pressed, 10, 1, rgb(113, 156, 179)},
    {4, Look::Focused, 0, 10, rgb(50, 117, 167)},
    {4, Look::Focused, 1, 10, rgb(72, 216, 251)},
    // Shadow, K = (0,109,170): face up-left over three grey outlines; pressed moves 3 right
    // and down and loses the shadow.
    {5, Look::Normal, 10, 10, rgb(0, 109, 170)},
    {5, Look::Normal, 0, 10, rgb(76, 186, 246)},
    {5, Look::Normal, 75, 10, rgb(76, 186, 246)},
    {5, Look::Normal, 76, 10, rgb(128, 128, 128)},
    {5, Look::Normal, 77, 10, rgb(160, 160, 160)},
    {5, Look::Normal, 78, 10, rgb(192, 192, 192)},
    {5, Look::Normal, 79, 10, face},
    {5, Look::Pressed, 2, 10, face},
    {5, Look::Pressed, 3, 10, rgb(76, 186, 246)},
    {5, Look::Pressed, 77, 10, rgb(0, 109, 170)},
    {5, Look::Pressed, 79, 10, rgb(76, 186, 246)},
    {5, Look::Disabled, 10, 10, rgb(26, 134, 196)},
    // Its focus rectangle: (3, 3) inset, (6, 6) when pressed; the dots invert the face.
    {5, Look::Focused, 3, 3, rgb(255, 146, 85)},
    {5, Look::Focused, 4, 3, rgb(0, 109, 170)},
    {5, Look::Focused, 3, 11, rgb(255, 146, 85)},
    {5, Look::FocusedPressed, 6, 6, rgb(255, 146, 85)},
    {5, Look::FocusedPressed, 3, 3, rgb(76, 186, 246)},
    // Soft, K = (213,214,225).
    {6, Look::Normal, 0, 10, rgb(162, 163, 174)},
    {6, Look::Normal, 10, 29, rgb(149, 150, 161)},
    {6, Look::Normal, 10, 1, gdi::White},
    {6, Look::Pressed, 0, 10, rgb(154, 155, 166)},
    {6, Look::Pressed, 10, 29, rgb(111, 112, 123)},
    // Amber, K = (173,209,255): t = 11.
    {7, Look::Hot, 10, 11, rgb(255, 215, 103)},
    {7, Look::Hot, 10, 1, rgb(255, 253, 220)},
    {7, Look::Hot, 0, 10, rgb(86, 122, 168)},
    {7, Look::Pressed, 10, 11, rgb(255, 143, 70)},
    // Toolbar.
    {8, Look::Normal, 40, 15, face},
    {8, Look::Hot, 0, 5, rgb(97, 158, 202)},
    {8, Look::Hot, 1, 5, gdi::White},
    {8, Look::Hot, 2, 2, rgb(240, 249, 253)},
    {8, Look::Hot, 10, 20, rgb(208, 236, 248)},
    {8, Look::Hot, 1, 1, rgb(174, 234, 255)},
    {8, Look::Pressed, 2, 2, rgb(177, 222, 241)},
    {8, Look::Disabled, 1, 1, face},
    // Highlight.
    {9, Look::Normal, 10, 0, gdi::White},
    {9, Look::Normal, 10, 29, face},
    {9, Look::Hot, 0, 0, rgb(49, 106, 197)},
    {9, Look::Hot, 10, 10, rgb(193, 210, 238)},
    {9, Look::Pressed, 0, 0, rgb(75, 75, 111)},
    {9, Look::Pressed, 10, 10, rgb(152, 181, 226)},
    // Glossy, K = (173,209,255).
    {10, Look::Normal, 10, 5, rgb(173, 209, 255)},
    {10, Look::Normal, 0, 10, rgb(89, 125, 171)},
    {10, Look::Normal, 1, 1, rgb(46, 82, 128)},
    {10, Look::Hot, 10, 5, rgb(186, 222, 255)},
    // SplitShade, K = (202,225,252).
    {13, Look::Normal, 10, 0, rgb(215, 238, 255)},
    {13, Look::Normal, 10, 15, rgb(199, 222, 249)},
    {13, Look::Normal, 10, 29, rgb(171, 194, 221)},
    {13, Look::Hot, 10, 1, rgb(255, 243, 202)},
    {13, Look::Hot, 0, 10, rgb(0, 0, 128)},
    {13, Look::Pressed, 10, 1, rgb(254, 147, 80)},
    // Pill: the given face colours, side columns and top row.
    {14, Look::Normal, 40, 15, rgb(232, 231, 234)},
    {14, Look::Normal, 0, 15, rgb(247, 247, 247)},
    {14, Look::Normal, 1, 15, rgb(160, 160, 160)},
    {14, Look::Normal, 79, 15, rgb(246, 246, 246)},
    {14, Look::Normal, 40, 0, rgb(106, 105, 103)},
    {14, Look::Hot, 40, 15, rgb(106, 166, 226)},
    {14, Look::Hot, 40, 0, rgb(8, 6, 69)},
    {14, Look::Pressed, 40, 15, rgb(106, 155, 204)},
    {14, Look::Pressed, 40, 0, rgb(10, 9, 60)},
    {14, Look::Focused, 40, 15, rgb(106, 166, 226)},
    // SideShade, K = (167,202,230).
    {15, Look::Normal, 0, 0, rgb(126, 128, 125)},
    {15, Look::Normal, 78, 10, rgb(186, 221, 249)},
    {15, Look::Pressed, 1, 10, rgb(154, 189, 217)},
    {15, Look::Focused, 3, 3, rgb(167 ^ 255, 202 ^ 255, 230 ^ 255)},
    // Beyond the styles: the cleared surface only.
    {16, Look::Normal, 0, 0, face},
    {16, Look::Hot, 40, 15, face},
};

TEST_F(ButtonPainting, FacePixelsPerStyleAndLook)
{
    for (const PixelCase &c : pixelCases) {
        // This SetUp replaces form, host and button, and TearDown deletes them, so every case
        // starts from a fresh button in an inactive window. The framework's own SetUp and TearDown
        // still run around the whole loop.
        SetUp();
        show(c.style, c.look);
        EXPECT_EQ(px(c.x, c.y), c.colour)
            << "style " << c.style << " look " << int(c.look) << " at " << c.x << "," << c.y << ": got " << std::hex
            << px(c.x, c.y);
        TearDown();
    }
}

TEST_F(ButtonPainting, RegionPerStyle)
{
    const struct {
        int style;
        QPoint in, out;
    } cases[] = {
        {0, {0, 0}, {80, 0}},   {2, {1, 0}, {0, 0}},   {3, {2, 0}, {0, 0}},
        {4, {0, 1}, {79, 29}},  {10, {1, 1}, {0, 0}},  {14, {0, 15}, {1, 1}},
        {15, {79, 29}, {80, 30}},
    };
    // Each style gets one point inside and one outside its region. (80, 0) and (80, 30) lie just
    // past the 80 x 30 rectangle. Styles 2, 3 and 10 leave out corner pixels, and Pill leaves out
    // (1, 1) but keeps (0, 15). The widget mask must equal the same region, so painting and mouse
    // input follow one shape.
    for (const auto &c : cases) {
        button->setButtonStyle(c.style);
        EXPECT_TRUE(button->shapeRegion().contains(c.in.x(), c.in.y())) << c.style;
        EXPECT_FALSE(button->shapeRegion().contains(c.out.x(), c.out.y())) << c.style;
        EXPECT_EQ(button->mask(), button->shapeRegion().toQRegion()) << c.style;
    }
}

TEST_F(ButtonPainting, ClassicDefaultButtonShowsTheOuterFrame)
{
    // Displaying as default gives the Normal look the frame of the focused look, black at the
    // outer column 79 and workspace grey at 78. Switching it off restores the dark 3D edge.
    show(0, Look::Normal);
    EXPECT_EQ(px(79, 15), dark3d);
    button->setAmbientDisplayAsDefault(true);
    EXPECT_EQ(px(79, 15), gdi::Black);
    EXPECT_EQ(px(78, 15), workspace);
    button->setAmbientDisplayAsDefault(false);
    EXPECT_EQ(px(79, 15), dark3d);
}

TEST_F(ButtonPainting, SilverRewritesTheCaptionColour)
{
    // ForeColor reads white while Silver is pressed, and the translated system button-text colour
    // once it is released and left.
    show(3, Look::Pressed);
    EXPECT_EQ(button->ForeColor(), gdi::White);
    release({40, 15});
    leave();
    EXPECT_EQ(button->ForeColor(), gdi::TranslateColor(gdi::SysButtonText));
}

TEST_F(ButtonPainting, CheckBoxModeWithValueDrawsTheSetLooks)
{
    button->setCheckBoxMode(true);
    button->setValue(true);
    // Classic draws its own sunken face with a lighter fill.
    show(0, Look::Normal);
    EXPECT_EQ(px(0, 0), shadow);
    // ShiftColor(face, 0.02) is 240 + 5.1 per channel, which rounds to 245.
    EXPECT_EQ(px(40, 15), gdi::ShiftColor(face, 0.02));
    // Only Classic frames its set face in the workspace colour while focused.
    show(0, Look::Focused);
    EXPECT_EQ(px(4, 4), workspace);
    show(1, Look::Focused);
    EXPECT_EQ(px(4, 4), gdi::ShiftColor(face, 0.02));
    // Highlight keeps its own set look, never the forced pressed one.
    show(9, Look::Normal);
    // Set, Highlight shows (225, 230, 232) inside a (88, 88, 124) frame. With the pointer over it,
    // it shows the table's pressed fill with its hot frame.
    EXPECT_EQ(px(10, 10), rgb(225, 230, 232));
    EXPECT_EQ(px(0, 0), rgb(88, 88, 124));
    moveTo({40, 15});
    EXPECT_EQ(px(10, 10), rgb(152, 181, 226));
    EXPECT_EQ(px(0, 0), rgb(49, 106, 197));
    leave();
    // Amber with the pointer over it shows the pressed gradients over the set ones.
    show(7, Look::Normal);
    // Set and not hovered, Amber row 11 reads (255, 171, 63); hovered, it takes the table's
    // pressed value.
    EXPECT_EQ(px(10, 11), rgb(255, 171, 63));
    moveTo({40, 15});
    EXPECT_EQ(px(10, 11), rgb(255, 143, 70));
}

// ---- pictures and caption ----------------------------------------------------------------

QImage quadrants(int size)
{
    // Red top-left, green top-right, blue bottom-left and yellow bottom-right, each size / 2
    // square.
    QImage img(size, size, QImage::Format_RGB32);
    QPainter p(&img);
    const int h = size / 2;
    p.fillRect(0, 0, h, h, QColor(255, 0, 0));
    p.fillRect(h, 0, h, h, QColor(0, 255, 0));
    p.fillRect(0, h, h, h, QColor(0, 0, 255));
    p.fillRect(h, h, h, h, QColor(255, 255, 0));
    return img;
}

using ButtonPictures = ButtonPainting;

TEST_F(ButtonPictures, SmallBoxShowsABitmapsCornerButScalesAnIcon)
{
    button->setPictureAlign(4);
    button->setPictureSize(1);
    // Picture box 16 x 16 at ((80 - 16) / 2, (30 - 16) / 2) = (32, 7).
    button->setPicture(button::asBitmap(quadrants(32)));
    EXPECT_EQ(button->pictureBox(), QSize(16, 16));
    // The 32-pixel bitmap is not scaled: the 16 x 16 box shows only its red quarter, so both (32,
    // 7) and (47, 22) are red. The icon is scaled to 16, so each 8 x 8 quarter lands in its own
    // corner of the box.
    EXPECT_EQ(px(32, 7), rgb(255, 0, 0));
    EXPECT_EQ(px(47, 22), rgb(255, 0, 0));
    EXPECT_EQ(px(31, 7), face);

    button->setPicture(button::asIcon(quadrants(32)));
    EXPECT_EQ(px(32, 7), rgb(255, 0, 0));
    EXPECT_EQ(px(47, 7), rgb(0, 255, 0));
    EXPECT_EQ(px(32, 22), rgb(0, 0, 255));
    EXPECT_EQ(px(47, 22), rgb(255, 255, 0));
}

TEST_F(ButtonPictures, DisabledBitmapIsGreyStretchedAndOpaque)
{
    button->setPictureAlign(4);
    button->setPictureSize(1);
    button->setPicture(button::asBitmap(quadrants(32)));
    // The mask colour is ignored when disabled.
    button->setMaskColor(rgb(255, 0, 0));
    button->setUseMaskColor(true);
    button->setEnabled(false);
    // The expected greys are channel averages: red (255 + 0 + 0) / 3 = 85, green likewise, and
    // yellow (255 + 255 + 0) / 3 = 170. The red quarter reads grey, not face, so the red mask
    // colour set above is not applied.
    EXPECT_EQ(px(32, 7), rgb(85, 85, 85));
    EXPECT_EQ(px(47, 7), rgb(85, 85, 85));
    EXPECT_EQ(px(47, 22), rgb(170, 170, 170));
}

TEST_F(ButtonPictures, DisabledIconKeepsItsTransparentParts)
{
    button->setPictureAlign(4);
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(qRgba(0, 0, 0, 0));
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x)
            icon.setPixel(x, y, qRgba(30, 60, 90, 255));
    button->setPicture(icon);
    button->setEnabled(false);
    // The box is at (32, 7). Its corner is transparent and shows the face, while (37, 12) lies in
    // the 8 x 8 square and greys to (30 + 60 + 90) / 3 = 60.
    EXPECT_EQ(px(32, 7), face);
    EXPECT_EQ(px(32 + 5, 7 + 5), rgb(60, 60, 60));
}

TEST_F(ButtonPictures, MaskColourIsLeftOutOfAnEnabledBitmap)
{
    button->setPictureAlign(4);
    QImage bmp(16, 16, QImage::Format_RGB32);
    bmp.fill(qRgb(255, 0, 255));
    bmp.setPixel(8, 8, qRgb(1, 2, 3));
    button->setPicture(button::asBitmap(bmp));
    // The bitmap's single (1, 2, 3) pixel at (8, 8) lands at (32 + 8, 7 + 8) = (40, 15). Once the
    // mask is on, only the magenta pixels turn into face.
    EXPECT_EQ(px(32, 7), rgb(255, 0, 255));
    button->setMaskColor(rgb(255, 0, 255));
    button->setUseMaskColor(true);
    EXPECT_EQ(px(32, 7), face);
    EXPECT_EQ(px(40, 15), rgb(1, 2, 3));
}

TEST_F(ButtonPictures, HoverPictureServesOnlyWhenOfTheSameKind)
{
    button->setPictureAlign(4);
    QImage red(16, 16, QImage::Format_RGB32), green(16, 16, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    green.fill(qRgb(0, 255, 0));
    button->setPicture(button::asBitmap(red));
    button->setPictureHover(button::asBitmap(green));
    // (35, 10) lies inside the 16 x 16 box at (32, 7). A bitmap hover picture replaces a bitmap
    // picture when hot, but an icon hover picture beside a bitmap picture is not used, so red
    // stays.
    EXPECT_EQ(px(35, 10), rgb(255, 0, 0));
    moveTo({60, 25});
    EXPECT_EQ(px(35, 10), rgb(0, 255, 0));
    leave();
    button->setPictureHover(button::asIcon(green));
    moveTo({60, 25});
    EXPECT_EQ(px(35, 10), rgb(255, 0, 0));
}

TEST_F(ButtonPictures, PressedClassicShiftsThePictureByOne)
{
    button->setPictureAlign(4);
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    button->setPicture(button::asBitmap(red));
    EXPECT_EQ(px(32, 7), rgb(255, 0, 0));
    moveTo({60, 25});
    press({60, 25});
    // Pressed, the picture moves from (32, 7)-(47, 22) to (33, 8)-(48, 23): its old top-left is
    // face and its new bottom-right is red.
    EXPECT_EQ(px(32, 7), face);
    EXPECT_EQ(px(48, 23), rgb(255, 0, 0));
}

// The leftmost column where the caption left ink.
int firstInkColumn(const qxbutton *b)
{
    const gdi::Canvas &s = b->surface();
    // Skips two columns and three rows at each edge to keep the frame out; returns -1 when every
    // scanned pixel is the face.
    for (int x = 2; x < s.width() - 2; ++x)
        for (int y = 3; y < s.height() - 3; ++y)
            if (s.pixel(x, y) != face)
                return x;
    return -1;
}

TEST_F(ButtonPictures, CaptionWithAnAccessKeyStandsThreePixelsFurtherRight)
{
    // HoverEdge at rest draws its corner in the face colour, so the first ink is the caption's.
    // The 3-pixel step matches layoutCaption's move from 66 to 69 for a caption with an access
    // key.
    button->setButtonStyle(11);
    button->setCaptionAlign(0);
    button->setCaption(QStringLiteral("Save"));
    const int plain = firstInkColumn(button);
    button->setCaption(QStringLiteral("&Save"));
    const int keyed = firstInkColumn(button);
    ASSERT_GT(plain, 0);
    EXPECT_EQ(keyed - plain, 3);
}

TEST_F(ButtonPictures, DisabledCaptionIsGrey)
{
    button->setButtonStyle(11);
    button->setCaption(QStringLiteral("MMMM"));
    button->setEnabled(false);
    bool grey = false, black = false;
    const QImage &img = button->surface().image();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const gdi::Colour c = gdi::fromQRgb(img.pixel(x, y));
            grey = grey || c == greyText;
            black = black || c == gdi::Black;
        }
    EXPECT_TRUE(grey);
    EXPECT_FALSE(black);
}

TEST_F(ButtonPictures, SoftFocusRectangleFollowsTheLastCaption)
{
    button->setCaption(QStringLiteral("Go"));
    show(6, Look::Focused);
    // The rectangle kept from the caption drawing: (tx - 2, ty, tx + tw + 1, ty + th + 1).
    const int tw = gdi::Canvas::textWidth(button->Font()->toQFont(), QStringLiteral("Go"));
    const int th = gdi::Canvas::textHeight(button->Font()->toQFont());
    // The caption is centred on the 80 x 30 button, so its box starts at 40 - tw / 2, 15 - th / 2.
    const int tx = 40 - tw / 2, ty = 15 - th / 2;
    // Its top-left corner (x + y even) is inverted, its neighbour is not.
    const int left = tx - 2, top = ty;
    // The dotted rectangle inverts only pixels where x + y is even. Turning the rectangle off
    // therefore changes the corner but not its right neighbour when left + top is even, and the
    // reverse when it is odd. For example, left 30 and top 8 sum to 38, so the corner changes.
    const bool even = (left + top) % 2 == 0;
    const gdi::Colour a = px(left, top), b = px(left + 1, top);
    button->setShowFocusRect(false);
    button->Redraw();
    const gdi::Colour a0 = px(left, top), b0 = px(left + 1, top);
    EXPECT_EQ(a != a0, even);
    EXPECT_EQ(b != b0, !even);
}

} // namespace
