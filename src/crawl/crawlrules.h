#pragma once

#include <QString>
#include <QStringList>

// The rules by which the crawl reads the site: addresses, which links count, the total,
// the number of listing pages, where a resource is saved and what is cut out of a page.
// Plain functions, no state.
namespace crawl {

// Site root + "/Code/" + category + "/".
QString categoryAddress(const QString &siteRoot, const QString &category);

// Listing page n: the category address for n = 1, else site root + "/Code/" + category +
// "/index_" + n + ".html".
QString listingPageAddress(const QString &siteRoot, const QString &category, qint64 n);

// A sub-category link: not ending in "html", containing the category (case-sensitive),
// not ending in "#", its last three characters differing from those of the category
// address, and ending in "/".
bool isSubCategoryLink(const QString &href, const QString &category, const QString &categoryAddress);

// A resource link: ending in "html" and not containing "index".
bool isResourceLink(const QString &href);

// The duplicate-link rule of the listing walk: a resource is linked twice in a row and is
// taken at its second link. hrefs are one page's link addresses in document order; previous
// is the last resource link seen so far in the walk (empty at its start) and is carried from
// page to page, so a pair split by a page boundary still counts. Returns the indexes of the
// hrefs at which a resource is taken.
QList<qsizetype> takenResourceLinks(const QStringList &hrefs, QString &previous);

// The total behind the first "总数：" up to the next "<". Empty when the marker or the "<"
// is missing, so that a page without a total never shows some other text as one.
QString cutTotal(const QString &markup);

// Listing pages to walk: the integer part of total / 10, plus 1. A total that is missing or
// not a number walks the first page only; a negative one walks none.
qint64 pageCount(const QString &total);

// The save folder as a folder: in the normal form the transfer gives every target (so a
// folder typed with "\" is the one the files land in), with a trailing "/" added when it has
// none, so that what goes into it lands inside it and not beside it.
QString saveFolderPath(const QString &savePath);

// A name from the site made safe as part of one file name: ValidFileName, and control
// characters become "_". It holds no separator, so it cannot leave the folder it is put in.
QString safeName(const QString &name);

// A sub-category title made safe as one folder name: safeName, fitted to the file
// system's name length, and "." or ".." (which would name the folder itself or its parent)
// become underscores.
QString safeFolderName(const QString &title);

// base + ending as one path component, the base shortened (at a character boundary, the
// ending kept whole) when the whole is longer than the file system allows.
QString fitFileName(const QString &base, const QString &ending);

// The n-th name (from 1) for base + ending in one folder: fitFileName(base, ending) for 1,
// else base + " (n)" + ending, fitted with the number and the ending kept whole.
QString numberedFileName(const QString &base, const QString &ending, qint64 n);

// The folder of a sub-category: save folder + its safe, fitted title + "/".
QString subCategoryFolder(const QString &savePath, const QString &title);

// The folder of a resource page: the folder of the last sub-category whose address begins
// the page address; the save folder itself when none does.
QString chooseFolder(const QString &pageAddress, const QStringList &subAddresses,
                     const QStringList &subTitles, const QString &savePath);

// The package address: from the first "http" behind "return OnDownload_Click" up to the
// next double quote, with every "amp;" removed. Empty when a marker is missing.
QString cutPackageAddress(const QString &markup);

// The image address: site root + the text from 5 characters behind the first "src=" behind
// "SoftimgID" up to the next double quote. Empty when "SoftimgID", "src=" or the quote is
// missing.
QString cutImageAddress(const QString &markup, const QString &siteRoot);

// The image's file ending: the last four characters of its address, made safe.
QString imageEnding(const QString &imageAddress);

} // namespace crawl
