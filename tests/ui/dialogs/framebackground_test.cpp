/*
 * Builds a form holding a qxForms frame with a button, a combo, two text fields and a checkbox,
 * and gives the frame a property bag that asks for a custom background applied to every control.
 * It then checks each control's stored BackColor and a few painted pixels. The frame takes the bag
 * through ReadProperties and is repainted with Refresh(false) before any check. The text field set
 * to the system window colour must keep that colour rather than take the custom one.
 */
#include "support/testsupport.h"
#include "ui/button/qxbutton.h"
#include "ui/controls/jcombo.h"
#include "ui/controls/xpcheckbox.h"
#include "ui/controls/xptext.h"
#include "ui/form/propertybag.h"
#include "ui/form/widgetformhost.h"
#include "ui/frame/qxforms.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

using controls::JCombo;
using controls::xpText;
using frame::qxForms;

namespace {

// The frame's background reaches the toolkit's own drawn controls through their stored
// "BackColor" (not a stand-in): a text field on the window colour keeps it.
TEST(FrameBackground, ReachesTheDrawnControls)
{
    QTemporaryDir dir(testsupport::buildDir() + QStringLiteral("/frame-background-XXXXXX"));
    auto form = std::make_unique<QWidget>();
    form->setGeometry(50, 60, 400, 300);
    form::WidgetFormHost host(form.get());
    auto *frame = new qxForms(&host, form.get());
    frame->setObjectName(QStringLiteral("qxForms1"));
    // The message box is replaced by one that does nothing, and the error log writes into the
    // temporary folder, which QTemporaryDir removes when the test ends.
    frame->setMessageBox([](const QString &, const QString &, bool) {});
    frame->errorLog().setFolder(dir.path());

    auto *button = new button::qxbutton(&host, frame);
    button->setObjectName(QStringLiteral("cmbStart"));
    button->setGeometry(20, 60, 80, 26);
    auto *combo = new JCombo(&host, frame);
    combo->setObjectName(QStringLiteral("ComSort"));
    combo->move(20, 100);
    auto *text = new xpText(&host, frame);
    text->setObjectName(QStringLiteral("savePath"));
    text->move(20, 140);
    auto *window = new xpText(&host, frame);
    window->setObjectName(QStringLiteral("onWindowColour"));
    window->move(20, 180);
    // This field starts on a system colour rather than the default, so the frame's change must
    // pass it over.
    window->setBackColor(gdi::SysWindow);
    auto *check = new controls::xpCheckbox(&host, frame);
    check->setObjectName(QStringLiteral("Check1"));
    check->setGeometry(20, 220, 120, 20);

    const gdi::Colour custom = gdi::rgb(10, 200, 30);
    form::PropertyBag bag;
    bag.writeProperty(QStringLiteral("BackColorStyle"), 2);
    bag.writeColour(QStringLiteral("CustomBackColor"), custom, gdi::SysButtonFace);
    bag.writeProperty(QStringLiteral("ChangeAllBackgrounds"), true);
    // The button's face is sampled before the properties are read, so the later check can tell
    // that a repaint happened.
    const gdi::Colour faceBefore = button->surface().pixel(40, 13);
    frame->ReadProperties(bag);
    frame->Refresh(false);

    EXPECT_EQ(button->BackColor(), custom);
    EXPECT_NE(button->surface().pixel(40, 13), faceBefore); // repainted in the new colour
    EXPECT_EQ(combo->BackColor(), custom);
    EXPECT_EQ(text->BackColor(), custom);
    EXPECT_EQ(text->canvas().pixel(5, 2), custom);
    EXPECT_EQ(check->BackColor(), custom);
    EXPECT_EQ(window->BackColor(), gdi::SysWindow);
    // The form and its child controls are destroyed here, while the host they were given is still
    // alive. Otherwise the host, declared later, would go first.
    form.reset();
}

} // namespace
