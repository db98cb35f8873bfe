/*
 * Tests ModMain's single-instance check, the folder its channel lives in, the loading of Qt's own
 * translations and its message box. Two ModMain objects given the same key behave as two running
 * copies in one process. The first listens on a local socket channel; the second is refused, and
 * the first is asked to come to the front. Refusals go through a system message hook that the
 * tests replace, so no dialog blocks them. Raw POSIX calls leave a socket file that nothing
 * listens on, and XDG_RUNTIME_DIR is changed and restored to steer the channel folder.
 */
#include "app/modmain.h"
#include "app/windowcontrols.h"
#include "support/testsupport.h"
#include "ui/dialogs/formsgx.h"
#include "ui/form/controlfactory.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A new UUID per call keeps each test's channel apart from the others and from any running copy.
// Id128 writes it as 32 hex digits without braces or dashes, which keeps the path short.
QString uniqueKey()
{
    return QStringLiteral("tarvo-test-") + QUuid::createUuid().toString(QUuid::Id128);
}

class ModMainTest : public ::testing::Test
{
protected:
    void SetUp() override { app::registerWindowControls(m_factory); }

    // A copy whose channel is at path starts and shows no refusal.
    void expectStartsWithoutRefusal(const QString &path)
    {
        QWidget window;
        app::ModMain mod(m_factory, path);
        bool refused = false;
        mod.setSystemMessageHook([&](const QString &, const QString &) { refused = true; });
        EXPECT_TRUE(mod.CheckSingleInstance(&window));
        EXPECT_FALSE(refused);
    }

    form::ControlFactory m_factory;
};

TEST_F(ModMainTest, ASecondCopyIsRefusedAndBringsTheFirstToTheFront)
{
    const QString key = uniqueKey();
    QWidget firstWindow;
    firstWindow.setWindowTitle(QStringLiteral("Tarvo网络资源下载 v1.2.0108"));
    app::ModMain first(m_factory, key);
    // The first copy passes the check and starts listening on the key's channel.
    ASSERT_TRUE(first.CheckSingleInstance(&firstWindow));
    int activations = 0;
    // Counts the activation requests the first copy receives from later copies.
    QObject::connect(&first, &app::ModMain::activationRequested, [&] { ++activations; });
    // Minimized, so that the restore can be seen in the checks below.
    firstWindow.showMinimized();

    QWidget secondWindow;
    secondWindow.setWindowTitle(QStringLiteral("Tarvo网络资源下载 v1.2.0108"));
    app::ModMain second(m_factory, key);
    QStringList shown;
    second.setSystemMessageHook([&](const QString &text, const QString &title) { shown << text << title; });
    EXPECT_FALSE(second.CheckSingleInstance(&secondWindow));
    // Exactly one message is shown, recorded as its text and then its title.
    EXPECT_EQ(shown, QStringList({QStringLiteral("软件已在运行..."), QStringLiteral("提示")}));
    // The refused copy clears its window's caption and leaves the window hidden.
    EXPECT_EQ(secondWindow.windowTitle(), QString());
    EXPECT_FALSE(secondWindow.isVisible());

    // The activation request arrives over the socket asynchronously, so events are processed in 20
    // ms slices for up to five seconds until it does.
    QElapsedTimer wait;
    wait.start();
    while (activations == 0 && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // One request arrives, and the first window is shown and no longer minimized.
    EXPECT_EQ(activations, 1);
    EXPECT_TRUE(firstWindow.isVisible());
    EXPECT_FALSE(firstWindow.isMinimized());
}

TEST_F(ModMainTest, TheSocketOfACopyThatDiedDoesNotLockTheUserOut)
{
    // A socket file nobody listens on, as a crashed copy leaves it.
    // (a short folder: socket paths are limited to about 100 bytes)
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + QStringLiteral("/tarvo");
    // Binding an AF_UNIX socket and closing it without listen leaves its file on disk, and any
    // connect to it is refused.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    // Requiring the path to be strictly shorter than sun_path leaves room for a terminating zero,
    // which the zeroed address already holds after the copied bytes.
    ASSERT_LT(size_t(native.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(path));

    // A leftover socket must not count as a running copy.
    expectStartsWithoutRefusal(path);
}

TEST_F(ModMainTest, TheChannelLivesInAFolderOnlyTheUserCanEnter)
{
    // The scope guard puts the variable back on every way out of the test, including an ASSERT
    // that leaves it early.
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const auto restore = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", savedRuntime); });
    QTemporaryDir shared;
    ASSERT_TRUE(shared.isValid());
    // Others may read, write and enter this folder, so it must not be used as the channel folder.
    QFile::setPermissions(shared.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                             | QFile::ExeOther | QFile::WriteOther);
    // The fallback folder is the temporary folder plus the user's numeric id.
    const QString own = QDir::tempPath() + QStringLiteral("/tarvo-") + QString::number(::getuid());

    struct Case
    {
        const char *name;
        QByteArray runtime;
        QString folder;
    };
    // A runtime folder is used, cleaned of redundant separators, only when it is absolute and
    // closed to others. No folder, a folder others may enter and a relative folder all lead to the
    // fallback.
    const Case cases[] = {
        {"the runtime folder", savedRuntime, QDir::cleanPath(QString::fromLocal8Bit(savedRuntime))},
        {"no runtime folder", QByteArray(), own},
        {"a runtime folder others may enter", QFile::encodeName(shared.path()), own},
        {"a relative runtime folder", QByteArrayLiteral("run"), own},
    };
    for (const Case &c : cases) {
        qputenv("XDG_RUNTIME_DIR", c.runtime);
        // instanceFolder reads the variable each time it is called, so each case sees its own
        // value.
        EXPECT_EQ(app::ModMain::instanceFolder(), c.folder) << c.name;
        app::ModMain mod(m_factory, uniqueKey());
        EXPECT_TRUE(mod.instancePath().startsWith(c.folder + QLatin1Char('/'))) << c.name;
        QFileInfo folder(c.folder);
        // Whichever folder is chosen has no group or other permission bits.
        EXPECT_EQ(folder.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther | QFile::ReadGroup
                                          | QFile::WriteGroup | QFile::ExeGroup),
                  QFile::Permissions()) << c.name;
        QWidget window;
        EXPECT_TRUE(mod.CheckSingleInstance(&window)) << c.name;
        // Once the check has passed, the channel's socket file exists inside that folder.
        EXPECT_TRUE(QFileInfo(mod.instancePath()).exists()) << c.name; // it listens there
    }
}

TEST_F(ModMainTest, AChannelThatCannotBeOpenedIsNoRefusal)
{
    // Something that is not a socket sits where the channel would be: nobody answers there and
    // nobody can listen there, so no copy runs; this one must start (without the channel).
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + QStringLiteral("/taken");
    // A non-empty folder sits at the channel path. Removing a folder fails while it holds
    // anything, so the channel can neither be reached nor created there.
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
    expectStartsWithoutRefusal(path);
}

TEST_F(ModMainTest, QtsOwnTextsSpeakChinese)
{
    // Returns true once Qt's catalogs are installed.
    ASSERT_TRUE(app::ModMain::installQtTranslations());
    // The text field's context menu and the folder picker's buttons.
    EXPECT_NE(QCoreApplication::translate("QLineEdit", "&Undo"), QStringLiteral("&Undo"));
    EXPECT_NE(QCoreApplication::translate("QLineEdit", "Select All"), QStringLiteral("Select All"));
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
}

TEST_F(ModMainTest, ShowMessageBoxHandsTheCallToTheMessageBox)
{
    app::ModMain mod(m_factory, uniqueKey());
    QWidget main;
    main.setWindowTitle(QStringLiteral("Tarvo网络资源下载 v1.2.0108"));
    // The main window is handed to ModMain before any box is shown.
    mod.setMainWindow(&main);

    // The real box, closed by its OK button.
    QString prompt, caption;
    // The box runs its own modal loop, so this timer fires inside ShowMessageBox. An assertion
    // failing here only leaves the lambda, and the box would then stay open.
    QTimer::singleShot(50, [&] {
        auto *box = qobject_cast<dialogs::ForMsgx *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        prompt = box->lbText()->text();
        caption = box->windowTitle();
        // Presses the box's first button, which closes it and ends the call.
        box->cmdButton_Click(0);
    });
    // flags is passed by reference, and ShowMessageBox writes 0 back into it.
    qint32 flags = 16;
    // With the first button pressed, the call returns 1, and the box showed the given prompt and
    // caption.
    EXPECT_EQ(mod.ShowMessageBox(QStringLiteral("请选择下载类别!"), flags, QStringLiteral("错误提示"), nullptr), 1);
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(prompt, QStringLiteral("请选择下载类别!"));
    EXPECT_EQ(caption, QStringLiteral("错误提示"));
}

} // namespace
