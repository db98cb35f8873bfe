/*
 * Pure rules that turn the site root, the category and page markup into addresses, folder paths
 * and file names for the crawl. Address builders give the category page and its numbered listing
 * pages; link tests sort a page's hrefs into sub-categories and resources; cutters pull the
 * announced total, the package address and the image address out of markup. Name rules keep each
 * name within the byte limit and free of control characters. Folder paths start from the save path
 * as the transfer normalises it, so the folders made and the files written agree.
 */
#include "crawl/crawlrules.h"

#include "crawl/crawltexts.h"
#include "net/wininetdowns.h"

#include <cmath>

namespace crawl {

namespace {
// Longest file or folder name, in bytes: Linux file systems take 255, and the transfer
// object writes into the name + ".part" until the body is complete.
constexpr int kMaxNameBytes = 255 - 5;
} // namespace

QString categoryAddress(const QString &siteRoot, const QString &category)
{
    return siteRoot + QStringLiteral("/Code/") + category + QLatin1Char('/');
}

QString listingPageAddress(const QString &siteRoot, const QString &category, qint64 n)
{
    // Page 1 is the category page itself; page 3 is ".../Code/<category>/index_3.html".
    if (n == 1)
        return categoryAddress(siteRoot, category);
    return categoryAddress(siteRoot, category) + QStringLiteral("index_") + QString::number(n)
        + QStringLiteral(".html");
}

bool isSubCategoryLink(const QString &href, const QString &category, const QString &categoryAddress)
{
    // A sub-category link is a folder address (ending in "/") that mentions the category, is no
    // page or anchor, and whose last three characters differ from the category address's, which
    // keeps the category's own link out.
    return !href.endsWith(QLatin1String("html")) && href.contains(category)
        && !href.endsWith(QLatin1Char('#')) && href.right(3) != categoryAddress.right(3)
        && href.endsWith(QLatin1Char('/'));
}

bool isResourceLink(const QString &href)
{
    return href.endsWith(QLatin1String("html")) && !href.contains(QLatin1String("index"));
}

QList<qsizetype> takenResourceLinks(const QStringList &hrefs, QString &previous)
{
    QList<qsizetype> taken;
    for (qsizetype i = 0; i < hrefs.size(); ++i) {
        const QString &href = hrefs.at(i);
        if (!isResourceLink(href))
            continue;
        // previous carries across calls, so a resource link equal to the one just before it is
        // taken even across pages; with previous empty, hrefs "a.html", "a.html", "b.html" give
        // [1].
        if (href == previous)
            taken << i;
        previous = href;
    }
    return taken;
}

QString cutTotal(const QString &markup)
{
    static const QString marker = QStringLiteral(u"总数：");
    const qsizetype m = markup.indexOf(marker);
    if (m < 0)
        return {};
    const qsizetype p = m + marker.size();
    const qsizetype q = markup.indexOf(QLatin1Char('<'), p);
    if (q < 0)
        return {};
    // The total is the text between the marker and the next "<"; no marker or no "<" gives an
    // empty text.
    return markup.mid(p, q - p);
}

qint64 pageCount(const QString &total)
{
    bool ok = false;
    const double value = total.trimmed().toDouble(&ok);
    // Unreadable totals still walk the first page.
    if (!ok || !std::isfinite(value))
        return 1;
    // A total of 25 gives floor(2.5)+1 = 3 pages and 30 gives 4; a negative total such as -15
    // gives -1, returned as 0.
    const double pages = std::floor(value / 10.0) + 1.0;
    if (pages < 0)
        return 0;
    // Beyond this the walk could not end anyway; keep the count representable.
    constexpr double kMaxPages = 9.0e15;
    return qint64(std::min(pages, kMaxPages));
}

QString saveFolderPath(const QString &savePath)
{
    // The transfer normalises each target this way; the folders must be where it writes.
    const QString folder = net::WininetDowns::normalisePath(savePath);
    // An empty path stays empty rather than becoming "/".
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

QString safeName(const QString &name)
{
    QString safe = name;
    ValidFileName(safe);
    for (QChar &c : safe) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('_');
    }
    return safe;
}

QString safeFolderName(const QString &title)
{
    QString safe = fitFileName(safeName(title), {});
    // A title reduced to "." or ".." would name the save folder or its parent, so it becomes "_"
    // or "__".
    if (safe == QLatin1String(".") || safe == QLatin1String(".."))
        safe.fill(QLatin1Char('_'));
    return safe;
}

QString fitFileName(const QString &base, const QString &ending)
{
    // One pass over the base, counting the UTF-8 bytes of each whole character: a title may
    // be megabytes long, and re-encoding it for every character cut would take quadratic time.
    const qsizetype budget = kMaxNameBytes - ending.toUtf8().size();
    qsizetype bytes = 0;
    qsizetype keep = 0;
    while (keep < base.size()) {
        const char16_t c = base.at(keep).unicode();
        qsizetype units = 1;
        qsizetype size = c < 0x80 ? 1 : c < 0x800 ? 2 : 3; // a lone surrogate is encoded as U+FFFD
        if (QChar::isHighSurrogate(c) && keep + 1 < base.size() && base.at(keep + 1).isLowSurrogate()) {
            units = 2;
            size = 4;
        }
        if (bytes + size > budget)
            break;
        bytes += size;
        keep += units;
    }
    return base.left(keep) + ending;
}

QString numberedFileName(const QString &base, const QString &ending, qint64 n)
{
    if (n <= 1)
        return fitFileName(base, ending);
    // The number is part of the ending, so cutting shortens the base and keeps " (2)".
    return fitFileName(base, QStringLiteral(" (") + QString::number(n) + QLatin1Char(')') + ending);
}

QString subCategoryFolder(const QString &savePath, const QString &title)
{
    return saveFolderPath(savePath) + safeFolderName(title) + QLatin1Char('/');
}

QString chooseFolder(const QString &pageAddress, const QStringList &subAddresses,
                     const QStringList &subTitles, const QString &savePath)
{
    QString folder = saveFolderPath(savePath);
    const qsizetype n = std::min(subAddresses.size(), subTitles.size());
    for (qsizetype j = 0; j < n; ++j) {
        // Later matches overwrite earlier ones, so the last sub-category whose address prefixes
        // the page wins; none leaves the save folder.
        if (pageAddress.startsWith(subAddresses.at(j)))
            folder = subCategoryFolder(savePath, subTitles.at(j));
    }
    return folder;
}

QString cutPackageAddress(const QString &markup)
{
    const qsizetype marker = markup.indexOf(QLatin1String("return OnDownload_Click"));
    if (marker < 0)
        return {};
    const qsizetype start = markup.indexOf(QLatin1String("http"), marker);
    if (start < 0)
        return {};
    const qsizetype end = markup.indexOf(QLatin1Char('"'), start);
    if (end < 0)
        return {};
    // Removing "amp;" turns each "&amp;" in the markup's address into "&".
    return markup.mid(start, end - start).remove(QLatin1String("amp;"));
}

QString cutImageAddress(const QString &markup, const QString &siteRoot)
{
    const qsizetype marker = markup.indexOf(QLatin1String("SoftimgID"));
    if (marker < 0)
        return {};
    const qsizetype src = markup.indexOf(QLatin1String("src="), marker);
    if (src < 0)
        return {};
    // Skips the four characters of src= and the opening quote.
    const qsizetype start = src + 5;
    const qsizetype end = markup.indexOf(QLatin1Char('"'), start);
    if (end < 0)
        return {};
    return siteRoot + markup.mid(start, end - start);
}

QString imageEnding(const QString &imageAddress)
{
    // The last four characters: ".jpg" stays ".jpg", but ".jpeg" gives "jpeg" with no dot.
    return safeName(imageAddress.right(4));
}

} // namespace crawl
