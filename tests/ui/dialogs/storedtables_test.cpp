#include "ui/button/qxbutton.h"
#include "ui/controls/jcombo.h"
#include "ui/controls/progressbars.h"
#include "ui/controls/qxframes.h"
#include "ui/controls/xptext.h"
#include "ui/controls/vemixpspin.h"
#include "ui/controls/xpcheckbox.h"
#include "ui/form/propertybag.h"
#include "ui/form/storedproperty.h"
#include "ui/form/widgetformhost.h"
#include "ui/frame/qxforms.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using frame::qxForms;

namespace {

// A control's table of stored properties says what a newly placed control stores: exactly the
// entries whose value when placed differs from the value read when absent (the frame's theme
// 0 against 6, the group frame's header gradient 1 against 0, the spin control's text "0"
// against "Text1").
TEST(StoredTables, ANewControlStoresWhatItsTableSaysDiffers)
{
    QWidget form;
    form::WidgetFormHost host(&form);
    struct Case {
        const char *type;
        const form::StoredProperties &table;
        std::function<QStringList()> written;
        QStringList ownDiffering = {}; // values taken from elsewhere that a new control changes
    };
    auto written = [](auto &control) {
        form::PropertyBag bag;
        control.WriteProperties(bag);
        return bag.names();
    };
    const Case cases[] = {
        {"qxForms", qxForms::storedProperties(), [&] {
             qxForms frame(&host, nullptr);
             frame.setMessageBox([](const QString &, const QString &, bool) {});
             frame.InitProperties();
             return written(frame);
         }},
        {"qxbutton", button::qxbutton::storedProperties(), [&] {
             button::qxbutton b(&host, &form);
             b.InitProperties();
             return written(b);
         }, {"Font"}}, // a new button draws in Tahoma, not the form's font
        {"ProgressBars", controls::ProgressBars::storedProperties(), [&] {
             controls::ProgressBars bar(&host, &form);
             bar.InitProperties();
             return written(bar);
         }, {"Text"}}, // a new bar's own text against none
        {"JCombo", controls::JCombo::storedProperties(), [&] {
             controls::JCombo combo(&host, &form);
             combo.InitProperties();
             return written(combo);
         }},
        {"xpText", controls::xpText::storedProperties(), [&] {
             controls::xpText text(&host, &form);
             text.InitProperties();
             return written(text);
         }},
        {"qxFrames", controls::qxFrames::storedProperties(), [&] {
             controls::qxFrames frame(&host, &form);
             frame.InitProperties();
             return written(frame);
         }},
        {"xpCheckbox", controls::xpCheckbox::storedProperties(), [&] {
             controls::xpCheckbox box(&host, &form);
             box.InitProperties();
             return written(box);
         }},
        {"VemiXPSpin", controls::VemiXPSpin::storedProperties(), [&] {
             controls::VemiXPSpin spin(&host, &form);
             spin.InitProperties();
             return written(spin);
         }},
    };
    for (const Case &c : cases) {
        QStringList differing;
        for (const form::StoredProperty &p : c.table)
            if (p.absent.isValid() && p.placed.isValid() && !form::PropertyBag::sameValue(p.absent, p.placed))
                differing << QString::fromLatin1(p.name);
        QStringList written = c.written();
        for (const QString &own : c.ownDiffering)
            EXPECT_TRUE(written.removeOne(own)) << c.type << " " << own.toStdString();
        EXPECT_EQ(written, differing) << c.type;
    }
}

} // namespace
