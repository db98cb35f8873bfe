// tarvo-batch: the crawl without a window. Downloads one category of the site into a folder
// and prints what the window would show.
//
// Exit status: 0 every download succeeded; 1 a download failed, the crawl was stopped
// (Ctrl-C, SIGTERM, SIGHUP) or found nothing to download; 2 bad input, or the save folder is
// in use by another run.

#include "app/batchview.h"
#include "crawl/crawler.h"
#include "crawl/crawltexts.h"
#include "net/wininetdown.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <csignal>
#include <limits>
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

const char kUsage[] =
    "Usage: tarvo-batch --category CATEGORY --save DIR [--site URL] [--max-filesize SIZE]\n"
    "\n"
    "Downloads every source package and preview image of one category of the site into DIR,\n"
    "one folder per sub-category, and prints the status, the log lines and the progress.\n"
    "\n"
    "  --category CATEGORY  PHP, VB, Asp, DotNet, JSP, Delphi, VC, Java, CSharp, game or Book\n"
    "  --save DIR           the save folder (created when missing)\n"
    "  --site URL           the site root; default: $TARVO_SITE, else http://127.0.0.1:8680\n"
    "  --max-filesize SIZE  largest package or image to save, in bytes or with a suffix k, M\n"
    "                       or G (1024-based, any letter case); a larger one fails and leaves\n"
    "                       no file; 0 (the default) sets no cap\n"
    "  --help               this text\n"
    "  --version            the program's version\n"
    "\n"
    "Ctrl-C, SIGTERM and SIGHUP stop the crawl as the Stop button does. One run at a time\n"
    "uses a save folder. Text from the site is printed with its control characters replaced.\n"
    "Exit status: 0 all downloads succeeded, 1 a download failed, the crawl was stopped or\n"
    "found nothing to download, 2 bad input or the save folder is in use by another run.\n";

struct Options
{
    QString category;
    QString save;
    qint64 maxFileSize = 0;
    bool help = false;
    bool version = false;
    QString error;
};

// A size as curl's --max-filesize takes it: a whole number of bytes, or with a suffix k, M or
// G (1024-based, either letter case). False for anything else or a size beyond 63 bits.
bool parseSize(const QString &text, qint64 &bytes)
{
    QString digits = text.trimmed();
    int shift = 0;
    if (!digits.isEmpty()) {
        switch (digits.back().toLower().unicode()) {
        case 'k': shift = 10; break;
        case 'm': shift = 20; break;
        case 'g': shift = 30; break;
        default: break;
        }
        if (shift != 0)
            digits.chop(1);
    }
    if (digits.isEmpty())
        return false;
    for (const QChar c : std::as_const(digits)) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    if (!ok || value > (std::numeric_limits<qint64>::max() >> shift))
        return false;
    bytes = value << shift;
    return true;
}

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
                   || name == QLatin1String("--site") || name == QLatin1String("--max-filesize")) {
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
            else if (name == QLatin1String("--max-filesize") && !parseSize(value, options.maxFileSize)) {
                options.error = QStringLiteral("--max-filesize: not a size: ") + value;
                return options;
            }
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
    crawler.wd().setMaxFileSize(options.maxFileSize);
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
        return crawler.failed() == 0 ? 0 : 1;
    case crawl::Crawler::Outcome::NothingFound:
        // Nothing was there to download: not a success.
        view.printLine(QStringLiteral(u"下载成功: 0  下载失败: 0"));
        view.printLine(QStringLiteral("nothing found at ") + siteRoot + QStringLiteral(": ")
                       + crawler.nothingFoundReason());
        return 1;
    default:
        view.printLine(QStringLiteral(u"下载成功: %1  下载失败: %2").arg(crawler.succeeded()).arg(crawler.failed()));
        return 1;
    }
}
