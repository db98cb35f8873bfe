/*
 * Drives the check box and option button on a shown form by sending synthetic mouse and key events
 * straight to the widgets, and records each raised signal as a short word in a list. Each control
 * under test is built the same way: host, parent, InitProperties, then a fixed 120 by 20 box, and
 * the pointer and twip figures in the tests rest on that size. Events come from record or from
 * per-test connections and are drained with take, so each expectation sees only what happened
 * since the last take. The tests check image indices, the hover timer, group clearing, layout and
 * stored property round trips, and they write screenshot sheets under the build directory.
 */
#include "ui/controls/optionbutton.h"
#include "ui/controls/xpcheckbox.h"

#include "support/testsupport.h"
#include "ui/form/propertybag.h"
#include "ui/form/widgetformhost.h"
#include "ui/gdi/fontsubstitutions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

using controls::MarkLook;
using controls::OptionButton;
using controls::xpCheckbox;

namespace {

class MarkControls : public ::testing::Test
{
protected:
    // Declared before host, so host is built with a constructed form and destroyed before it;
    // controls made by make are children of the form and go with it.
    QWidget form;
    form::WidgetFormHost host{&form};
    QStringList events;

    MarkControls()
    {
        gdi::registerFontSubstitutions();
        form.resize(300, 200);
        // Shown before any control is made, so the children made later are visible and mapToGlobal
        // gives the screen positions the cursor checks need.
        form.show();
    }
    // Parent is container, or the form when container is null. InitProperties runs before
    // geometry, and every control gets the same 120 by 20 box at at, so inside means x 0 to 119
    // and y 0 to 19.
    template <class T>
    T *make(const QString &name, QWidget *container = nullptr, QPoint at = QPoint(10, 10))
    {
        auto *c = new T(&host, container ? container : &form);
        c->setObjectName(name);
        c->InitProperties();
        c->setGeometry(QRect(at, QSize(120, 20)));
        c->show();
        return c;
    }
    void mouse(QWidget *w, QEvent::Type type, QPoint p, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        // The changing button is none for moves and left otherwise; the held-buttons state is none
        // on release and buttons otherwise, so a move with Qt::LeftButton reads as a drag with the
        // button down and a plain move reads as hover.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // The default point (5, 8) lies near the left end of a 120 by 20 control.
    void click(QWidget *w, QPoint p = QPoint(5, 8))
    {
        mouse(w, QEvent::MouseButtonPress, p);
        mouse(w, QEvent::MouseButtonRelease, p);
    }
    void key(QWidget *w, QEvent::Type type, int k)
    {
        // Only Space carries text, so the control can raise a character code for it, logged as
        // KeyPress(32).
        QKeyEvent e(type, k, Qt::NoModifier, k == Qt::Key_Space ? QStringLiteral(" ") : QString());
        QApplication::sendEvent(w, &e);
    }
    // Joins the recorded events with single spaces and empties the list; a bare take() call throws
    // away what came before.
    QString take()
    {
        const QString s = events.join(QLatin1Char(' '));
        events.clear();
        return s;
    }
    // Click logs Value at the moment the signal fires, so the log shows whether Click comes before
    // or after the value changes; MouseDown logs its button and KeyDown logs its key and shift
    // arguments.
    void record(xpCheckbox *c)
    {
        QObject::connect(c, &xpCheckbox::Click, [this, c] { events << QStringLiteral("Click(%1)").arg(c->Value()); });
        QObject::connect(c, &xpCheckbox::MouseDown, [this](short b, short, float, float) { events << QStringLiteral("MouseDown(%1)").arg(b); });
        QObject::connect(c, &xpCheckbox::MouseUp, [this](short, short, float, float) { events << QStringLiteral("MouseUp"); });
        QObject::connect(c, &xpCheckbox::MouseMove, [this](short, short, float, float) { events << QStringLiteral("MouseMove"); });
        QObject::connect(c, &xpCheckbox::MouseLeave, [this] { events << QStringLiteral("MouseLeave"); });
        QObject::connect(c, &xpCheckbox::KeyDown, [this](short k, short s) { events << QStringLiteral("KeyDown(%1,%2)").arg(k).arg(s); });
        QObject::connect(c, &xpCheckbox::KeyPress, [this](short a) { events << QStringLiteral("KeyPress(%1)").arg(a); });
        QObject::connect(c, &xpCheckbox::KeyUp, [this](short k, short) { events << QStringLiteral("KeyUp(%1)").arg(k); });
    }
};

TEST_F(MarkControls, CheckBoxClickRaisesClickThenStepsTheValue)
{
    auto *box = make<xpCheckbox>(QStringLiteral("Check1"));
    record(box);
    // Each step sets the value, drops old events and clicks once; 0 goes to 1, while both 1 and 2
    // go to 0.
    const struct { int from, to; } steps[] = {{0, 1}, {1, 0}, {2, 0}};
    for (const auto &s : steps) {
        box->setValue(s.from);
        take();
        click(box);
        EXPECT_EQ(box->Value(), s.to) << s.from;
        // Click logs s.from, not s.to: the signal fires before the value is stepped.
        EXPECT_EQ(take(), QStringLiteral("MouseDown(1) MouseUp Click(%1)").arg(s.from)) << s.from;
        EXPECT_EQ(box->imageIndex(), controls::checkBoxImageIndex(s.to, MarkLook::Normal));
    }
    // The label and the picture box are the control too.
    click(box->lbl(), QPoint(2, 2));
    click(box->p(), QPoint(2, 2));
    // Two clicks starting from 0 go to 1 and back to 0, logged as Click(0) then Click(1).
    EXPECT_EQ(box->Value(), 0);
    // Keys are passed on and change nothing.
    key(box, QEvent::KeyPress, Qt::Key_Space);
    key(box, QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_EQ(box->Value(), 0);
    EXPECT_EQ(take(), "MouseDown(1) MouseUp Click(0) MouseDown(1) MouseUp Click(1) KeyDown(32,0) KeyPress(32) KeyUp(32)");
}

TEST_F(MarkControls, CheckBoxLooksFollowThePointerUntilTheTimerSeesItLeave)
{
    auto *box = make<xpCheckbox>(QStringLiteral("Check1"));
    record(box);
    box->setValue(1);
    // A move with no button held shows the hover look and starts Timer1, whose slot the test then
    // calls directly.
    mouse(box, QEvent::MouseMove, {5, 8}, Qt::NoButton);
    EXPECT_EQ(box->imageIndex(), controls::checkBoxImageIndex(1, MarkLook::Hover));
    EXPECT_TRUE(box->Timer1()->isActive());
    // The same point with the left button held switches the look to pressed.
    mouse(box, QEvent::MouseMove, {5, 8}, Qt::LeftButton);
    EXPECT_EQ(box->imageIndex(), controls::checkBoxImageIndex(1, MarkLook::Pressed));
    take();

    QCursor::setPos(box->mapToGlobal(QPoint(60, 10))); // still inside
    // With the cursor inside, the slot keeps the timer running.
    box->Timer1_Timer();
    EXPECT_TRUE(box->Timer1()->isActive());
    // Each point lies just past one edge of the 120 by 20 box: left, top, right and bottom. For
    // each, the timer is restarted, the cursor moved out, and the slot must stop the timer,
    // restore the normal look and raise one MouseLeave.
    for (const QPoint out : {QPoint(-1, 10), QPoint(60, -1), QPoint(121, 10), QPoint(60, 21)}) {
        box->Timer1()->start();
        QCursor::setPos(box->mapToGlobal(out));
        box->Timer1_Timer();
        EXPECT_FALSE(box->Timer1()->isActive()) << out.x() << "," << out.y();
        EXPECT_EQ(box->imageIndex(), controls::checkBoxImageIndex(1, MarkLook::Normal));
        box->Timer1_Timer(); // a stopped timer raises nothing more
    }
    // One MouseLeave per point.
    EXPECT_EQ(take(), "MouseLeave MouseLeave MouseLeave MouseLeave");
}

TEST_F(MarkControls, DisabledControlsShowTheDisabledLookAndGreyCaption)
{
    auto *box = make<xpCheckbox>(QStringLiteral("Check1"));
    auto *option = make<OptionButton>(QStringLiteral("Option1"), nullptr, {10, 40});
    // Disabled looks sit at index 4 * v + 3, so 3, 7 and 11 for values 0, 1 and 2, and a hover
    // move does not change them.
    for (int v : {0, 1, 2}) {
        box->setValue(v);
        box->setEnabled(false);
        EXPECT_EQ(box->imageIndex(), 4 * v + 3);
        mouse(box, QEvent::MouseMove, {5, 8}, Qt::NoButton);
        EXPECT_EQ(box->imageIndex(), 4 * v + 3);
    }
    // A disabled check box shows a grey caption; enabling it restores the fore colour, black by
    // default.
    EXPECT_EQ(box->lbl()->palette().color(QPalette::WindowText), QColor(161, 161, 146));
    box->setEnabled(true);
    EXPECT_EQ(box->lbl()->palette().color(QPalette::WindowText), QColor(0, 0, 0));

    option->setValue(true);
    option->setEnabled(false);
    EXPECT_EQ(option->imageIndex(), 7);
    // The option button uses a different grey from the check box.
    EXPECT_EQ(option->lbl()->palette().color(QPalette::WindowText), QColor(109, 109, 109));
    // A fore colour written while disabled is kept, but it is not shown until the control is
    // enabled again.
    option->setForeColor(gdi::rgb(0, 0, 200));
    EXPECT_EQ(option->lbl()->palette().color(QPalette::WindowText), QColor(109, 109, 109));
    option->setEnabled(true);
    EXPECT_EQ(option->lbl()->palette().color(QPalette::WindowText), QColor(0, 0, 200));
    // Enabled with value true gives index 4, against 7 when disabled.
    EXPECT_EQ(option->imageIndex(), 4);
}

TEST_F(MarkControls, OptionButtonsClearTheirGroupInTheirContainer)
{
    QWidget *panel = new QWidget(&form);
    panel->setGeometry(0, 100, 300, 100);
    panel->show();
    auto *a = make<OptionButton>(QStringLiteral("OptA"));
    auto *b = make<OptionButton>(QStringLiteral("OptB"), nullptr, {10, 40});
    auto *c = make<OptionButton>(QStringLiteral("OptC"), nullptr, {10, 70});
    // inPanel sits in the same default group as a and b, but under a different parent.
    auto *inPanel = make<OptionButton>(QStringLiteral("OptD"), panel);
    // c moves to another group; a, b and inPanel keep the default.
    c->setGroup(true);
    for (OptionButton *o : {b, c, inPanel})
        o->setValue(true);

    // Clicking a sets it and clears only the set buttons that share both its parent and its group,
    // which here is b alone.
    click(a);
    EXPECT_TRUE(a->Value());
    EXPECT_FALSE(b->Value()); // same container, same group
    EXPECT_TRUE(c->Value());  // another group
    EXPECT_TRUE(inPanel->Value()); // another container
    b->setValue(true);
    a->setValue(false);
    // c now shares a and b's group while still being set.
    c->setGroup(false);
    // Clicking a set button leaves every other one as it is.
    click(b);
    EXPECT_TRUE(b->Value());
    EXPECT_TRUE(c->Value());
    EXPECT_EQ(b->imageIndex(), controls::optionMarkIndex(true, MarkLook::Pressed)); // no value write
}

TEST_F(MarkControls, OptionSpaceKeyPressesThenSetsOnRelease)
{
    auto *a = make<OptionButton>(QStringLiteral("OptA"));
    auto *b = make<OptionButton>(QStringLiteral("OptB"), nullptr, {10, 40});
    b->setValue(true);
    // No KeyDown logger is connected, so the log holds only these four signals.
    QObject::connect(a, &OptionButton::KeyPress, [this](short k) { events << QStringLiteral("KeyPress(%1)").arg(k); });
    QObject::connect(a, &OptionButton::Click, [this, a] { events << QStringLiteral("Click(%1)").arg(a->Value()); });
    QObject::connect(a, &OptionButton::MouseDown, [this](short, short, float, float) { events << QStringLiteral("MouseDown"); });
    QObject::connect(a, &OptionButton::KeyUp, [this, a](short k, short) { events << QStringLiteral("KeyUp(%1,%2)").arg(k).arg(a->Value()); });
    // The space press alone puts the button in its pressed state and look, as a mouse press would.
    key(a, QEvent::KeyPress, Qt::Key_Space);
    EXPECT_TRUE(a->isMouseDown());
    EXPECT_EQ(a->imageIndex(), controls::optionMarkIndex(false, MarkLook::Pressed));
    key(a, QEvent::KeyRelease, Qt::Key_Space);
    // All four signals come before the value is set: Click and KeyUp both log 0, yet Value is true
    // once the release returns.
    EXPECT_EQ(take(), "KeyPress(32) Click(0) MouseDown KeyUp(32,0)");
    EXPECT_TRUE(a->Value());
    // b was set in the same parent and group, so it is cleared.
    EXPECT_FALSE(b->Value());
    EXPECT_FALSE(a->isMouseDown());

    // Hover: shown once per entry, then the timer brings the normal mark back.
    QObject::connect(a, &OptionButton::MouseMove, [this](short, short, float, float) { events << QStringLiteral("MouseMove"); });
    mouse(a, QEvent::MouseMove, {5, 8}, Qt::NoButton);
    // A second move inside raises no second MouseMove, so the log holds one.
    mouse(a, QEvent::MouseMove, {6, 8}, Qt::NoButton);
    EXPECT_EQ(take(), "MouseMove");
    EXPECT_EQ(a->imageIndex(), controls::optionMarkIndex(true, MarkLook::Hover));
    // x 200 is past the right edge at 120, so the slot sees the pointer outside.
    QCursor::setPos(a->mapToGlobal(QPoint(200, 10)));
    a->Timer1_Timer();
    EXPECT_EQ(a->imageIndex(), controls::optionMarkIndex(true, MarkLook::Normal));
    EXPECT_FALSE(a->Timer1()->isActive());
}

TEST_F(MarkControls, LayoutCentresMarkAndLabel)
{
    auto *box = make<xpCheckbox>(QStringLiteral("Check1"));
    box->resize(120, 30); // 450 twips
    // At 30 px for 450 twips, a pixel is 15 twips here: the 127-twip top gives 8 px and the
    // 195-twip mark gives 13 px.
    EXPECT_EQ(box->p()->geometry(), QRect(0, 8, 13, 13)); // (450 - 195) / 2 = 127 twips
    EXPECT_EQ(box->lbl()->x(), 16);                       // 240 twips
    // The label is centred vertically in the 30 px height, whatever its own height.
    EXPECT_EQ(box->lbl()->y(), (30 - box->lbl()->height()) / 2);
}

// The stored tables say what a new control writes (nothing but what differs from the read
// defaults) and what an empty store gives.
TEST_F(MarkControls, StoredPropertiesFollowTheirTables)
{
    auto *box = make<xpCheckbox>(QStringLiteral("Check1"));
    auto *option = make<OptionButton>(QStringLiteral("Option1"));
    form::PropertyBag fresh;
    box->WriteProperties(fresh);
    EXPECT_TRUE(fresh.isEmpty());
    option->WriteProperties(fresh);
    EXPECT_TRUE(fresh.isEmpty()); // "Option" is the written default

    // Each table lists its properties in read order, and the two controls use different orders.
    const struct { const form::StoredProperties &table; QStringList readOrder; } tables[] = {
        {xpCheckbox::storedProperties(), {"Value", "Caption", "Enabled", "Font", "BackColor", "ForeColor"}},
        {OptionButton::storedProperties(), {"Enabled", "Value", "Group", "Font", "Caption", "BackColor", "ForeColor"}},
    };
    for (const auto &t : tables) {
        QStringList names;
        for (const form::StoredProperty &p : t.table)
            names << QString::fromLatin1(p.name);
        EXPECT_EQ(names, t.readOrder);
    }

    form::PropertyBag empty;
    // With nothing stored, the caption becomes the control's name and BackColor becomes the system
    // button face colour.
    option->ReadProperties(empty);
    EXPECT_EQ(option->Caption(), QStringLiteral("Option1"));
    box->ReadProperties(empty);
    EXPECT_EQ(box->Caption(), QStringLiteral("Check1"));
    EXPECT_EQ(box->BackColor(), gdi::SysButtonFace);

    box->setValue(2);
    box->setCaption(QStringLiteral("三态"));
    box->setForeColor(gdi::rgb(200, 0, 0));
    option->setGroup(true);
    option->setValue(true);
    form::PropertyBag b1, b2;
    box->WriteProperties(b1);
    option->WriteProperties(b2);
    // Only the three properties changed from their defaults are written.
    EXPECT_EQ(b1.names(), (QStringList{"Value", "Caption", "ForeColor"}));
    auto *box2 = make<xpCheckbox>(QStringLiteral("Check2"));
    auto *option2 = make<OptionButton>(QStringLiteral("Option2"));
    box2->ReadProperties(b1);
    option2->ReadProperties(b2);
    EXPECT_EQ(box2->Value(), 2);
    EXPECT_EQ(box2->Caption(), QStringLiteral("三态"));
    EXPECT_EQ(box2->ForeColor(), gdi::rgb(200, 0, 0));
    EXPECT_TRUE(option2->Group());
    EXPECT_TRUE(option2->Value());
    // option2 gets Option1, not its own name: after the empty read that caption differs from the
    // written default, so b2 carries it.
    EXPECT_EQ(option2->Caption(), QStringLiteral("Option1"));
}

// Every look of both controls, for people to look at.
TEST_F(MarkControls, Screenshots)
{
    const QString dir = testsupport::buildDir() + QStringLiteral("/screenshots/controls");
    ASSERT_TRUE(QDir().mkpath(dir));
    const int scale = 4;
    // Four columns and five rows of 13 px marks scaled to 52 px, with 8 px gaps and margins: 4 *
    // 52 + 5 * 8 = 248 wide and 5 * 52 + 6 * 8 = 308 high.
    QImage sheet(4 * 13 * scale + 5 * 8, 5 * 13 * scale + 6 * 8, QImage::Format_RGB32);
    sheet.fill(QColor(240, 240, 240));
    QPainter p(&sheet);
    // The twelve check box images fill rows 0 to 2 on a 60 px pitch; image i goes to column i % 4
    // and row i / 4, so image 5 lands at (68, 68).
    for (int i = 0; i < 12; ++i)
        p.drawImage(QRect(8 + (i % 4) * (13 * scale + 8), 8 + (i / 4) * (13 * scale + 8), 13 * scale, 13 * scale),
                    controls::checkBoxImage(i));
    // The eight option images follow in rows 3 and 4, starting at y = 8 + 3 * 60 = 188.
    for (int i = 0; i < 8; ++i)
        p.drawImage(QRect(8 + (i % 4) * (13 * scale + 8), 8 + (3 + i / 4) * (13 * scale + 8), 13 * scale, 13 * scale),
                    controls::optionMarkImage(i));
    p.end();
    ASSERT_TRUE(sheet.save(dir + QStringLiteral("/marks-4x.png")));

    auto *box = make<xpCheckbox>(QStringLiteral("Check1"));
    box->setCaption(QStringLiteral("下载图片"));
    box->setValue(1);
    auto *option = make<OptionButton>(QStringLiteral("Option1"), nullptr, {10, 40});
    option->setCaption(QStringLiteral("源码"));
    option->setValue(true);
    auto *off = make<OptionButton>(QStringLiteral("Option2"), nullptr, {10, 70});
    off->setCaption(QStringLiteral("图书"));
    off->setEnabled(false);
    // The top-left 150 by 100 of the form holds the three controls at y 10, 40 and 70.
    ASSERT_TRUE(form.grab(QRect(0, 0, 150, 100)).toImage().save(dir + QStringLiteral("/marks-on-form.png")));
}

} // namespace
