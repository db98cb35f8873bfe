#include "support/testsupport.h"
#include "ui/dialogs/framebox.h"
#include "ui/gdi/colour.h"
#include "ui/gdi/fontsubstitutions.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>

namespace {

QRgb systemRgb(int index)
{
    return gdi::toQColor(gdi::TranslateColor(gdi::systemColour(index))).rgb();
}

bool isDark(QRgb p)
{
    return qGray(p) < 128;
}

// The caption sits on the frame's top edge, inside the frame, the edge broken under it; the
// etched border closes the box.
TEST(FrameBox, CaptionOnTheTopEdgeInsideTheFrame)
{
    gdi::registerFontSubstitutions();
    QWidget ground;
    ground.setAutoFillBackground(true);
    QPalette palette = ground.palette();
    palette.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    ground.setPalette(palette);
    ground.resize(140, 120);
    dialogs::FrameBox frame(&ground);
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    frame.setFont(font);
    frame.setTitle(QStringLiteral(u"下载资源类型"));
    frame.setGeometry(10, 10, 105, 100);
    const QImage image = ground.grab().toImage().copy(frame.geometry());

    const int top = frame.borderTop();
    ASSERT_GT(top, 2);
    const QRgb shadow = systemRgb(gdi::ColorBtnShadow);
    const QRgb light = systemRgb(gdi::ColorBtnHighlight);
    // Etched corners and edges.
    EXPECT_EQ(image.pixel(0, top), shadow);
    EXPECT_EQ(image.pixel(1, top + 1), light);
    EXPECT_EQ(image.pixel(0, 50), shadow);
    EXPECT_EQ(image.pixel(1, 50), light);
    EXPECT_EQ(image.pixel(103, 50), shadow);
    EXPECT_EQ(image.pixel(104, 50), light);
    EXPECT_EQ(image.pixel(50, 98), shadow);
    EXPECT_EQ(image.pixel(50, 99), light);
    // Nothing of the frame above its top edge at the ends; the edge resumes after the caption.
    EXPECT_EQ(image.pixel(0, top - 1), qRgb(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(image.pixel(100, top - 1), qRgb(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(image.pixel(100, top), shadow);

    // The caption's ink lies both above and below the edge, from its left offset on, and the
    // edge's line is not drawn through it.
    const int textWidth = frame.fontMetrics().horizontalAdvance(frame.title());
    bool above = false, below = false, lineThrough = true;
    for (int x = dialogs::FrameBox::kCaptionLeft; x < dialogs::FrameBox::kCaptionLeft + textWidth; ++x) {
        for (int y = 0; y < frame.fontMetrics().height(); ++y) {
            if (isDark(image.pixel(x, y)))
                (y < top ? above : below) = true;
        }
        if (image.pixel(x, top) != shadow)
            lineThrough = false;
    }
    EXPECT_TRUE(above);
    EXPECT_TRUE(below);
    EXPECT_FALSE(lineThrough);
    for (int x = 0; x < dialogs::FrameBox::kCaptionLeft; ++x)
        for (int y = 0; y < top; ++y)
            EXPECT_FALSE(isDark(image.pixel(x, y))) << x << "," << y;
}

} // namespace
