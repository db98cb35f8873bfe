#include "app/modmain.h"

#include "ui/dialogs/formsgx.h"

#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QWidget>

#include <unistd.h>

namespace app {

namespace {
const QByteArray kActivate = QByteArrayLiteral("activate\n");
constexpr int kConnectMs = 1000;
}

ModMain::ModMain(const form::ControlFactory &factory, const QString &instanceKey, QObject *parent)
    : QObject(parent), m_factory(factory), m_key(instanceKey.isEmpty() ? defaultInstanceKey() : instanceKey)
{
}

ModMain::~ModMain() = default;

QString ModMain::defaultInstanceKey()
{
    // One channel per user: another user's copy is no reason to refuse.
    return QStringLiteral("tarvo-single-instance-") + QString::number(::getuid());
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
    // Ask first: listening with access options may replace a socket file that is in use.
    if (!askRunningCopy()) {
        // Nobody answers: a socket file left here belongs to a copy that died.
        QLocalServer::removeServer(m_key);
        if (listen())
            return true;
    }

    QLocalSocket socket;
    socket.connectToServer(m_key);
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
        socket.connectToServer(m_key);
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
    if (!server->listen(m_key)) {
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
    probe.connectToServer(m_key);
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
