/*
 * Checks the pure rules the crawl applies to plain strings. They build listing addresses, sort the
 * links on a page, read the resource total and turn it into a page count, pick and clean save
 * folders and file names, and cut package and image addresses out of markup. Almost every test is
 * a table: a Case array is fed through one function, and the input is streamed into the failure
 * message so a failing row names itself. takenResourceLinks is the one rule with state: it reads
 * and rewrites a previous link by reference, so its test checks both the returned indices and the
 * value left behind.
 */
#include "crawl/crawlrules.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

using namespace crawl;

namespace {

TEST(CrawlAddresses, CategoryAndListingPages)
{
    const QString root = QStringLiteral("http://127.0.0.1:8680");
    EXPECT_EQ(categoryAddress(root, QStringLiteral("VB")), QStringLiteral("http://127.0.0.1:8680/Code/VB/"));
    // Page 1 has no index file of its own and is the category address itself; from page 2 on,
    // "index_<n>.html" is appended, so page 151 of "game" is index_151.html.
    EXPECT_EQ(listingPageAddress(root, QStringLiteral("VB"), 1), QStringLiteral("http://127.0.0.1:8680/Code/VB/"));
    EXPECT_EQ(listingPageAddress(root, QStringLiteral("VB"), 2),
              QStringLiteral("http://127.0.0.1:8680/Code/VB/index_2.html"));
    EXPECT_EQ(listingPageAddress(root, QStringLiteral("game"), 151),
              QStringLiteral("http://127.0.0.1:8680/Code/game/index_151.html"));
}

TEST(CrawlLinkRules, SubCategory)
{
    const QString cat = QStringLiteral("VB");
    const QString catAddress = QStringLiteral("http://s/Code/VB/");
    struct Case { const char *href; bool expected; };
    // The rows that fail are the category address itself, any address whose last three characters
    // match it (MyVB/), a page, a fragment, a missing trailing "/", another category, and the
    // category written in another case.
    const Case cases[] = {
        {"http://s/Code/VB/Database/", true},
        {"http://s/Code/VB/Net/", true},
        {"http://s/Code/VB/", false},               // same last three characters as the category address
        {"http://s/Code/VB/MyVB/", false},          // any address ending in "VB/"
        {"http://s/Code/VB/Database/x.html", false},
        {"http://s/Code/VB/Database/#", false},
        {"http://s/Code/VB/Database", false},       // no trailing "/"
        {"http://s/Code/PHP/Database/", false},     // not of this category
        {"http://s/Code/vb/Database/", false},      // the category text is case-sensitive
        {"http://s/Code/VB/index_2.html", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isSubCategoryLink(QString::fromUtf8(c.href), cat, catAddress), c.expected) << c.href;
}

TEST(CrawlLinkRules, Resource)
{
    struct Case { const char *href; bool expected; };
    // Only an address ending in lower-case "html" counts, so .shtml passes while .htm and .HTML do
    // not; listing pages, index.html and an empty href are rejected as well.
    const Case cases[] = {
        {"http://s/Code/VB/Database/123.html", true},
        {"http://s/Code/VB/Database/123.shtml", true},  // ends in "html"
        {"http://s/Code/VB/index_2.html", false},
        {"http://s/Code/VB/Database/index.html", false},
        {"http://s/Code/VB/Database/123.htm", false},
        {"http://s/Code/VB/Database/123.HTML", false}, // case-sensitive
        {"http://s/Code/VB/Database/", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isResourceLink(QString::fromUtf8(c.href)), c.expected) << c.href;
}

TEST(CrawlLinkRules, ResourceTakenAtTheSecondOfTwoLinksInARow)
{
    const auto r = [](int n) { return QStringLiteral("http://s/Code/VB/Database/%1.html").arg(n); };
    const QString other = QStringLiteral("http://s/Code/VB/Database/");
    const QString index = QStringLiteral("http://s/Code/VB/index_2.html");
    // hrefs is one page's links in order, previous is the link carried in from the page before,
    // taken is the expected indices, and after is what previous must hold afterwards.
    struct Case { const char *label; QStringList hrefs; QString previous; QList<qsizetype> taken; QString after; };
    // In "pairs", index 1 repeats index 0 and index 3 repeats index 2, so 1 and 3 are taken; in
    // "thrice", indices 1 and 2 each equal the resource link before them. Links that are not
    // resources leave the comparison alone, and r(9) at index 0 pairs with the r(9) that ended the
    // previous page.
    const Case cases[] = {
        {"pairs", {r(1), r(1), r(2), r(2)}, {}, {1, 3}, r(2)},
        {"once", {r(1), r(2), r(2)}, {}, {2}, r(2)},
        {"thrice", {r(1), r(1), r(1)}, {}, {1, 2}, r(1)},
        {"other links do not part a pair", {r(1), other, index, r(1)}, {}, {3}, r(1)},
        {"a pair split by the page boundary", {r(9), r(10), r(10)}, r(9), {0, 2}, r(10)},
        {"no resource link keeps previous", {other, index}, r(9), {}, r(9)},
        {"empty page", {}, {}, {}, {}},
    };
    for (const Case &c : cases) {
        // A fresh copy per row, because takenResourceLinks writes the last resource link it saw
        // back through this argument.
        QString previous = c.previous;
        EXPECT_EQ(takenResourceLinks(c.hrefs, previous), c.taken) << c.label;
        EXPECT_EQ(previous, c.after) << c.label;
    }
}

TEST(CrawlTotal, CutFromMarkup)
{
    struct Case { const char16_t *markup; const char16_t *expected; };
    // cutTotal returns the text between the first marker (with its full-width colon) and the next
    // "<", spaces included; a missing marker or a missing "<" gives an empty string.
    const Case cases[] = {
        {u"<p>资源总数：1500</p>", u"1500"},
        {u"<span>总数：1505<b>x</b></span>总数：9<", u"1505"}, // the first marker counts
        {u"总数：<i>", u""},
        {u"总数： 42 <br>", u" 42 "},                            // exactly as cut
        {u"总数:1500<", u""},                                   // ASCII colon is not the marker
        {u"<p>no total here</p>", u""},                         // missing marker
        {u"总数：1500", u""},                                   // no "<" behind it
    };
    for (const Case &c : cases)
        EXPECT_EQ(cutTotal(QString::fromUtf16(c.markup)), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.markup).toStdString();
}

TEST(CrawlTotal, PageCount)
{
    struct Case { const char *total; qint64 pages; };
    // The count is the total in tens plus one: 1500 and 1509 give 151, 1510 gives 152, and 9 and 0
    // give 1. " 42 " reads as 42 and gives 5, and 15.5 gives 2. Text that is empty or not a plain
    // number gives 1, and negatives give 0.
    const Case cases[] = {
        {"1500", 151}, {"1505", 151}, {"1509", 151}, {"1510", 152}, {"9", 1}, {"0", 1},
        {"10", 2}, {" 42 ", 5}, {"15.5", 2},
        {"", 1}, {"abc", 1}, {"12abc", 1}, {"nan", 1}, {"inf", 1}, // missing or not a number: first page
        {"-5", 0}, {"-25", 0},
        {"327680", 32769}, {"4294967296", 429496730},              // no 16- or 32-bit limit
    };
    for (const Case &c : cases)
        EXPECT_EQ(pageCount(QString::fromUtf8(c.total)), c.pages) << c.total;
}

TEST(CrawlFolders, SaveFolderIsAlwaysAFolder)
{
    // saveFolderPath turns "\" into "/", merges repeated separators and always ends in exactly one
    // "/", so "/data//Down\\/x" becomes "/data/Down/x/".
    EXPECT_EQ(saveFolderPath(QStringLiteral("/data/Down")), QStringLiteral("/data/Down/"));
    EXPECT_EQ(saveFolderPath(QStringLiteral("/data/Down/")), QStringLiteral("/data/Down/"));
    // Written with "\": the one place the transfer writes to as well.
    EXPECT_EQ(saveFolderPath(QStringLiteral("/data\\Down\\")), QStringLiteral("/data/Down/"));
    EXPECT_EQ(saveFolderPath(QStringLiteral("/data//Down\\/x")), QStringLiteral("/data/Down/x/"));
    // subCategoryFolder joins folder and title with one "/" whether or not the folder already ends
    // in one.
    EXPECT_EQ(subCategoryFolder(QStringLiteral("/data/Down"), QStringLiteral("Database")),
              QStringLiteral("/data/Down/Database/"));
    EXPECT_EQ(subCategoryFolder(QStringLiteral("/data/Down/"), QStringLiteral("Database")),
              QStringLiteral("/data/Down/Database/"));
}

TEST(CrawlFolders, ChooseFolderLastMatchWinsElseSaveFolder)
{
    // Each address is paired with the title at the same index; the third address lies inside the
    // first.
    const QStringList addresses = {QStringLiteral("http://s/Code/VB/Data/"), QStringLiteral("http://s/Code/VB/Net/"),
                                   QStringLiteral("http://s/Code/VB/Data/Sub/")};
    const QStringList titles = {QStringLiteral("Data"), QStringLiteral("Net"), QStringLiteral(u"数据子类")};
    const QString save = QStringLiteral("/d/save");
    struct Case { const char *page; const char16_t *folder; };
    // chooseFolder uses the title of the last listed address that is a case-sensitive prefix of
    // the page. "Data/Sub/3.html" matches both Data/ and Data/Sub/, and the later entry wins. With
    // no match, or with empty lists, the result is the save folder itself.
    const Case cases[] = {
        {"http://s/Code/VB/Net/1.html", u"/d/save/Net/"},
        {"http://s/Code/VB/Data/2.html", u"/d/save/Data/"},
        {"http://s/Code/VB/Data/Sub/3.html", u"/d/save/数据子类/"}, // the last match wins
        {"http://s/Code/VB/Other/4.html", u"/d/save/"},             // no match: the save folder itself
        {"http://s/Code/vb/Net/5.html", u"/d/save/"},               // case-sensitive prefix
    };
    for (const Case &c : cases)
        EXPECT_EQ(chooseFolder(QString::fromUtf8(c.page), addresses, titles, save), QString::fromUtf16(c.folder))
            << c.page;
    EXPECT_EQ(chooseFolder(QStringLiteral("http://s/x.html"), {}, {}, save), QStringLiteral("/d/save/"));
}

TEST(CrawlFolders, NamesFromTheSiteStayInsideTheSaveFolder)
{
    struct Case { const char16_t *title; const char16_t *folder; };
    // A title becomes one path component. "/", "\" and line breaks turn into "_", and a title of
    // only "." or ".." turns into underscores, while "..." and dots inside a longer name stay.
    const Case cases[] = {
        {u"..", u"/s/__/"},
        {u".", u"/s/_/"},
        {u"../../etc", u"/s/.._.._etc/"},
        {u"/abs", u"/s/_abs/"},
        {u"a\\b", u"/s/a_b/"},
        {u"...", u"/s/.../"},
        {u"a\nb", u"/s/a_b/"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(subCategoryFolder(QStringLiteral("/s"), QString::fromUtf16(c.title)), QString::fromUtf16(c.folder))
            << QString::fromUtf16(c.title).toStdString();
}

TEST(CrawlFolders, LongNamesAreShortenedKeepingTheirEnding)
{
    // The limit is 250 UTF-8 bytes including the ending. That leaves 246 bytes for the stem, or 82
    // three-byte characters, so the name starts with 80 of them and is at least 247 bytes long.
    const QString longTitle = QString(300, QChar(u'资'));      // 900 bytes in UTF-8
    const QString name = fitFileName(longTitle, QStringLiteral(".rar"));
    EXPECT_TRUE(name.endsWith(QLatin1String(".rar")));
    EXPECT_LE(name.toUtf8().size() + 5, 255); // room for the transfer's ".part"
    EXPECT_GE(name.toUtf8().size(), 247);
    EXPECT_TRUE(name.startsWith(QString(80, QChar(u'资'))));

    // A character outside the basic plane is never cut in half.
    const QString emoji = QString::fromUtf16(u"\U0001F600").repeated(100); // 400 bytes
    const QString cut = fitFileName(emoji, QStringLiteral(".jpg"));
    // Each emoji takes 4 bytes: 61 of them plus ".jpg" make 248 bytes, and a 62nd would pass 250.
    EXPECT_EQ(cut, QString::fromUtf16(u"\U0001F600").repeated(61) + QStringLiteral(".jpg"));

    EXPECT_EQ(fitFileName(QStringLiteral("short"), QStringLiteral(".rar")), QStringLiteral("short.rar"));
    // A title of megabytes is cut in one pass (cutting it a character at a time took hours),
    // and lone surrogates count as the replacement character they are written as.
    EXPECT_EQ(fitFileName(QString(4000000, QLatin1Char('x')), QStringLiteral(".rar")),
              QString(246, QLatin1Char('x')) + QStringLiteral(".rar"));
    // Each lone surrogate counts as the 3-byte replacement character, so 300 of them must still
    // fit in 250 bytes.
    EXPECT_LE(fitFileName(QString(300, QChar(0xd800)), QString()).toUtf8().size(), 250);
    const QString folder = subCategoryFolder(QStringLiteral("/s/"), QString(200, QChar(u'类')));
    // mid(3) drops "/s/" and chopped(1) drops the trailing "/", leaving only the folder name,
    // which is held to the same 250-byte limit.
    EXPECT_LE(folder.mid(3).chopped(1).toUtf8().size(), 250);
}

TEST(CrawlCutting, PackageAddress)
{
    struct Case { const char *markup; const char *expected; };
    // The first href value after the case-sensitive "return OnDownload_Click" marker is taken,
    // with each "&amp;" turned into "&". A missing marker, a missing href or a missing closing
    // quote gives an empty string.
    const Case cases[] = {
        {R"m(<a onclick="return OnDownload_Click(1)" href="http://s/down.asp?id=1&amp;t=2">x</a>)m",
         "http://s/down.asp?id=1&t=2"},
        {R"m(<a href="http://s/wrong.rar">a</a><a onclick="return OnDownload_Click()" href="http://s/p.rar">)m",
         "http://s/p.rar"},                                           // only behind the marker
        {R"m(return OnDownload_Click <a href="https://s/a&amp;b&amp;c">)m", "https://s/a&b&c"},
        {R"m(<a href="http://s/p.rar">no marker</a>)m", ""},
        {R"m(return OnDownload_Click('ftp') but no address)m", ""},
        {R"m(return OnDownload_Click href="http://s/unterminated)m", ""},
        {R"m(return onDownload_click href="http://s/p.rar")m", ""},    // case-sensitive marker
    };
    for (const Case &c : cases)
        EXPECT_EQ(cutPackageAddress(QString::fromUtf8(c.markup)), QString::fromUtf8(c.expected)) << c.markup;
}

TEST(CrawlCutting, ImageAddress)
{
    const QString root = QStringLiteral("http://s");
    struct Case { const char *markup; const char *expected; };
    // The src value after "SoftimgID" is appended to root, so an empty src yields root itself and
    // an img without the marker yields nothing.
    const Case cases[] = {
        {R"m(<img id="SoftimgID" src="/up/1.jpg">)m", "http://s/up/1.jpg"},
        {R"m(<img src="/other.gif"><img id="SoftimgID" alt="x" src="/up/2.jpeg">)m", "http://s/up/2.jpeg"},
        {R"m(<img src="/up/1.jpg">)m", ""},                       // no "SoftimgID": no image
        {R"m(<div id="SoftimgID"></div> no source)m", ""},        // no "src=" behind the marker
        {R"m(<img id="SoftimgID" src="/unterminated)m", ""},
        {R"m(<img id="SoftimgID" src="">)m", "http://s"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cutImageAddress(QString::fromUtf8(c.markup), root), QString::fromUtf8(c.expected)) << c.markup;
}

TEST(CrawlCutting, ImageEndingIsTheLastFourCharactersMadeSafe)
{
    struct Case { const char *address; const char *ending; };
    // The ending is the last four characters with "/", "\", "?" and ":" replaced by "_"; an
    // address shorter than four characters is kept whole.
    const Case cases[] = {
        {"http://s/up/1.jpg", ".jpg"},
        {"http://s/up/1.jpeg", "jpeg"},
        {"http://s/up/a/../", "_.._"},
        {"http://s/x?a:b", "_a_b"},
        {"http://s/x\\..", "x_.."},
        {"ab", "ab"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(imageEnding(QString::fromUtf8(c.address)), QString::fromUtf8(c.ending)) << c.address;
}

} // namespace
