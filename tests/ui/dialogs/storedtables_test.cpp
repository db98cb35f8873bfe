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
#include <type_traits>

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
    // A control newly placed on the form, as it stores itself.
    auto placed = [&](auto type) {
        return [&, type] {
            typename decltype(type)::type control(&host, &form);
            control.InitProperties();
            return written(control);
        };
    };
    const Case cases[] = {
        {"qxForms", qxForms::storedProperties(), [&] {
             qxForms frame(&host, nullptr);
             frame.setMessageBox([](const QString &, const QString &, bool) {});
             frame.InitProperties();
             return written(frame);
         }},
        // a new button draws in Tahoma, not the form's font
        {"qxbutton", button::qxbutton::storedProperties(), placed(std::type_identity<button::qxbutton>()), {"Font"}},
        // a new bar has its own text against none
        {"ProgressBars", controls::ProgressBars::storedProperties(), placed(std::type_identity<controls::ProgressBars>()),
         {"Text"}},
        {"JCombo", controls::JCombo::storedProperties(), placed(std::type_identity<controls::JCombo>())},
        {"xpText", controls::xpText::storedProperties(), placed(std::type_identity<controls::xpText>())},
        {"qxFrames", controls::qxFrames::storedProperties(), placed(std::type_identity<controls::qxFrames>())},
        {"xpCheckbox", controls::xpCheckbox::storedProperties(), placed(std::type_identity<controls::xpCheckbox>())},
        {"VemiXPSpin", controls::VemiXPSpin::storedProperties(), placed(std::type_identity<controls::VemiXPSpin>())},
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
