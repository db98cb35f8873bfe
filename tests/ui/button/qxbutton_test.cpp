/*
 * Tests qxbutton as a widget on a form through ButtonFixture: input arrives as Qt mouse, key,
 * shortcut and focus events, and the events the button raises are read back as words by take().
 * The first group checks the order of raised events, hit-testing on release, capture, which keys
 * go on to the form, access keys, check-box mode, enabling, focus drawing, hook teardown, the
 * About box and the minimum size. The second group checks per-style defaults, InitProperties
 * against ReadProperties defaults, a stored write, JSON and read round trip with defaults left
 * out, change notifications, and the effect of the font and mouse icon. The edge points used below
 * treat the button as 80 by 30 pixels.
 */
#include "buttonfixture.h"

#include "ui/button/contentpainter.h"
#include "ui/form/stdfont.h"
#include "ui/gdi/colour.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <QShortcutEvent>
#include <QTimer>

#include <functional>
#include <vector>

using button::ButtonState;
using gdi::rgb;
using subclass::SubclassEngine;

namespace {

// The middle of the button; the comment in the first test turns it into 600, 225 twips.
const QPoint inside(40, 15);

// ---- events ------------------------------------------------------------------------------

using ButtonEvents = ButtonFixture;

TEST_F(ButtonEvents, MouseClickRaisesItsEventsInOrder)
{
    moveTo(inside);
    EXPECT_EQ(button->buttonState(), ButtonState::Hot);
    press(inside);
    EXPECT_EQ(button->buttonState(), ButtonState::Pressed);
    release(inside);
    moveTo(inside + QPoint(1, 0));
    // MouseMove's argument is the button held: 0 with none, 1 while the left is down.
    leave();
    EXPECT_EQ(button->buttonState(), ButtonState::Normal);
    // X and Y are twips of the form: 40 x 15 pixels at 15 twips per pixel.
    EXPECT_EQ(take(), "MouseMove(0) MouseEnter MouseDown(1,0,600,225) Click MouseUp(1) MouseMove(0) MouseLeave");
}

TEST_F(ButtonEvents, ReleaseOnTheEdgeGivesNoClick)
{
    // The first four lie on the border lines and (120, 15) is outside; (79, 29), below, is the
    // last point inside.
    const QPoint edges[] = {{0, 15}, {80, 15}, {40, 30}, {40, 0}, {120, 15}};
    for (const QPoint &p : edges) {
        press(inside);
        take();
        release(p);
        EXPECT_EQ(take(), "MouseUp(1)") << p.x() << "," << p.y();
    }
    press(inside);
    take();
    release({79, 29});
    EXPECT_EQ(take(), "Click MouseUp(1)");
}

TEST_F(ButtonEvents, DraggingOutWhilePressedLeavesWithoutReentering)
{
    moveTo(inside);
    press(inside);
    take();
    mouse(QEvent::MouseMove, {200, 15});
    mouse(QEvent::MouseMove, {210, 15});
    // Each move outside while pressed raises MouseLeave again, then MouseMove(1).
    EXPECT_EQ(take(), "MouseLeave MouseMove(1) MouseLeave MouseMove(1)");
    EXPECT_FALSE(button->machine().mouseOver());
    mouse(QEvent::MouseMove, inside);
    // Coming back raises MouseEnter after the move, and the release still clicks.
    EXPECT_EQ(take(), "MouseMove(1) MouseEnter");
    release(inside);
    EXPECT_EQ(take(), "Click MouseUp(1)");
}

TEST_F(ButtonEvents, DoubleClickPressesAgainAndClicksOnRelease)
{
    moveTo(inside);
    press(inside);
    release(inside);
    take();
    mouse(QEvent::MouseButtonDblClick, inside);
    EXPECT_EQ(button->buttonState(), ButtonState::Pressed);
    release(inside);
    // The double click raises MouseDown at the same twips, then DblClick; its release gives Click
    // and MouseUp.
    EXPECT_EQ(take(), "MouseDown(1,0,600,225) DblClick Click MouseUp(1)");
}

TEST_F(ButtonEvents, SpaceClicksOnRelease)
{
    moveTo(inside);
    take();
    key(QEvent::KeyPress, Qt::Key_Space);
    EXPECT_EQ(button->buttonState(), ButtonState::Pressed);
    key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, true);
    // The two calls with the extra true argument add one more KeyDown but no KeyUp and no Click;
    // only the final release clicks.
    key(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, true);
    key(QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_EQ(button->buttonState(), ButtonState::Hot);
    EXPECT_EQ(take(), "KeyDown(32,0) KeyDown(32,0) Click KeyUp(32,0)");
    // No widget is left grabbing the mouse once the space release is done.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(ButtonEvents, SpaceHeldWhileTheMouseClicksShowsPressedWithoutASecondClick)
{
    moveTo(inside);
    key(QEvent::KeyPress, Qt::Key_Space);
    press(inside);
    take();
    key(QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_EQ(button->buttonState(), ButtonState::Pressed);
    // The space release with the mouse held stays Pressed and raises only KeyUp.
    EXPECT_EQ(take(), "KeyUp(32,0)");
}

TEST_F(ButtonEvents, AltSpaceIsIgnored)
{
    moveTo(inside);
    take();
    key(QEvent::KeyPress, Qt::Key_Space, Qt::AltModifier);
    key(QEvent::KeyRelease, Qt::Key_Space, Qt::AltModifier);
    // Alt+Space raises nothing and the face stays Hot.
    EXPECT_EQ(take(), "");
    EXPECT_EQ(button->buttonState(), ButtonState::Hot);
}

TEST_F(ButtonEvents, EnterClicksAndOtherKeysAreReported)
{
    key(QEvent::KeyPress, Qt::Key_Return);
    key(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier);
    key(QEvent::KeyPress, Qt::Key_F5);
    key(QEvent::KeyPress, Qt::Key_Exclam, Qt::ShiftModifier); // Shift+1
    key(QEvent::KeyPress, Qt::Key_Asterisk, Qt::KeypadModifier);
    key(QEvent::KeyPress, Qt::Key_Print);
    key(QEvent::KeyRelease, Qt::Key_Return);
    // The shift field adds up the modifiers: Shift+Control gives 3. Shift+1 is reported as key 49,
    // keypad asterisk as 106, Print as 44; the Return release raises nothing.
    EXPECT_EQ(take(), "Click KeyDown(13,0) KeyDown(65,3) KeyDown(116,0) KeyDown(49,1) KeyDown(106,0) KeyDown(44,0)");
}

TEST_F(ButtonEvents, KeysTheButtonDoesNotUseGoOnToItsWindow)
{
    // What reaches the form after the button has seen it.
    struct FormKeys : QObject {
        QList<int> keys;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::KeyPress)
                keys << static_cast<QKeyEvent *>(e)->key();
            return false;
        }
    } formKeys;
    form->installEventFilter(&formKeys);
    for (int k : {int(Qt::Key_Escape), int(Qt::Key_Return), int(Qt::Key_Space), int(Qt::Key_Left), int(Qt::Key_F5)})
        key(QEvent::KeyPress, k);
    key(QEvent::KeyRelease, Qt::Key_Space);
    // All five presses raise KeyDown, but Return, Space and Left are kept by the button; only
    // Escape and F5 reach the form.
    EXPECT_EQ(formKeys.keys, (QList<int>{Qt::Key_Escape, Qt::Key_F5}));
    EXPECT_EQ(take(), "KeyDown(27,0) Click KeyDown(13,0) KeyDown(32,0) KeyDown(37,0) KeyDown(116,0) Click KeyUp(32,0)");
}

TEST_F(ButtonEvents, AccessKeyOfTheCaptionClicks)
{
    button->setCaption(QStringLiteral("&Start"));
    // The character after the single & is the access key, stored in lower case.
    EXPECT_EQ(button->accessKey(), QChar('s'));
    ASSERT_NE(button->accessKeyShortcutId(), 0);
    // A shortcut event carrying the registered id acts as pressing Alt+S.
    QShortcutEvent e(QKeySequence(QStringLiteral("Alt+S")), button->accessKeyShortcutId());
    QApplication::sendEvent(button, &e);
    EXPECT_EQ(take(), "Click");

    button->setCaption(QStringLiteral("A&&B"));
    // A doubled && is a literal ampersand, so no access key is left and no shortcut is registered.
    EXPECT_EQ(button->accessKeyShortcutId(), 0);
}

TEST_F(ButtonEvents, CheckBoxModeTogglesOnEveryClickButNotOnEnterAsAccessKey)
{
    button->setCheckBoxMode(true);
    moveTo(inside);
    press(inside);
    release(inside);
    EXPECT_TRUE(button->Value());
    button->AccessKeyPress(13);
    button->AccessKeyPress(27);
    // 13 and 27 as access keys leave the value set, and so does the Return press below.
    EXPECT_TRUE(button->Value());
    key(QEvent::KeyPress, Qt::Key_Return);
    EXPECT_TRUE(button->Value());
    button->AccessKeyPress('s');
    EXPECT_FALSE(button->Value());
    // The 's' access key toggles the value back, and the state ends Normal.
    EXPECT_EQ(button->buttonState(), ButtonState::Normal);
}

TEST_F(ButtonEvents, ValueIsIgnoredOutsideCheckBoxMode)
{
    moveTo(inside);
    button->setValue(true);
    // Outside check-box mode setValue is ignored, and the state reads Normal even though the
    // pointer is inside.
    EXPECT_FALSE(button->Value());
    EXPECT_EQ(button->buttonState(), ButtonState::Normal);
}

TEST_F(ButtonEvents, DisabledButtonTakesNoInput)
{
    button->setEnabled(false);
    // The property's setEnabled also disables the widget itself.
    EXPECT_FALSE(button->isEnabled());
    button->AccessKeyPress('s');
    EXPECT_EQ(take(), "");
    // Enabling the widget itself reaches the property too.
    static_cast<QWidget *>(button)->setEnabled(true);
    EXPECT_TRUE(button->Enabled());
    // A disabled form blocks the input but keeps the button's own Enabled.
    form->setEnabled(false);
    EXPECT_TRUE(button->Enabled());
    form->setEnabled(true);
    EXPECT_TRUE(button->Enabled());
    EXPECT_TRUE(button->isEnabled());
}

TEST_F(ButtonEvents, ParentActivationAndFocus)
{
    activateParent(true);
    EXPECT_TRUE(button->machine().parentActive());
    focus(true);
    EXPECT_TRUE(button->machine().hasFocus());
    activateParent(false);
    EXPECT_FALSE(button->machine().parentActive());
    // Deactivating the parent takes the focus away as well.
    EXPECT_FALSE(button->machine().hasFocus());
}

TEST_F(ButtonEvents, TheCaptureIsFreeWhenClickIsRaised)
{
    // A Click handler that opens a modal window must find the pointer free: a capture that
    // outlived the click kept the mouse from the new window.
    struct Case
    {
        const char *name;
        // Performs one way of clicking the button.
        std::function<void()> give;
    };
    const Case cases[] = {
        {"mouse click", [this] { press(inside); release(inside); }},
        {"space", [this] {
             key(QEvent::KeyPress, Qt::Key_Space);
             key(QEvent::KeyRelease, Qt::Key_Space);
         }},
        {"double click", [this] {
             press(inside);
             release(inside);
             mouse(QEvent::MouseButtonDblClick, inside);
             release(inside);
         }},
    };
    std::vector<bool> heldAtClick;
    // Records, at each Click, whether the button still held the capture.
    QObject::connect(button, &qxbutton::Click, [&] { heldAtClick.push_back(button->holdsCapture()); });
    for (const Case &c : cases) {
        heldAtClick.clear();
        // Each case starts with the pointer inside, so mouse cases hit the button.
        moveTo(inside);
        c.give();
        // ASSERT stops here, because a case that raised no Click would pass the loop below
        // unchecked.
        ASSERT_FALSE(heldAtClick.empty()) << c.name;
        for (bool held : heldAtClick)
            EXPECT_FALSE(held) << c.name;
        EXPECT_FALSE(button->holdsCapture()) << c.name;
    }
    // Space down does take it, so the mouse cannot press another control meanwhile.
    key(QEvent::KeyPress, Qt::Key_Space);
    EXPECT_TRUE(button->holdsCapture());
    key(QEvent::KeyRelease, Qt::Key_Space);
}

TEST_F(ButtonEvents, TheFocusRectangleComesAndGoesWithTheFocus)
{
    button->setButtonStyle(5); // as on the main window
    button->setCaption(QStringLiteral("开始下载"));
    button->setShowFocusRect(true);
    activateParent(true);
    leave();
    focus(false); // the window may have given it the focus when it was shown
    // copy() takes the pixels' own copy, so later painting into the surface cannot change the
    // reference.
    const QImage before = button->surface().image().copy();
    focus(true);
    EXPECT_NE(button->surface().image(), before) << "no focus rectangle after Tab";
    focus(false);
    // Losing the focus gives back the exact image that was shown before.
    EXPECT_EQ(button->surface().image(), before);
}

TEST_F(ButtonEvents, TearDownStopsWatchingTheForm)
{
    // While the button lives, the form and the button each carry one hook.
    EXPECT_EQ(SubclassEngine::hookCount(form.get()), 1);
    EXPECT_EQ(SubclassEngine::hookCount(button), 1);
    delete button;
    // The pointer is cleared after the delete so nothing later uses the deleted button.
    button = nullptr;
    activateParent(true); // the next message lets the hook go
    EXPECT_EQ(SubclassEngine::hookCount(form.get()), 0);
}

TEST_F(ButtonEvents, AboutShowsTheModalBox)
{
    QString title, text;
    // About blocks in the message box's loop; this zero-delay timer runs inside that loop, reads
    // the box and accepts it so About returns.
    QTimer::singleShot(0, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            text = box->text();
            box->accept();
        }
    });
    button->About();
    EXPECT_EQ(title, QStringLiteral("About"));
    // The text breaks its line with \r\n.
    EXPECT_EQ(text, QStringLiteral("QXButton\r\nA Multistyle Button Control"));
}

TEST_F(ButtonEvents, ShrinkingBelow220TwipsSnapsBack)
{
    button->resize(5, 40);
    // Both sides snap to 15 pixels: at 15 twips a pixel that is 225 twips, the smallest whole
    // pixel count not below 220.
    EXPECT_EQ(button->size(), QSize(15, 40));
    button->resize(60, 3);
    EXPECT_EQ(button->size(), QSize(60, 15));
    EXPECT_EQ(button->surface().width(), 60);
    // The drawing surface follows the corrected size.
    EXPECT_EQ(button->surface().height(), 15);
}

// ---- properties --------------------------------------------------------------------------

using ButtonProperties = ButtonFixture;

TEST_F(ButtonProperties, StyleDefaults)
{
    // The translated system face and text colours are the defaults of most styles.
    const gdi::Colour face = gdi::TranslateColor(gdi::SysButtonFace);
    const gdi::Colour text = gdi::TranslateColor(gdi::SysButtonText);
    const struct {
        int style;
        gdi::Colour back, fore;
        bool focusRect;
    } cases[] = {
        {0, face, text, true},
        {1, face, text, true},
        {2, rgb(236, 235, 231), text, false},
        {3, face, text, false},
        {4, rgb(227, 227, 227), text, false},
        {5, rgb(0, 109, 170), gdi::White, true},
        {6, rgb(213, 214, 225), text, true},
        {7, rgb(173, 209, 255), text, false},
        {8, face, text, false},
        {9, face, text, false},
        {10, rgb(173, 209, 255), text, false},
        {11, face, text, false},
        {12, face, text, false},
        {13, rgb(202, 225, 252), text, false},
        {14, rgb(208, 208, 208), text, false},
        {15, rgb(167, 202, 230), text, true},
    };
    for (const auto &c : cases) {
        // Setting a style applies its back and fore colours and its focus-rectangle default.
        button->setButtonStyle(c.style);
        EXPECT_EQ(button->BackColor(), c.back) << c.style;
        EXPECT_EQ(button->ForeColor(), c.fore) << c.style;
        EXPECT_EQ(button->ShowFocusRect(), c.focusRect) << c.style;
    }
    // Beyond 15: BackColor stays, the rest as for a plain button.
    button->setButtonStyle(5);
    button->setButtonStyle(16);
    // Style 16 keeps style 5's back colour but takes the plain fore colour and no focus rectangle.
    EXPECT_EQ(button->BackColor(), rgb(0, 109, 170));
    EXPECT_EQ(button->ForeColor(), text);
    EXPECT_FALSE(button->ShowFocusRect());
}

TEST_F(ButtonProperties, NewControlTakesStyleZeroAndItsName)
{
    qxbutton b(host.get(), form.get());
    b.setObjectName(QStringLiteral("cmbSave"));
    // A new control takes style 0's defaults and its object name as the caption.
    b.InitProperties();
    EXPECT_EQ(b.ButtonStyle(), 0);
    EXPECT_EQ(b.Caption(), QStringLiteral("cmbSave"));
    EXPECT_TRUE(b.ShowFocusRect());
    EXPECT_EQ(b.MaskColor(), 0xE0E0E0u);
    EXPECT_EQ(b.PictureAlign(), 1);
    EXPECT_EQ(b.CaptionAlign(), 1);
}

TEST_F(ButtonProperties, AbsentEntriesReadTheirDefaultsWithoutStyleDefaults)
{
    qxbutton b(host.get(), form.get());
    b.ReadProperties(form::PropertyBag());
    // Reading an empty bag gives style 1 with no focus rectangle, the caption "qxbutton" and the
    // face colour.
    EXPECT_EQ(b.ButtonStyle(), 1);
    EXPECT_FALSE(b.ShowFocusRect());
    EXPECT_EQ(b.Caption(), QStringLiteral("qxbutton"));
    EXPECT_EQ(b.BackColor(), gdi::TranslateColor(gdi::SysButtonFace));

    form::PropertyBag bag;
    // A bag that stores only style 5 tests whether reading the style also applies its colours.
    bag.writeProperty(QStringLiteral("ButtonStyle"), 5);
    qxbutton c(host.get(), form.get());
    c.ReadProperties(bag);
    // Style 5's own colours are not applied on a load.
    EXPECT_EQ(c.BackColor(), gdi::TranslateColor(gdi::SysButtonFace));
    EXPECT_EQ(c.ForeColor(), gdi::TranslateColor(gdi::SysButtonText));
}

TEST_F(ButtonProperties, StoredPropertiesRoundTripThroughTheDataForm)
{
    // The RGB32 red picture lets the pixel check after reading compare exactly; the icon is
    // transparent ARGB32.
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QImage icon(8, 8, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);

    button->setButtonStyle(7);
    button->setShowFocusRect(true);
    auto font = form::StdFont::create(QFont(QStringLiteral("Tahoma")));
    font->setSize(11);
    font->setBold(true);
    button->setFont(font);
    button->setBackColor(0x8000000Fu);
    button->setCaption(QStringLiteral("开始&S"));
    button->setForeColor(rgb(1, 2, 3));
    button->setCheckBoxMode(true);
    button->setValue(true);
    button->setHandPointer(true);
    button->setPicture(button::asBitmap(picture));
    button->setPictureHover(button::asIcon(icon));
    button->setPictureAlign(6);
    button->setPictureSize(2);
    button->setUseMaskColor(true);
    button->setMaskColor(rgb(255, 0, 255));
    button->setCaptionAlign(2);
    button->setMousePointer(11);

    form::PropertyBag bag;
    button->WriteProperties(bag);
    // The list fixes both the order and the exact spelling of every stored name, "pictureSize" and
    // "UseMaskCOlor" included.
    EXPECT_EQ(bag.names(), QStringList({"ButtonStyle", "ShowFocusRect", "Font", "BackColor", "Caption", "ForeColor",
                                        "CheckBoxMode", "Value", "MousePointer", "HandPointer", "Picture",
                                        "PictureHover", "PictureAlign", "pictureSize", "UseMaskCOlor", "MaskColor",
                                        "CaptionAlign"}));

    // The bag goes through JSON text and back, not only through the bag in memory.
    const QByteArray json = QJsonDocument(bag.toJson().toArray()).toJson();
    const form::PropertyBag back = form::PropertyBag::fromJson(QJsonDocument::fromJson(json).array());
    qxbutton b(host.get(), form.get());
    b.ReadProperties(back);
    EXPECT_EQ(b.ButtonStyle(), 7);
    EXPECT_TRUE(b.ShowFocusRect());
    EXPECT_EQ(b.Font()->Name(), QStringLiteral("Tahoma"));
    EXPECT_EQ(b.Font()->Size(), 11);
    EXPECT_TRUE(b.Font()->Bold());
    // This back colour value is stored and read back as it is.
    EXPECT_EQ(b.BackColor(), 0x8000000Fu);
    EXPECT_EQ(b.Caption(), QStringLiteral("开始&S"));
    // The access key is worked out again from the caption that was read.
    EXPECT_EQ(b.accessKey(), QChar('s'));
    EXPECT_EQ(b.ForeColor(), rgb(1, 2, 3));
    EXPECT_TRUE(b.CheckBoxMode());
    EXPECT_TRUE(b.Value());
    EXPECT_TRUE(b.HandPointer());
    EXPECT_EQ(button::pictureTypeOf(b.Picture()), button::PictureType::Bitmap);
    // Each picture keeps its type, bitmap or icon, through the round trip.
    EXPECT_EQ(button::pictureTypeOf(b.PictureHover()), button::PictureType::Icon);
    EXPECT_EQ(b.Picture().pixel(3, 3), qRgb(255, 0, 0));
    EXPECT_EQ(b.PictureAlign(), 6);
    EXPECT_EQ(b.PictureSize(), 2);
    EXPECT_TRUE(b.UseMaskColor());
    EXPECT_EQ(b.MaskColor(), rgb(255, 0, 255));
    EXPECT_EQ(b.CaptionAlign(), 2);
    EXPECT_EQ(b.MousePointer(), 11);

    // Defaults are left out; the caption's own default on the write side is "qxbutton1".
    qxbutton plain(host.get(), form.get());
    plain.ReadProperties(form::PropertyBag());
    // Set to the write-side default so that the caption, too, is left out.
    plain.setCaption(QStringLiteral("qxbutton1"));
    form::PropertyBag plainBag;
    plain.WriteProperties(plainBag);
    // On failure the names that were written are printed.
    EXPECT_TRUE(plainBag.isEmpty()) << plainBag.names().join(",").toStdString();
}

TEST_F(ButtonProperties, ChangesAreAnnouncedUnderTheirStoredNames)
{
    button->setCheckBoxMode(true);
    button->setCaption(QStringLiteral("x"));
    // The last three notifications carry the form's name for the button; turning check-box mode on
    // announces Value before CheckBoxMode.
    EXPECT_EQ(host->changedProperties().mid(host->changedProperties().size() - 3),
              QStringList({"cmdTest.Value", "cmdTest.CheckBoxMode", "cmdTest.Caption"}));
}

TEST_F(ButtonProperties, FontChangesRepaint)
{
    button->setCaption(QStringLiteral("Wide caption"));
    const QImage before = button->surface().image();
    // Changing the size on the font object itself, with no setFont, is enough to repaint.
    button->Font()->setSize(14);
    EXPECT_NE(button->surface().image(), before);
}

TEST_F(ButtonProperties, MouseIconSetsTheCustomPointer)
{
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::black);
    button->setMouseIcon(icon);
    // Setting an icon switches the pointer to 99; an empty image resets it to 0.
    EXPECT_EQ(button->MousePointer(), 99);
    button->setMouseIcon(QImage());
    EXPECT_EQ(button->MousePointer(), 0);
}

} // namespace
