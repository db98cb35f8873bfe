/*
 * End-to-end tests of crawl::Crawler. Each test points a Crawler at an HTTP site: either the
 * generated demo site started by DemoSiteTest, whose model says what each category holds, or a
 * LocalSite whose request handler the test writes itself. The test then calls Start, Stop,
 * cmbStart_Click or shutdown. A RecordingView collects the statuses, list lines, selections,
 * messages and control states the crawler sets. Its onPump hook lets a test act in the middle of a
 * crawl once a given status or text appears. Assertions compare the view, the success and failure
 * counts, the outcome, and the files under the save folder with what the site serves.
 */
#include "crawl/crawler.h"
#include "crawl/crawlrules.h"
#include "crawl/crawltexts.h"
#include "crawl/savefolderlock.h"
#include "net/bounds.h"
#include "web/webbrowser.h"

#include "demoserver.h"
#include "recordingview.h"
#include "sitemodel.h"
#include "support/demositetest.h"
#include "support/localsite.h"
#include "support/testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <QMutex>
#include <QMutexLocker>

#include <map>
#include <zlib.h>

#include <gtest/gtest.h>

using crawl::CrawlList;
using crawl::Crawler;

namespace {

using testsupport::filesUnder;
using testsupport::holdsBytes;
using testsupport::holdsSiteBytes;
using testsupport::q;

// The site's deterministic content of a package of this size.
std::string packageBytes(std::uint64_t size)
{
    // Byte i is demosite::fileByte(i), so a package of size n is the first n bytes of one fixed
    // sequence. Whole packages are compared against it.
    std::string bytes(size, '\0');
    for (std::uint64_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(demosite::fileByte(i));
    return bytes;
}

// The files under dir are exactly the expected ones (relative paths).
void expectFiles(const QString &dir, const QStringList &expected)
{
    // A two-way containment check, so order does not matter. A name listed twice on one side is
    // not caught.
    const QStringList actual = filesUnder(dir);
    for (const QString &f : actual)
        EXPECT_TRUE(expected.contains(f)) << "unexpected file " << f.toStdString();
    for (const QString &f : expected)
        EXPECT_TRUE(actual.contains(f)) << "missing file " << f.toStdString();
}

class CrawlerTest : public testsupport::DemoSiteTest
{
protected:
    // The base class starts the demo server and sets m_model and m_root. On a fatal failure no
    // crawler is built, so tests must not go on. The save path ends with a separator here, and the
    // crawler keeps m_view as its view.
    void startSite(demosite::SiteSettings settings = {})
    {
        m_settings = settings;
        DemoSiteTest::startSite(settings);
        if (HasFatalFailure())
            return;
        m_view.savePath = m_dir.path() + QStringLiteral("/save/");
        m_crawler = std::make_unique<Crawler>(m_view, m_root);
    }

    // The file name a resource's package gets in its folder.
    QString expectedFolder(const demosite::ResourceInfo &r, const std::string &category) const
    {
        // A negative subcategory means the resource has no sub-category. The prefix is then empty
        // and its files sit directly in the save folder. Otherwise the sub-category title from the
        // model goes through crawl::safeFolderName and gets a trailing '/'.
        if (r.subcategory < 0)
            return QString();
        return crawl::safeFolderName(q(m_model->subcategories(category)[size_t(r.subcategory)].title)) + QLatin1Char('/');
    }

    // Unique per fixture instance, so each test writes into its own folder.
    QTemporaryDir m_dir{testsupport::buildDir() + QStringLiteral("/crawl-XXXXXX")};
    demosite::SiteSettings m_settings;
    RecordingView m_view;
    // Null until startSite succeeds.
    std::unique_ptr<Crawler> m_crawler;
};

// Each case fails validation on one field. With both fields empty only the save-path message
// appears, so the save path is checked first and validation stops at the first failure.
TEST_F(CrawlerTest, ValidationShowsOnlyTheFirstMessageAndChangesNothing)
{
    startSite();
    // A line placed before the attempt must still be there afterwards, which shows that a refused
    // start clears no list.
    m_view.list(CrawlList::OK, 0) << QStringLiteral("kept");
    struct Case { const char *save; const char *category; const char16_t *message; };
    const Case cases[] = {
        {"", "", u"错误提示|下载地址不能为空!"},
        {"", "VB", u"错误提示|下载地址不能为空!"},
        {"/tmp/x/", "", u"错误提示|请选择下载类别!"},
    };
    for (const Case &c : cases) {
        m_view.messages.clear();
        m_view.savePath = QString::fromUtf8(c.save);
        m_view.category = QString::fromUtf8(c.category);
        // Argument 0 is the start action of the button handler. The later test uses 1 to stop.
        m_crawler->cmbStart_Click(0);
        EXPECT_EQ(m_view.messages, QStringList{QString::fromUtf16(c.message)});
        EXPECT_EQ(m_crawler->lastOutcome(), Crawler::Outcome::Refused);
    }
    // A refused start sets no status, clears nothing and leaves the buttons in their idle state.
    EXPECT_TRUE(m_view.statuses.isEmpty());
    EXPECT_TRUE(m_view.clearOrder.isEmpty());
    EXPECT_EQ(m_view.list(CrawlList::OK, 0), QStringList{QStringLiteral("kept")});
    EXPECT_TRUE(m_view.startEnabled);
    EXPECT_FALSE(m_view.stopEnabled);
}

TEST_F(CrawlerTest, WholeCategoryIsDownloadedIntoSubCategoryFolders)
{
    demosite::SiteSettings settings;
    // The 13 here matches the totals, list sizes and "13/13" asserted below.
    settings.categories["VB"] = demosite::CategorySettings{13, 2, true, {}};
    startSite(settings);
    // A stale failure line from an earlier run. Start must clear it, as the empty NG list below
    // shows.
    m_view.list(CrawlList::NG, 1) << QStringLiteral("old");
    m_crawler->Start();

    EXPECT_EQ(m_crawler->lastOutcome(), Crawler::Outcome::Finished);
    // The eight lists are cleared in this fixed order at start. Two starts give 16 entries, which
    // a later test relies on.
    EXPECT_EQ(m_view.clearOrder, (QStringList{"Sort0", "Sort1", "Urls0", "Urls1", "OK0", "NG0", "OK1", "NG1"}));
    EXPECT_TRUE(m_view.list(CrawlList::NG, 1).isEmpty());

    // Status texts: the phases in order, transfer steps, then the end.
    QStringList phases;
    // Transfer statuses carry "No.n"; every other status is a phase text. Filtering leaves the
    // phases in the order they were shown.
    for (const QString &s : std::as_const(m_view.statuses)) {
        if (!s.contains(QLatin1String("No.")))
            phases << s;
    }
    EXPECT_EQ(phases, (QStringList{crawl::phaseCategoriesText(), crawl::phaseTotalText(), crawl::phaseFoldersText(),
                                   crawl::phaseListText(), crawl::phaseDownloadText(), crawl::finishedText()}));
    // No.13 is the last transfer's status, and No.1 the first.
    EXPECT_TRUE(m_view.statuses.contains(QStringLiteral(u"状态栏: No.13 下载结束...")));
    EXPECT_TRUE(m_view.statuses.contains(QStringLiteral(u"状态栏: No.1 连接服务器...")));

    // Sub-categories, total, collected resources.
    const auto &subs = m_model->subcategories("VB");
    ASSERT_EQ(m_view.list(CrawlList::Sort, 0).size(), qsizetype(subs.size()));
    for (size_t i = 0; i < subs.size(); ++i) {
        EXPECT_EQ(m_view.list(CrawlList::Sort, 0)[qsizetype(i)], q(subs[i].title));
        // Column 1 of the Sort list holds the absolute sub-category address, the site root
        // followed by the model's path.
        EXPECT_EQ(m_view.list(CrawlList::Sort, 1)[qsizetype(i)], m_root + q(subs[i].path));
    }
    EXPECT_EQ(m_view.totalText, QStringLiteral("13"));
    EXPECT_EQ(m_view.collectedText, QStringLiteral("13"));
    const auto &resources = m_model->resources("VB");
    ASSERT_EQ(m_view.list(CrawlList::Urls, 0).size(), 13);

    // Files: package and image of each resource in its sub-category's folder, whole.
    QStringList expectedFiles;
    for (size_t i = 0; i < resources.size(); ++i) {
        const auto &r = resources[i];
        EXPECT_EQ(m_view.list(CrawlList::Urls, 0)[qsizetype(i)], q(r.title));
        EXPECT_EQ(m_view.list(CrawlList::Urls, 1)[qsizetype(i)], m_root + q(r.pagePath));
        const QString base = expectedFolder(r, "VB") + q(r.title);
        // The image keeps the last four characters of its address as its ending. For example
        // "/img/7.gif" gives ".gif" next to the ".rar" package.
        expectedFiles << base + QStringLiteral(".rar") << base + q(r.imagePath).right(4);
        EXPECT_TRUE(holdsSiteBytes(m_view.savePath + base + QStringLiteral(".rar"), r.packageSize)) << r.title;
        EXPECT_TRUE(holdsBytes(m_view.savePath + base + q(r.imagePath).right(4), m_model->imageBytes(r))) << r.title;
    }
    expectedFiles.sort();
    expectFiles(m_view.savePath, expectedFiles);

    // Log lines with their page addresses, line by line.
    const QStringList &ok = m_view.list(CrawlList::OK, 0);
    // 26 lines = 13 resources × (package + image), each with its page address in column 1.
    ASSERT_EQ(ok.size(), 26);
    EXPECT_EQ(m_view.list(CrawlList::OK, 1).size(), 26);
    EXPECT_TRUE(m_view.list(CrawlList::NG, 0).isEmpty());
    // Each line is "[hh:mm:ss]" followed by the title, a space and one of the two success texts.
    const QRegularExpression line(QStringLiteral(u"^\\[\\d\\d:\\d\\d:\\d\\d\\](.*) (资源下载成功!|图片下载成功!)$"));
    for (qsizetype i = 0; i < ok.size(); ++i) {
        const auto &r = resources[size_t(i / 2)];
        const auto match = line.match(ok[i]);
        ASSERT_TRUE(match.hasMatch()) << ok[i].toStdString();
        EXPECT_EQ(match.captured(1), q(r.title));
        EXPECT_EQ(match.captured(2), i % 2 == 0 ? crawl::packageOkText() : crawl::imageOkText());
        EXPECT_EQ(m_view.list(CrawlList::OK, 1)[i], m_root + q(r.pagePath));
    }

    // The window's idle look again, bars at their end values.
    EXPECT_TRUE(m_view.startEnabled);
    EXPECT_FALSE(m_view.stopEnabled);
    // The per-file bar is reset to empty at the end, while the overall bar stays full.
    EXPECT_EQ(m_view.fileValue, 0);
    EXPECT_EQ(m_view.fileText, QString());
    EXPECT_EQ(m_view.overallMax, 13);
    EXPECT_EQ(m_view.overallValue, 13);
    EXPECT_EQ(m_view.overallText, QStringLiteral("13/13"));
    // The resource list shows its last line after each listing page, then the line being
    // worked on; the success list its last line after each resource.
    QList<qint64> urlsSelected = {9, 12};
    QList<qint64> okSelected;
    for (qint64 i = 0; i < 13; ++i) {
        urlsSelected << i;
        okSelected << 2 * i + 1;
    }
    EXPECT_EQ(m_view.selected[size_t(CrawlList::Urls)], urlsSelected);
    EXPECT_EQ(m_view.selected[size_t(CrawlList::OK)], okSelected);
    EXPECT_FALSE(m_crawler->IsRunning());
    EXPECT_EQ(m_crawler->succeeded(), 26);
    EXPECT_EQ(m_crawler->failed(), 0);
}

TEST_F(CrawlerTest, FlawedResourcesFollowTheRules)
{
    startSite(); // the small profile's PHP carries one resource of each flaw
    m_view.category = QStringLiteral("PHP");
    // With no trailing separator, the expected paths below join the save path and the rest with
    // '/'.
    m_view.savePath = m_dir.path() + QStringLiteral("/php"); // no trailing separator: still a folder
    m_crawler->Start();
    ASSERT_EQ(m_crawler->lastOutcome(), Crawler::Outcome::Finished);

    QStringList titles;
    for (const auto &r : m_model->resources("PHP")) {
        for (const auto &t : r.collectedTitles)
            titles << q(t);
    }
    // The expected resource list is every collected title in model order, so a resource appears as
    // often as the model says it is collected.
    EXPECT_EQ(m_view.list(CrawlList::Urls, 0), titles); // once-linked left out, thrice-linked twice
    EXPECT_EQ(m_view.totalText, QStringLiteral("32"));

    QStringList failures;
    for (const QString &l : m_view.list(CrawlList::NG, 0))
        failures << l.mid(10);
    QStringList expectedFailures;
    std::map<QString, std::string> files; // path -> content
    // The first resource to claim a base path owns it.
    std::map<QString, int> owners;        // base path -> resource id: another resource's gets " (2)"
    for (const auto &r : m_model->resources("PHP")) {
        for (const auto &collected : r.collectedTitles) {
            QString name = q(collected);
            crawl::ValidFileName(name);
            QString base = m_view.savePath + QLatin1Char('/') + expectedFolder(r, "PHP") + name;
            // emplace returns the existing entry on a repeated base. If that entry belongs to
            // another resource, the clash must come from a DuplicateTitle resource. Its files get
            // " (2)", and its log line names the file used, with ".rar".
            if (owners.emplace(base, r.id).first->second != r.id) {
                EXPECT_EQ(r.fault, demosite::Fault::DuplicateTitle);
                base += QStringLiteral(" (2)");
                name += QStringLiteral(" (2).rar"); // the log line shows the name used
            }
            using F = demosite::Fault;
            // A resource without a usable package gives a failure line and no package file. Every
            // other resource gets its whole package.
            if (r.fault == F::NoDownloadLink || r.fault == F::MissingPackage)
                expectedFailures << name + QStringLiteral(u" 资源下载失败!");
            else
                files[base + QStringLiteral(".rar")] = packageBytes(r.packageSize);
            if (r.fault == F::NoImage)
                EXPECT_TRUE(r.imagePath.empty());
            else
                files[base + q(r.imagePath).right(4)] = m_model->imageBytes(r);
            // Without a sub-category the files lie directly in the save folder.
            if (r.fault == F::NoSubcategory) {
                EXPECT_TRUE(base.startsWith(m_view.savePath + QLatin1Char('/') + name));
            }
            // For an unsafe title, ValidFileName must have changed the name.
            if (r.fault == F::UnsafeTitle) {
                EXPECT_NE(name, q(r.title));
            }
        }
    }
    for (const auto &[path, content] : files)
        EXPECT_TRUE(holdsBytes(path, content)) << path.toStdString();
    QStringList expectedFiles;
    // Paths relative to the save folder, to match what filesUnder returns.
    for (const auto &entry : files)
        expectedFiles << QDir(m_view.savePath).relativeFilePath(entry.first);
    expectedFiles.sort();
    expectFiles(m_view.savePath, expectedFiles);
    EXPECT_EQ(failures, expectedFailures);
    EXPECT_EQ(m_view.list(CrawlList::NG, 1).size(), failures.size());

    // Nothing lies beside the save folder.
    const QStringList beside = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_EQ(beside, QStringList{QStringLiteral("php")});
}

TEST_F(CrawlerTest, TotalsDecideTheListingPages)
{
    startSite();
    struct Case { const char *category; const char *total; };
    const Case cases[] = {
        {"Book", "20"}, // a multiple of ten: one page more than the site has, which adds nothing
        {"game", ""},   // no total: the first listing page only
    };
    for (const Case &c : cases) {
        m_view.category = QString::fromUtf8(c.category);
        int listingLoads = 0;
        m_view.onPump = nullptr;
        // Counts loads of the category page (its address ends in '/') and of the index_ listing
        // pages. Resource pages end in ".html" without "index_" and are not counted.
        const auto connection = QObject::connect(&m_crawler->browser(), &web::WebBrowser::DocumentComplete, [&](const QString &url) {
            if (!url.endsWith(QLatin1String(".html")) || url.contains(QLatin1String("index_")))
                ++listingLoads;
        });
        // Only phases A to D matter here: stop as the downloads begin.
        m_view.onPump = [&] {
            if (m_view.status() == crawl::phaseDownloadText() || m_view.status().contains(QLatin1String("No.")))
                m_crawler->Stop();
        };
        m_crawler->Start();
        // The connection must go before the next case, or loads would be counted twice.
        QObject::disconnect(connection);
        const std::string category = c.category;
        int expected = 0;
        for (const auto &r : m_model->resources(category)) {
            // With a total every resource is collected. Without one, only those on listing page 1
            // are.
            if (*c.total || r.listingPage == 1)
                expected += int(r.collectedTitles.size());
        }
        EXPECT_EQ(m_view.totalText, QString::fromUtf8(c.total)) << c.category;
        EXPECT_EQ(m_view.list(CrawlList::Urls, 0).size(), expected) << c.category;
        // The category page is read once: it is listing page 1 too.
        const int pages = *c.total ? int(crawl::pageCount(QString::fromUtf8(c.total))) : 1;
        EXPECT_EQ(listingLoads, pages) << c.category;
    }
}

TEST_F(CrawlerTest, APageLoadEndedByABoundSaysSoOnTheStatusLine)
{
    startSite();
    m_view.category = QStringLiteral("VB");
    // A 100-byte page limit cuts off the category page, the first page the crawl loads.
    m_crawler->browser().setMaxPageBytes(100); // every page of the site is larger
    m_crawler->Start();
    EXPECT_TRUE(m_crawler->categoryPageFailed());
    // The status is the status prefix followed by the text for the page-size bound.
    EXPECT_TRUE(m_view.statuses.contains(QString::fromUtf16(crawl::kStatusPrefix) + crawl::boundText(net::Bound::PageSize)))
        << m_view.statuses.join(QLatin1Char('|')).toStdString();
}

TEST_F(CrawlerTest, StopDuringAPackageLogsItAsFailedAndEndsTheCrawl)
{
    demosite::SiteSettings settings;
    // SlowPackage keeps transfer No.2 inside its package long enough for the hook to act during
    // it.
    settings.categories["VB"] = demosite::CategorySettings{12, 2, true, {{1, demosite::Fault::SlowPackage}}};
    startSite(settings);
    m_view.onPump = [&] {
        if (m_view.status() == QStringLiteral(u"状态栏: No.2 开始接收数据..."))
            m_crawler->cmbStart_Click(1);
    };
    m_crawler->Start();

    EXPECT_EQ(m_crawler->lastOutcome(), Crawler::Outcome::Stopped);
    const QStringList &ng = m_view.list(CrawlList::NG, 0);
    ASSERT_EQ(ng.size(), 1);
    EXPECT_TRUE(ng[0].endsWith(QStringLiteral(u" 资源下载失败!")));
    // The failed line's address is the second resource's page, column 1 of the resource list.
    EXPECT_EQ(m_view.list(CrawlList::NG, 1), QStringList{m_view.list(CrawlList::Urls, 1)[1]});
    // Two OK lines: the first resource's package and image. The interrupted resource gets no image
    // transfer.
    EXPECT_EQ(m_view.list(CrawlList::OK, 0).size(), 2); // the first resource only; no image for the second
    EXPECT_EQ(m_view.status(), QStringLiteral(u"状态栏: No.2 下载被中止..."));
    EXPECT_TRUE(m_view.statuses.contains(crawl::cancelledText()));
    EXPECT_FALSE(m_view.statuses.contains(crawl::finishedText()));
    EXPECT_TRUE(m_view.startEnabled);
    EXPECT_FALSE(m_view.stopEnabled);
    // Two resources were handled out of twelve, the failed one included.
    EXPECT_EQ(m_view.overallText, QStringLiteral("2/12"));
    EXPECT_FALSE(m_crawler->isBusy());
}

TEST_F(CrawlerTest, StopDuringTheListingWalkEndsAfterThatPage)
{
    startSite(); // VB of the small profile spans several listing pages
    // Stops once the listing walk has added its first resources, while more listing pages remain.
    m_view.onPump = [&] {
        if (m_view.status() == crawl::phaseListText() && !m_view.list(CrawlList::Urls, 0).isEmpty())
            m_crawler->Stop();
    };
    m_crawler->Start();
    EXPECT_EQ(m_crawler->lastOutcome(), Crawler::Outcome::Stopped);
    EXPECT_EQ(m_view.status(), crawl::cancelledText());
    // The walk ended early, so fewer resources than the category holds were collected, and nothing
    // was downloaded.
    EXPECT_LT(m_view.list(CrawlList::Urls, 0).size(), qsizetype(m_model->resources("VB").size()));
    EXPECT_TRUE(m_view.list(CrawlList::OK, 0).isEmpty());
    EXPECT_TRUE(m_view.list(CrawlList::NG, 0).isEmpty());
}

TEST_F(CrawlerTest, StartAfterStopWaitsForTheStoppedCrawlAndItStaysStopped)
{
    demosite::SiteSettings settings;
    settings.categories["VB"] = demosite::CategorySettings{11, 2, true, {{0, demosite::Fault::SlowPackage}}};
    startSite(settings);
    int restarts = 0;
    m_view.onPump = [&] {
        // restarts lets the hook act only once, or the second crawl would stop itself at its own
        // No.1.
        if (restarts == 0 && m_view.status() == QStringLiteral(u"状态栏: No.1 开始接收数据...")) {
            ++restarts;
            m_crawler->Stop();
            m_crawler->Start(); // arrives while the stopped crawl is still inside its transfer
        }
    };
    m_crawler->Start();
    EXPECT_EQ(restarts, 1);
    // The second Start ran after the stopped crawl ended, and it ran the whole category to
    // Finished.
    EXPECT_EQ(m_crawler->lastOutcome(), Crawler::Outcome::Finished);
    // The second crawl started from cleared lists and did the whole category once.
    EXPECT_EQ(m_view.list(CrawlList::Urls, 0).size(), 11);
    EXPECT_EQ(m_view.list(CrawlList::OK, 0).size(), 22);
    EXPECT_TRUE(m_view.list(CrawlList::NG, 0).isEmpty());
    EXPECT_EQ(m_view.status(), crawl::finishedText());
    // 16 = two starts × the eight lists cleared at each start.
    EXPECT_EQ(m_view.clearOrder.size(), 16);
}

TEST_F(CrawlerTest, ShutdownEndsTheCrawlWithoutTouchingTheView)
{
    demosite::SiteSettings settings;
    settings.categories["VB"] = demosite::CategorySettings{11, 2, true, {{0, demosite::Fault::SlowPackage}}};
    startSite(settings);
    qsizetype statusesAtShutdown = -1;
    m_view.onPump = [&] {
        // The status count is taken right after shutdown, and no status may follow it.
        if (statusesAtShutdown < 0 && m_view.status() == QStringLiteral(u"状态栏: No.1 开始接收数据...")) {
            m_crawler->shutdown();
            statusesAtShutdown = m_view.statuses.size();
        }
    };
    m_crawler->Start();
    EXPECT_EQ(m_view.statuses.size(), statusesAtShutdown);
    // Shutdown leaves the controls as the running crawl set them, so the stop button stays
    // enabled.
    EXPECT_TRUE(m_view.stopEnabled); // left as the running crawl set it
    EXPECT_FALSE(m_crawler->isBusy());
    // The interrupted transfer logs nothing, not even a failure.
    EXPECT_TRUE(m_view.list(CrawlList::OK, 0).isEmpty());
}

TEST_F(CrawlerTest, AnIpv6SiteRootServesPagesPackagesAndImages)
{
    demosite::SiteSettings settings;
    settings.categories["VB"] = demosite::CategorySettings{3, 1, true, {}};
    m_server = std::make_unique<demosite::DemoServer>(settings);
    // The server listens on the IPv6 loopback, and the root puts the address in brackets, as URLs
    // require.
    ASSERT_TRUE(m_server->start("::1"));
    m_view.savePath = m_dir.path() + QStringLiteral("/v6/");
    Crawler crawler(m_view, QStringLiteral("http://[::1]:%1").arg(m_server->port()));
    crawler.Start();
    EXPECT_EQ(crawler.lastOutcome(), Crawler::Outcome::Finished);
    // 6 = 3 resources × (package + image).
    EXPECT_EQ(crawler.succeeded(), 6);
    EXPECT_EQ(crawler.failed(), 0);
}

TEST_F(CrawlerTest, SiteRootFromArgumentsAndEnvironment)
{
    // The variable is cleared first so the runner's environment cannot change the defaults checked
    // here.
    qunsetenv("TARVO_SITE");
    EXPECT_EQ(Crawler::siteRootFromArguments({"p"}), QStringLiteral("http://127.0.0.1:8680"));
    // The site comes from "--site value" or "--site=value", with a trailing '/' dropped. Without
    // either, the fallback is the fixed local root.
    EXPECT_EQ(Crawler::siteRootFromArguments({"p", "--site", "http://h:1/"}), QStringLiteral("http://h:1"));
    EXPECT_EQ(Crawler::siteRootFromArguments({"p", "--site=http://h:2"}), QStringLiteral("http://h:2"));
    qputenv("TARVO_SITE", "http://env:3");
    EXPECT_EQ(Crawler::siteRootFromArguments({"p"}), QStringLiteral("http://env:3"));
    // An argument wins over TARVO_SITE, and the variable wins over the fixed default.
    EXPECT_EQ(Crawler::siteRootFromArguments({"p", "--site", "http://h:1"}), QStringLiteral("http://h:1"));
    // Unset again so later tests in the process do not see it.
    qunsetenv("TARVO_SITE");
}

// A crawl against a small hostile site of the test's own.
class HostileSiteTest : public ::testing::Test
{
protected:
    void crawl(testsupport::LocalSite &site)
    {
        // Each call builds a fresh Crawler on the shared view, which replaces the previous one.
        m_crawler = std::make_unique<Crawler>(m_view, site.root());
        m_crawler->Start();
    }
    QStringList requested()
    {
        // Returns a copy under the lock, so the test can iterate while the server thread may still
        // record.
        QMutexLocker locker(&m_mutex);
        return m_requested;
    }
    // Called from the site's request handler. The mutex guards the list against the test's own
    // reads.
    void record(const httplib::Request &request)
    {
        QMutexLocker locker(&m_mutex);
        m_requested << q(request.path);
        // Sticky for the fixture: one request that asks for compression is enough to fail the
        // check at the end of the empty-category test.
        if (request.has_header("Accept-Encoding"))
            m_acceptEncoding = true;
    }

    // Without a dot anywhere in the path: a target without an ending is then easily taken
    // for a folder.
    QTemporaryDir m_dir;
    RecordingView m_view;
    std::unique_ptr<Crawler> m_crawler;
    QMutex m_mutex;
    QStringList m_requested;
    bool m_acceptEncoding = false;
};

// The category page of VB with a total and these resources (linked twice each).
QString categoryPage(const QString &total, const QString &links)
{
    // The single sub-category link "/Code/VB/s/" is titled "sub", which is why downloaded files
    // land under "sub/". The total appears after "总数：".
    return QStringLiteral(u"<a href=\"/Code/VB/s/\" title=\"sub\">sub</a><p>总数：%1</p>").arg(total) + links;
}

// A resource page with its package link and its image.
QString resourcePage(const QString &root, const QString &package, const QString &image)
{
    // The download anchor carries the OnDownload_Click marker and an absolute address (root +
    // package). The image is found by its SoftimgID id, with src used as given.
    return QStringLiteral("<a onclick=\"return OnDownload_Click(this)\" href=\"%1%2\">d</a>"
                          "<img id=\"SoftimgID\" src=\"%3\">")
        .arg(root, package, image);
}

TEST_F(HostileSiteTest, AnEndlessTotalEndsTheWalkAfterFiveFruitlessListingPages)
{
    // Listing pages beyond the first fail to load, or repeat the first page's resources.
    for (const bool repeat : {false, true}) {
        // Both cases reuse one fixture, so the request log and statuses are reset first.
        m_requested.clear();
        m_view.statuses.clear();
        m_view.savePath = m_dir.path() + (repeat ? QStringLiteral("/repeat/") : QStringLiteral("/missing/"));
        const QString links = testsupport::linkPair(QStringLiteral("/Code/VB/s/1.html"), QStringLiteral("one"));
        // The category page gives a huge total. The listing pages either repeat its one resource
        // or fail with 404. The resource page links a package and an image, and every other path
        // returns plain bytes.
        testsupport::LocalSite site([&](const httplib::Request &request, httplib::Response &response, const QString &root) {
            record(request);
            const std::string &path = request.path;
            QString page;
            if (path == "/Code/VB/")
                page = categoryPage(QStringLiteral("99999999999"), links);
            else if (path.find("index_") != std::string::npos && repeat)
                page = links;
            else if (path == "/Code/VB/s/1.html")
                page = resourcePage(root, QStringLiteral("/p/1"), QStringLiteral("/i/1.gif"));
            if (path.find("index_") != std::string::npos && !repeat)
                response.status = 404;
            else if (page.isEmpty())
                response.set_content("bytes", "application/octet-stream");
            else
                response.set_content(("<html><body>" + page + "</body></html>").toStdString(), "text/html; charset=utf-8");
        });
        crawl(site);
        EXPECT_EQ(m_crawler->lastOutcome(), Crawler::Outcome::Finished) << repeat;
        QStringList listing;
        for (const QString &path : requested()) {
            if (path.contains(QLatin1String("index_")))
                listing << path;
        }
        // Exactly five listing pages after the first are tried, index_2 to index_6, before the
        // walk gives up on the huge total.
        EXPECT_EQ(listing, (QStringList{"/Code/VB/index_2.html", "/Code/VB/index_3.html", "/Code/VB/index_4.html",
                                        "/Code/VB/index_5.html", "/Code/VB/index_6.html"}));
        EXPECT_TRUE(m_view.statuses.contains(crawl::walkEndedText(5))) << m_view.statuses.join('\n').toStdString();
        EXPECT_EQ(m_view.status(), crawl::finishedText());
        EXPECT_EQ(m_crawler->failed(), 0);
        // The one resource from the first page is still downloaded into "sub".
        EXPECT_TRUE(QFileInfo(m_view.savePath + QStringLiteral("sub/one.rar")).isFile());
    }
}

QByteArray gzipped(const QByteArray &bytes)
{
    z_stream stream = {};
    // 16 + MAX_WBITS asks zlib for a gzip wrapper instead of a raw zlib stream.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound is an upper bound for the input size. The 32 spare bytes cover the gzip header
    // and trailer.
    QByteArray out(int(deflateBound(&stream, uLong(bytes.size()))) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    // A single Z_FINISH call compresses all input in one step, since the output buffer is large
    // enough.
    deflate(&stream, Z_FINISH);
    // total_out is the compressed length, so the rest of the buffer is cut away.
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

TEST_F(HostileSiteTest, ACategoryThatYieldsNothingIsNoFinishedTask)
{
    const QString links = testsupport::linkPair(QStringLiteral("/Code/VB/s/1.html"), QStringLiteral("one"));
    const QByteArray good = ("<html><body>" + categoryPage(QStringLiteral("1"), links) + "</body></html>").toUtf8();
    QByteArray garbage(4096, '\0');
    // Deterministic bytes, each in 0..250, with no page structure to parse.
    for (qsizetype i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919 + 13) % 251);
    struct Case
    {
        const char *name;
        int status;
        QByteArray body;
        const char *encoding;
        QString reason;
    };
    // Each case ends in NothingFound. A non-empty reason must be the whole status. An empty reason
    // means the category page itself failed.
    const Case cases[] = {
        {"garbage", 200, garbage, nullptr, crawl::noTotalReason()},
        {"gzip", 200, gzipped(good), "gzip", QString()}, // taken for an archive: no page
        {"negative total", 200, ("<html><body>" + categoryPage(QStringLiteral("-5"), links) + "</body></html>").toUtf8(),
         nullptr, crawl::badTotalReason(QStringLiteral("-5"))},
        {"no resource links", 200, ("<html><body>" + categoryPage(QStringLiteral("3"), QString()) + "</body></html>").toUtf8(),
         nullptr, crawl::noResourceLinksReason()},
        {"missing", 404, "<html><body>gone</body></html>", nullptr, QString()},
    };
    for (const Case &c : cases) {
        m_view.statuses.clear();
        m_view.savePath = m_dir.path() + QLatin1Char('/') + QString::fromUtf8(c.name).replace(' ', '_') + QLatin1Char('/');
        testsupport::LocalSite site([&](const httplib::Request &request, httplib::Response &response, const QString &) {
            record(request);
            // Only the category address gets the case's status; every other path returns 404.
            response.status = request.path == "/Code/VB/" ? c.status : 404;
            if (c.encoding)
                response.set_header("Content-Encoding", c.encoding);
            response.set_content(c.body.toStdString(), "text/html");
        });
        crawl(site);
        EXPECT_EQ(m_crawler->lastOutcome(), Crawler::Outcome::NothingFound) << c.name;
        EXPECT_FALSE(m_view.statuses.contains(crawl::finishedText())) << c.name;
        // Every case's status begins with the nothing-found text, whatever its reason.
        EXPECT_TRUE(m_view.status().startsWith(crawl::nothingFoundText(QString()))) << c.name;
        if (c.reason.isEmpty())
            EXPECT_TRUE(m_view.status().contains(crawl::categoryPageFailedReason(QString()))) << c.name;
        else
            EXPECT_EQ(m_view.status(), crawl::nothingFoundText(c.reason)) << c.name;
        // Even the page-failure cases report a reason.
        EXPECT_EQ(m_crawler->nothingFoundReason().isEmpty(), false);
        EXPECT_EQ(m_crawler->succeeded() + m_crawler->failed(), 0);
        EXPECT_TRUE(m_view.startEnabled && !m_view.stopEnabled) << c.name;
    }
    // Bodies are taken as they come: never asked for compressed, never decompressed.
    EXPECT_FALSE(m_acceptEncoding);
}

TEST_F(HostileSiteTest, DistinctResourcesNeverShareAFile)
{
    // Two 301-character titles that differ only in the last character, so cutting them to a
    // file-name length makes them equal.
    const QString longA = QString(300, QChar(u'长')) + QStringLiteral("A");
    const QString longB = QString(300, QChar(u'长')) + QStringLiteral("B");
    // Three titles with different forbidden characters all map to "a_b". Resource 1 is linked
    // twice, and the second link must not give a second download.
    const QString links = testsupport::linkPair(QStringLiteral("/Code/VB/s/1.html"), QStringLiteral("a/b"))
        + testsupport::linkPair(QStringLiteral("/Code/VB/s/2.html"), QStringLiteral("a:b"))
        + testsupport::linkPair(QStringLiteral("/Code/VB/s/3.html"), QStringLiteral("a?b"))
        + testsupport::linkPair(QStringLiteral("/Code/VB/s/1.html"), QStringLiteral("a/b")) // the same resource again
        + testsupport::linkPair(QStringLiteral("/Code/VB/s/4.html"), longA)
        + testsupport::linkPair(QStringLiteral("/Code/VB/s/5.html"), longB)
        + testsupport::linkPair(QStringLiteral("/Code/VB/s/6.html"), QStringLiteral("pic"));
    testsupport::LocalSite site([&](const httplib::Request &request, httplib::Response &response, const QString &root) {
        const std::string &path = request.path;
        QString page;
        if (path == "/Code/VB/") {
            page = categoryPage(QStringLiteral("7"), links);
        } else if (path.rfind("/Code/VB/s/", 0) == 0) {
            // "/Code/VB/s/" is 11 characters long, so offset 11 is the resource's single-digit
            // number.
            const QString n = q(path.substr(11, 1));
            // Resource 6's image address ends in ".rar", as its package's file does.
            const QString image = n == QLatin1String("6") ? QStringLiteral("/i/6.rar") : QStringLiteral("/i/%1.gif").arg(n);
            page = resourcePage(root, QStringLiteral("/p/") + n, image);
        }
        if (page.isEmpty())
            response.set_content("file " + path, "application/octet-stream");
        else
            response.set_content(("<html><body>" + page + "</body></html>").toStdString(), "text/html; charset=utf-8");
    });
    m_view.savePath = m_dir.path() + QStringLiteral("/save/");
    crawl(site);
    ASSERT_EQ(m_crawler->lastOutcome(), Crawler::Outcome::Finished);
    EXPECT_EQ(m_crawler->failed(), 0);

    const QString dir = m_view.savePath + QStringLiteral("sub/");
    // Clashing names are numbered in link order: the first keeps the plain name, then " (2)" and "
    // (3)".
    const struct { const char *file; const char *content; } expected[] = {
        {"a_b.rar", "file /p/1"},     {"a_b.gif", "file /i/1.gif"},
        {"a_b (2).rar", "file /p/2"}, {"a_b (2).gif", "file /i/2.gif"},
        {"a_b (3).rar", "file /p/3"}, {"a_b (3).gif", "file /i/3.gif"},
        {"pic.rar", "file /p/6"},     {"pic (2).rar", "file /i/6.rar"},
    };
    for (const auto &e : expected)
        EXPECT_TRUE(holdsBytes(dir + QString::fromUtf8(e.file), e.content)) << e.file;
    // The two long titles cut to one name: each keeps its own file.
    QStringList longNames;
    for (const QString &f : filesUnder(dir)) {
        if (f.startsWith(QChar(u'长')))
            longNames << f;
    }
    // 4 = two long resources × (package + image), each under its own cut name.
    ASSERT_EQ(longNames.size(), 4) << longNames.join('\n').toStdString();
    // The first long title gets number 1 in numberedFileName and the second gets number 2, so the
    // two never share a file.
    EXPECT_TRUE(holdsBytes(dir + crawl::numberedFileName(longA, QStringLiteral(".rar"), 1), "file /p/4"));
    EXPECT_TRUE(holdsBytes(dir + crawl::numberedFileName(longB, QStringLiteral(".rar"), 2), "file /p/5"));
    EXPECT_TRUE(holdsBytes(dir + crawl::numberedFileName(longB, QStringLiteral(".gif"), 2), "file /i/5.gif"));
    // 8 listed files plus the 4 long ones.
    EXPECT_EQ(filesUnder(dir).size(), int(std::size(expected)) + 4);

    // Each log line names the file used when it is not the title's own.
    const QStringList ok = m_view.list(CrawlList::OK, 0);
    const auto logged = [&](const QString &text) {
        return std::any_of(ok.begin(), ok.end(), [&](const QString &line) { return line.mid(10) == text; });
    };
    // The first "a_b" resource keeps the plain name, so its line shows no file name. A numbered
    // file is logged with its number and ending.
    EXPECT_TRUE(logged(QStringLiteral(u"a_b 资源下载成功!")));
    EXPECT_TRUE(logged(QStringLiteral(u"a_b (2).rar 资源下载成功!")));
    EXPECT_TRUE(logged(QStringLiteral(u"a_b (3).gif 图片下载成功!")));
    EXPECT_TRUE(logged(QStringLiteral(u"pic (2).rar 图片下载成功!")));
}

TEST_F(HostileSiteTest, ATargetWithoutAnEndingIsAFileNotAFolder)
{
    const QString links = testsupport::linkPair(QStringLiteral("/Code/VB/s/1.html"), QStringLiteral("abc"));
    testsupport::LocalSite site([&](const httplib::Request &request, httplib::Response &response, const QString &root) {
        if (request.path == "/Code/VB/")
            response.set_content(("<html><body>" + categoryPage(QStringLiteral("1"), links) + "</body></html>").toStdString(), "text/html");
        else if (request.path == "/Code/VB/s/1.html")
            response.set_content(("<html><body>" + resourcePage(root, QStringLiteral("/p/1"), QStringLiteral("/pic.asp?id=12"))
                                  + "</body></html>").toStdString(), "text/html");
        else
            response.set_content("picture", "image/gif");
    });
    // A dot in the scratch path would let a check that looks for a dot pass by luck, so the test
    // refuses to run then.
    ASSERT_FALSE(m_dir.path().contains(QLatin1Char('.')));
    m_view.savePath = m_dir.path() + QStringLiteral("/save/");
    crawl(site);
    EXPECT_EQ(m_crawler->failed(), 0);
    // Title "abc" plus "d=12" gives the file "abcd=12", which must be a file and not a folder.
    EXPECT_TRUE(QFileInfo(m_view.savePath + QStringLiteral("sub/abcd=12")).isFile());
    EXPECT_TRUE(holdsBytes(m_view.savePath + QStringLiteral("sub/abcd=12"), "picture"));
}

TEST_F(HostileSiteTest, FoldersAreMadeWhereTheFilesGoEvenForAnEmptySubCategory)
{
    const QString links = testsupport::linkPair(QStringLiteral("/Code/VB/s/1.html"), QStringLiteral("one"));
    testsupport::LocalSite site(testsupport::LocalSite::pages([&](const std::string &path, const QString &root) -> QString {
        if (path == "/Code/VB/")
            return categoryPage(QStringLiteral("1"), links) + QStringLiteral("<a href=\"/Code/VB/e/\" title=\"empty\">e</a>");
        if (path == "/Code/VB/s/1.html")
            return resourcePage(root, QStringLiteral("/p/1"), QStringLiteral("/i/1.gif"));
        return QString();
    }));
    // The backslash ends the save path like a '/', so files land in "save/" and no folder named
    // "save\" is made.
    m_view.savePath = m_dir.path() + QStringLiteral("/save\\"); // typed with a backslash
    crawl(site);
    EXPECT_EQ(m_crawler->succeeded(), 2);
    const QString save = m_dir.path() + QStringLiteral("/save/");
    EXPECT_TRUE(holdsBytes(save + QStringLiteral("sub/one.rar"), "bytes of /p/1"));
    // The sub-category without a resource still has its folder, made by the folder phase.
    EXPECT_TRUE(QFileInfo(save + QStringLiteral("empty")).isDir());
    // Only "save" exists beside the save folder.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("save")});
}

TEST_F(HostileSiteTest, AnImageMarkerWithoutAnAddressIsAFailedImage)
{
    const QString links = testsupport::linkPair(QStringLiteral("/Code/VB/s/1.html"), QStringLiteral("one"));
    testsupport::LocalSite site([&](const httplib::Request &request, httplib::Response &response, const QString &root) {
        record(request);
        QString page;
        if (request.path == "/Code/VB/")
            page = categoryPage(QStringLiteral("1"), links);
        else if (request.path == "/Code/VB/s/1.html")
            page = QStringLiteral("<a onclick=\"return OnDownload_Click(this)\" href=\"%1/p/1\">d</a>"
                                  "<img id=\"SoftimgID\" alt=\"none\">").arg(root);
        if (page.isEmpty())
            response.set_content("bytes", "application/octet-stream");
        else
            response.set_content(("<html><body>" + page + "</body></html>").toStdString(), "text/html");
    });
    m_view.savePath = m_dir.path() + QStringLiteral("/save/");
    crawl(site);
    // Exactly three requests: the category page, the resource page and the package, with no image
    // request.
    EXPECT_EQ(requested(), (QStringList{"/Code/VB/", "/Code/VB/s/1.html", "/p/1"})); // no image transfer
    ASSERT_EQ(m_view.list(CrawlList::NG, 0).size(), 1);
    EXPECT_EQ(m_view.list(CrawlList::NG, 0)[0].mid(10), QStringLiteral(u"one 图片下载失败!"));
    // The failure line carries the resource page's address.
    EXPECT_EQ(m_view.list(CrawlList::NG, 1), QStringList{site.root() + QStringLiteral("/Code/VB/s/1.html")});
    // The package still counts as a success.
    EXPECT_EQ(m_crawler->succeeded(), 1);
}

TEST_F(HostileSiteTest, ThePairRuleSpansPagesAndTheTextsAreReadWhenNeeded)
{
    // Three listing pages; a resource's two links are split by the first page boundary.
    const auto link = [](int n, const char *title) {
        // A resource is a pair of links to the same page. The first carries the placeholder title
        // "a" and the second the real title.
        return QStringLiteral("<a href=\"/Code/VB/s/%1.html\" title=\"%2\">x</a>").arg(n).arg(QLatin1String(title));
    };
    testsupport::LocalSite site([&](const httplib::Request &request, httplib::Response &response, const QString &root) {
        record(request);
        QString page;
        if (request.path == "/Code/VB/")
            page = categoryPage(QStringLiteral("21"), link(1, "a") + link(1, "one") + link(2, "a"));
        else if (request.path == "/Code/VB/index_2.html")
            page = link(2, "two") + link(3, "a");
        else if (request.path == "/Code/PHP/index_3.html")
            page = link(3, "three");
        else if (request.path.rfind("/Code/VB/s/", 0) == 0)
            page = resourcePage(root, QStringLiteral("/p") + q(request.path), QString());
        if (page.isEmpty())
            response.set_content("bytes of " + request.path, "application/octet-stream");
        else
            response.set_content(("<html><body>" + page + "</body></html>").toStdString(), "text/html");
    });
    m_view.savePath = m_dir.path() + QStringLiteral("/first/");
    // Once one resource is collected the category switches to PHP. At the first transfer the save
    // folder switches to "second".
    m_view.onPump = [&] {
        // The category changes while the second listing page loads, the save folder while the
        // first package arrives: what comes after follows the new texts.
        if (m_view.collectedText == QLatin1String("1"))
            m_view.category = QStringLiteral("PHP");
        if (m_view.status().contains(QLatin1String("No.1 ")))
            m_view.savePath = m_dir.path() + QStringLiteral("/second/");
    };
    crawl(site);
    // Pairs that span page boundaries still give one entry each, with the second link's title.
    EXPECT_EQ(m_view.list(CrawlList::Urls, 0), (QStringList{"one", "two", "three"}));
    EXPECT_TRUE(requested().contains(QStringLiteral("/Code/PHP/index_3.html")));
    // Only resource 1's package was written under "first"; the later files went to "second".
    EXPECT_TRUE(holdsBytes(m_dir.path() + QStringLiteral("/first/sub/one.rar"), "bytes of /p/Code/VB/s/1.html"));
    EXPECT_TRUE(holdsBytes(m_dir.path() + QStringLiteral("/second/sub/two.rar"), "bytes of /p/Code/VB/s/2.html"));
    EXPECT_TRUE(holdsBytes(m_dir.path() + QStringLiteral("/second/sub/three.rar"), "bytes of /p/Code/VB/s/3.html"));
}

TEST_F(HostileSiteTest, OneRunAtATimeUsesASaveFolder)
{
    const QString links = testsupport::linkPair(QStringLiteral("/Code/VB/s/1.html"), QStringLiteral("one"));
    testsupport::LocalSite site(testsupport::LocalSite::pages([&](const std::string &path, const QString &root) -> QString {
        if (path == "/Code/VB/")
            return categoryPage(QStringLiteral("1"), links);
        if (path == "/Code/VB/s/1.html")
            return resourcePage(root, QStringLiteral("/p/1"), QStringLiteral("/i/1.gif"));
        return QString();
    }));
    // The first run's path has no trailing separator and the second's has one; both name the same
    // folder.
    m_view.savePath = m_dir.path() + QStringLiteral("/shared");
    RecordingView second;
    second.savePath = m_dir.path() + QStringLiteral("/shared/"); // the same folder, written otherwise
    // The pre-placed line must survive the refused start.
    second.list(CrawlList::OK, 0) << QStringLiteral("kept");
    Crawler other(second, site.root());
    bool tried = false;
    m_view.onPump = [&] {
        if (!tried && m_view.status().contains(QLatin1String("No.1 "))) {
            tried = true;
            // Started from the first crawl's hook, so the first run still holds the folder.
            other.Start(); // a second run into the folder while the first one works in it
        }
    };
    crawl(site);
    ASSERT_TRUE(tried);
    EXPECT_EQ(m_crawler->lastOutcome(), Crawler::Outcome::Finished);
    EXPECT_EQ(other.lastOutcome(), Crawler::Outcome::Refused);
    // The refusal is one message, title and text joined by '|', naming the busy folder.
    EXPECT_EQ(second.messages, QStringList{crawl::messageTitle() + QLatin1Char('|') + crawl::saveFolderBusyMessage(second.savePath)});
    EXPECT_TRUE(second.statuses.isEmpty());
    EXPECT_EQ(second.list(CrawlList::OK, 0), QStringList{QStringLiteral("kept")});

    // Once the first run is over the folder is free again, and no lock file stays behind.
    other.Start();
    EXPECT_EQ(other.lastOutcome(), Crawler::Outcome::Finished);
    // The finished runs leave no lock file behind.
    EXPECT_FALSE(QFileInfo::exists(second.savePath + crawl::SaveFolderLock::fileName()));

    // A lock file planted as a link is never followed: the run refuses the folder.
    const QString planted = m_dir.path() + QStringLiteral("/planted/");
    ASSERT_TRUE(QDir().mkpath(planted));
    // The lock file's name is a symbolic link to a path that does not exist.
    ASSERT_TRUE(QFile::link(m_dir.path() + QStringLiteral("/elsewhere"), planted + crawl::SaveFolderLock::fileName()));
    second.messages.clear();
    second.savePath = planted;
    other.Start();
    EXPECT_EQ(other.lastOutcome(), Crawler::Outcome::Refused);
    ASSERT_EQ(second.messages.size(), 1);
    EXPECT_TRUE(second.messages[0].contains(planted));
    // The link's target was never created, so the run did not write through the link.
    EXPECT_FALSE(QFileInfo::exists(m_dir.path() + QStringLiteral("/elsewhere")));
}

} // namespace

TEST_F(HostileSiteTest, CountlessSubCategoriesAreCappedAndSaidSo)
{
    QString subs;
    // 100 sub-category links beyond the cap, all after the "sub" link that categoryPage puts
    // first.
    for (int i = 0; i < net::kMaxSubCategories + 100; ++i)
        subs += QStringLiteral("<a href=\"/Code/VB/c%1/\" title=\"c%1\">c</a>").arg(i);
    const QString links = testsupport::linkPair(QStringLiteral("/Code/VB/s/1.html"), QStringLiteral("one"));
    testsupport::LocalSite site(testsupport::LocalSite::pages([&](const std::string &path, const QString &root) -> QString {
        if (path == "/Code/VB/")
            return categoryPage(QStringLiteral("1"), links) + subs;
        if (path == "/Code/VB/s/1.html")
            return resourcePage(root, QStringLiteral("/p/1"), QStringLiteral("/i/1.gif"));
        return QString();
    }));
    m_view.savePath = m_dir.path() + QStringLiteral("/save/");
    crawl(site);
    EXPECT_EQ(m_view.list(CrawlList::Sort, 0).size(), net::kMaxSubCategories);
    // One folder per kept sub-category, so the folder phase made no more than the cap.
    EXPECT_EQ(QDir(m_view.savePath).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), net::kMaxSubCategories);
    // The status says how many sub-categories were kept.
    EXPECT_TRUE(m_view.statuses.contains(crawl::subCategoriesCappedText(net::kMaxSubCategories)));
    // The resource still lands in its own sub-category, which came first.
    EXPECT_EQ(m_crawler->succeeded(), 2);
    // "sub" came first, so it is inside the cap and the resource still has its folder.
    EXPECT_TRUE(holdsBytes(m_view.savePath + QStringLiteral("sub/one.rar"), "bytes of /p/1"));
}

namespace {

// Every file under dir (relative path) with its bytes.
std::map<QString, QByteArray> contentsUnder(const QString &dir)
{
    // Files that cannot be opened are left out of the map.
    std::map<QString, QByteArray> contents;
    for (const QString &path : filesUnder(dir)) {
        QFile file(dir + path);
        if (file.open(QIODevice::ReadOnly))
            contents[path] = file.readAll();
    }
    return contents;
}

// The log lines without their times, sorted: parallel files end in any order.
QStringList logTexts(const QStringList &lines)
{
    QStringList texts;
    // mid(10) drops the "[hh:mm:ss]" time prefix, whose value changes from run to run.
    for (const QString &line : lines)
        texts << line.mid(10);
    texts.sort();
    return texts;
}

} // namespace

TEST_F(CrawlerTest, ParallelJobsWriteTheSameFilesUnderTheSameNames)
{
    demosite::SiteSettings settings;
    // The first package trickles: with several jobs the others finish while it still loads.
    settings.categories["VB"] = demosite::CategorySettings{23, 3, true, {{0, demosite::Fault::SlowPackage}}};
    startSite(settings);
    // Each category runs once with 1 job and once with 4, and the two runs must leave the same
    // files and the same log lines.
    for (const char *category : {"PHP", "VB"}) { // PHP: one resource of each flaw, clashing titles too
        std::map<int, std::map<QString, QByteArray>> files;
        std::map<int, QStringList> ok;
        std::map<int, QStringList> failed;
        for (const int jobs : {1, 4}) {
            // A fresh view per run, so lists and statuses do not carry over.
            m_view = RecordingView();
            m_view.category = QString::fromUtf8(category);
            // Each run gets its own save folder, for example "VB-4/".
            m_view.savePath = m_dir.path() + QStringLiteral("/%1-%2/").arg(QLatin1String(category)).arg(jobs);
            Crawler crawler(m_view, m_root);
            crawler.setJobs(jobs);
            crawler.Start();
            ASSERT_EQ(crawler.lastOutcome(), Crawler::Outcome::Finished) << category << jobs;
            // The overall bar ends at n/n, where n is the number of collected resources.
            EXPECT_EQ(m_view.overallText, QStringLiteral("%1/%1").arg(m_view.list(CrawlList::Urls, 0).size()));
            EXPECT_EQ(crawler.succeeded(), m_view.list(CrawlList::OK, 0).size());
            files[jobs] = contentsUnder(m_view.savePath);
            ok[jobs] = logTexts(m_view.list(CrawlList::OK, 0));
            failed[jobs] = logTexts(m_view.list(CrawlList::NG, 0));
            if (jobs > 1 && QLatin1String(category) == QLatin1String("VB")) {
                // The slow first package did not hold the others' packages back.
                const QString first = q(m_model->resources("VB").front().title) + QLatin1Char(' ') + crawl::packageOkText();
                const QStringList packages = m_view.list(CrawlList::OK, 0).filter(crawl::packageOkText());
                ASSERT_FALSE(packages.isEmpty());
                // With 4 jobs the first package line is not the slow resource's, so the other
                // packages did not wait for it.
                EXPECT_FALSE(packages.constFirst().endsWith(first)) << packages.constFirst().toStdString();
            }
        }
        EXPECT_FALSE(files[1].empty()) << category;
        // The maps compare relative paths and bytes, so numbered names must come out the same
        // under both job counts.
        EXPECT_TRUE(files[1] == files[4]) << category; // same paths, same bytes
        // Time prefixes are stripped and lines sorted, so only the texts have to match.
        EXPECT_EQ(ok[1], ok[4]) << category;
        EXPECT_EQ(failed[1], failed[4]) << category;
    }
}
