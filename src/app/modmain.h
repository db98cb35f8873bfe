#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QLocalServer;
class QWidget;

namespace form {
class ControlFactory;
}

namespace app {

// The start-up module: keeps a second copy of the program from running, and is the one
// way the program shows its own message box.
//
// Single instance: the first copy listens on a local socket named by the key in a folder only
// the user can enter (XDG_RUNTIME_DIR, else a 0700 folder of the user's own in the temporary
// folder); a later copy finds it there, shows "软件已在运行..." and asks the first copy to bring
// its main window to the front. A copy that finds no copy answering runs, even when it cannot
// listen itself. The listener lives as long as this object.
class ModMain : public QObject
{
    Q_OBJECT
public:
    // The system message box of the refusal (text, title); replaced by tests.
    using SystemMessage = std::function<void(const QString &text, const QString &title)>;
    // Replaces the modal message box (tests); gets what dwMessageBox would get.
    using MessageBoxHook =
        std::function<qint32(const QString &prompt, qint32 &flags, const QString &title, QWidget *owner)>;

    // factory: makes the message box's controls (kept by reference; must outlive this).
    // instanceKey: the name of the single-instance channel in the private folder (empty for the
    // program's own), or an absolute socket path.
    explicit ModMain(const form::ControlFactory &factory, const QString &instanceKey = QString(),
                     QObject *parent = nullptr);
    ~ModMain() override;

    // The channel name one user's copies of the program share.
    static QString defaultInstanceKey();
    // The private folder the channel lives in; empty when there is none to be had.
    static QString instanceFolder();
    // The channel's socket path (empty without a private folder).
    QString instancePath() const { return m_path; }
    // Loads Qt's own Chinese texts (file dialog, text field menus) into the application, so
    // that they match the window's language. False when the system has none installed.
    static bool installQtTranslations();
    // The program's icon, for the window system (task bar, window switcher).
    static QIcon programIcon();
    static QString runningText(); // 软件已在运行...
    static QString runningTitle(); // 提示

    // True when this is the first copy: the window is remembered and is brought to the front
    // whenever a later copy asks. False when a copy is already running: the refusal has been
    // shown (and closed by the user), this window's caption cleared and the running copy
    // asked to come to the front; the caller then ends the program without showing anything.
    bool CheckSingleInstance(QWidget *window);

    // Shows the program's message box (modal, owned by owner, or by no window) and returns
    // the code of the button that closed it (0 when closed without a button). flags loses its
    // icon part, as the caller's variable should.
    qint32 ShowMessageBox(const QString &text, qint32 &flags, const QString &title, QWidget *owner);

    // The window whose caption and icon the message box takes.
    void setMainWindow(QWidget *window) { m_window = window; }
    QWidget *mainWindow() const { return m_window; }

    void setSystemMessageHook(SystemMessage hook) { m_systemMessage = std::move(hook); }
    void setMessageBoxHook(MessageBoxHook hook) { m_messageBoxHook = std::move(hook); }

signals:
    // A later copy asked this one to come to the front (raised after the window was raised).
    void activationRequested();

private:
    bool listen();
    bool askRunningCopy();
    void activateWindow();

    const form::ControlFactory &m_factory;
    QString m_key;
    QString m_path;
    QLocalServer *m_server = nullptr;
    QPointer<QWidget> m_window;
    SystemMessage m_systemMessage;
    MessageBoxHook m_messageBoxHook;
};

} // namespace app
