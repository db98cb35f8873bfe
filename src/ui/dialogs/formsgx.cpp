/*
 * Implements the program's modal message box. The constructor builds the window from its layout,
 * finds the frame, label and three buttons, and hides the buttons; dwMessageBox then labels and
 * shows as many buttons as the flags ask for, centres the box and runs exec. A button press stores
 * its result code in m_result and hides the box, which ends exec; Esc rejects and leaves the
 * result at 0.
 */
#include "ui/dialogs/formsgx.h"

#include "ui/button/qxbutton.h"
#include "ui/dialogs/formbuilder.h"
#include "ui/form/widgetformhost.h"
#include "ui/frame/qxforms.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

namespace dialogs {

namespace {
constexpr int kButtonGap = 120; // twips between neighbouring buttons
constexpr int kButtonTop = 1680;
}

// The dialog starts without a parent; dwMessageBox gives it one just before showing.
ForMsgx::ForMsgx(const form::ControlFactory &factory, QWidget *mainWindow)
    : QDialog(nullptr), m_host(std::make_unique<form::WidgetFormHost>(this))
{
    setObjectName(QStringLiteral("ForMsgx"));
    const form::FormLayout layout = FormBuilder::load(QStringLiteral(":/forms/formsgx.json"));
    m_controls = FormBuilder::build(layout, this, factory, m_host.get());
    m_frame = qobject_cast<frame::qxForms *>(m_controls.value(QStringLiteral("qxForms1")));
    m_lbText = qobject_cast<QLabel *>(m_controls.value(QStringLiteral("lbText")));
    // Buttons are looked up as "cmdButton(0)" to "cmdButton(2)"; a missing one stays null and is
    // skipped everywhere below.
    for (int i = 0; i < 3; ++i) {
        m_buttons[i] = qobject_cast<button::qxbutton *>(m_controls.value(QStringLiteral("cmdButton(%1)").arg(i)));
        if (m_buttons[i])
            connect(m_buttons[i], &button::qxbutton::Click, this, [this, i] { cmdButton_Click(i); });
    }

    // The box looks like it belongs to the main window.
    if (mainWindow) {
        setWindowTitle(mainWindow->windowTitle());
        const QIcon icon = mainWindow->windowIcon();
        if (!icon.isNull())
            m_host->setIcon(icon.pixmap(32, 32).toImage());
    }
    // The frame first reads its stored properties, then has its buttons, border and style forced
    // to the message-box look.
    if (m_frame) {
        if (const form::ControlLayout *c = layout.control(QStringLiteral("qxForms1")))
            m_frame->ReadProperties(c->properties);
        m_frame->setMaxButton(false);
        m_frame->setMinButton(false);
        m_frame->setBorderStyle(0);
        m_frame->setStyle(5);
    }
    // All buttons stay hidden until dwMessageBox shows the ones its flags need.
    for (const auto &button : m_buttons)
        if (button)
            button->hide();
}

ForMsgx::~ForMsgx()
{
    // This runs before the members are destroyed, so every control is gone before m_host is.
    FormBuilder::destroyControls(this);
}

button::qxbutton *ForMsgx::cmdButton(int index) const
{
    return index >= 0 && index < 3 ? m_buttons[index].data() : nullptr;
}

qint32 ForMsgx::withoutIconPart(qint32 flags)
{
    // Example: 52 gives 52 - 3 * 16 = 4 and 17 gives 1, while 80 and 5 come back unchanged.
    if (flags >= 16 && flags < 80)
        return flags - (flags / 16) * 16;
    return flags;
}

QStringList ForMsgx::buttonCaptions(qint32 flags)
{
    switch (flags) {
    case 0: return {QStringLiteral("OK")};
    case 1: return {QStringLiteral("OK"), QStringLiteral("Cancel")};
    case 2: return {QStringLiteral("OK"), QStringLiteral("Ignore")};
    case 3: return {QStringLiteral("Yes"), QStringLiteral("No")};
    case 4: return {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Cancel")};
    default: return {};
    }
}

qint32 ForMsgx::resultOf(const QString &caption)
{
    static const QStringList captions = {QStringLiteral("OK"), QStringLiteral("Cancel"), QStringLiteral("Ignore"),
                                         QStringLiteral("Yes"), QStringLiteral("No")};
    // indexOf returns -1 for an unknown caption, so the code is 0; "OK" is 1 and "No" is 5.
    return qint32(captions.indexOf(caption) + 1); // exact, letter case counts
}

qint32 ForMsgx::dwMessageBox(const QString &Prompt, qint32 &Flags, const QString &PromptCaption, QWidget *iForm)
{
    Flags = withoutIconPart(Flags);
    if (m_lbText)
        m_lbText->setText(Prompt);
    setWindowTitle(PromptCaption);

    const QStringList captions = buttonCaptions(Flags);
    for (int i = 0; i < captions.size(); ++i) {
        if (!m_buttons[i])
            continue;
        m_buttons[i]->setCaption(captions[i]);
        m_buttons[i]->show();
    }
    placeButtons(int(captions.size()));

    // A box closed without a button press answers 0, whatever an earlier box answered.
    m_result = None;
    // setParent resets the window flags, so the current ones are passed back in.
    const Qt::WindowFlags flags = windowFlags();
    setParent(iForm, flags);
    // While the box is up no other window of the program takes input, whoever owns it.
    setWindowModality(Qt::ApplicationModal);
    if (iForm)
        move(iForm->geometry().center() - rect().center());
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Blocks until a button hides the box or Esc rejects it.
    exec();
    return m_result;
}

void ForMsgx::placeButtons(int count)
{
    const form::Twips t = m_host->twips();
    int total = 0;
    for (int i = 0; i < count; ++i)
        if (m_buttons[i])
            total += t.twipsX(m_buttons[i]->width());
    const double outerWidth = t.toTwipsX(width());
    // Example: a box 4800 twips wide with two 1200-twip buttons gives (4800 - 2400 - 120) / 2 =
    // 1140 as the first button's left edge.
    double left = (outerWidth - total - kButtonGap * (count - 1)) / 2;
    for (int i = 0; i < count; ++i) {
        if (!m_buttons[i])
            continue;
        const double width = t.twipsX(m_buttons[i]->width());
        m_buttons[i]->move(t.pixelsX(left), t.pixelsY(kButtonTop));
        left += width + kButtonGap;
    }
}

void ForMsgx::cmdButton_Click(int index)
{
    if (!cmdButton(index))
        return;
    const qint32 code = resultOf(m_buttons[index]->Caption());
    // A caption with no code keeps the result already stored.
    if (code != None)
        m_result = code;
    hide(); // ends the modal show
}

void ForMsgx::keyPressEvent(QKeyEvent *event)
{
    // Rejecting leaves m_result at None, so the call returns 0.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ForMsgx::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The hook runs after the base class has shown the box, so it can press buttons on a visible
    // dialog.
    if (m_shownHook)
        m_shownHook(this);
}

} // namespace dialogs
