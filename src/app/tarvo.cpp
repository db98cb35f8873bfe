// tarvo: the program's window. Downloads one category of the site with live status,
// progress and result lists.
//
// Usage: tarvo [--site URL]   (else TARVO_SITE, else the local demo site's address)

#include "app/formain.h"
#include "app/modmain.h"
#include "app/windowcontrols.h"
#include "crawl/crawler.h"
#include "ui/form/controlfactory.h"
#include "ui/gdi/fontsubstitutions.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tarvo"));
    // No display name: the window system would append it to every window's title, and the
    // windows carry exactly their own captions.
    // The installed desktop entry: Wayland compositors match the window to its name and icon.
    QApplication::setDesktopFileName(QStringLiteral("org.tarvo.Tarvo"));
    gdi::registerFontSubstitutions();
    QApplication::setWindowIcon(app::ModMain::programIcon());
    app::ModMain::installQtTranslations();

    form::ControlFactory factory;
    app::registerWindowControls(factory);
    app::ModMain mod(factory);
    app::ForMain window(mod, factory, crawl::Crawler::siteRootFromArguments(QApplication::arguments()));
    if (!window.load())
        return 0; // another copy runs and has been brought to the front
    window.show();
    return application.exec();
}
