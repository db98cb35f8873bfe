#include "ui/controls/jcombo.h"
#include "ui/controls/progressbars.h"
#include "ui/controls/xptext.h"

#include "support/testsupport.h"
#include "ui/form/controlfactory.h"
#include "ui/form/formlayout.h"
#include "ui/form/widgetformhost.h"
#include "ui/gdi/fontsubstitutions.h"

#include <gtest/gtest.h>

#include <QScopeGuard>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPainter>

using controls::JCombo;
using controls::ProgressBars;
using controls::xpText;

// Renders the stored gallery window of the progress bar, the combo box and the text field to
// images under the build folder, for people to look at.
TEST(ControlsGallery, RendersTheStoredWindow)
{
    gdi::registerFontSubstitutions();
    QString error;
    const auto layout = form::loadFormLayout(testsupport::sourceDir() + QStringLiteral("/forms/gallery-controls.json"),
                                             &error);
    ASSERT_TRUE(layout) << error.toStdString();

    QWidget window;
    window.setWindowTitle(layout->caption);
    window.setAutoFillBackground(true);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, QColor(240, 240, 240));
    window.setPalette(pal);
    form::WidgetFormHost host(&window);
    // The controls call their host until they are gone, so they go first (the window itself
    // outlives the host).
    const auto destroyControls = qScopeGuard([&window] {
        qDeleteAll(window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    });
    form::ControlFactory factory;
    ProgressBars::registerType(factory);
    JCombo::registerType(factory);
    xpText::registerType(factory);
    QStringList skipped;
    const auto made = factory.createAll(*layout, &window, &host, &skipped);
    EXPECT_TRUE(skipped.isEmpty()) << skipped.join(", ").toStdString();
    ASSERT_EQ(made.size(), layout->controls.size());

    const form::Twips tw = host.twips();
    window.resize(tw.pixelsX(layout->width), tw.pixelsY(layout->height));

    auto *categories = qobject_cast<JCombo *>(made.value(QStringLiteral("ComSort")));
    auto *codes = qobject_cast<JCombo *>(made.value(QStringLiteral("ComCodes")));
    ASSERT_TRUE(categories && codes);
    for (const char *c : {"PHP", "VB", "Asp", "DotNet", "JSP", "Delphi", "VC", "Java", "CSharp", "game", "Book"})
        categories->AddItem(QString::fromLatin1(c));
    categories->setText(QStringLiteral("VB"));
    categories->setEnabled(true);
    for (const char *c : {"07=图书", "08=游戏", "09=源码"})
        codes->AddItem(QString::fromUtf8(c));
    EXPECT_TRUE(codes->SetTagCode(QStringLiteral("08")));

    // The main window's settings, read back from the stored form.
    auto *all = qobject_cast<ProgressBars *>(made.value(QStringLiteral("allProcess")));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->Theme(), 9);
    EXPECT_EQ(all->TextEffect(), 5);
    EXPECT_EQ(all->Text(), QStringLiteral("3/7"));
    auto *part = qobject_cast<ProgressBars *>(made.value(QStringLiteral("partProcess")));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->barText(), QStringLiteral("33.3333333333333%"));
    auto *disabled = qobject_cast<xpText *>(made.value(QStringLiteral("savePathDisabled")));
    ASSERT_TRUE(disabled);
    EXPECT_FALSE(disabled->Enabled());

    window.show();
    QApplication::processEvents();

    const QString dir = testsupport::buildDir() + QStringLiteral("/screenshots/controls");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QImage closed = window.grab().toImage();
    ASSERT_TRUE(closed.save(dir + QStringLiteral("/gallery.png")));

    // With the category list dropped down: the list is a window of its own, drawn in place.
    categories->showDropDown();
    QApplication::processEvents();
    ASSERT_TRUE(categories->isDroppedDown());
    QWidget *popup = categories->itemList()->view()->window();
    QImage open = closed.copy();
    {
        QPainter painter(&open);
        painter.drawPixmap(window.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
    }
    categories->hideDropDown();
    ASSERT_TRUE(open.save(dir + QStringLiteral("/gallery-combo-open.png")));

    // The bars alone, twice the size, to see the effects.
    const QRect bars(0, 0, tw.pixelsX(4500), tw.pixelsY(4900));
    ASSERT_TRUE(closed.copy(bars).scaled(bars.size() * 2).save(dir + QStringLiteral("/progress-bars-2x.png")));
}
