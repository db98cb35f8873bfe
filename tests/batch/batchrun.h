/*
 * Helpers for end-to-end tests of the batch program: they start the tarvo-batch executable as a
 * child process, either to completion with its captured output or until a given text shows up on
 * its standard output. Both paths give the child the runner's environment with TARVO_SITE removed.
 * BatchTest adds a scratch folder under the build directory to the demo-site fixture.
 */
#pragma once

// Runs the built tarvo-batch against a local site, for the batch program's end-to-end tests.

#include "support/demositetest.h"
#include "support/testsupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

namespace batchtest {

// Result of one finished run; exitCode stays -1 when the run timed out or the process crashed, so
// a test cannot mistake either for a real exit code.
struct BatchRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

inline QProcessEnvironment environment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removing TARVO_SITE keeps a value set in the runner's own environment from reaching the
    // child.
    env.remove(QStringLiteral("TARVO_SITE"));
    return env;
}

inline BatchRun runBatch(const QStringList &arguments, const QString &workingDirectory = QString())
{
    QProcess process;
    process.setProcessEnvironment(environment());
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(QStringLiteral(TARVO_BATCH), arguments);
    BatchRun run;
    // After 60 s the process is killed and reaped before returning, and the run comes back with
    // exitCode -1 and empty out and err.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A crash also maps to -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Starts tarvo-batch and reads its output until it holds the text (or 25 s have passed).
inline QByteArray startUntil(QProcess &process, const QStringList &arguments, const QString &text)
{
    process.setProcessEnvironment(environment());
    process.start(QStringLiteral(TARVO_BATCH), arguments);
    process.waitForStarted();
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    // The loop ends when the text is found, after 25 s, or once the process leaves Running. The
    // process is left running for the caller.
    while (!out.contains(text.toUtf8()) && clock.elapsed() < 25000 && process.state() == QProcess::Running) {
        process.waitForReadyRead(100);
        out += process.readAllStandardOutput();
    }
    return out;
}

class BatchTest : public testsupport::DemoSiteTest
{
protected:
    // A fresh folder per test under the build directory, removed with the fixture.
    QTemporaryDir m_dir{testsupport::buildDir() + QStringLiteral("/batch-XXXXXX")};
};

} // namespace batchtest
