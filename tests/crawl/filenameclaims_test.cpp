/*
 * FileNameClaims hands out save paths so that distinct owners never share a file. The first owner
 * of a folder, stem and ending gets the plain name, and later owners get " (n)" with the first
 * free n. An owner asking again gets its own path back, and clear forgets every claim.
 */
#include "crawl/filenameclaims.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

using crawl::FileNameClaims;

TEST(FileNameClaims, DistinctOwnersGetNumberedNamesAndAnOwnerKeepsItsOwn)
{
    FileNameClaims claims;
    const QString f = QStringLiteral("/s/");
    const QString rar = QStringLiteral(".rar");
    EXPECT_EQ(claims.claim(f, "a_b", rar, "p1 package"), QStringLiteral("/s/a_b.rar"));
    // p9 claims "a_b (2)" as its own stem, so the next owner of "a_b" skips to (3), and the one
    // after that to (4).
    EXPECT_EQ(claims.claim(f, "a_b (2)", rar, "p9 package"), QStringLiteral("/s/a_b (2).rar")); // a title of that form
    EXPECT_EQ(claims.claim(f, "a_b", rar, "p2 package"), QStringLiteral("/s/a_b (3).rar"));
    EXPECT_EQ(claims.claim(f, "a_b", rar, "p1 image"), QStringLiteral("/s/a_b (4).rar")); // an image ending in .rar
    EXPECT_EQ(claims.claim(f, "a_b", rar, "p1 package"), QStringLiteral("/s/a_b.rar"));   // linked again: one file
    // Claims are kept per folder and per ending, so .gif and /t/ each start again with the plain
    // name.
    EXPECT_EQ(claims.claim(f, "a_b", QStringLiteral(".gif"), "p2 image"), QStringLiteral("/s/a_b.gif"));
    EXPECT_EQ(claims.claim(QStringLiteral("/t/"), "a_b", rar, "p3 package"), QStringLiteral("/t/a_b.rar"));

    // Many namesakes: every one gets a name of its own.
    QSet<QString> paths;
    for (int i = 0; i < 5000; ++i)
        paths.insert(claims.claim(f, "same", rar, QString::number(i)));
    EXPECT_EQ(paths.size(), 5000);
    // Owner 0 gets the plain name and owners 1 to 4999 get (2) to (5000), so all 5000 paths
    // differ.
    EXPECT_TRUE(paths.contains(QStringLiteral("/s/same (5000).rar")));

    claims.clear();
    EXPECT_EQ(claims.claim(f, "a_b", rar, "p2 package"), QStringLiteral("/s/a_b.rar"));
}
