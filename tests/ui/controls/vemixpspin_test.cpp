/*
 * Tests the VemiXPSpin spin box: stepping with its up and down arrows, the arrow images as the
 * pointer moves, its fixed-height layout in twips, stored properties and a screenshot. The fixture
 * places one spin named Spin1 at 10,10, 90 x 22, on a shown 300 x 120 form. mouse sends synthetic
 * events straight to a chosen child widget, so no real pointer is involved. click is a left press
 * followed by a release on one arrow image.
 */
#include "ui/controls/vemixpspin.h"

#include "support/testsupport.h"
#include "ui/controls/markimages.h"
#include "ui/form/propertybag.h"
#include "ui/form/widgetformhost.h"
#include "ui/gdi/fontsubstitutions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

using controls::VemiXPSpin;

namespace {

class Spin : public ::testing::Test
{
protected:
    QWidget form;
    form::WidgetFormHost host{&form};
    VemiXPSpin *spin = nullptr;

    Spin()
    {
        gdi::registerFontSubstitutions();
        form.resize(300, 120);
        form.show();
        spin = new VemiXPSpin(&host, &form);
        spin->setObjectName(QStringLiteral("Spin1"));
        spin->InitProperties();
        spin->setGeometry(10, 10, 90, 22);
        spin->show();
    }
    void mouse(QWidget *w, QEvent::Type type, QPoint p = QPoint(3, 3), Qt::MouseButtons buttons = Qt::NoButton)
    {
        // Moves carry no button. Presses and releases carry the left button, and buttons gives the
        // held state: LeftButton during a press, none after a release.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    void click(QWidget *arrow)
    {
        mouse(arrow, QEvent::MouseButtonPress, QPoint(3, 3), Qt::LeftButton);
        mouse(arrow, QEvent::MouseButtonRelease);
    }
};

// Each click adds or subtracts LargeChange. A click from inside the range may land past the bound;
// after that, further clicks leave the value where it is.
TEST_F(Spin, ArrowsStepByLargeChangeAndMayPassTheBoundOnce)
{
    struct Case {
        const char *name;
        double value, large;
        int min, max;
        bool up;
        std::vector<double> after; // Value after each click
    };
    // Traces: 9.5 + 1 = 10.5 passes Max 10 and then stays. Steps of 0.5 from 0 reach 1 and stop.
    // Steps of 2.5 down from 10 reach 0 and stop.
    const Case cases[] = {
        {"up past Max", 9.5, 1, -32000, 10, true, {10.5, 10.5}},
        {"down past Min", -9.5, 1, -10, 32000, false, {-10.5, -10.5}},
        {"half steps up", 0, 0.5, -32000, 1, true, {0.5, 1, 1}},
        {"down from Max", 10, 2.5, 0, 10, false, {7.5, 5, 2.5, 0, 0}},
    };
    for (const Case &c : cases) {
        // The cases reuse the one spin, so bounds and step are rewritten before each start value.
        spin->setMin(c.min);
        spin->setMax(c.max);
        spin->setLargeChange(c.large);
        spin->setValue(c.value);
        for (double expected : c.after) {
            click(c.up ? spin->ImgUp() : spin->ImgDown());
            EXPECT_DOUBLE_EQ(spin->Value(), expected) << c.name;
        }
    }
    // Value reads the text's leading number: none gives 0, and "12abc" gives 12.
    spin->setText(QStringLiteral("abc"));
    EXPECT_EQ(spin->Value(), 0);
    spin->setText(QStringLiteral("12abc"));
    EXPECT_EQ(spin->Value(), 12);
}

TEST_F(Spin, ArrowLooksFollowThePointer)
{
    using namespace controls;
    // Steps run in order and each image depends on the ones before. Releasing over up leaves it
    // hovered, and moving onto the text or the free area returns both arrows to normal.
    const struct { const char *name; QWidget *target; QEvent::Type type; Qt::MouseButtons buttons; int up, down; } steps[] = {
        {"over down", spin->ImgDown(), QEvent::MouseMove, Qt::NoButton, UpNormal, DownHover},
        {"over up", spin->ImgUp(), QEvent::MouseMove, Qt::NoButton, UpHover, DownNormal},
        {"press up", spin->ImgUp(), QEvent::MouseButtonPress, Qt::LeftButton, UpPressed, DownNormal},
        {"release up", spin->ImgUp(), QEvent::MouseButtonRelease, Qt::NoButton, UpHover, DownNormal},
        {"over the text", spin->TxtSpin(), QEvent::MouseMove, Qt::NoButton, UpNormal, DownNormal},
        {"press down", spin->ImgDown(), QEvent::MouseButtonPress, Qt::LeftButton, UpNormal, DownPressed},
        {"over the free area", spin, QEvent::MouseMove, Qt::NoButton, UpNormal, DownNormal},
    };
    for (const auto &s : steps) {
        // The spin itself is hit at (1, 1), the free area clear of its children. The arrows and
        // the text box are hit at (3, 3).
        mouse(s.target, s.type, s.target == spin ? QPoint(1, 1) : QPoint(3, 3), s.buttons);
        EXPECT_EQ(spin->upImage(), s.up) << s.name;
        EXPECT_EQ(spin->downImage(), s.down) << s.name;
    }
    // Disabling shows the disabled arrow images and the grey border; enabling restores the normal
    // images and the blue border.
    spin->setEnabled(false);
    EXPECT_EQ(spin->upImage(), UpDisabled);
    EXPECT_EQ(spin->downImage(), DownDisabled);
    EXPECT_EQ(spin->borderColour(), gdi::rgb(192, 192, 192));
    spin->setEnabled(true);
    EXPECT_EQ(spin->upImage(), UpNormal);
    EXPECT_EQ(spin->borderColour(), gdi::rgb(127, 157, 185));
}

TEST_F(Spin, LayoutKeepsItsHeightAndPlacesTheArrows)
{
    spin->resize(10, 50);
    // 400 twips / 15 = 26.7 gives 27 pixels wide, and 330 twips / 15 gives 22 high, whatever
    // height was asked.
    EXPECT_EQ(spin->size(), QSize(27, 22)); // at least 400 twips wide, always 330 high
    spin->resize(90, 22);
    // 255 twips / 15 = 17 pixels in from the right edge; for the text box, 345 / 15 = 23.
    EXPECT_EQ(spin->ImgUp()->x(), 90 - 17); // width - 255 twips
    EXPECT_EQ(spin->ImgDown()->x(), 90 - 17);
    EXPECT_EQ(spin->TxtSpin()->width(), 90 - 23); // width - 345 twips
    EXPECT_EQ(spin->Font()->Size(), 9);
    // 60 twips is 4 pixels; a 9-point font takes off 15 twips, one pixel, which leaves 3.
    EXPECT_EQ(spin->TxtSpin()->y(), 3); // 60 twips, less (9 - 8) x 15 for the 9-point font
}

TEST_F(Spin, StoredPropertiesRoundTrip)
{
    form::PropertyBag fresh;
    spin->WriteProperties(fresh);
    // A fresh spin writes only Text, because its "0" differs from the stored default "Text1".
    EXPECT_EQ(fresh.names(), QStringList{QStringLiteral("Text")}); // "0" against the stored "Text1"
    spin->setMax(10);
    spin->setMin(-5);
    spin->setLargeChange(0.5);
    spin->setValue(2.5);
    form::PropertyBag bag;
    spin->WriteProperties(bag);
    VemiXPSpin copy(&host, &form);
    copy.ReadProperties(bag);
    EXPECT_EQ(copy.Max(), 10);
    EXPECT_EQ(copy.Min(), -5);
    EXPECT_EQ(copy.LargeChange(), 0.5);
    EXPECT_EQ(copy.Value(), 2.5);
    VemiXPSpin bare(&host, &form);
    // An empty bag gives the read defaults: text "Text1" and bounds of -32000 to 32000.
    bare.ReadProperties(form::PropertyBag());
    EXPECT_EQ(bare.Text(), QStringLiteral("Text1"));
    EXPECT_EQ(bare.Max(), 32000);
    EXPECT_EQ(bare.Min(), -32000);
}

TEST_F(Spin, Screenshot)
{
    // A second, disabled spin is placed beside the first, whose up arrow is hovered, so one
    // picture shows both looks.
    auto *off = new VemiXPSpin(&host, &form);
    off->InitProperties();
    off->setGeometry(10, 40, 90, 22);
    off->setValue(3);
    off->setEnabled(false);
    off->show();
    spin->setValue(12.5);
    mouse(spin->ImgUp(), QEvent::MouseMove);
    const QString dir = testsupport::buildDir() + QStringLiteral("/screenshots/controls");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QImage shot = form.grab(QRect(0, 0, 110, 70)).toImage();
    // The 110 x 70 corner is saved scaled three times so the small arrows can be seen.
    ASSERT_TRUE(shot.scaled(shot.size() * 3).save(dir + QStringLiteral("/spin-3x.png")));
}

} // namespace
