// tarvo-batch: the crawl without a window. Downloads one category of the site into a folder
// and prints what the window would show.
//
// Exit status: 0 every download succeeded; 1 a download failed, the crawl was stopped
// (Ctrl-C, SIGTERM, SIGHUP) or found nothing to download; 2 bad input, or the save folder is
// in use by another run.

#include "app/batchoptions.h"
#include "app/batchview.h"
#include "crawl/crawler.h"
#include "crawl/crawltexts.h"
#include "crawl/reportwriter.h"
#include "net/retrypolicy.h"
#include "net/wininetdown.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_interrupts = 0;

extern "C" void onInterrupt(int)
{
    g_interrupts = g_interrupts + 1;
}

void installInterruptHandler()
{
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // A closed terminal or a service manager stops the crawl as Ctrl-C does: the transfer
    // under way ends and the summary is still printed.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

// A relative save folder is taken relative to the working folder; a trailing "/" is kept.
QString absoluteSaveFolder(const QString &save)
{
    if (save.isEmpty() || QDir::isAbsolutePath(save))
        return save;
    QString absolute = QDir::current().absoluteFilePath(save);
    if (save.endsWith(QLatin1Char('/')) && !absolute.endsWith(QLatin1Char('/')))
        absolute += QLatin1Char('/');
    return absolute;
}

// The counts of the run; the skipped ones only when the archive let the run skip any.
QString summary(const crawl::Crawler &crawler)
{
    QString text = QStringLiteral(u"下载成功: %1  下载失败: %2").arg(crawler.succeeded()).arg(crawler.failed());
    if (crawler.skipped() > 0)
        text += QStringLiteral(u"  跳过: %1").arg(crawler.skipped());
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    // No GUI here: the plain Unix event dispatcher is cheaper than GLib's for the many
    // short pumps of a crawl.
    if (qEnvironmentVariableIsEmpty("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    BatchOptions options;
    if (!options.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "tarvo-batch: %s\nTry 'tarvo-batch --help' for more information.\n",
                     options.errorText().toUtf8().constData());
        return 2;
    }
    if (options.help) {
        std::fputs(BatchOptions::helpText().toUtf8().constData(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("tarvo-batch %s\n", TARVO_VERSION_TEXT);
        return 0;
    }

    const QString siteRoot = options.siteRoot;
    BatchView view(options.category, absoluteSaveFolder(options.save), stdout, stderr, isatty(STDOUT_FILENO) == 1,
                   options.verbosity);
    crawl::Crawler crawler(view, siteRoot);
    crawler.wd().setMaxFileSize(options.maxFileSize);
    crawler.setRetryPolicy(net::RetryPolicy(options.retries, int(options.retryDelaySeconds * 1000)));
    crawler.setArchiveMode(options.force         ? crawl::Crawler::ArchiveMode::Force
                           : options.retryFailed ? crawl::Crawler::ArchiveMode::OnlyFailed
                                                 : crawl::Crawler::ArchiveMode::Use);
    crawler.setRequestWait(int(options.waitSeconds * 1000));
    crawler.setJobs(options.jobs);
    crawler.setRateLimit(options.limitRate);
    crawl::ReportWriter report;
    if (!options.report.isEmpty()) {
        if (!report.open(options.report)) {
            std::fprintf(stderr, "tarvo-batch: --report: cannot write %s: %s\n", options.report.toUtf8().constData(),
                         report.errorText().toUtf8().constData());
            return 2;
        }
        crawler.setReport(&report);
    }
    view.printLine(QStringLiteral("site: ") + siteRoot, BatchView::Weight::Info);

    installInterruptHandler();
    int handled = 0;
    view.setPumpHook([&] {
        if (g_interrupts > handled) {
            handled = g_interrupts;
            if (crawler.IsRunning())
                crawler.cmbStart_Click(1);
        }
    });

    crawler.cmbStart_Click(0);
    view.finish();

    switch (crawler.lastOutcome()) {
    case crawl::Crawler::Outcome::Refused:
        return 2;
    case crawl::Crawler::Outcome::Finished:
        view.printLine(summary(crawler));
        return crawler.failed() == 0 ? 0 : 1;
    case crawl::Crawler::Outcome::NothingFound:
        // Nothing was there to download: not a success.
        view.printLine(QStringLiteral(u"下载成功: 0  下载失败: 0"));
        view.printLine(QStringLiteral("nothing found at ") + siteRoot + QStringLiteral(": ")
                       + crawler.nothingFoundReason());
        return 1;
    default:
        view.printLine(summary(crawler));
        return 1;
    }
}
