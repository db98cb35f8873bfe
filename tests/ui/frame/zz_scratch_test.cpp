/*
 * For each frame style from 0 to 5, builds a window with a form host and a qxForms frame, applies
 * that Style with ThemeColor 0 through a property bag, then shows and activates the window. It
 * saves the frame's drawn surface as one PNG per style.
 */
#include "support/testsupport.h"
#include "ui/form/widgetformhost.h"
#include "ui/frame/qxforms.h"
#include <gtest/gtest.h>
#include <QApplication>
TEST(Scratch, NoIcon)
{
    for (int style = 0; style <= 5; ++style) {
        QWidget window;
        form::WidgetFormHost host(&window);
        window.setGeometry(100, 100, 400, 160);
        window.setWindowTitle(QStringLiteral("Tarvo"));
        auto *frame = new qxForms(&host, &window);
        // An empty callback, so any message the frame raises during the loop is dropped.
        frame->setMessageBox([](const QString &, const QString &, bool) {});
        form::PropertyBag bag;
        bag.writeProperty(QStringLiteral("Style"), style);
        bag.writeProperty(QStringLiteral("ThemeColor"), 0);
        frame->ReadProperties(bag);
        window.show();
        // sendEvent delivers the activation synchronously, so the frame has handled it before its
        // surface is saved.
        QEvent activation(QEvent::WindowActivate);
        QApplication::sendEvent(&window, &activation);
        frame->surface().image().save(QStringLiteral("/tmp/model/noicon%1.png").arg(style));
    }
}
