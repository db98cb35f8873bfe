/*
 * Exercises the archive of finished downloads kept in a save folder. Rows stored through one
 * DownloadArchive must be found by a later one opened on the same folder, and isComplete must
 * trust a row only while the file on disk still matches it. Part files recorded by an interrupted
 * run must be removed at the next open, but only inside the folder, and a damaged or linked
 * archive file must be refused. The first archive lives in an inner scope so it is destroyed
 * before the second opens the same folder.
 */
#include "crawl/downloadarchive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using crawl::ArchivedResource;
using crawl::DownloadArchive;

namespace {

// The ASSERT in this void helper ends only the helper, not the calling test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The package is recorded at "s/t.rar", relative to the save folder, with size 3, matching the
// "abc" the first test writes. No image is set on the row.
ArchivedResource completeRow(const QString &page)
{
    ArchivedResource row;
    row.category = QStringLiteral("VB");
    row.page = page;
    row.title = QStringLiteral("t");
    row.package = {QStringLiteral("http://h/p"), QStringLiteral("s/t.rar"), 3, QStringLiteral("ab"), QStringLiteral("\"e\""),
                   QString(), true};
    row.result = ArchivedResource::Result::Complete;
    return row;
}

} // namespace

TEST(DownloadArchive, RowsSurviveReopeningAndOnlyWholeFilesOnDiskCountAsComplete)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("s")));
    writeFile(folder + QStringLiteral("s/t.rar"), "abc");
    {
        DownloadArchive archive;
        ASSERT_TRUE(archive.open(folder)) << archive.errorText().toStdString();
        ASSERT_TRUE(archive.store(completeRow(QStringLiteral("http://h/1.html"))));
    }
    DownloadArchive archive;
    ASSERT_TRUE(archive.open(folder));
    // Rows are looked up by category, page and title together, so the same page with title "u" is
    // not found.
    const ArchivedResource row = archive.lookup(QStringLiteral("VB"), QStringLiteral("http://h/1.html"), QStringLiteral("t"));
    ASSERT_TRUE(row.found);
    EXPECT_EQ(row.package.etag, QStringLiteral("\"e\""));
    EXPECT_EQ(row.package.size, 3);
    // An image that was never stored reads back with size -1.
    EXPECT_EQ(row.image.size, -1);
    EXPECT_FALSE(archive.lookup(QStringLiteral("VB"), QStringLiteral("http://h/1.html"), QStringLiteral("u")).found);

    const QString package = folder + QStringLiteral("s/t.rar");
    // The file must be the recorded one at the recorded size, be a real file rather than a link,
    // and belong to a row whose result is Complete. Each of the following checks breaks one of
    // these conditions.
    EXPECT_TRUE(archive.isComplete(row, package, QString()));
    // Another path than the one recorded, another size, a link in the file's place.
    EXPECT_FALSE(archive.isComplete(row, folder + QStringLiteral("s/t (2).rar"), QString()));
    writeFile(package, "abcd");
    EXPECT_FALSE(archive.isComplete(row, package, QString()));
    writeFile(folder + QStringLiteral("elsewhere"), "abc");
    QFile::remove(package);
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("elsewhere"), package));
    EXPECT_FALSE(archive.isComplete(row, package, QString()));
    ArchivedResource failed = row;
    failed.result = ArchivedResource::Result::Failed;
    EXPECT_FALSE(archive.isComplete(failed, package, QString()));
}

TEST(DownloadArchive, AKilledRunsTemporaryFilesAreRemovedOnlyInsideTheFolder)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/save/");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString part = folder + QStringLiteral("t.rar.abcdefgh.part");
    const QString outside = dir.path() + QStringLiteral("/outside.part");
    writeFile(part, "12");
    writeFile(outside, "12");
    {
        DownloadArchive archive;
        ASSERT_TRUE(archive.open(folder));
        const ArchivedResource inside = completeRow(QStringLiteral("http://h/1.html"));
        const ArchivedResource other = completeRow(QStringLiteral("http://h/2.html"));
        ASSERT_TRUE(archive.store(inside));
        ASSERT_TRUE(archive.store(other));
        // Each row records its temporary file. On reopen only the one inside the save folder is
        // deleted and counted; the one outside is left on disk.
        ASSERT_TRUE(archive.setPart(inside, part));
        ASSERT_TRUE(archive.setPart(other, outside));
    }
    DownloadArchive archive;
    ASSERT_TRUE(archive.open(folder));
    EXPECT_EQ(archive.removedParts(), 1);
    EXPECT_FALSE(QFile::exists(part));
    EXPECT_TRUE(QFile::exists(outside));
}

TEST(DownloadArchive, ACorruptOrLinkedArchiveIsNotUsed)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    // 4096 bytes of "x" under the archive's name are not a readable archive, so open fails and
    // later stores are refused.
    writeFile(folder + DownloadArchive::fileName(), QByteArray(4096, 'x'));
    DownloadArchive archive;
    EXPECT_FALSE(archive.open(folder));
    EXPECT_FALSE(archive.isOpen());
    EXPECT_FALSE(archive.errorText().isEmpty());
    EXPECT_FALSE(archive.store(completeRow(QStringLiteral("http://h/1.html"))));

    QTemporaryDir other;
    const QString target = other.path() + QStringLiteral("/target.sqlite");
    // The archive name is a link to a file that does not exist; open must refuse it without
    // creating the target.
    ASSERT_TRUE(QFile::link(target, other.path() + QLatin1Char('/') + DownloadArchive::fileName()));
    EXPECT_FALSE(archive.open(other.path()));
    EXPECT_FALSE(QFile::exists(target));
}
