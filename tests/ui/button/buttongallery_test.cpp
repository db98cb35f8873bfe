/*
 * Builds the button gallery window from forms/gallery-button.json through the control factory and
 * renders screenshots of it into the build folder's screenshots/button. The fixture finds the
 * sixteen style buttons and nine picture buttons by name. inLook() puts one button into one of
 * five looks, hands its face to a callback and restores it. paintFace() copies the button's
 * surface clipped to its shape region, so the sheets show each face as the window would. The tests
 * check only that the buttons exist, carry the expected style and picture box, have a non-null
 * surface and that each PNG saves.
 */
#include "support/testsupport.h"
#include "ui/button/contentpainter.h"
#include "ui/button/qxbutton.h"
#include "ui/form/controlfactory.h"
#include "ui/form/formlayout.h"
#include "ui/form/widgetformhost.h"
#include "ui/gdi/fontsubstitutions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>

#include <functional>
#include <memory>

using button::qxbutton;
using subclass::SubclassEngine;

namespace {

// Entry i labels the row of ButtonStyle i, so the order must follow the style numbers.
const char *const kStyleNames[] = {"Classic", "ThinEdge", "BlueGlow", "Silver", "SkyGloss", "Shadow",
                                   "Soft", "Amber", "Toolbar", "Highlight", "Glossy", "HoverEdge",
                                   "HoverThin", "SplitShade", "Pill", "SideShade"};
// Column headers, in the order of inLook()'s look numbers 0 to 4.
const char *const kLooks[] = {"normal", "hot", "pressed", "disabled", "focused"};

// The gallery window built from its data file, as the program builds its windows.
class ButtonGallery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gdi::registerFontSubstitutions();
        QString error;
        const auto layout = form::loadFormLayout(testsupport::sourceDir() + QStringLiteral("/forms/gallery-button.json"), &error);
        ASSERT_TRUE(layout) << error.toStdString();
        window = std::make_unique<QWidget>();
        host = std::make_unique<form::WidgetFormHost>(window.get());
        const form::Twips twips = host->twips();
        // The layout stores the window size in units that the host's twips() scale turns into
        // pixels.
        window->resize(twips.pixelsX(layout->width), twips.pixelsY(layout->height));
        form::ControlFactory factory;
        qxbutton::registerType(factory);
        const auto widgets = factory.createAll(*layout, window.get(), host.get());
        // qobject_cast leaves a null entry when a name is missing or is not a qxbutton; the tests
        // assert on those entries.
        for (int i = 0; i < 16; ++i)
            styles[i] = qobject_cast<qxbutton *>(widgets.value(QStringLiteral("cmdStyle(%1)").arg(i)));
        for (int i = 0; i < 9; ++i)
            pictures[i] = qobject_cast<qxbutton *>(widgets.value(QStringLiteral("cmdPicture(%1)").arg(i)));
        for (qxbutton *b : pictures) {
            if (b) {
                b->setPicture(sampleIcon(QColor(40, 150, 60)));
                b->setPictureHover(sampleIcon(QColor(230, 120, 20)));
            }
        }
        window->show();
        QApplication::processEvents();
        // Every shot starts from an inactive window, so only look 4 shows activation and focus.
        deactivate();
        outDir = testsupport::buildDir() + QStringLiteral("/screenshots/button");
        QDir().mkpath(outDir);
    }

    // The form goes before its host: the buttons ask the host while the form closes.
    void TearDown() override { window.reset(); }

    void activate() { SubclassEngine::sendMessage(window.get(), SubclassEngine::WM_ACTIVATE, 1); }
    void deactivate() { SubclassEngine::sendMessage(window.get(), SubclassEngine::WM_ACTIVATE, 0); }

    // Press and release carry LeftButton as the changing button and a move carries none; held is
    // the set of buttons down after the event.
    static void send(qxbutton *b, QEvent::Type type, QPoint p, Qt::MouseButtons held)
    {
        QMouseEvent e(type, QPointF(p), QPointF(b->mapToGlobal(p)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(b, &e);
    }
    static void leave(qxbutton *b)
    {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(b, &e);
    }
    static void focus(qxbutton *b, bool in)
    {
        QFocusEvent e(in ? QEvent::FocusIn : QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(b, &e);
    }

    // Puts the button in a look, hands its face to `take`, and brings it back to normal.
    void inLook(qxbutton *b, int look, const std::function<void()> &take)
    {
        const QPoint mid(b->width() / 2, b->height() / 2);
        switch (look) {
        case 0:
            b->Redraw();
            take();
            break;
        case 1:
            send(b, QEvent::MouseMove, mid, Qt::NoButton);
            take();
            leave(b);
            break;
        case 2:
            send(b, QEvent::MouseMove, mid, Qt::NoButton);
            send(b, QEvent::MouseButtonPress, mid, Qt::LeftButton);
            take();
            // The release lands at (-5, -5), outside the button, with no button reported held; the
            // Leave that follows ends the hover.
            send(b, QEvent::MouseButtonRelease, QPoint(-5, -5), Qt::NoButton);
            leave(b);
            break;
        case 3:
            b->setEnabled(false);
            take();
            b->setEnabled(true);
            break;
        case 4:
            activate();
            focus(b, true);
            b->Redraw();
            take();
            focus(b, false);
            deactivate();
            break;
        }
    }

    // The face as the window shows it: the surface inside the button's region.
    static void paintFace(QPainter &p, const qxbutton *b, int x, int y)
    {
        // save and restore keep each face's clip from carrying over to the next face drawn with
        // the same painter.
        p.save();
        p.setClipRegion(b->shapeRegion().toQRegion().translated(x, y));
        p.drawImage(x, y, b->surface().image());
        p.restore();
    }

    static QImage sampleIcon(QColor ring)
    {
        QImage img(24, 24, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        // With antialiasing off, the ring and arrow have hard pixel edges.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        p.setBrush(ring);
        p.drawEllipse(1, 1, 22, 22);
        p.setBrush(Qt::white);
        const QPoint arrow[] = {{8, 6}, {18, 12}, {8, 18}};
        p.drawPolygon(arrow, 3);
        return button::asIcon(img);
    }

    std::unique_ptr<QWidget> window;
    std::unique_ptr<form::WidgetFormHost> host;
    qxbutton *styles[16] = {};
    qxbutton *pictures[9] = {};
    QString outDir;
};

TEST_F(ButtonGallery, EveryStyleInEveryLook)
{
    for (int i = 0; i < 16; ++i) {
        ASSERT_NE(styles[i], nullptr) << i;
        EXPECT_EQ(styles[i]->ButtonStyle(), i);
    }
    // Each cell is the first style button plus 14 pixels across and 10 down. The sheet adds an
    // 86-pixel label column and a 24-pixel header row above 16 rows of 5 look cells.
    const int cellW = styles[0]->width() + 14, cellH = styles[0]->height() + 10, labelW = 86;
    QImage sheet(labelW + 5 * cellW + 4, 24 + 16 * cellH, QImage::Format_RGB32);
    sheet.fill(QColor(240, 240, 240));
    QPainter p(&sheet);
    p.setFont(QFont(QStringLiteral("Tahoma"), 9));
    for (int look = 0; look < 5; ++look)
        p.drawText(labelW + look * cellW, 4, cellW, 16, Qt::AlignCenter, QString::fromLatin1(kLooks[look]));
    for (int i = 0; i < 16; ++i) {
        const int y = 24 + i * cellH;
        p.drawText(4, y, labelW, styles[i]->height(), Qt::AlignVCenter, QStringLiteral("%1 %2").arg(i).arg(QLatin1String(kStyleNames[i])));
        for (int look = 0; look < 5; ++look) {
            QImage before;
            // The face is painted while the look is active, and the surface is copied in the same
            // callback so it can be checked after inLook() restores the button.
            inLook(styles[i], look, [&] {
                paintFace(p, styles[i], labelW + look * cellW + 7, y);
                before = styles[i]->surface().image();
            });
            EXPECT_FALSE(before.isNull());
        }
    }
    p.end();
    EXPECT_TRUE(sheet.save(outDir + QStringLiteral("/styles.png")));

    // The whole window in its resting state.
    QImage whole(window->size(), QImage::Format_RGB32);
    whole.fill(QColor(240, 240, 240));
    QPainter wp(&whole);
    // Only qxbutton children are painted, each at its own position in the window.
    for (QObject *o : window->children())
        if (auto *b = qobject_cast<qxbutton *>(o))
            paintFace(wp, b, b->x(), b->y());
    wp.end();
    EXPECT_TRUE(whole.save(outDir + QStringLiteral("/gallery.png")));
}

TEST_F(ButtonGallery, PictureAlignmentsWithHoverAndDisabledPictures)
{
    int maxW = 0, rowH = 0;
    for (qxbutton *b : pictures) {
        ASSERT_NE(b, nullptr);
        maxW = std::max(maxW, b->width());
        rowH = std::max(rowH, b->height());
    }
    EXPECT_EQ(pictures[0]->pictureBox(), QSize(24, 24));
    // Normal, hot and disabled are drawn; hot is the look where the orange hover picture set in
    // SetUp can appear.
    const int looks[] = {0, 1, 3};
    QImage sheet(3 * (maxW + 10) + 10, 9 * (rowH + 10) + 10, QImage::Format_RGB32);
    sheet.fill(QColor(240, 240, 240));
    QPainter p(&sheet);
    for (int i = 0; i < 9; ++i)
        for (int c = 0; c < 3; ++c)
            inLook(pictures[i], looks[c], [&] { paintFace(p, pictures[i], 10 + c * (maxW + 10), 10 + i * (rowH + 10)); });
    p.end();
    EXPECT_TRUE(sheet.save(outDir + QStringLiteral("/pictures.png")));

    // Caption alignments with a picture left of the caption, and a bitmap with a mask colour.
    qxbutton *b = pictures[1];
    QImage captions(3 * (b->width() + 10) + 10, b->height() + 20, QImage::Format_RGB32);
    captions.fill(QColor(240, 240, 240));
    QPainter cp(&captions);
    for (int align = 0; align < 3; ++align) {
        b->setCaptionAlign(align);
        paintFace(cp, b, 10 + align * (b->width() + 10), 10);
    }
    cp.end();
    EXPECT_TRUE(captions.save(outDir + QStringLiteral("/caption-align.png")));
}

} // namespace
