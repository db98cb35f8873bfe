// tarvo-gallery: every drawn control of the toolkit in every style and state, in one window.
//
// Usage: tarvo-gallery [--screenshot FILE]   (with FILE: writes the window to it and exits)

#include "app/gallery/gallerywindow.h"
#include "ui/gdi/fontsubstitutions.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tarvo-gallery"));
    gdi::registerFontSubstitutions();

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Write the window to FILE (PNG) and exit."),
                                        QStringLiteral("FILE"));
    parser.addOption(screenshot);
    parser.process(application);

    gallery::GalleryWindow window;
    window.show();
    if (parser.isSet(screenshot)) {
        QTimer::singleShot(0, &window, [&] {
            const QString file = parser.value(screenshot);
            const bool saved = window.grab().save(file);
            if (!saved)
                std::fprintf(stderr, "tarvo-gallery: cannot write %s\n", qPrintable(file));
            QApplication::exit(saved ? 0 : 1);
        });
    }
    return application.exec();
}
