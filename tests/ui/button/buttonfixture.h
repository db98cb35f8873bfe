/*
 * Gives each button test a fresh 300 x 200 form holding one qxbutton named cmdTest at (10, 10), 80
 * x 30, read from a property bag with ButtonStyle 0 and an empty caption, and logs the button's
 * signals as text. Tests drive it with synthetic mouse, key, focus and activation events sent
 * straight to the button. They then read take() for the event sequence or px() for the drawn
 * surface. The mouse helpers keep the set of held buttons between calls, so a press followed by a
 * move reports that button as held.
 */
#pragma once

#include "support/testsupport.h"
#include "ui/button/qxbutton.h"
#include "ui/form/widgetformhost.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QStringList>
#include <QWidget>

#include <memory>

using button::qxbutton;

// A form with one running button (stored properties read in run mode) whose events are
// recorded in order.
class ButtonFixture : public ::testing::Test
{
protected:
    // The button is a Qt child of form, so resetting form deletes it; the raw button pointer is
    // valid only until then.
    void SetUp() override
    {
        form = std::make_unique<QWidget>();
        form->resize(300, 200);
        host = std::make_unique<form::WidgetFormHost>(form.get());
        button = new qxbutton(host.get(), form.get());
        button->setObjectName(QStringLiteral("cmdTest"));
        button->setGeometry(10, 10, 80, 30);
        form::PropertyBag bag;
        bag.writeProperty(QStringLiteral("ButtonStyle"), 0);
        bag.writeProperty(QStringLiteral("Caption"), QString());
        button->ReadProperties(bag);
        form->show();
        QApplication::processEvents();
        record();
    }

    // A pressed button may still hold the mouse grab; releasing it keeps the grab from reaching
    // the next test. Form is reset here, while host still lives, because host is declared after
    // form and would otherwise be destroyed first.
    void TearDown() override
    {
        if (QWidget::mouseGrabber())
            QWidget::mouseGrabber()->releaseMouse();
        form.reset();
    }

    void record()
    {
        QObject::connect(button, &qxbutton::Click, [this] { log << "Click"; });
        QObject::connect(button, &qxbutton::DblClick, [this] { log << "DblClick"; });
        QObject::connect(button, &qxbutton::MouseEnter, [this] { log << "MouseEnter"; });
        QObject::connect(button, &qxbutton::MouseLeave, [this] { log << "MouseLeave"; });
        QObject::connect(button, &qxbutton::MouseMove, [this](short b, short, float, float) {
            log << QStringLiteral("MouseMove(%1)").arg(b);
        });
        QObject::connect(button, &qxbutton::MouseDown, [this](short b, short s, float x, float y) {
            log << QStringLiteral("MouseDown(%1,%2,%3,%4)").arg(b).arg(s).arg(x).arg(y);
        });
        QObject::connect(button, &qxbutton::MouseUp, [this](short b, short, float, float) {
            log << QStringLiteral("MouseUp(%1)").arg(b);
        });
        QObject::connect(button, &qxbutton::KeyDown, [this](short k, short s) {
            log << QStringLiteral("KeyDown(%1,%2)").arg(k).arg(s);
        });
        QObject::connect(button, &qxbutton::KeyUp, [this](short k, short s) {
            log << QStringLiteral("KeyUp(%1,%2)").arg(k).arg(s);
        });
    }

    // Returns the events since the previous take(), joined by spaces, and empties the log so the
    // next assertion sees only later events.
    QString take()
    {
        const QString s = log.join(QLatin1Char(' '));
        log.clear();
        return s;
    }

    void mouse(QEvent::Type type, QPoint p, Qt::MouseButton b = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Tracks Qt's buttons() state: a press adds b, a release removes it and reports what stays
        // down, and a move reports what is held. Example: left press, then right press, then left
        // release reports Left, then Left|Right, then Right.
        Qt::MouseButtons held = (type == QEvent::MouseButtonRelease || type == QEvent::MouseMove) ? m_held : (m_held | b);
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
            m_held |= b;
        if (type == QEvent::MouseButtonRelease) {
            m_held &= ~b;
            held = m_held;
        }
        QMouseEvent e(type, QPointF(p), QPointF(button->mapToGlobal(p)), type == QEvent::MouseMove ? Qt::NoButton : b,
                      held, mods);
        QApplication::sendEvent(button, &e);
    }
    void moveTo(QPoint p) { mouse(QEvent::MouseMove, p); }
    void press(QPoint p, Qt::MouseButton b = Qt::LeftButton) { mouse(QEvent::MouseButtonPress, p, b); }
    void release(QPoint p, Qt::MouseButton b = Qt::LeftButton) { mouse(QEvent::MouseButtonRelease, p, b); }
    void leave()
    {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(button, &e);
    }
    void key(QEvent::Type type, int k, Qt::KeyboardModifiers mods = Qt::NoModifier, bool autoRepeat = false)
    {
        QKeyEvent e(type, k, mods, QString(), autoRepeat);
        QApplication::sendEvent(button, &e);
    }
    void focus(bool in)
    {
        QFocusEvent e(in ? QEvent::FocusIn : QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(button, &e);
    }
    void activateParent(bool active)
    {
        // Activation goes to the form, not the button, through the subclass engine's WM_ACTIVATE
        // with 1 for active and 0 for inactive.
        subclass::SubclassEngine::sendMessage(form.get(), subclass::SubclassEngine::WM_ACTIVATE, active ? 1 : 0);
    }
    // Reads the button's own drawn surface, not the screen, so it needs no repaint cycle.
    gdi::Colour px(int x, int y) const { return button->surface().pixel(x, y); }

    std::unique_ptr<QWidget> form;
    std::unique_ptr<form::WidgetFormHost> host;
    qxbutton *button = nullptr;
    QStringList log;
    Qt::MouseButtons m_held;
};
