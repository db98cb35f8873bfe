/*
 * Runs the batch program as a child process, either against the demo site or against a LocalSite
 * that serves whatever page a lambda builds for a path. The checks cover its printed lines, its
 * exit status, the files in the save folder and the requests the site logged. Exit status 0 is a
 * full success; 1 means failed downloads, a cancelled run or nothing found; 2 marks bad input or a
 * save folder in use. The tests cover output on and off a terminal, retries, waits and rate
 * limits, option checks, the folder lock, size caps, signals, control characters in site text,
 * names that try to leave the save folder and very large categories.
 */
#include "batchrun.h"
#include "demoserver.h"
#include "sitemodel.h"
#include "support/demositetest.h"
#include "support/localsite.h"
#include "crawl/crawltexts.h"
#include "crawl/downloadarchive.h"
#include "crawl/savefolderlock.h"
#include "support/testsupport.h"

#include <httplib.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <thread>

namespace {

using namespace batchtest;
using testsupport::filesUnder;
using testsupport::holdsBytes;
using testsupport::holdsSiteBytes;
using testsupport::LocalSite;
using testsupport::linkPair;
using testsupport::q;

TEST_F(BatchTest, DownloadsACategoryAndPrintsWhatTheWindowShows)
{
    demosite::SiteSettings settings;
    // Twelve resources; their files are compared with the site model's bytes below.
    settings.categories["VB"] = demosite::CategorySettings{12, 2, true, {}};
    startSite(settings);
    const QString save = m_dir.path() + QStringLiteral("/vb/");
    const BatchRun run = runBatch({"--category", "VB", "--save", save, "--site", m_root, "--verbose"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty());
    // The output is a pipe here, so the program must not draw its carriage-return live line.
    EXPECT_FALSE(run.out.contains(QLatin1Char('\r'))); // no live line when the output is no terminal

    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The first line names the site, and the second is the status line of the category phase.
    EXPECT_EQ(lines.value(0), QStringLiteral("site: ") + m_root);
    EXPECT_EQ(lines.value(1), QStringLiteral(u"状态栏: 正在获取网站资源类别..."));
    for (const auto &sub : m_model->subcategories("VB"))
        EXPECT_TRUE(lines.contains(QStringLiteral(u"分类: ") + q(sub.title) + QLatin1Char(' ') + m_root + q(sub.path)));
    EXPECT_TRUE(lines.contains(QStringLiteral(u"网站软件总数:12")));
    EXPECT_TRUE(lines.contains(QStringLiteral(u"程序获取总数:12")));
    EXPECT_TRUE(lines.contains(QStringLiteral(u"总进度: 12/12")));
    EXPECT_TRUE(lines.contains(QStringLiteral(u"状态栏: No.7 下载结束...")));
    // The final status line is the one before last; the summary comes after it.
    EXPECT_EQ(lines.value(lines.size() - 2), QStringLiteral(u"状态栏: 下载任务已全部完成."));

    // One log line per download, as the lists get them, in the order of the downloads.
    const QRegularExpression logLine(QStringLiteral(u"^\\[\\d\\d:\\d\\d:\\d\\d\\](.*) (资源|图片)下载成功!$"));
    QStringList logged;
    for (const QString &line : lines) {
        const auto match = logLine.match(line);
        if (match.hasMatch())
            logged << match.captured(1) + QLatin1Char('|') + match.captured(2);
    }
    QStringList expected;
    QStringList files;
    // The expected order is, for each resource in the model's order, its package and then its
    // image, so the downloads must run in that order.
    for (const auto &r : m_model->resources("VB")) {
        expected << q(r.title) + QStringLiteral(u"|资源") << q(r.title) + QStringLiteral(u"|图片");
        const QString folder = q(m_model->subcategories("VB")[size_t(r.subcategory)].title) + QLatin1Char('/');
        files << folder + q(r.title) + QStringLiteral(".rar") << folder + q(r.title) + q(r.imagePath).right(4);
        EXPECT_TRUE(holdsSiteBytes(save + files[files.size() - 2], r.packageSize));
        EXPECT_TRUE(holdsBytes(save + files.last(), m_model->imageBytes(r)));
    }
    EXPECT_EQ(logged, expected);
    // The archive is the only file besides the downloads; the list is sorted for the comparison
    // with filesUnder.
    files << crawl::DownloadArchive::fileName(); // the download archive, and nothing else
    files.sort();
    EXPECT_EQ(filesUnder(save), files);
}

TEST_F(BatchTest, OnATerminalOneLiveLineStaysBelowThePrintedLines)
{
    // script(1) runs the program under a pseudo terminal; without it the test is skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
        GTEST_SKIP() << "no script(1) to give the program a terminal";
    demosite::SiteSettings settings;
    settings.categories["VB"] = demosite::CategorySettings{12, 2, true, {}};
    startSite(settings);
    // The paths are single-quoted because script hands the command to a shell.
    const QString command = QStringLiteral("'%1' --category VB --save '%2' --site %3")
                                .arg(QStringLiteral(TARVO_BATCH), m_dir.path() + QStringLiteral("/vb/"), m_root);
    QProcess process;
    process.setProcessEnvironment(environment());
    // -q suppresses script's own messages, -e returns the child's exit status, -c gives the
    // command, and /dev/null discards the typescript file.
    process.start(QStringLiteral("script"), {"-qec", command, "/dev/null"});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    // The terminal turns each line end into "\r\n".
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    // The live line is a carriage return, then ESC [K to erase the rest of the line, then the
    // current item.
    const QString live = QStringLiteral(u"\r\x1b[K当前: ");
    EXPECT_TRUE(out.contains(QStringLiteral(u"总进度: 12/12"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral(u"\n总进度: "))); // no plain progress lines on a terminal
    // Drawn again under every log line, and cleared for good before the summary.
    EXPECT_EQ(out.count(QStringLiteral(u"下载成功!\r\n") + live), 24);
    // A final erase comes before the summary, so no live line remains after it.
    EXPECT_TRUE(out.endsWith(QStringLiteral(u"\r\x1b[K下载成功: 24  下载失败: 0\r\n"))) << out.right(200).toStdString();
}

TEST_F(BatchTest, OffATerminalTheDefaultPrintsFinishedFilesAndQuietOnlyFailures)
{
    demosite::SiteSettings settings;
    // Three resources, the second without a package: 5 files succeed and 1 fails.
    settings.categories["VB"] = demosite::CategorySettings{3, 1, true, {{1, demosite::Fault::MissingPackage}}};
    startSite(settings);
    const QRegularExpression logLine(QStringLiteral(u"^\\[\\d\\d:\\d\\d:\\d\\d\\].* (资源|图片)下载(成功|失败)!$"));
    // Each case holds the extra option, the lines expected besides the log lines, and how many log
    // lines there should be.
    struct Case { const char *option; QStringList lines; int logLines; };
    const Case cases[] = {
        // One line per finished file, how the crawl ended, the summary.
        {nullptr, {QStringLiteral("site: ") + m_root, crawl::finishedText(), QStringLiteral(u"下载成功: 5  下载失败: 1")}, 6},
        {"--quiet", {QStringLiteral(u"下载成功: 5  下载失败: 1")}, 1},
    };
    for (const Case &c : cases) {
        // The case's index (&c - cases) gives each case its own save folder.
        QStringList arguments{"--category", "VB", "--save", m_dir.path() + QStringLiteral("/vb%1/").arg(&c - cases),
                              "--site", m_root};
        if (c.option)
            arguments << c.option;
        const BatchRun run = runBatch(arguments);
        EXPECT_EQ(run.exitCode, 1);
        QStringList other;
        int logged = 0;
        for (const QString &line : run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (logLine.match(line).hasMatch())
                ++logged;
            else
                other << line;
        }
        EXPECT_EQ(logged, c.logLines) << run.out.toStdString();
        EXPECT_EQ(other, c.lines) << run.out.toStdString();
        if (c.option) {
            EXPECT_TRUE(run.out.contains(QStringLiteral(u" 资源下载失败!\n")));
        }
    }
}

TEST_F(BatchTest, RetriesGetEveryFileOfASiteWithTransientFaultsByteExact)
{
    demosite::SiteSettings settings;
    settings.categories["VB"] = demosite::CategorySettings{4, 1, true, {}};
    // The site fails the first try of resource pages and images with 503, and it cuts the first
    // package transfer.
    settings.transientFaults = true;
    const QStringList common{"--category", "VB", "--site"};

    // Without retries the first try of every resource page fails: no package is even tried.
    startSite(settings);
    // With --retries 0 the page fails and no package is tried, so all four resources fail.
    const BatchRun none = runBatch(QStringList(common) << m_root << "--save" << m_dir.path() + QStringLiteral("/none/")
                                                       << "--retries" << "0");
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_TRUE(none.out.contains(QStringLiteral(u"下载成功: 0  下载失败: 4"))) << none.out.toStdString();

    // Alike with transfers side by side.
    for (const QString &jobs : {QStringLiteral("1"), QStringLiteral("4")}) {
        // A fresh site is started for each jobs value, so its faults and request counts start
        // over.
        startSite(settings);
        const QString save = m_dir.path() + QStringLiteral("/vb%1/").arg(jobs);
        const BatchRun run = runBatch(QStringList(common) << m_root << "--save" << save << "--retries" << "3"
                                                          << "--retry-delay" << "0.01" << "--jobs" << jobs);
        EXPECT_EQ(run.exitCode, 0) << jobs.toStdString() << run.out.toStdString();
        // One line per retry: a resource page and an image that answered 503, a cut package.
        EXPECT_EQ(run.out.count(QStringLiteral(u"重试 (1/3)\n")), 12) << run.out.toStdString();
        EXPECT_EQ(run.out.count(QStringLiteral(u"HTTP 503), 0 秒后重试 (1/3)\n")), 8) << run.out.toStdString();
        // One retry is always enough, so no line shows a second retry.
        EXPECT_FALSE(run.out.contains(QStringLiteral(u"(2/3)")));
        for (const auto &r : m_model->resources("VB")) {
            const QString folder = save + q(m_model->subcategories("VB")[size_t(r.subcategory)].title) + QLatin1Char('/');
            EXPECT_TRUE(holdsSiteBytes(folder + q(r.title) + QStringLiteral(".rar"), r.packageSize));
            EXPECT_TRUE(holdsBytes(folder + q(r.title) + q(r.imagePath).right(4), m_model->imageBytes(r)));
            // The package's second try asked only for the half the first one did not bring.
            const std::string rest = " (bytes=" + std::to_string(r.packageSize / 2) + "-)";
            // Matched on the path without its query string.
            EXPECT_GE(m_server->requestCount(r.packagePath.substr(0, r.packagePath.find('?')) + rest), 1u) << r.packagePath;
        }
        // There is one ranged package request per resource, and 8 image requests = 4 x (failed try
        // + retry).
        EXPECT_EQ(m_server->requestCount("/down.asp (bytes="), 4u);
        EXPECT_EQ(m_server->requestCount("/UploadPic/"), 8u);
        EXPECT_EQ(filesUnder(save).filter(QStringLiteral(".part")), QStringList());
    }
}

TEST_F(BatchTest, WaitAndLimitRateSlowTheRunDown)
{
    demosite::SiteSettings settings;
    settings.categories["VB"] = demosite::CategorySettings{2, 1, true, {}};
    startSite(settings);
    // Total bytes of the packages and images, used for the rate case's lower bound.
    std::uint64_t bytes = 0;
    for (const auto &r : m_model->resources("VB"))
        bytes += r.packageSize + m_model->imageBytes(r).size();
    // Lower bounds only: a run is never faster than its waits and its rate allow. Pages add
    // more requests and bytes on top.
    struct Case { QStringList options; qint64 atLeastMs; };
    const Case cases[] = {
        {{"--wait", "0.2"}, 5 * 200}, // the category page, two resource pages, two packages, two images
        {{"--limit-rate", "16k"}, qint64(bytes * 1000 / 16384)},
    };
    for (const Case &c : cases) {
        QElapsedTimer clock;
        clock.start();
        // Each case saves into its own folder, w0 or w1.
        const BatchRun run = runBatch(QStringList{"--category", "VB", "--save", m_dir.path() + QStringLiteral("/w%1/").arg(&c - cases),
                                                  "--site", m_root}
                                      + c.options);
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
        EXPECT_GE(clock.elapsed(), c.atLeastMs) << c.options.join(' ').toStdString();
    }
}

TEST_F(BatchTest, FailedDownloadsGiveExitStatusOne)
{
    // Default site settings, under which the PHP category holds two resources that fail.
    startSite();
    // Without a trailing separator, and relative to the working folder: still the save folder.
    const BatchRun run = runBatch({"--category", "PHP", "--save", "php", "--site", m_root}, m_dir.path());
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_EQ(run.out.count(QStringLiteral(u" 资源下载失败!")), 2);
    EXPECT_TRUE(run.out.contains(QStringLiteral(u"下载成功: 61  下载失败: 2")));
    // Only the php folder was created in the working folder.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"php"});
    EXPECT_GT(filesUnder(m_dir.path() + QStringLiteral("/php")).size(), 50);
}

TEST_F(BatchTest, BadInputAndInformation)
{
    // Each case holds the arguments, the expected exit status, and the text that stdout and stderr
    // must contain; an empty text always matches.
    struct Case { QStringList arguments; int exitCode; const char16_t *out; const char16_t *err; };
    // With no arguments, the missing save folder is reported before the missing category.
    // --retries accepts 0 to 100 and --jobs 1 to 16. --wait refuses -1, nan and 3601, and
    // --limit-rate refuses 0.
    const Case cases[] = {
        {{}, 2, u"", u"下载地址不能为空!"},
        {{"--category", "VB"}, 2, u"", u"下载地址不能为空!"},
        {{"--save", "/tmp/tarvo-unused/"}, 2, u"", u"请选择下载类别!"},
        {{"--category", "", "--save", ""}, 2, u"", u"下载地址不能为空!"},
        {{"--category=VB"}, 2, u"", u"下载地址不能为空!"},
        {{"--save=/tmp/tarvo-unused/"}, 2, u"", u"请选择下载类别!"},
        {{"--category"}, 2, u"", u"Missing value after '--category'"},
        {{"--bogus"}, 2, u"", u"Unknown option 'bogus'"},
        {{"--category", "VB", "stray"}, 2, u"", u"unexpected argument: stray"},
        {{"--verbose", "-q"}, 2, u"", u"--verbose and --quiet exclude each other"},
        {{"--retries", "101"}, 2, u"", u"--retries: not a number from 0 to 100: 101"},
        {{"--retries=-1"}, 2, u"", u"--retries: not a number"},
        {{"--retry-delay", "soon"}, 2, u"", u"--retry-delay: not a number of seconds"},
        {{"--wait", "-1"}, 2, u"", u"--wait: not a number of seconds"},
        {{"--wait", "nan"}, 2, u"", u"--wait: not a number of seconds"},
        {{"--wait", "3601"}, 2, u"", u"--wait: not a number of seconds"},
        {{"--limit-rate", "0"}, 2, u"", u"--limit-rate: not a rate: 0"},
        {{"--jobs", "0"}, 2, u"", u"--jobs: not a number from 1 to 16: 0"},
        {{"--jobs=17"}, 2, u"", u"--jobs: not a number from 1 to 16: 17"},
        {{"--limit-rate", "fast"}, 2, u"", u"--limit-rate: not a rate"},
        {{"--force", "--retry-failed"}, 2, u"", u"--force and --retry-failed exclude each other"},
        {{"--report"}, 2, u"", u"Missing value after '--report'"},
        {{"--report="}, 2, u"", u"--report needs a file name"},
        {{"--help"}, 0, u"Usage: tarvo-batch --category CATEGORY --save DIR [OPTION]...", u""},
        {{"-h"}, 0, u"example: --max-filesize 50M", u""},
        {{"--version"}, 0, u"tarvo-batch 1.2.0108", u""},
    };
    for (const Case &c : cases) {
        const BatchRun run = runBatch(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.out.contains(QString::fromUtf16(c.out))) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf16(c.err))) << run.err.toStdString();
    }
    // No refused run created the save folder it was given.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/tarvo-unused")));

    // The site root: --site, else TARVO_SITE, else the demo site's default address.
    const BatchRun defaults = runBatch({"--category", "VB"});
    EXPECT_TRUE(defaults.out.startsWith(QStringLiteral("site: http://127.0.0.1:8680\n")));
    QProcess process;
    QProcessEnvironment env = environment();
    // TARVO_SITE is used when --site is absent, and it is printed without its trailing slash.
    env.insert(QStringLiteral("TARVO_SITE"), QStringLiteral("http://127.0.0.2:9/"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TARVO_BATCH), {"--category", "VB"});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_TRUE(process.readAllStandardOutput().startsWith("site: http://127.0.0.2:9\n"));
}

TEST_F(BatchTest, AnUnreachableSiteIsNoSuccess)
{
    // Starting and then stopping a server yields an address that nothing listens on.
    demosite::DemoServer gone;
    ASSERT_TRUE(gone.start());
    const QString root = q(gone.root());
    gone.stop();
    const BatchRun run = runBatch({"--category", "VB", "--save", m_dir.path() + QStringLiteral("/x/"), "--site", root});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(run.out.contains(QStringLiteral(u"下载任务已全部完成.")));
    // The run reports that the category page could not load, and it names the address where
    // nothing was found.
    EXPECT_TRUE(run.out.contains(QStringLiteral(u"\n状态栏: 没有找到任何资源: 类别页面无法加载 ("))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("nothing found at ") + root)) << run.out.toStdString();
}

TEST_F(BatchTest, ACategoryWithoutResourcesIsNoSuccess)
{
    // Every path answers with a page whose total is -5.
    LocalSite site(LocalSite::pages([](const std::string &, const QString &) -> QString {
        return QStringLiteral(u"<p>总数：-5</p>");
    }));
    const BatchRun run = runBatch({"--category", "VB", "--save", m_dir.path() + QStringLiteral("/x/"), "--site", site.root()});
    EXPECT_EQ(run.exitCode, 1);
    // A negative total ends the run as nothing found, with exit status 1.
    EXPECT_TRUE(run.out.contains(QStringLiteral(u"\n状态栏: 没有找到任何资源: 资源总数无效: -5\n"))) << run.out.toStdString();
    EXPECT_FALSE(run.out.contains(QStringLiteral(u"下载任务已全部完成.")));
}

TEST_F(BatchTest, ASaveFolderInUseIsRefused)
{
    startSite();
    const QString save = m_dir.path() + QStringLiteral("/busy/");
    // The test process holds the lock on the save folder.
    crawl::SaveFolderLock lock;
    ASSERT_EQ(lock.acquire(save), crawl::SaveFolderLock::Result::Locked);
    const BatchRun run = runBatch({"--category", "VB", "--save", save, "--site", m_root});
    // A folder in use counts as bad input: status 2, the busy message, no category phase, and only
    // the lock file in the folder.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(crawl::saveFolderBusyMessage(save))) << run.err.toStdString();
    EXPECT_FALSE(run.out.contains(crawl::phaseCategoriesText()));
    EXPECT_EQ(filesUnder(save), QStringList{crawl::SaveFolderLock::fileName()});
}

TEST_F(BatchTest, MaxFileSizeCapsEveryDownload)
{
    // Empty, unitless, unknown-unit, negative, fractional and too-large values are each refused
    // with status 2 and a message that names the option.
    for (const char *value : {"", "k", "2x", "-1", "1.5M", "99999999999G"}) {
        const BatchRun run = runBatch({"--category", "VB", "--save", m_dir.path() + QStringLiteral("/u/"),
                                       "--max-filesize", value});
        EXPECT_EQ(run.exitCode, 2) << value;
        EXPECT_TRUE(run.err.contains(QStringLiteral("--max-filesize"))) << value;
    }
    EXPECT_TRUE(runBatch({"--help"}).out.contains(QStringLiteral("--max-filesize SIZE")));

    demosite::SiteSettings settings;
    settings.categories["VB"] = demosite::CategorySettings{3, 1, true, {}};
    startSite(settings);
    // Packages of a few kilobytes pass a cap of 1M and fail one of 1k, with no file.
    for (const char *cap : {"1M", "1k"}) {
        const QString save = m_dir.path() + QStringLiteral("/cap") + QLatin1String(cap) + QLatin1Char('/');
        const BatchRun run = runBatch({"--category", "VB", "--save", save, "--site", m_root, "--max-filesize", cap});
        QStringList packages;
        for (const QString &f : filesUnder(save)) {
            if (f.endsWith(QLatin1String(".rar")))
                packages << f;
        }
        if (QLatin1String(cap) == QLatin1String("1M")) {
            EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
            EXPECT_EQ(packages.size(), 3);
        } else {
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.out.count(QStringLiteral(u" 资源下载失败!")), 3) << run.out.toStdString();
            EXPECT_TRUE(packages.isEmpty());
        }
    }
}

TEST_F(BatchTest, SiteTextNeverDrivesTheTerminal)
{
    // Titles with escape sequences (colour, window title, OSC 52 clipboard, reset), C1
    // controls, DEL and line breaks that would forge log lines.
    const QString evil = QStringLiteral(u"t&#27;[31mred&#27;]0;title&#7;&#27;]52;c;aGk=&#7;&#27;c&#155;2J&#127;x&#13;&#10;"
                                        "[00:00:00]forged 资源下载成功!")
        + QChar(0x9b) + QStringLiteral("2J") + QChar(0x85) + QStringLiteral("next"); // raw C1: CSI, NEL
    // The category page has a sub-category whose title holds control characters, a total followed
    // by a control sequence, and the one resource linked first with the title x and then with the
    // hostile title.
    LocalSite site(LocalSite::pages([&](const std::string &path, const QString &root) -> QString {
        if (path == "/Code/VB/") {
            return QStringLiteral(u"<a href=\"/Code/VB/s/\" title=\"sub&#27;[2J&#10;x\">s</a><p>总数：1&#27;[5m</p>")
                + QStringLiteral("<a href=\"/Code/VB/s/1.html\" title=\"x\">x</a><a href=\"/Code/VB/s/1.html\" title=\"%1\">x</a>").arg(evil);
        }
        // The resource page offers only a package link, and every other path answers with an empty
        // page.
        if (path == "/Code/VB/s/1.html")
            return QStringLiteral("<a onclick=\"return OnDownload_Click(this)\" href=\"%1/p/1\">d</a>").arg(root);
        return QString();
    }));
    const BatchRun run = runBatch({"--category", "VB", "--save", m_dir.path() + QStringLiteral("/t/"), "--site", site.root()});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    const QByteArray bytes = run.out.toUtf8();
    // Every byte of the output is a newline or printable: at least 0x20 and not DEL. Bytes of
    // multi-byte UTF-8 characters are 0x80 or above once cast to unsigned, so they pass.
    for (const char c : bytes)
        EXPECT_TRUE(c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f)) << int(c);
    // No character of the decoded text is a C1 control, U+0080 to U+009F.
    for (const QChar c : run.out)
        EXPECT_FALSE(c.unicode() >= 0x80 && c.unicode() <= 0x9f) << int(c.unicode());
    // One line per log entry: the forged one stays inside the real line.
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // There is one success line for the one package, and no line starts with the forged stamp.
    EXPECT_EQ(lines.filter(QStringLiteral(u"资源下载成功!")).size(), 1);
    for (const QString &line : lines)
        EXPECT_FALSE(line.startsWith(QLatin1String("[00:00:00]forged"))) << line.toStdString();
}

TEST_F(BatchTest, CtrlCHangUpAndTerminateStopTheCrawlLikeTheStopButton)
{
    demosite::SiteSettings settings;
    // Twelve resources; the second package arrives slowly, so each signal lands while it is being
    // received.
    settings.categories["VB"] = demosite::CategorySettings{12, 2, true, {{1, demosite::Fault::SlowPackage}}};
    startSite(settings);
    // Each signal runs against a fresh save folder named after its number.
    for (const int signal : {SIGINT, SIGHUP, SIGTERM}) {
        SCOPED_TRACE(signal);
        QProcess process;
        // startUntil returns what was read up to the awaited line; the rest is read after the
        // process ends.
        QByteArray out = startUntil(process, {"--category", "VB", "--save", m_dir.path() + QStringLiteral("/vb%1/").arg(signal),
                                              "--site", m_root, "--verbose"},
                                    QStringLiteral(u"No.2 开始接收数据..."));
        ASSERT_EQ(::kill(pid_t(process.processId()), signal), 0);
        ASSERT_TRUE(process.waitForFinished(10000));
        out += process.readAllStandardOutput();
        const QString text = QString::fromUtf8(out);
        // The signal is handled: exit status 1 and a normal exit, not a crash.
        EXPECT_EQ(process.exitCode(), 1);
        EXPECT_TRUE(text.contains(QStringLiteral(u"状态栏: 下载任务取消.\n")));
        // The transfer in progress is reported as aborted and counted as the one failure, and the
        // run never reaches the third resource.
        EXPECT_TRUE(text.contains(QStringLiteral(u"状态栏: No.2 下载被中止...\n")));
        EXPECT_EQ(text.count(QStringLiteral(u" 资源下载失败!\n")), 1);
        EXPECT_FALSE(text.contains(QStringLiteral(u"下载任务已全部完成.")));
        EXPECT_FALSE(text.contains(QStringLiteral(u"总进度: 3/12")));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    }
}

// Checks the length first, so the offset given to compare never goes below zero.
bool endsWith(const std::string &text, const char *end)
{
    const size_t n = std::strlen(end);
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

TEST_F(BatchTest, NamesFromTheSiteNeverLeaveTheSaveFolder)
{
    // Sub-category titles and resource titles that try to leave the save folder, image
    // addresses whose last four characters hold separators, and a title longer than a file
    // name may be.
    const QString longTitle = QString(100, QChar(u'长')) + QStringLiteral(" v1");
    LocalSite site(LocalSite::pages([&](const std::string &path, const QString &root) -> QString {
        if (path == "/Code/VB/") {
            // The sub-categories are titled ".." and "../../escaped", and the third resource's
            // folder, none, matches no sub-category link.
            return QStringLiteral(u"<a href=\"/Code/VB/up/\" title=\"..\">up</a>"
                                  u"<a href=\"/Code/VB/out/\" title=\"../../escaped\">out</a><p>总数：3</p>\n")
                + linkPair(QStringLiteral("/Code/VB/up/1.html"), longTitle)
                + linkPair(QStringLiteral("/Code/VB/out/2.html"), QStringLiteral("../../../outside"))
                + linkPair(QStringLiteral("/Code/VB/none/3.html"), QStringLiteral("/tmp/abs"));
        }
        if (endsWith(path, ".html")) {
            // The digit before ".html" (at size - 6) selects the resource: "/Code/VB/up/1.html"
            // gives '1'.
            const char n = path[path.size() - 6];
            // Image paths whose last four characters are "1/.." and "../x", then a plain ".png".
            static const char *images[] = {"/i/1/..", "/i/2/../x", "/i/3.png"};
            return QStringLiteral("<a onclick=\"return OnDownload_Click(this)\" href=\"%1/p/%2\">d</a>"
                                  "<img id=\"SoftimgID\" src=\"%3\">")
                .arg(root).arg(QLatin1Char(n)).arg(QLatin1String(images[n - '1']));
        }
        return QString();
    }));
    // The save folder is nested, so any escape would appear in inner or above it.
    const QString save = m_dir.path() + QStringLiteral("/inner/save");
    ASSERT_TRUE(QDir().mkpath(save));
    const BatchRun run = runBatch({"--category", "VB", "--save", save, "--site", site.root()});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();

    // The long title is cut to fit, keeping its ending; ".." names become underscores.
    QStringList files = filesUnder(save);
    EXPECT_TRUE(files.removeOne(crawl::DownloadArchive::fileName()));
    // Three resources give a package and an image each.
    ASSERT_EQ(files.size(), 6) << files.join(QLatin1Char('\n')).toStdString();
    QStringList longOnes;
    for (const QString &f : files) {
        // The ".." sub-category becomes the folder "__", which holds both long names.
        if (f.startsWith(QLatin1String("__/")))
            longOnes << f.mid(3);
    }
    ASSERT_EQ(longOnes.size(), 2);
    for (const QString &name : longOnes) {
        // Each name keeps at least its first 80 characters, 240 bytes, and still fits within 255
        // bytes with ".part" added.
        EXPECT_TRUE(name.startsWith(QString(80, QChar(u'长'))));
        EXPECT_LE(name.toUtf8().size() + 5, 255); // the transfer's ".part" name fits as well
    }
    longOnes.sort();
    EXPECT_TRUE(longOnes[0].endsWith(QLatin1String(".rar")));
    // One of the two is the package; for the image, the last four characters "1/.." became "1_..".
    EXPECT_TRUE(longOnes[1].endsWith(QLatin1String("1_..")));
    // Separators in titles become underscores, and ".." parts stay as plain text inside a single
    // name.
    EXPECT_TRUE(files.contains(QStringLiteral(".._.._escaped/.._.._.._outside.rar")));
    EXPECT_TRUE(files.contains(QStringLiteral(".._.._escaped/.._.._.._outside.._x")));
    // The resource without a matching sub-category lands directly in the save folder, with its
    // leading separator replaced.
    EXPECT_TRUE(files.contains(QStringLiteral("_tmp_abs.rar")));
    EXPECT_TRUE(files.contains(QStringLiteral("_tmp_abs.png")));
    // Nothing was written anywhere else.
    EXPECT_EQ(filesUnder(m_dir.path()).size(), 7);
    EXPECT_EQ(QDir(m_dir.path() + QStringLiteral("/inner")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"save"});
}

TEST_F(BatchTest, MoreResourcesThanSixteenBitsCountAreCollectedWhole)
{
    // 32770 is above 32767, the largest signed 16-bit value.
    constexpr int kResources = 32770;
    LocalSite site(LocalSite::pages([&](const std::string &path, const QString &) -> QString {
        // The category page is listing page 1 and index_N.html is page N; any other path is a
        // resource page.
        int page = 0;
        if (path == "/Code/VB/")
            page = 1;
        else if (std::sscanf(path.c_str(), "/Code/VB/index_%d.html", &page) != 1)
            return QStringLiteral("<p>resource</p>");
        // Only the first page states the total. Each page links ten resources, so page 3277 holds
        // r32760 to r32769.
        QString html = page == 1 ? QStringLiteral(u"<p>总数：%1</p>").arg(kResources) : QString();
        for (int i = (page - 1) * 10; i < std::min(page * 10, kResources); ++i)
            html += linkPair(QStringLiteral("/Code/VB/s/%1.html").arg(i), QStringLiteral("r%1").arg(i));
        return html;
    }));
    // Stop as soon as the downloads begin: the walk and the counts are what matter here.
    QProcess process;
    // Waits for the first download's progress line, which comes only after the whole listing has
    // been walked.
    QByteArray out = startUntil(process, {"--category", "VB", "--save", m_dir.path() + QStringLiteral("/big/"), "--site", site.root(),
                                          "--verbose"},
                                QStringLiteral(u"总进度: 1/"));
    ::kill(pid_t(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(10000));
    out += process.readAllStandardOutput();
    const QString text = QString::fromUtf8(out);
    // All three counts show 32770, and the exit status is 1 because the run was cancelled.
    EXPECT_TRUE(text.contains(QStringLiteral(u"网站软件总数:32770\n")));
    EXPECT_TRUE(text.contains(QStringLiteral(u"程序获取总数:32770\n")));
    EXPECT_TRUE(text.contains(QStringLiteral(u"总进度: 1/32770\n")));
    EXPECT_EQ(process.exitCode(), 1);
}

} // namespace
