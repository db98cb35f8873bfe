/*
 * Turns tarvo-batch's argument list into the public fields of BatchOptions and supplies the help
 * text main prints. parse reads each option once, checks ranges and pairs of options that exclude
 * each other, and stops at the first problem, leaving its message in m_error for errorText. A
 * field whose option is absent keeps the value it had before parse. Because any failed check
 * returns false before main looks at help or version, a bad option alongside --help still ends
 * with the error.
 */
#include "app/batchoptions.h"

#include "crawl/crawler.h"

#include <QCommandLineParser>

#include <cmath>
#include <limits>

namespace {

// Upper bounds of the numbers the command line takes: beyond them a value is a typing error.
constexpr int kMaxRetries = 100;
// Shared bound for --retry-delay and --wait through parseSeconds; their error texts spell out 3600
// themselves, so changing this value also means changing those texts.
constexpr double kMaxSeconds = 3600;

// The only description of the options: the parser's options below are built with empty
// descriptions, so this text must be kept in step with the names and ranges parse accepts.
const char kHelp[] =
    "Usage: tarvo-batch --category CATEGORY --save DIR [OPTION]...\n"
    "\n"
    "Downloads every source package and preview image of one category of the site into DIR,\n"
    "one folder per sub-category. A download archive in DIR (.tarvo.sqlite) records every\n"
    "resource, so a later run into the same folder fetches only what is new: a resource the\n"
    "archive records as complete, whose files are still there with their recorded sizes, is\n"
    "skipped without a request.\n"
    "\n"
    "  --category CATEGORY    PHP, VB, Asp, DotNet, JSP, Delphi, VC, Java, CSharp, game or Book\n"
    "                         example: --category PHP\n"
    "  --save DIR             the save folder (created when missing)\n"
    "                         example: --save ~/Downloads/php/\n"
    "  --site URL             the site root; default: $TARVO_SITE, else http://127.0.0.1:8680\n"
    "                         example: --site http://127.0.0.1:8680\n"
    "  --max-filesize SIZE    largest package or image to save, in bytes or with a suffix k, M\n"
    "                         or G (1024-based, any letter case); a larger one fails and leaves\n"
    "                         no file; 0 (the default) sets no cap\n"
    "                         example: --max-filesize 50M\n"
    "  --retries N            tries a listing page, resource page, package or image again up\n"
    "                         to N times (0 to 100, default 3) after a transient failure: a\n"
    "                         refused or reset connection, a time-out, a body cut short or\n"
    "                         too slow, HTTP 5xx or 429; never after another 4xx. Each retry\n"
    "                         prints one line. A cut body resumes where it ended when the\n"
    "                         server can send the rest of the same file (Range, If-Range).\n"
    "                         example: --retries 5\n"
    "  --retry-delay SECONDS  the first wait before a retry (default 1); each further retry\n"
    "                         waits twice as long, up to 60 s, with random jitter (half to\n"
    "                         all of it); a server's Retry-After replaces it, up to 60 s\n"
    "                         example: --retry-delay 0.5\n"
    "  --force                downloads every resource again, also those the archive records\n"
    "                         as complete\n"
    "                         example: --force\n"
    "  --retry-failed         works only on the resources the archive records as failed (or\n"
    "                         begun by a run that was killed)\n"
    "                         example: --retry-failed\n"
    "  --report FILE          writes one JSON object per resource of the run (JSON Lines) with\n"
    "                         the archive's fields and whether it was skipped\n"
    "                         example: --report php.jsonl\n"
    "  --wait SECONDS         waits this long before every request to the site but the first\n"
    "                         (0 to 3600, fractions allowed), for sites that ask for it\n"
    "                         example: --wait 1.5\n"
    "  --jobs N               up to N requests to the site at once (1 to 16, default 1): the\n"
    "                         resource pages, packages and images of several resources load\n"
    "                         side by side over N connections. Files and names are those of a\n"
    "                         run with --jobs 1; each finished file prints one line as it ends,\n"
    "                         and the live line shows the active transfers, the files done of\n"
    "                         all and the speed. --wait then applies to each job.\n"
    "                         example: --jobs 8\n"
    "  --limit-rate RATE      caps the rate of the whole run (pages, packages and images) in\n"
    "                         bytes per second, or with a suffix k, M or G (1024-based)\n"
    "                         example: --limit-rate 200k\n"
    "  -v, --verbose          prints every status step, as the window's status line shows it\n"
    "                         example: --verbose\n"
    "  -q, --quiet            prints only failures and the summary\n"
    "                         example: --quiet\n"
    "  -h, --help             this text\n"
    "  --version              the program's version\n"
    "\n"
    "Without --verbose or --quiet the program prints one line per finished file and the\n"
    "summary; on a terminal a live line at the bottom shows the current transfer.\n"
    "Ctrl-C, SIGTERM and SIGHUP stop the crawl as the Stop button does. One run at a time\n"
    "uses a save folder. Text from the site is printed with its control characters replaced.\n"
    "Exit status: 0 all downloads succeeded, 1 a download failed, the crawl was stopped or\n"
    "found nothing to download, 2 bad input or the save folder is in use by another run.\n";

bool parseSeconds(const QString &text, double &seconds)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0 || value > kMaxSeconds)
        return false;
    seconds = value;
    return true;
}

} // namespace

// Decoded as UTF-8 so any non-ASCII text in kHelp comes out intact.
QString BatchOptions::helpText()
{
    return QString::fromUtf8(kHelp);
}

// A plain count of bytes with an optional 1024-based suffix in any letter case. For example, "50M"
// gives shift 20 and digits "50", so bytes = 50 << 20 = 52428800. "0" is accepted and yields 0. On
// failure bytes is left as it was.
bool BatchOptions::parseSize(const QString &text, qint64 &bytes)
{
    QString digits = text.trimmed();
    int shift = 0;
    if (!digits.isEmpty()) {
        // Only the last character can be a suffix, so "5kb" keeps its "b" and then fails the digit
        // test.
        switch (digits.back().toLower().unicode()) {
        case 'k': shift = 10; break;
        case 'm': shift = 20; break;
        case 'g': shift = 30; break;
        default: break;
        }
        if (shift != 0)
            digits.chop(1);
    }
    // Empty input, or a suffix alone such as "k", has no digits to read.
    if (digits.isEmpty())
        return false;
    // Only ASCII digits may remain, so a sign, an inner space, a fraction or a second suffix is
    // refused before toLongLong sees the text.
    for (const QChar c : std::as_const(digits)) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    // Rejects a count that would overflow once shifted. max >> 30 is 8589934591, so "8589934592G"
    // fails while "8589934591G" passes; ok is false when the digits alone exceed qint64.
    if (!ok || value > (std::numeric_limits<qint64>::max() >> shift))
        return false;
    bytes = value << shift;
    return true;
}

bool BatchOptions::parse(const QStringList &arguments)
{
    // parse is used rather than process, so the parser never prints or exits on its own; every
    // outcome comes back through the return value and m_error.
    QCommandLineParser parser;
    // A value name makes each of these options take an argument; the empty descriptions are never
    // shown, since kHelp is printed instead.
    const QCommandLineOption categoryOption(QStringLiteral("category"), QString(), QStringLiteral("CATEGORY"));
    const QCommandLineOption saveOption(QStringLiteral("save"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption siteOption(QStringLiteral("site"), QString(), QStringLiteral("URL"));
    const QCommandLineOption maxSizeOption(QStringLiteral("max-filesize"), QString(), QStringLiteral("SIZE"));
    const QCommandLineOption retriesOption(QStringLiteral("retries"), QString(), QStringLiteral("N"));
    const QCommandLineOption retryDelayOption(QStringLiteral("retry-delay"), QString(), QStringLiteral("SECONDS"));
    const QCommandLineOption forceOption(QStringLiteral("force"), QString());
    const QCommandLineOption retryFailedOption(QStringLiteral("retry-failed"), QString());
    const QCommandLineOption reportOption(QStringLiteral("report"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption waitOption(QStringLiteral("wait"), QString(), QStringLiteral("SECONDS"));
    const QCommandLineOption limitRateOption(QStringLiteral("limit-rate"), QString(), QStringLiteral("RATE"));
    const QCommandLineOption jobsOption(QStringLiteral("jobs"), QString(), QStringLiteral("N"));
    const QCommandLineOption verboseOption({QStringLiteral("v"), QStringLiteral("verbose")}, QString());
    const QCommandLineOption quietOption({QStringLiteral("q"), QStringLiteral("quiet")}, QString());
    // --help and --version are plain options here, not the parser's built-in ones, so main decides
    // what to print and which exit status to use.
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption versionOption(QStringLiteral("version"), QString());
    parser.addOptions({categoryOption, saveOption, siteOption, maxSizeOption, retriesOption, retryDelayOption,
                       forceOption, retryFailedOption, reportOption, waitOption, limitRateOption, jobsOption, verboseOption,
                       quietOption, helpOption, versionOption});
    // Fails on an unknown option or an option missing its value; the parser's own message becomes
    // the error.
    if (!parser.parse(arguments)) {
        m_error = parser.errorText();
        return false;
    }
    // The program takes no bare words; only the first stray one is named in the message.
    if (!parser.positionalArguments().isEmpty()) {
        m_error = QStringLiteral("unexpected argument: ") + parser.positionalArguments().constFirst();
        return false;
    }
    help = parser.isSet(helpOption);
    version = parser.isSet(versionOption);
    category = parser.value(categoryOption);
    save = parser.value(saveOption);
    // The crawler's own rule resolves the site root from a two-item list: the program name and
    // "--site=" followed by the value, which is empty when --site is absent. What that rule does
    // with an empty value belongs to siteRootFromArguments.
    siteRoot = crawl::Crawler::siteRootFromArguments(
        {arguments.value(0), QStringLiteral("--site=") + parser.value(siteOption)});
    force = parser.isSet(forceOption);
    retryFailed = parser.isSet(retryFailedOption);
    // main maps force and retryFailed onto one archive mode, so both at once would have no
    // meaning.
    if (force && retryFailed) {
        m_error = QStringLiteral("--force and --retry-failed exclude each other");
        return false;
    }
    report = parser.value(reportOption);
    // Catches a form such as "--report=" that is set but names no file.
    if (parser.isSet(reportOption) && report.isEmpty()) {
        m_error = QStringLiteral("--report needs a file name");
        return false;
    }
    if (parser.isSet(verboseOption) && parser.isSet(quietOption)) {
        m_error = QStringLiteral("--verbose and --quiet exclude each other");
        return false;
    }
    // At most one of the two is set by this point, so the order of the tests does not matter.
    verbosity = parser.isSet(verboseOption) ? Verbosity::Verbose
        : parser.isSet(quietOption)         ? Verbosity::Quiet
                                            : Verbosity::Normal;
    // maxFileSize is written only when the option is given and valid; 0 passes through as the help
    // text's "no cap".
    if (parser.isSet(maxSizeOption) && !parseSize(parser.value(maxSizeOption), maxFileSize)) {
        m_error = QStringLiteral("--max-filesize: not a size: ") + parser.value(maxSizeOption);
        return false;
    }
    if (parser.isSet(retriesOption)) {
        bool ok = false;
        // retries is assigned before its range check; on failure parse returns false, so the
        // caller never uses the bad value.
        retries = parser.value(retriesOption).trimmed().toInt(&ok);
        if (!ok || retries < 0 || retries > kMaxRetries) {
            m_error = QStringLiteral("--retries: not a number from 0 to %1: ").arg(kMaxRetries) + parser.value(retriesOption);
            return false;
        }
    }
    if (parser.isSet(retryDelayOption) && !parseSeconds(parser.value(retryDelayOption), retryDelaySeconds)) {
        m_error = QStringLiteral("--retry-delay: not a number of seconds from 0 to 3600: ") + parser.value(retryDelayOption);
        return false;
    }
    if (parser.isSet(waitOption) && !parseSeconds(parser.value(waitOption), waitSeconds)) {
        m_error = QStringLiteral("--wait: not a number of seconds from 0 to 3600: ") + parser.value(waitOption);
        return false;
    }
    if (parser.isSet(jobsOption)) {
        bool ok = false;
        jobs = parser.value(jobsOption).trimmed().toInt(&ok);
        // The ceiling comes from the crawler, so the accepted range follows
        // crawl::Crawler::kMaxJobs rather than a number kept here.
        if (!ok || jobs < 1 || jobs > crawl::Crawler::kMaxJobs) {
            m_error = QStringLiteral("--jobs: not a number from 1 to %1: ").arg(crawl::Crawler::kMaxJobs) + parser.value(jobsOption);
            return false;
        }
    }
    // Unlike --max-filesize, a rate of 0 is refused even though parseSize accepts it. "200k" gives
    // 204800 bytes per second.
    if (parser.isSet(limitRateOption) && (!parseSize(parser.value(limitRateOption), limitRate) || limitRate <= 0)) {
        m_error = QStringLiteral("--limit-rate: not a rate: ") + parser.value(limitRateOption);
        return false;
    }
    return true;
}
