#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#ifdef TARVO_TEST_FONTS
#include "ui/gdi/fontsubstitutions.h"
#endif

// Every test program owns one QApplication, like the real programs: widget tests and
// event-pumping engine tests then need no set-up of their own.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString dir = QDir::tempPath() + QStringLiteral("/tarvo-test-runtime");
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir.toLocal8Bit());
    }
    // The programs' settings of a test run stay in the build folder, never the user's own, one
    // folder per test process (tests run in parallel).
    QDir().mkpath(QStringLiteral(TARVO_TEST_CONFIG_DIR));
    QTemporaryDir config(QStringLiteral(TARVO_TEST_CONFIG_DIR) + QStringLiteral("/run-XXXXXX"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
#ifdef TARVO_TEST_FONTS
    gdi::registerFontSubstitutions();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
