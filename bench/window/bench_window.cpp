// The window against the batch program: the main window (offscreen, as a process of its own)
// crawls one category of the demo site's large profile (about 1500 resources) and tarvo-batch
// crawls the same category of the same site, in alternating runs, so that each one's time and
// peak memory are its own. While the window crawls, a second thread posts an event to the user
// interface thread every few milliseconds and the window's process records how late each one
// is handled: the time a click or a key waits during the crawl (measured first while the window
// idles, to show the machine's own floor). Prints the median time ratio (the window's crawl from
// Start to its end / the batch program's run), the window's peak memory and its worst
// posted-event delay, each with its bar.
//
// Usage: bench_window [--runs N (3)] [--category NAME (VB)] [--dir FOLDER (beside the program)]
// With BENCH_WINDOW_TRACE set, every event handled more than 40 ms late is printed with the
// status line of that moment.

#include "support/benchoptions.h"
#include "support/benchprocess.h"

#include "app/formain.h"
#include "app/modmain.h"
#include "app/windowcontrols.h"
#include "crawl/crawler.h"
#include "ui/form/controlfactory.h"
#include "ui/gdi/fontsubstitutions.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QListWidget>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using bench::median;
using bench::RunResult;
using bench::runProcess;

constexpr double kRatioBar = 1.2;
constexpr double kPeakBarMiB = 128.0;
constexpr double kDelayBarMs = 50.0;
constexpr int kPostEveryMs = 10;
constexpr int kIdleProbeMs = 1500;

// An event that carries the moment it was posted.
class StampEvent : public QEvent
{
public:
    static QEvent::Type type()
    {
        static const int t = QEvent::registerEventType();
        return QEvent::Type(t);
    }
    explicit StampEvent(qint64 postedNs) : QEvent(type()), m_postedNs(postedNs) {}
    qint64 postedNs() const { return m_postedNs; }

private:
    qint64 m_postedNs;
};

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Receives the stamped events on the user interface thread and keeps the worst delay.
class DelayProbe : public QObject
{
public:
    qint64 worstNs = 0;
    qint64 count = 0;
    std::function<QString()> trace;
    bool event(QEvent *e) override
    {
        if (e->type() != StampEvent::type())
            return QObject::event(e);
        const qint64 delay = nowNs() - static_cast<StampEvent *>(e)->postedNs();
        worstNs = std::max(worstNs, delay);
        if (delay > 40000000 && qEnvironmentVariableIsSet("BENCH_WINDOW_TRACE"))
            std::fprintf(stderr, "late %.1f ms at %s\n", delay / 1e6, qPrintable(trace ? trace() : QString()));
        ++count;
        return true;
    }
};

// The window's side: builds the program's main window offscreen, presses Start with the
// category and the save folder filled in, and writes its figures to the report file when the
// crawl is over.
int runWindow(int argc, char **argv, const QString &site, const QString &category, const QString &save,
              const QString &report)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    gdi::registerFontSubstitutions();
    form::ControlFactory factory;
    app::registerWindowControls(factory);
    app::ModMain mod(factory, QStringLiteral("tarvo-bench-window-%1").arg(::getpid()));
    mod.setMessageBoxHook([](const QString &, qint32 &, const QString &, QWidget *) { return qint32(1); });
    app::ForMain window(mod, factory, site);
    if (!window.load())
        return 3;
    window.show();
    window.ComSort()->setText(category);
    window.savePath()->setText(save);

    DelayProbe probe;
    probe.trace = [&window] { return window.labMessage()->text(); };
    std::atomic<bool> posting{true};
    std::thread poster([&] {
        while (posting) {
            QCoreApplication::postEvent(&probe, new StampEvent(nowNs()));
            std::this_thread::sleep_for(std::chrono::milliseconds(kPostEveryMs));
        }
    });
    // The machine's own floor first: the same probe while the window idles.
    qint64 idleWorstNs = 0;
    QElapsedTimer clock;
    QTimer::singleShot(kIdleProbeMs, &window, [&] {
        idleWorstNs = probe.worstNs;
        probe.worstNs = 0;
        probe.count = 0;
        clock.start();
        window.cmbStart_Click(0); // returns when the crawl is over
        const qint64 elapsedMs = clock.elapsed();
        posting = false;
        QFile out(report);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            out.write(QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                          .arg(elapsedMs)
                          .arg(probe.worstNs / 1e6, 0, 'f', 2)
                          .arg(probe.count)
                          .arg(window.visibleList(crawl::CrawlList::OK)->count())
                          .arg(window.visibleList(crawl::CrawlList::NG)->count())
                          .arg(idleWorstNs / 1e6, 0, 'f', 2)
                          .toUtf8());
        }
        QCoreApplication::exit(window.crawler()->lastOutcome() == crawl::Crawler::Outcome::Finished ? 0 : 1);
    });
    const int code = application.exec();
    posting = false;
    poster.join();
    return code;
}

} // namespace

int main(int argc, char **argv)
{
    // bench_window --window SITE CATEGORY SAVE REPORT: the window's process.
    if (argc == 6 && !std::strcmp(argv[1], "--window"))
        return runWindow(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                         QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]));

    QCoreApplication app(argc, argv);
    const bench::Options options = bench::parseOptions(argc, argv, QStringLiteral("bench-window"));
    const int runs = options.runs;
    const std::string category = options.category;
    const QString dir = options.dir;
    // The window keeps its settings where a run of this benchmark cannot touch the user's own.
    QDir().mkpath(dir + QStringLiteral("/config"));
    qputenv("XDG_CONFIG_HOME", (dir + QStringLiteral("/config")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = dir + QStringLiteral("/runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    }
    const std::string self = QCoreApplication::applicationFilePath().toStdString();

    pid_t sitePid = 0;
    const std::string root = bench::startSite(TARVO_DEMO_SITE, {"--profile", "large"}, &sitePid);
    if (root.empty()) {
        std::fprintf(stderr, "bench_window: the demo site did not start\n");
        return 1;
    }
    std::printf("demo site (large profile) at %s, category %s\n", root.c_str(), category.c_str());

    std::vector<double> ratios;
    long peakKiB = 0;
    double worstDelayMs = 0;
    double worstIdleMs = 0;
    bool allFinished = true;
    for (int run = 0; run < runs; ++run) {
        const QString windowDir = dir + QStringLiteral("/window");
        const QString batchDir = dir + QStringLiteral("/batch");
        const QString report = dir + QStringLiteral("/window-report.txt");
        QDir(windowDir).removeRecursively();
        QDir(batchDir).removeRecursively();
        QFile::remove(report);
        const RunResult window = runProcess({self, "--window", root, category, windowDir.toStdString() + "/",
                                             report.toStdString()},
                                            bench::Output::Discard);
        const RunResult batch = runProcess({TARVO_BATCH, "--category", category, "--save",
                                            batchDir.toStdString() + "/", "--site", root},
                                           bench::Output::Discard);
        QFile in(report);
        double delayMs = -1, idleDelayMs = -1;
        long posted = 0, ok = 0, ng = 0, elapsedMs = 0;
        if (in.open(QIODevice::ReadOnly))
            std::sscanf(in.readAll().constData(), "%ld %lf %ld %ld %ld %lf", &elapsedMs, &delayMs, &posted, &ok, &ng,
                        &idleDelayMs);
        allFinished = allFinished && window.ok() && delayMs >= 0;
        peakKiB = std::max(peakKiB, window.peakKiB);
        worstDelayMs = std::max(worstDelayMs, delayMs);
        // The window's crawl, from Start to its end (its start-up and the idle probe left out);
        // the batch program's whole run.
        const double windowSeconds = elapsedMs / 1000.0;
        const double ratio = batch.seconds > 0 && elapsedMs > 0 ? windowSeconds / batch.seconds : 0;
        worstIdleMs = std::max(worstIdleMs, idleDelayMs);
        ratios.push_back(ratio);
        std::printf("run %d: window %.2f s (exit %d, peak %.1f MiB, %ld ok / %ld failed lines, worst delay %.1f ms "
                    "of %ld posted events), tarvo-batch %.2f s (exit %d, peak %.1f MiB), ratio %.3f\n",
                    run + 1, windowSeconds, window.exitCode, window.peakKiB / 1024.0, ok, ng, delayMs, posted,
                    batch.seconds, batch.exitCode, batch.peakKiB / 1024.0, ratio);
        std::fflush(stdout);
    }

    kill(sitePid, SIGTERM);
    waitpid(sitePid, nullptr, 0);

    const double ratio = median(ratios);
    const double peakMiB = peakKiB / 1024.0;
    const bool ratioOk = ratio <= kRatioBar, peakOk = peakMiB <= kPeakBarMiB, delayOk = worstDelayMs <= kDelayBarMs;
    std::printf("\nmedian ratio window / tarvo-batch: %.3f (bar %.1f) %s\n", ratio, kRatioBar, ratioOk ? "PASS" : "FAIL");
    std::printf("window peak memory: %.1f MiB (bar %.0f MiB) %s\n", peakMiB, kPeakBarMiB, peakOk ? "PASS" : "FAIL");
    std::printf("worst posted-event delay during the crawl: %.1f ms (bar %.0f ms) %s; while idle: %.1f ms\n",
                worstDelayMs, kDelayBarMs, delayOk ? "PASS" : "FAIL", worstIdleMs);
    if (!allFinished)
        std::printf("a window run did not finish its crawl: FAIL\n");
    return ratioOk && peakOk && delayOk && allFinished ? 0 : 1;
}
