// tarvo-batch: the crawl without a window. Downloads one category of the site into a folder
// and prints what the window would show.
//
// Exit status: 0 every download succeeded; 1 a download failed, the crawl was stopped
// (Ctrl-C) or the category page could not be loaded; 2 bad input.

#include "app/batchview.h"
#include "crawl/crawler.h"
#include "crawl/crawltexts.h"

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
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

const char kUsage[] =
    "Usage: tarvo-batch --category CATEGORY --save DIR [--site URL]\n"
    "\n"
    "Downloads every source package and preview image of one category of the site into DIR,\n"
    "one folder per sub-category, and prints the status, the log lines and the progress.\n"
    "\n"
    "  --category CATEGORY  PHP, VB, Asp, DotNet, JSP, Delphi, VC, Java, CSharp, game or Book\n"
    "  --save DIR           the save folder (created when missing)\n"
    "  --site URL           the site root; default: $TARVO_SITE, else http://127.0.0.1:8680\n"
    "  --help               this text\n"
    "  --version            the program's version\n"
    "\n"
    "Ctrl-C stops the crawl as the Stop button does.\n"
    "Exit status: 0 all downloads succeeded, 1 a download failed, the crawl was stopped or\n"
    "the category page could not be loaded, 2 bad input.\n";

struct Options
{
    QString category;
    QString save;
    bool help = false;
    bool version = false;
    QString error;
};

Options parse(const QStringList &arguments)
{
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        QString name = argument;
        QString value;
        bool hasValue = false;
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        if (argument.startsWith(QLatin1String("--")) && equals > 0) {
            name = argument.left(equals);
            value = argument.mid(equals + 1);
            hasValue = true;
        }
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            options.help = true;
        } else if (name == QLatin1String("--version")) {
            options.version = true;
        } else if (name == QLatin1String("--category") || name == QLatin1String("--save")
                   || name == QLatin1String("--site")) {
            if (!hasValue) {
                if (i + 1 >= arguments.size()) {
                    options.error = name + QStringLiteral(" needs a value");
                    return options;
                }
                value = arguments.at(++i);
            }
            if (name == QLatin1String("--category"))
                options.category = value;
            else if (name == QLatin1String("--save"))
                options.save = value;
            // --site is read by the crawl's own site-root rule.
        } else {
            options.error = QStringLiteral("unknown argument: ") + argument;
            return options;
        }
    }
    return options;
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

} // namespace

int main(int argc, char **argv)
{
    // No GUI here: the plain Unix event dispatcher is cheaper than GLib's for the many
    // short pumps of a crawl.
    if (qEnvironmentVariableIsEmpty("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const Options options = parse(arguments);
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "tarvo-batch: %s\n%s", options.error.toUtf8().constData(), kUsage);
        return 2;
    }
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (options.version) {
        std::printf("tarvo-batch %s\n", TARVO_VERSION_TEXT);
        return 0;
    }

    const QString siteRoot = crawl::Crawler::siteRootFromArguments(arguments);
    BatchView view(options.category, absoluteSaveFolder(options.save), stdout, stderr, isatty(STDOUT_FILENO) == 1);
    crawl::Crawler crawler(view, siteRoot);
    view.printLine(QStringLiteral("site: ") + siteRoot);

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
        view.printLine(QStringLiteral(u"下载成功: %1  下载失败: %2").arg(crawler.succeeded()).arg(crawler.failed()));
        if (crawler.categoryPageFailed()) {
            // Nothing was there to download: not a success.
            view.printLine(QStringLiteral("the category page could not be loaded from ") + siteRoot);
            return 1;
        }
        return crawler.failed() == 0 ? 0 : 1;
    default:
        view.printLine(QStringLiteral(u"下载成功: %1  下载失败: %2").arg(crawler.succeeded()).arg(crawler.failed()));
        return 1;
    }
}
