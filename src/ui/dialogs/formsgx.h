#pragma once

#include "ui/button/qxbutton.h"
#include "ui/frame/qxforms.h"

#include <QDialog>
#include <QLabel>
#include <QMap>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

namespace form {
class ControlFactory;
class WidgetFormHost;
}

namespace dialogs {

// The program's own modal message box: a prompt, a caption and up to three buttons chosen
// by a flags value, in the skinned look of the program's windows.
//
// One box per call: the window is built (loaded) when it is created, shown by dwMessageBox,
// and gone when its owner destroys it. Closing it without a button (Esc, the frame's close
// button) returns 0.
class ForMsgx : public QDialog
{
    Q_OBJECT
public:
    enum Result : qint32 { None = 0, OK = 1, Cancel = 2, Ignore = 3, Yes = 4, No = 5 };

    // mainWindow: the window whose caption and icon the box takes when it loads (may be null).
    ForMsgx(const form::ControlFactory &factory, QWidget *mainWindow = nullptr);
    ~ForMsgx() override;

    // Shows Prompt under the caption PromptCaption with the buttons of Flags (icon part
    // removed, and Flags itself receives that value), modal to iForm (or to no window), and
    // returns the code of the button pressed; 0 when the box was closed without one.
    qint32 dwMessageBox(const QString &Prompt, qint32 &Flags, const QString &PromptCaption, QWidget *iForm);

    // The flags without their icon part: 16..79 lose the largest of 16, 32, 48, 64 not above
    // them; other values stay.
    static qint32 withoutIconPart(qint32 flags);
    // The button captions of a button set, left to right (none for an unknown set).
    static QStringList buttonCaptions(qint32 flags);
    // The result code of a caption; 0 for a caption outside the table.
    static qint32 resultOf(const QString &caption);

    // Called once the box is shown and about to wait (tests drive the box from here).
    using ShownHook = std::function<void(ForMsgx *box)>;
    void setShownHook(ShownHook hook) { m_shownHook = std::move(hook); }

    // The parts, for the program and for tests.
    QLabel *lbText() const { return m_lbText; }
    button::qxbutton *cmdButton(int index) const;
    frame::qxForms *frame() const { return m_frame; }
    // The result code of the last button press.
    qint32 lastResult() const { return m_result; }

    // Presses a button of the array (what a click on it does).
    void cmdButton_Click(int index);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void placeButtons(int count);

    std::unique_ptr<form::WidgetFormHost> m_host;
    QMap<QString, QWidget *> m_controls;
    QPointer<frame::qxForms> m_frame;
    QPointer<QLabel> m_lbText;
    std::array<QPointer<button::qxbutton>, 3> m_buttons;
    qint32 m_result = None;
    ShownHook m_shownHook;
};

} // namespace dialogs
