/*
 * Loads the framedemo form layout and builds a real window for each of the six Style values (0 to
 * 5) in four looks: active, inactive, pointer over caption button 1, and button 0 pressed. Each of
 * the 24 grabs is saved as its own PNG, and all of them are then tiled onto one sheet. Every
 * iteration builds a fresh window, host and frame, so no hover, press or activation state carries
 * into the next shot. Of the frame's own controls, TextBox entries become QLineEdits and all
 * others become QLabels.
 */
#include "support/testsupport.h"
#include "ui/form/formlayout.h"
#include "ui/form/widgetformhost.h"
#include "ui/frame/qxforms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

using frame::CaptionButton;
using frame::qxForms;

namespace {

// The sample framed window of forms/framedemo.json, rendered in every title-bar style, active and
// inactive, with a hot and a pressed caption button, into <build>/screenshots/frame/.
TEST(FrameScreenshots, EveryStyleActiveInactiveHotPressed)
{
    QString error;
    // On failure loadFormLayout yields a null layout and fills error, which the assertion prints.
    const auto layout = form::loadFormLayout(testsupport::sourceDir() + QStringLiteral("/forms/framedemo.json"), &error);
    ASSERT_TRUE(layout) << error.toStdString();
    // Only controls whose container is this name are recreated below; everything else in the
    // layout is ignored.
    const form::ControlLayout *frameLayout = layout->control(QStringLiteral("qxForms1"));
    ASSERT_TRUE(frameLayout);
    const QString outDir = testsupport::buildDir() + QStringLiteral("/screenshots/frame");
    // mkpath also creates missing parent folders and succeeds when the folder already exists.
    QDir().mkpath(outDir);

    // A 32x32 icon drawn by hand, so the title bar's icon slot shows real content.
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    {
        // The painter lives in its own scope so it has finished with the image before the host
        // takes the icon.
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(240, 160, 40));
        p.setPen(QColor(120, 60, 0));
        p.drawEllipse(2, 2, 28, 28);
        p.setPen(QPen(Qt::white, 4));
        p.drawLine(16, 8, 16, 22);
        p.drawLine(10, 17, 16, 23);
        p.drawLine(22, 17, 16, 23);
    }

    QList<QImage> sheet;
    // Styles outer and looks inner give shots in row-major order (style, then look), which the
    // sheet layout below depends on.
    for (int style = 0; style <= 5; ++style) {
        for (const char *look : {"active", "inactive", "hot", "pressed"}) {
            SCOPED_TRACE(QStringLiteral("style %1 %2").arg(style).arg(QLatin1String(look)).toStdString());
            QWidget window;
            form::WidgetFormHost host(&window);
            const form::Twips t = host.twips();
            // Layout coordinates are in twips; the host's converter turns them into pixels for
            // this screen.
            window.setGeometry(t.pixelsX(layout->left), t.pixelsY(layout->top), t.pixelsX(layout->width),
                               t.pixelsY(layout->height));
            window.setWindowTitle(layout->caption);
            host.setIcon(icon);
            auto *frame = new qxForms(&host, &window);
            frame->setObjectName(frameLayout->name);
            frame->setLanguage(QStringLiteral("Chinese"));
            // A message box during rendering would block a headless run, so any call fails the
            // test instead.
            frame->setMessageBox([](const QString &, const QString &, bool) { ADD_FAILURE() << "message box"; });
            for (const form::ControlLayout &c : layout->controls) {
                if (c.container != frameLayout->name)
                    continue;
                // The cast gives both branches of the conditional a common type.
                QWidget *w = c.type == QLatin1String("TextBox")
                    ? static_cast<QWidget *>(new QLineEdit(c.properties.readString(QStringLiteral("Text"), QString()), frame))
                    : new QLabel(c.properties.readString(QStringLiteral("Caption"), QString()), frame);
                w->setObjectName(c.name);
                w->setGeometry(t.pixelsX(c.left), t.pixelsY(c.top), t.pixelsX(c.width), t.pixelsY(c.height));
            }
            form::PropertyBag bag = frameLayout->properties;
            // The Style override goes into a copy, so the shared frame layout stays untouched for
            // later iterations.
            bag.writeProperty(QStringLiteral("Style"), style);
            frame->ReadProperties(bag);
            window.show();
            // Only "inactive" sends a deactivation; hot and pressed are drawn on an active window.
            QEvent activation(qstrcmp(look, "inactive") == 0 ? QEvent::WindowDeactivate : QEvent::WindowActivate);
            QApplication::sendEvent(&window, &activation);

            auto send = [&](QEvent::Type type, int index, Qt::MouseButtons buttons) {
                const CaptionButton &b = frame->captionButton(index);
                // An offset of 9 from the button's top-left lands inside it, clear of its strict
                // edges.
                const QPoint p(b.left + 9, b.top + 9);
                QMouseEvent e(type, QPointF(p), QPointF(frame->mapToGlobal(p)),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
                QApplication::sendEvent(frame, &e);
            };
            if (qstrcmp(look, "hot") == 0)
                send(QEvent::MouseMove, 1, Qt::NoButton);
            if (qstrcmp(look, "pressed") == 0)
                send(QEvent::MouseButtonPress, 0, Qt::LeftButton);

            // grab() renders the widget tree directly, so the shot does not depend on what is on
            // screen.
            const QImage shot = window.grab().toImage();
            ASSERT_FALSE(shot.isNull());
            EXPECT_EQ(shot.size(), window.size());
            shot.save(outDir + QStringLiteral("/style%1-%2.png").arg(style).arg(QLatin1String(look)));
            sheet << shot;
        }
    }
    // All of them on one sheet, a row per style.
    // Style 1 makes its window taller: the cells take the largest shot.
    QSize largest;
    for (const QImage &shot : std::as_const(sheet))
        largest = largest.expandedTo(shot.size());
    // An 8-pixel gutter to the right of and below each shot.
    const QSize cell = largest + QSize(8, 8);
    // Four columns for the looks and six rows for the styles.
    QImage all(cell.width() * 4, cell.height() * 6, QImage::Format_RGB32);
    all.fill(Qt::white);
    QPainter p(&all);
    for (int i = 0; i < sheet.size(); ++i)
        p.drawImage((i % 4) * cell.width(), (i / 4) * cell.height(), sheet[i]);
    p.end();
    EXPECT_TRUE(all.save(outDir + QStringLiteral("/all-styles.png")));
}

} // namespace
