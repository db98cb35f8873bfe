#include "app/modmain.h"

#include "ui/dialogs/formsgx.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QTranslator>
#include <QWidget>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace app {

namespace {
const QByteArray kActivate = QByteArrayLiteral("activate\n");
constexpr int kConnectMs = 1000;
}

namespace {

// A folder only this user can enter: it exists (or is made) with mode 0700, is a real folder
// (not a link) and belongs to the user.
bool isPrivateFolder(const QString &path, bool create)
{
    const QByteArray native = QFile::encodeName(path);
    if (create)
        ::mkdir(native.constData(), 0700);
    struct stat st{};
    return ::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()
        && (st.st_mode & 0077) == 0;
}

} // namespace

ModMain::ModMain(const form::ControlFactory &factory, const QString &instanceKey, QObject *parent)
    : QObject(parent), m_factory(factory), m_key(instanceKey.isEmpty() ? defaultInstanceKey() : instanceKey)
{
    if (QDir::isAbsolutePath(m_key)) {
        m_path = m_key; // the caller chose the place
    } else {
        const QString folder = instanceFolder();
        if (!folder.isEmpty())
            m_path = folder + QLatin1Char('/') + m_key;
    }
}

ModMain::~ModMain() = default;

QString ModMain::defaultInstanceKey()
{
    return QStringLiteral("tarvo-single-instance");
}

QString ModMain::instanceFolder()
{
    // The user's runtime folder is private to the user; in the shared temporary folder a
    // guessable socket name could be taken by another user first, so a private folder there.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime, false))
        return QDir::cleanPath(runtime);
    const QString own = QDir::tempPath() + QStringLiteral("/tarvo-") + QString::number(::getuid());
    return isPrivateFolder(own, true) ? own : QString();
}

bool ModMain::installQtTranslations()
{
    // The window speaks Chinese whatever the system's language is; so do Qt's own parts.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qt_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

QIcon ModMain::programIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64, 256})
        icon.addFile(QStringLiteral(":/app/tarvo-%1.png").arg(size), QSize(size, size));
    return icon;
}

QString ModMain::runningText()
{
    return QStringLiteral(u"软件已在运行...");
}

QString ModMain::runningTitle()
{
    return QStringLiteral(u"提示");
}

bool ModMain::CheckSingleInstance(QWidget *window)
{
    m_window = window;
    if (m_path.isEmpty()) {
        std::fprintf(stderr, "tarvo: no private folder for the single-instance channel; running without it\n");
        return true;
    }
    // Ask first: listening may replace a socket file that is in use.
    if (!askRunningCopy()) {
        // Nobody answers: a socket file left here belongs to a copy that died.
        QLocalServer::removeServer(m_path);
        if (!listen()) {
            // No copy answered, so none runs: this one runs, only without the channel.
            std::fprintf(stderr, "tarvo: cannot listen on %s; running without the single-instance channel\n",
                         QFile::encodeName(m_path).constData());
        }
        return true;
    }

    QLocalSocket socket;
    socket.connectToServer(m_path);
    socket.waitForConnected(kConnectMs);

    if (m_systemMessage)
        m_systemMessage(runningText(), runningTitle());
    else
        QMessageBox::critical(nullptr, runningTitle(), runningText(), QMessageBox::Ok);

    // Neither window of this copy may be mistaken for the running one any more.
    QApplication::setApplicationDisplayName(QString());
    if (window)
        window->setWindowTitle(QString());

    if (socket.state() != QLocalSocket::ConnectedState) {
        socket.connectToServer(m_path);
        socket.waitForConnected(kConnectMs);
    }
    if (socket.state() == QLocalSocket::ConnectedState) {
        socket.write(kActivate);
        socket.waitForBytesWritten(kConnectMs);
        socket.disconnectFromServer();
    }
    return false;
}

bool ModMain::listen()
{
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_path)) {
        delete server;
        return false;
    }
    connect(server, &QLocalServer::newConnection, this, [this, server] {
        while (QLocalSocket *socket = server->nextPendingConnection()) {
            // The request may arrive together with the end of the connection.
            auto read = [this, socket] {
                socket->setProperty("request", socket->property("request").toByteArray() + socket->readAll());
                if (socket->property("request").toByteArray().contains(kActivate)) {
                    socket->setProperty("request", QByteArray());
                    activateWindow();
                }
            };
            connect(socket, &QLocalSocket::readyRead, this, read);
            connect(socket, &QLocalSocket::disconnected, this, [socket, read] {
                read();
                socket->deleteLater();
            });
            if (socket->bytesAvailable() > 0)
                read();
        }
    });
    m_server = server;
    return true;
}

bool ModMain::askRunningCopy()
{
    QLocalSocket probe;
    probe.connectToServer(m_path);
    const bool answered = probe.waitForConnected(kConnectMs);
    probe.abort();
    return answered;
}

void ModMain::activateWindow()
{
    if (m_window) {
        if (m_window->isMinimized())
            m_window->showNormal();
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
    }
    emit activationRequested();
}

qint32 ModMain::ShowMessageBox(const QString &text, qint32 &flags, const QString &title, QWidget *owner)
{
    if (m_messageBoxHook)
        return m_messageBoxHook(text, flags, title, owner);
    // The box is loaded for this call and unloaded when it returns.
    dialogs::ForMsgx box(m_factory, m_window);
    return box.dwMessageBox(text, flags, title, owner);
}

} // namespace app
