/*
 * Adds the program's own control types to the factory on top of the plain dialog controls, so a
 * form layout's "WebBrowser" control becomes a page view.
 */
#include "app/windowcontrols.h"

#include "app/pageview.h"
#include "ui/dialogs/plaincontrols.h"
#include "ui/form/controlfactory.h"

namespace app {

void registerWindowControls(form::ControlFactory &factory)
{
    dialogs::registerWindowControls(factory);
    factory.registerType(QStringLiteral("WebBrowser"),
                         [](const form::ControlLayout &, QWidget *parent, form::FormHost *) {
        // The layout and form host go unused; a non-null parent widget owns the new view.
        return new PageView(parent);
    });
}

} // namespace app
