#include "crawl/crawler.h"
#include "crawl/crawlrules.h"
#include "crawl/crawltexts.h"
#include "web/webbrowser.h"

#include "demoserver.h"
#include "recordingview.h"
#include "sitemodel.h"
#include "support/demositetest.h"
#include "support/testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>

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
    std::string bytes(size, '\0');
    for (std::uint64_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(demosite::fileByte(i));
    return bytes;
}

// The files under dir are exactly the expected ones (relative paths).
void expectFiles(const QString &dir, const QStringList &expected)
{
    const QStringList actual = filesUnder(dir);
    for (const QString &f : actual)
        EXPECT_TRUE(expected.contains(f)) << "unexpected file " << f.toStdString();
    for (const QString &f : expected)
        EXPECT_TRUE(actual.contains(f)) << "missing file " << f.toStdString();
}

class CrawlerTest : public testsupport::DemoSiteTest
{
protected:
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
        if (r.subcategory < 0)
            return QString();
        return crawl::safeFolderName(q(m_model->subcategories(category)[size_t(r.subcategory)].title)) + QLatin1Char('/');
    }

    QTemporaryDir m_dir{testsupport::buildDir() + QStringLiteral("/crawl-XXXXXX")};
    demosite::SiteSettings m_settings;
    RecordingView m_view;
    std::unique_ptr<Crawler> m_crawler;
};

TEST_F(CrawlerTest, ValidationShowsOnlyTheFirstMessageAndChangesNothing)
{
    startSite();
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
        m_crawler->cmbStart_Click(0);
        EXPECT_EQ(m_view.messages, QStringList{QString::fromUtf16(c.message)});
        EXPECT_EQ(m_crawler->lastOutcome(), Crawler::Outcome::Refused);
    }
    EXPECT_TRUE(m_view.statuses.isEmpty());
    EXPECT_TRUE(m_view.clearOrder.isEmpty());
    EXPECT_EQ(m_view.list(CrawlList::OK, 0), QStringList{QStringLiteral("kept")});
    EXPECT_TRUE(m_view.startEnabled);
    EXPECT_FALSE(m_view.stopEnabled);
}

TEST_F(CrawlerTest, WholeCategoryIsDownloadedIntoSubCategoryFolders)
{
    demosite::SiteSettings settings;
    settings.categories["VB"] = demosite::CategorySettings{13, 2, true, {}};
    startSite(settings);
    m_view.list(CrawlList::NG, 1) << QStringLiteral("old");
    m_crawler->Start();

    EXPECT_EQ(m_crawler->lastOutcome(), Crawler::Outcome::Finished);
    EXPECT_EQ(m_view.clearOrder, (QStringList{"Sort0", "Sort1", "Urls0", "Urls1", "OK0", "NG0", "OK1", "NG1"}));
    EXPECT_TRUE(m_view.list(CrawlList::NG, 1).isEmpty());

    // Status texts: the phases in order, transfer steps, then the end.
    QStringList phases;
    for (const QString &s : std::as_const(m_view.statuses)) {
        if (!s.contains(QLatin1String("No.")))
            phases << s;
    }
    EXPECT_EQ(phases, (QStringList{crawl::phaseCategoriesText(), crawl::phaseTotalText(), crawl::phaseFoldersText(),
                                   crawl::phaseListText(), crawl::phaseDownloadText(), crawl::finishedText()}));
    EXPECT_TRUE(m_view.statuses.contains(QStringLiteral(u"状态栏: No.13 下载结束...")));
    EXPECT_TRUE(m_view.statuses.contains(QStringLiteral(u"状态栏: No.1 连接服务器...")));

    // Sub-categories, total, collected resources.
    const auto &subs = m_model->subcategories("VB");
    ASSERT_EQ(m_view.list(CrawlList::Sort, 0).size(), qsizetype(subs.size()));
    for (size_t i = 0; i < subs.size(); ++i) {
        EXPECT_EQ(m_view.list(CrawlList::Sort, 0)[qsizetype(i)], q(subs[i].title));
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
        expectedFiles << base + QStringLiteral(".rar") << base + q(r.imagePath).right(4);
        EXPECT_TRUE(holdsSiteBytes(m_view.savePath + base + QStringLiteral(".rar"), r.packageSize)) << r.title;
        EXPECT_TRUE(holdsBytes(m_view.savePath + base + q(r.imagePath).right(4), m_model->imageBytes(r))) << r.title;
    }
    expectedFiles.sort();
    expectFiles(m_view.savePath, expectedFiles);

    // Log lines with their page addresses, line by line.
    const QStringList &ok = m_view.list(CrawlList::OK, 0);
    ASSERT_EQ(ok.size(), 26);
    EXPECT_EQ(m_view.list(CrawlList::OK, 1).size(), 26);
    EXPECT_TRUE(m_view.list(CrawlList::NG, 0).isEmpty());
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
    EXPECT_EQ(m_view.fileValue, 0);
    EXPECT_EQ(m_view.fileText, QString());
    EXPECT_EQ(m_view.overallMax, 13);
    EXPECT_EQ(m_view.overallValue, 13);
    EXPECT_EQ(m_view.overallText, QStringLiteral("13/13"));
    EXPECT_FALSE(m_crawler->IsRunning());
    EXPECT_EQ(m_crawler->succeeded(), 26);
    EXPECT_EQ(m_crawler->failed(), 0);
}

TEST_F(CrawlerTest, FlawedResourcesFollowTheRules)
{
    startSite(); // the small profile's PHP carries one resource of each flaw
    m_view.category = QStringLiteral("PHP");
    m_view.savePath = m_dir.path() + QStringLiteral("/php"); // no trailing separator: still a folder
    m_crawler->Start();
    ASSERT_EQ(m_crawler->lastOutcome(), Crawler::Outcome::Finished);

    QStringList titles;
    for (const auto &r : m_model->resources("PHP")) {
        for (const auto &t : r.collectedTitles)
            titles << q(t);
    }
    EXPECT_EQ(m_view.list(CrawlList::Urls, 0), titles); // once-linked left out, thrice-linked twice
    EXPECT_EQ(m_view.totalText, QStringLiteral("32"));

    QStringList failures;
    for (const QString &l : m_view.list(CrawlList::NG, 0))
        failures << l.mid(10);
    QStringList expectedFailures;
    std::map<QString, std::string> files; // path -> content; a later resource of the same name replaces the file
    for (const auto &r : m_model->resources("PHP")) {
        for (const auto &collected : r.collectedTitles) {
            QString name = q(collected);
            crawl::ValidFileName(name);
            const QString base = m_view.savePath + QLatin1Char('/') + expectedFolder(r, "PHP") + name;
            using F = demosite::Fault;
            if (r.fault == F::NoDownloadLink || r.fault == F::MissingPackage)
                expectedFailures << name + QStringLiteral(u" 资源下载失败!");
            else
                files[base + QStringLiteral(".rar")] = packageBytes(r.packageSize);
            if (r.fault == F::NoImage)
                EXPECT_TRUE(r.imagePath.empty());
            else
                files[base + q(r.imagePath).right(4)] = m_model->imageBytes(r);
            if (r.fault == F::NoSubcategory)
                EXPECT_TRUE(base.startsWith(m_view.savePath + QLatin1Char('/') + name));
            if (r.fault == F::UnsafeTitle)
                EXPECT_NE(name, q(r.title));
        }
    }
    for (const auto &[path, content] : files)
        EXPECT_TRUE(holdsBytes(path, content)) << path.toStdString();
    QStringList expectedFiles;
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
        QObject::disconnect(connection);
        const std::string category = c.category;
        int expected = 0;
        for (const auto &r : m_model->resources(category)) {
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
    m_crawler->browser().setMaxPageBytes(100); // every page of the site is larger
    m_crawler->Start();
    EXPECT_TRUE(m_crawler->categoryPageFailed());
    EXPECT_TRUE(m_view.statuses.contains(QString::fromUtf16(crawl::kStatusPrefix) + crawl::boundText(net::Bound::PageSize)))
        << m_view.statuses.join(QLatin1Char('|')).toStdString();
}

TEST_F(CrawlerTest, StopDuringAPackageLogsItAsFailedAndEndsTheCrawl)
{
    demosite::SiteSettings settings;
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
    EXPECT_EQ(m_view.list(CrawlList::NG, 1), QStringList{m_view.list(CrawlList::Urls, 1)[1]});
    EXPECT_EQ(m_view.list(CrawlList::OK, 0).size(), 2); // the first resource only; no image for the second
    EXPECT_EQ(m_view.status(), QStringLiteral(u"状态栏: No.2 下载被中止..."));
    EXPECT_TRUE(m_view.statuses.contains(crawl::cancelledText()));
    EXPECT_FALSE(m_view.statuses.contains(crawl::finishedText()));
    EXPECT_TRUE(m_view.startEnabled);
    EXPECT_FALSE(m_view.stopEnabled);
    EXPECT_EQ(m_view.overallText, QStringLiteral("2/12"));
    EXPECT_FALSE(m_crawler->isBusy());
}

TEST_F(CrawlerTest, StopDuringTheListingWalkEndsAfterThatPage)
{
    startSite(); // VB of the small profile spans several listing pages
    m_view.onPump = [&] {
        if (m_view.status() == crawl::phaseListText() && !m_view.list(CrawlList::Urls, 0).isEmpty())
            m_crawler->Stop();
    };
    m_crawler->Start();
    EXPECT_EQ(m_crawler->lastOutcome(), Crawler::Outcome::Stopped);
    EXPECT_EQ(m_view.status(), crawl::cancelledText());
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
        if (restarts == 0 && m_view.status() == QStringLiteral(u"状态栏: No.1 开始接收数据...")) {
            ++restarts;
            m_crawler->Stop();
            m_crawler->Start(); // arrives while the stopped crawl is still inside its transfer
        }
    };
    m_crawler->Start();
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(m_crawler->lastOutcome(), Crawler::Outcome::Finished);
    // The second crawl started from cleared lists and did the whole category once.
    EXPECT_EQ(m_view.list(CrawlList::Urls, 0).size(), 11);
    EXPECT_EQ(m_view.list(CrawlList::OK, 0).size(), 22);
    EXPECT_TRUE(m_view.list(CrawlList::NG, 0).isEmpty());
    EXPECT_EQ(m_view.status(), crawl::finishedText());
    EXPECT_EQ(m_view.clearOrder.size(), 16);
}

TEST_F(CrawlerTest, ShutdownEndsTheCrawlWithoutTouchingTheView)
{
    demosite::SiteSettings settings;
    settings.categories["VB"] = demosite::CategorySettings{11, 2, true, {{0, demosite::Fault::SlowPackage}}};
    startSite(settings);
    qsizetype statusesAtShutdown = -1;
    m_view.onPump = [&] {
        if (statusesAtShutdown < 0 && m_view.status() == QStringLiteral(u"状态栏: No.1 开始接收数据...")) {
            m_crawler->shutdown();
            statusesAtShutdown = m_view.statuses.size();
        }
    };
    m_crawler->Start();
    EXPECT_EQ(m_view.statuses.size(), statusesAtShutdown);
    EXPECT_TRUE(m_view.stopEnabled); // left as the running crawl set it
    EXPECT_FALSE(m_crawler->isBusy());
    EXPECT_TRUE(m_view.list(CrawlList::OK, 0).isEmpty());
}

TEST_F(CrawlerTest, SiteRootFromArgumentsAndEnvironment)
{
    qunsetenv("TARVO_SITE");
    EXPECT_EQ(Crawler::siteRootFromArguments({"p"}), QStringLiteral("http://127.0.0.1:8680"));
    EXPECT_EQ(Crawler::siteRootFromArguments({"p", "--site", "http://h:1/"}), QStringLiteral("http://h:1"));
    EXPECT_EQ(Crawler::siteRootFromArguments({"p", "--site=http://h:2"}), QStringLiteral("http://h:2"));
    qputenv("TARVO_SITE", "http://env:3");
    EXPECT_EQ(Crawler::siteRootFromArguments({"p"}), QStringLiteral("http://env:3"));
    EXPECT_EQ(Crawler::siteRootFromArguments({"p", "--site", "http://h:1"}), QStringLiteral("http://h:1"));
    qunsetenv("TARVO_SITE");
}

} // namespace
