// The download archive end to end: re-runs, --force, --retry-failed, --report and a run killed
// with SIGKILL, against the demo site, which logs every request it answers.

#include "batchrun.h"
#include "crawl/crawltexts.h"
#include "crawl/downloadarchive.h"
#include "demoserver.h"
#include "sitemodel.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using namespace batchtest;
using testsupport::filesUnder;
using testsupport::holdsBytes;
using testsupport::holdsSiteBytes;
using testsupport::q;

// Holds the paths and arguments of a VB crawl into a save folder under the test's temporary
// folder, plus checks of what lands there, shared by the archive tests.
class ArchiveTest : public BatchTest
{
protected:
    QString save() const { return m_dir.path() + QStringLiteral("/vb/"); }
    // These are the base arguments; each test appends what it needs.
    QStringList arguments() const { return {"--category", "VB", "--save", save(), "--site", m_root}; }
    QString folderOf(const demosite::ResourceInfo &r) const
    {
        // Each resource lands in a folder named after its sub-category, which is found by the
        // resource's sub-category index.
        return save() + q(m_model->subcategories("VB")[size_t(r.subcategory)].title) + QLatin1Char('/');
    }
    QString packageOf(const demosite::ResourceInfo &r) const { return folderOf(r) + q(r.title) + QStringLiteral(".rar"); }
    // The image takes the last four characters of its site path as its extension: a path ending in
    // "x.gif" gives the title plus ".gif".
    QString imageOf(const demosite::ResourceInfo &r) const { return folderOf(r) + q(r.title) + q(r.imagePath).right(4); }

    // Every package and image must hold exactly the site's bytes, and no .part transfer file may
    // be left.
    void expectEveryFileWhole() const
    {
        for (const auto &r : m_model->resources("VB")) {
            EXPECT_TRUE(holdsSiteBytes(packageOf(r), r.packageSize)) << r.title;
            EXPECT_TRUE(holdsBytes(imageOf(r), m_model->imageBytes(r))) << r.title;
        }
        EXPECT_EQ(filesUnder(save()).filter(QStringLiteral(".part")), QStringList());
    }

    // The paths of the requests the site answered from index `from` on that ask for a
    // resource page, a package or an image (not a listing page).
    QStringList resourceRequestsSince(size_t from) const
    {
        // The server logs every request it answered. The caller passes the log size taken before a
        // run, so only that run's requests are read.
        const std::vector<std::string> requests = m_server->requests();
        QStringList paths;
        for (size_t i = from; i < requests.size(); ++i) {
            const QString path = q(requests[i]);
            // The category page and its numbered index_ pages make up the listing; everything else
            // counts as a resource request.
            const bool listing = path == QLatin1String("/Code/VB/") || path.startsWith(QLatin1String("/Code/VB/index_"));
            if (!listing)
                paths << path;
        }
        return paths;
    }
};

// Reads one JSON object per line of the report. A missing file gives none, and a line that is not
// JSON gives an empty object.
QList<QJsonObject> reportLines(const QString &path)
{
    QFile file(path);
    QList<QJsonObject> lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    while (!file.atEnd())
        lines << QJsonDocument::fromJson(file.readLine()).object();
    return lines;
}

TEST_F(ArchiveTest, ASecondRunRequestsNothingButTheListingAndRefetchesOnlyWhatIsGone)
{
    demosite::SiteSettings settings;
    settings.categories["VB"] = demosite::CategorySettings{6, 2, true, {}};
    startSite(settings);
    const auto &resources = m_model->resources("VB");
    const QString firstReport = m_dir.path() + QStringLiteral("/first.jsonl");
    const BatchRun first = runBatch(QStringList(arguments()) << "--report" << firstReport);
    ASSERT_EQ(first.exitCode, 0) << first.out.toStdString();

    // The report holds the archive's fields of every resource.
    const QList<QJsonObject> rows = reportLines(firstReport);
    // Six resources give one report row each.
    ASSERT_EQ(rows.size(), 6);
    const demosite::ResourceInfo &r0 = resources[0];
    // Rebuilds the package as the site serves it, with byte i being fileByte(i), to check the
    // recorded SHA-256.
    QByteArray packageBytes(qsizetype(r0.packageSize), Qt::Uninitialized);
    for (qsizetype i = 0; i < packageBytes.size(); ++i)
        packageBytes[i] = char(demosite::fileByte(std::uint64_t(i)));
    const QJsonObject row = rows[0];
    EXPECT_EQ(row["category"].toString(), QStringLiteral("VB"));
    EXPECT_EQ(row["page"].toString(), m_root + q(r0.pagePath));
    EXPECT_EQ(row["title"].toString(), q(r0.title));
    EXPECT_EQ(row["package_url"].toString(), m_root + q(r0.packagePath));
    // package_file is relative to the save folder.
    EXPECT_EQ(save() + row["package_file"].toString(), packageOf(r0));
    EXPECT_EQ(row["package_size"].toInteger(), qint64(r0.packageSize));
    EXPECT_EQ(row["package_sha256"].toString(),
              QString::fromLatin1(QCryptographicHash::hash(packageBytes, QCryptographicHash::Sha256).toHex()));
    EXPECT_FALSE(row["package_etag"].toString().isEmpty());
    EXPECT_EQ(row["image_size"].toInteger(), qint64(m_model->imageBytes(r0).size()));
    EXPECT_EQ(row["result"].toString(), QStringLiteral("complete"));
    EXPECT_FALSE(row["skipped"].toBool());

    // A second run walks the listing and asks for nothing else.
    size_t mark = m_server->requests().size();
    const QString secondReport = m_dir.path() + QStringLiteral("/second.jsonl");
    const BatchRun second = runBatch(QStringList(arguments()) << "--report" << secondReport);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(resourceRequestsSince(mark), QStringList());
    EXPECT_TRUE(second.out.contains(crawl::skippedText(6) + QLatin1Char('\n'))) << second.out.toStdString();
    // All six resources were skipped and nothing was downloaded.
    EXPECT_TRUE(second.out.endsWith(QStringLiteral(u"下载成功: 0  下载失败: 0  跳过: 6\n"))) << second.out.toStdString();
    const QList<QJsonObject> skippedRows = reportLines(secondReport);
    ASSERT_EQ(skippedRows.size(), 6);
    for (const QJsonObject &skipped : skippedRows)
        EXPECT_TRUE(skipped["skipped"].toBool());

    // A file that is gone, or no longer of its recorded size: that resource is fetched again.
    ASSERT_TRUE(QFile::remove(packageOf(resources[2])));
    QFile image(imageOf(resources[4]));
    ASSERT_TRUE(image.open(QIODevice::ReadWrite));
    ASSERT_TRUE(image.resize(10));
    image.close();
    mark = m_server->requests().size();
    const BatchRun third = runBatch(arguments());
    EXPECT_EQ(third.exitCode, 0);
    // Both damaged resources are fetched whole, package and image: 2 x 2 = 4 downloads, and the
    // other 6 - 2 = 4 resources are skipped.
    EXPECT_TRUE(third.out.endsWith(QStringLiteral(u"下载成功: 4  下载失败: 0  跳过: 4\n"))) << third.out.toStdString();
    QStringList pages = resourceRequestsSince(mark).filter(QStringLiteral(".html"));
    EXPECT_EQ(pages, (QStringList{q(resources[2].pagePath), q(resources[4].pagePath)}));
    expectEveryFileWhole();

    // --force fetches everything again.
    mark = m_server->requests().size();
    const BatchRun forced = runBatch(QStringList(arguments()) << "--force");
    EXPECT_EQ(forced.exitCode, 0);
    // --force skips nothing: 6 resources x 2 files = 12 downloads, and the summary has no skipped
    // count.
    EXPECT_TRUE(forced.out.endsWith(QStringLiteral(u"下载成功: 12  下载失败: 0\n"))) << forced.out.toStdString();
    EXPECT_EQ(resourceRequestsSince(mark).filter(QStringLiteral(".html")).size(), 6);
    expectEveryFileWhole();
}

TEST_F(ArchiveTest, RetryFailedWorksOnlyOnTheResourcesThatFailed)
{
    demosite::SiteSettings settings;
    // Four resources, the second of which has no package.
    settings.categories["VB"] = demosite::CategorySettings{4, 1, true, {{1, demosite::Fault::MissingPackage}}};
    startSite(settings);
    // A folder without an archive records no failure: nothing to work on.
    const BatchRun fresh = runBatch({"--category", "VB", "--save", m_dir.path() + QStringLiteral("/fresh/"), "--site", m_root,
                                     "--retry-failed"});
    EXPECT_TRUE(fresh.out.endsWith(QStringLiteral(u"下载成功: 0  下载失败: 0  跳过: 4\n"))) << fresh.out.toStdString();
    EXPECT_EQ(resourceRequestsSince(0), QStringList());

    // The first real run fails on the missing package.
    EXPECT_EQ(runBatch(arguments()).exitCode, 1);
    const size_t mark = m_server->requests().size();
    const BatchRun retry = runBatch(QStringList(arguments()) << "--retry-failed");
    EXPECT_EQ(retry.exitCode, 1);
    // Only resource 1 is worked on: its image succeeds, its package fails again, and the other
    // three are skipped.
    EXPECT_TRUE(retry.out.endsWith(QStringLiteral(u"下载成功: 1  下载失败: 1  跳过: 3\n"))) << retry.out.toStdString();
    EXPECT_EQ(resourceRequestsSince(mark).filter(QStringLiteral(".html")),
              QStringList{q(m_model->resources("VB")[1].pagePath)});

    crawl::DownloadArchive archive;
    // The archive is read back from the save folder and looked up by category, page address and
    // title.
    ASSERT_TRUE(archive.open(save()));
    const crawl::ArchivedResource failed =
        archive.lookup(QStringLiteral("VB"), m_root + q(m_model->resources("VB")[1].pagePath), q(m_model->resources("VB")[1].title));
    EXPECT_EQ(failed.result, crawl::ArchivedResource::Result::Failed);
    EXPECT_TRUE(failed.error.contains(QStringLiteral("HTTP 404"))) << failed.error.toStdString();
    EXPECT_FALSE(failed.package.ok);
    EXPECT_TRUE(failed.image.ok);
}

TEST_F(ArchiveTest, AfterAKillNineTheNextRunResumesAndTheArchiveAndTheFilesAgree)
{
    demosite::SiteSettings settings;
    // Eight resources; the fourth one's package arrives slowly, so the run can be killed in the
    // middle of the transfer.
    settings.categories["VB"] = demosite::CategorySettings{8, 2, true, {{3, demosite::Fault::SlowPackage}}};
    startSite(settings);
    // Killed while the fourth package trickles in: its temporary file is there.
    QProcess process;
    // Runs the program until its verbose output announces that the fourth transfer is receiving
    // data.
    startUntil(process, QStringList(arguments()) << "--verbose", QStringLiteral(u"No.4 开始接收数据..."));
    // SIGKILL cannot be caught, so the program leaves its partial .part file behind.
    ASSERT_EQ(::kill(pid_t(process.processId()), SIGKILL), 0);
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(filesUnder(save()).filter(QStringLiteral(".part")).size(), 1) << filesUnder(save()).join(' ').toStdString();

    const size_t mark = m_server->requests().size();
    const BatchRun again = runBatch(arguments());
    EXPECT_EQ(again.exitCode, 0) << again.out.toStdString();
    // The next run removes that one part file and reports doing so.
    EXPECT_TRUE(again.out.contains(crawl::partsRemovedText(1))) << again.out.toStdString();
    // The first three resources were complete before the kill and are skipped; the other 8 - 3 = 5
    // give 5 x 2 = 10 downloads.
    EXPECT_TRUE(again.out.endsWith(QStringLiteral(u"下载成功: 10  下载失败: 0  跳过: 3\n"))) << again.out.toStdString();
    const auto &resources = m_model->resources("VB");
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(resourceRequestsSince(mark).contains(q(resources[size_t(i)].pagePath)));
    expectEveryFileWhole();

    // Every resource is recorded as complete, with the files that are on disk.
    crawl::DownloadArchive archive;
    ASSERT_TRUE(archive.open(save()));
    // Opening the archive after that run finds no part file left to remove.
    EXPECT_EQ(archive.removedParts(), 0);
    for (const auto &r : resources) {
        const crawl::ArchivedResource row = archive.lookup(QStringLiteral("VB"), m_root + q(r.pagePath), q(r.title));
        // isComplete checks the archived row against the package and image on disk.
        EXPECT_TRUE(archive.isComplete(row, packageOf(r), imageOf(r))) << r.title;
    }
}

} // namespace
