/*
 * Opens the gallery window, which gathers the toolkit's controls, and counts how many distinct
 * button, progress-bar and frame styles it shows. It also checks that several controls of each
 * listed type exist and that the frame's visible direct children sit below its title bar. It then
 * clicks each title-style option and the theme spin through synthesized mouse events, and saves
 * screenshots under the build folder after each change.
 */
#include "app/gallery/gallerywindow.h"

#include "support/testsupport.h"
#include "ui/button/qxbutton.h"
#include "ui/controls/optionbutton.h"
#include "ui/controls/progressbars.h"
#include "ui/controls/qxframes.h"
#include "ui/controls/vemixpspin.h"
#include "ui/frame/qxforms.h"
#include "ui/gdi/fontsubstitutions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QSet>

using controls::ProgressBars;

namespace {

// Sends a press, then a release, straight to the widget with sendEvent, which delivers them
// synchronously; the default point lies inside even small controls.
void click(QWidget *w, QPoint p = QPoint(4, 8))
{
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The press carries LeftButton in its button state and the release carries none, as in a
        // real click, because the button is no longer held.
        QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
}

// The gallery opens with every control of the toolkit, its switches work, and it is written
// to screenshots/gallery once per title-bar style.
TEST(Gallery, ShowsEveryControlAndSwitchesTheTitleBar)
{
    // Registered before the window is built, so its controls are created with the substitutions in
    // place.
    gdi::registerFontSubstitutions();
    gallery::GalleryWindow window;
    window.show();
    // Lets the showing and its pending layout events run before the controls are inspected.
    QApplication::processEvents();

    // Sets drop duplicates, so the counts are of distinct styles, not of controls.
    QSet<int> buttonStyles;
    for (button::qxbutton *b : window.buttons())
        buttonStyles << b->ButtonStyle();
    EXPECT_EQ(buttonStyles.size(), 16);
    QSet<int> themes, orientations;
    for (ProgressBars *bar : window.bars())
        themes << bar->Theme(), orientations << bar->Orientations();
    EXPECT_EQ(themes.size(), 10);
    EXPECT_EQ(orientations, (QSet<int>{1, 2}));
    QSet<int> frameStyles;
    bool disabledFrame = false;
    for (controls::qxFrames *f : window.groupFrames())
        frameStyles << f->Style(), disabledFrame |= !f->Enabled();
    EXPECT_EQ(frameStyles.size(), 9);
    EXPECT_TRUE(disabledFrame);
    for (const char *type : {"controls::JCombo", "controls::xpText", "controls::xpCheckbox", "controls::OptionButton", "controls::VemiXPSpin"})
        EXPECT_GE(window.controlsOfType(type).size(), 2) << type;
    // Everything sits below the title bar.
    for (QWidget *w : window.frame()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->isVisible() && w != window.frame()->gripRight() && w != window.frame()->gripBottom()) {
            EXPECT_GE(w->y(), window.frame()->titleBarHeight()) << w->objectName().toStdString();
        }

    const QString dir = testsupport::buildDir() + QStringLiteral("/screenshots/gallery");
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_TRUE(window.grab().save(dir + QStringLiteral("/gallery.png")));
    // Option i selects title style i. Clicking them in rising order from 1 also checks that each
    // click clears the option before it.
    const auto &options = window.titleStyleOptions();
    ASSERT_EQ(options.size(), 6);
    for (int style = 1; style < 6; ++style) {
        click(options[style]->lbl(), QPoint(2, 2));
        EXPECT_EQ(window.frame()->Style(), style);
        EXPECT_FALSE(options[style - 1]->Value());
        QApplication::processEvents();
        // For each style, only the top 80 pixels, where the title bar is, are saved.
        ASSERT_TRUE(window.grab(QRect(0, 0, window.width(), 80)).save(dir + QStringLiteral("/titlebar-style%1.png").arg(style)));
    }
    // The spin sets the frame's theme.
    click(window.themeSpin()->ImgUp(), QPoint(3, 3));
    click(window.themeSpin()->ImgUp(), QPoint(3, 3));
    EXPECT_EQ(window.frame()->ThemeColor(), 2);
    QApplication::processEvents();
    ASSERT_TRUE(window.grab().save(dir + QStringLiteral("/gallery-style5-theme2.png")));
}

} // namespace
