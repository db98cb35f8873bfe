/*
 * Tests two helpers: FormatByteSize, which turns a byte count into short text, and MakeDirForPath,
 * which normalises a file path in place and creates the folders above it. Each test runs a table
 * of cases and checks the output. The folder tests work inside a temporary directory, so folders
 * they create are removed afterwards, and they check both the folders that must exist and the
 * paths that must not.
 */
#include "net/wininetdowns.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>

using net::WininetDowns::FormatByteSize;
using net::WininetDowns::MakeDirForPath;

TEST(FormatByteSize, GivesThreeTruncatedDigitsAndAUnit)
{
    // An empty expectation marks sizes outside the signed 32-bit range, and NaN. For 1023.0 * 1024
    // the KB figure would be 1023, so the size moves up to MB: 1023/1024 = 0.999, truncated to
    // 0.99.
    const struct {
        double size;
        const char *text;
    } cases[] = {
        {0, "0 bytes"},
        {532, "532 bytes"},
        {1023, "1023 bytes"},
        {1024, "1.00 KB"},
        {1331, "1.29 KB"}, // 1.2998: truncated, not rounded
        {1332, "1.30 KB"},
        {10240, "10.0 KB"},
        {102400, "100 KB"},
        {1023.0 * 1024, "0.99 MB"}, // four digits move up a unit
        {2894070, "2.76 MB"},
        {1073741824, "1.00 GB"},
        {2147483647, "1.99 GB"},
        {0.5, "0 bytes"}, // halves round to the even neighbour
        {1.5, "2 bytes"},
        {2.5, "2 bytes"},
        {-1, "3.99 GB"}, // read as an unsigned 32-bit count
        {-2147483648.0, "2.00 GB"},
        {2147483648.0, ""},
        {-2147483649.0, ""},
        {1e300, ""},
        {std::nan(""), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatByteSize(c.size), QString::fromUtf8(c.text)) << "size " << c.size;
}

TEST(MakeDirForPath, NormalisesInPlaceAndMakesTheFolders)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString base = scratch.path();
    // The case that makes the last component a folder is skipped when the scratch path contains a
    // dot, since its expectation holds only without one.
    const bool baseHasDot = base.contains(QLatin1Char('.'));

    // Runs of doubled separators lose one character per run, so three slashes become two;
    // backslashes become slashes and a NUL is dropped. Relative and UNC-style paths give false but
    // are still normalised.
    const struct {
        QString path;
        QString normalised;
        bool result;
        QStringList made;    // folders that must exist afterwards
        QStringList notMade; // paths that must not exist afterwards
        bool needsDotFreeBase;
    } cases[] = {
        {base + "/down//PHP/x.rar", base + "/down/PHP/x.rar", true, {"down", "down/PHP"}, {"down/PHP/x.rar"}, false},
        {base + "\\win\\\\style\\f.txt", base + "/win/style/f.txt", true, {"win/style"}, {"win/style/f.txt"}, false},
        {base + "/three///x/y.z", base + "/three//x/y.z", true, {"three/x"}, {}, false},
        {base + QStringLiteral("/n") + QChar(0) + "ul/f.txt", base + "/nul/f.txt", true, {"nul"}, {}, false},
        {base + "/a.b/c", base + "/a.b/c", true, {"a.b"}, {"a.b/c"}, false},
        {base + "/whole/folder", base + "/whole/folder", true, {"whole/folder"}, {}, true},
        {base + "/down/PHP/y.rar", base + "/down/PHP/y.rar", true, {"down/PHP"}, {}, false},
        {"relative/x.rar", "relative/x.rar", false, {}, {}, false},
        {"\\\\server\\share\\x.rar", "/server/share/x.rar", false, {}, {"/server"}, false},
        {"", "", false, {}, {}, false},
    };
    for (const auto &c : cases) {
        if (c.needsDotFreeBase && baseHasDot)
            continue;
        QString path = c.path;
        EXPECT_EQ(MakeDirForPath(path), c.result) << c.path.toStdString();
        EXPECT_EQ(path, c.normalised);
        for (const QString &folder : c.made)
            EXPECT_TRUE(QFileInfo(base + '/' + folder).isDir()) << folder.toStdString();
        for (const QString &absent : c.notMade) {
            // Entries that start with a slash are checked as absolute paths, not under the scratch
            // folder.
            const QString full = absent.startsWith('/') ? absent : base + '/' + absent;
            EXPECT_FALSE(QFileInfo::exists(full)) << full.toStdString();
        }
    }
    // The relative case must not have created folders under the working directory.
    EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + "/relative"));
}

TEST(MakeDirForPath, FileInTheRootOrAFileInTheWayStillGivesTrue)
{
    QString rootFile = QStringLiteral("/x.rar");
    EXPECT_TRUE(MakeDirForPath(rootFile));
    EXPECT_FALSE(QFileInfo::exists(rootFile));

    QTemporaryDir scratch;
    // A plain file sits where the path needs a folder.
    QFile blocker(scratch.path() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString blocked = scratch.path() + "/blocker/inner/f.bin";
    EXPECT_TRUE(MakeDirForPath(blocked)); // the failure shows when the file is opened
    EXPECT_FALSE(QFileInfo(scratch.path() + "/blocker/inner").exists());
}
