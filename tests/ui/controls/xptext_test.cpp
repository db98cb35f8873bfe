/*
 * Tests the xpText field, a bordered box that holds a line edit reached through TxtSpin. It checks
 * reading and writing the numeric Value, the layout in twips, the border colour and Locked, the
 * signals raised by typing and by input-method commits, and stored properties. Most tests make a
 * field with no host. StoredProperties puts fields on a WidgetFormHost, which records changed
 * properties under the object's name.
 */
#include "ui/controls/xptext.h"

#include "support/testsupport.h"
#include "ui/form/hostedcontrol.h"
#include "ui/form/propertybag.h"
#include "ui/form/widgetformhost.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

using controls::xpText;

TEST(XpText, ValueReadsTheLeadingNumberAndWritesTheShortForm)
{
    xpText field;
    EXPECT_EQ(field.Text(), QStringLiteral("0"));
    const struct
    {
        const char *text;
        double value;
    } reads[] = {{"12abc", 12}, {"abc", 0}, {" 3.5 kg", 3.5}, {"-2", -2}, {"F:\\Java\\", 0}};
    for (const auto &r : reads) {
        field.setText(QString::fromLatin1(r.text));
        EXPECT_DOUBLE_EQ(field.Value(), r.value) << r.text;
    }
    const struct
    {
        double value;
        const char *text;
    } writes[] = {{2.5, "2.5"}, {-7, "-7"}, {0, "0"}, {1.0 / 3, "0.333333333333333"}, {1e20, "1E+20"}};
    for (const auto &w : writes) {
        field.setValue(w.value);
        EXPECT_EQ(field.Text(), QString::fromLatin1(w.text)) << w.value;
    }
}

TEST(XpText, LayoutInTwips)
{
    xpText field;
    field.show(); // a hidden widget gets its resize events only when shown
    field.Font()->setSize(8);
    // 100 twips is about 7 pixels, so the width is raised to the 27-pixel minimum. The height is
    // always 21.
    field.resize(7, 50); // 100 twips wide
    EXPECT_EQ(field.size(), QSize(27, 21));
    field.resize(337, 22); // the main window's 5055 twips
    EXPECT_EQ(field.size(), QSize(337, 21));
    EXPECT_EQ(field.TxtSpin()->geometry().topLeft(), QPoint(5, 4));
    // 5055 - 111 = 4944 twips, and 4944 / 15 = 329.6 rounds to 330.
    EXPECT_EQ(field.TxtSpin()->width(), 330); // 5055 - 111 twips
    EXPECT_LE(field.TxtSpin()->geometry().bottom(), 19);
    field.Font()->setSize(9);
    // A larger font moves the inner edit up: 4 pixels at 8 points, 3 at 9 and 1 at 11.
    EXPECT_EQ(field.TxtSpin()->y(), 3);
    field.Font()->setSize(11);
    EXPECT_EQ(field.TxtSpin()->y(), 1);
}

TEST(XpText, EnabledBorderAndLock)
{
    xpText field;
    field.resize(100, 21);
    field.show();
    // Border pixels sit on the outer edge at both corners' sides, while two pixels in, the box is
    // white.
    EXPECT_EQ(field.canvas().pixel(0, 10), gdi::rgb(127, 157, 185));
    EXPECT_EQ(field.canvas().pixel(99, 20), gdi::rgb(127, 157, 185));
    EXPECT_EQ(field.canvas().pixel(2, 10), gdi::White);
    field.setEnabled(false);
    EXPECT_FALSE(field.isEnabled());
    EXPECT_FALSE(field.TxtSpin()->isEnabled());
    EXPECT_EQ(field.canvas().pixel(0, 10), gdi::rgb(192, 192, 192));
    field.setEnabled(true);
    EXPECT_EQ(field.canvas().pixel(50, 0), gdi::rgb(127, 157, 185));
    // HostedControl sets the state as a container would. Enabled() and the border follow it, and
    // enabling again also enables the inner edit.
    form::HostedControl(&field).setEnabled(false); // as a container does
    EXPECT_FALSE(field.Enabled());
    EXPECT_EQ(field.borderColour(), gdi::rgb(192, 192, 192));
    form::HostedControl(&field).setEnabled(true);
    EXPECT_TRUE(field.Enabled());
    EXPECT_TRUE(field.TxtSpin()->isEnabled());

    // Locked makes the edit read-only, so a typed "x" leaves the text at "0".
    field.setLocked(true);
    EXPECT_TRUE(field.TxtSpin()->isReadOnly());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(field.TxtSpin(), &press);
    EXPECT_EQ(field.Text(), QStringLiteral("0"));
}

TEST(XpText, EventsFromTheTextBoxAndChineseInput)
{
    xpText field;
    int changes = 0, presses = 0, lastAscii = 0;
    QObject::connect(&field, &xpText::Change, [&] { ++changes; });
    QObject::connect(&field, &xpText::KeyPress, [&](int ascii) { ++presses, lastAscii = ascii; });
    // Selecting all first makes the typed "/" replace the "0" instead of joining it.
    field.TxtSpin()->selectAll();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Slash, Qt::NoModifier, QStringLiteral("/"));
    QApplication::sendEvent(field.TxtSpin(), &press);
    EXPECT_EQ(field.Text(), QStringLiteral("/"));
    // One key press raises one KeyPress carrying the character's code, and one Change for the new
    // text.
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(lastAscii, '/');
    EXPECT_EQ(changes, 1);

    // A committed input-method string is added at the cursor and raises Change too.
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("下载"));
    QApplication::sendEvent(field.TxtSpin(), &commit);
    EXPECT_EQ(field.Text(), QString::fromUtf8("/下载"));
    EXPECT_EQ(changes, 2);
}

TEST(XpText, StoredProperties)
{
    QWidget form;
    form::WidgetFormHost host(&form);
    xpText a(&host, &form);
    a.setObjectName(QStringLiteral("savePath"));
    a.InitProperties();
    EXPECT_EQ(a.Text(), QStringLiteral("0"));

    // "Text1" equals the stored default, so writing leaves the bag empty, and reading that empty
    // bag gives "Text1" back.
    a.setText(QStringLiteral("Text1")); // the stored default: not written
    form::PropertyBag bag;
    a.WriteProperties(bag);
    EXPECT_TRUE(bag.isEmpty());
    xpText b(&host, &form);
    b.ReadProperties(bag);
    EXPECT_EQ(b.Text(), QStringLiteral("Text1"));

    a.setEnabled(false);
    a.setLocked(true);
    a.setText(QStringLiteral("/home/user/Downloads/Java/"));
    a.setDecimal(3);
    a.setLargeChange(2.5);
    a.setFont(form::StdFont::create(QFont(QStringLiteral("DejaVu Sans"), 12)));
    // The host records changes named object-dot-property, here for the Locked change.
    EXPECT_TRUE(host.changedProperties().contains(QStringLiteral("savePath.Locked")));
    bag.clear();
    a.WriteProperties(bag);
    // Only the changed properties are written, in this order.
    EXPECT_EQ(bag.names(), (QStringList{"Enabled", "Locked", "Text", "Decimal", "LargeChange", "Font"}));

    xpText c(&host, &form);
    // The bag goes through JSON and back, so the reading side sees exactly the stored form.
    c.ReadProperties(form::PropertyBag::fromJson(bag.toJson()));
    EXPECT_FALSE(c.Enabled());
    EXPECT_FALSE(c.TxtSpin()->isEnabled());
    EXPECT_EQ(c.borderColour(), gdi::rgb(192, 192, 192));
    EXPECT_TRUE(c.Locked());
    EXPECT_EQ(c.Text(), QStringLiteral("/home/user/Downloads/Java/"));
    EXPECT_EQ(c.decimal(), 3);
    EXPECT_EQ(c.LargeChange(), 2.5);
    EXPECT_EQ(c.Font()->Size(), 12);

    // A stored Value repeats the text's number and never replaces the text.
    form::PropertyBag withValue;
    withValue.writeProperty(QStringLiteral("Text"), QStringLiteral("F:\\Java\\"));
    withValue.writeProperty(QStringLiteral("Value"), 7.0);
    xpText d(&host, &form);
    // A stored Value is read alongside Text, but the text keeps the path even though its number
    // reads 0.
    d.ReadProperties(withValue);
    EXPECT_EQ(d.Text(), QStringLiteral("F:\\Java\\"));
    d.setValue(7);
    bag.clear();
    d.WriteProperties(bag);
    // After setValue(7), writing stores Value as 7.
    EXPECT_EQ(bag.readDouble(QStringLiteral("Value"), 0), 7.0);
}
