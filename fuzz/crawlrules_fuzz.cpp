// The crawl's text rules on site text: links, the total and the page count, the package and
// image addresses, and the file and folder names made from titles. Besides not crashing, a
// name made from site text must stay one path component that fits the file system.
#include "crawl/crawlrules.h"
#include "crawl/crawltexts.h"
#include "crawl/filenameclaims.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// A name that cannot leave its folder and fits one path component (with a temporary suffix).
void requireOneComponent(const QString &name)
{
    require(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0)));
    require(name != QLatin1String(".") && name != QLatin1String(".."));
    require(name.toUtf8().size() <= 255);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString root = QStringLiteral("http://site.test");

    (void)crawl::isResourceLink(text);
    (void)crawl::isSubCategoryLink(text, QStringLiteral("VB"), crawl::categoryAddress(root, QStringLiteral("VB")));
    const QString total = crawl::cutTotal(text);
    require(crawl::pageCount(total) >= 0);
    require(crawl::pageCount(text) >= 0);
    (void)crawl::cutPackageAddress(text);
    const QString image = crawl::cutImageAddress(text, root);
    const QString ending = crawl::imageEnding(image);
    (void)crawl::nothingFoundText(crawl::badTotalReason(total));

    const QString safe = crawl::terminalSafe(text);
    for (const QChar c : safe)
        require(c.unicode() >= 0x20 && (c.unicode() < 0x7f || c.unicode() > 0x9f));

    const QString base = crawl::safeName(text);
    requireOneComponent(crawl::safeFolderName(text));
    requireOneComponent(crawl::fitFileName(base, QStringLiteral(".rar")));
    if (!image.isEmpty())
        requireOneComponent(crawl::fitFileName(base, ending));
    const QString folder = crawl::chooseFolder(text, {text}, {text}, QStringLiteral("/save"));
    require(folder.startsWith(QLatin1String("/save/")));
    requireOneComponent(folder.mid(6).chopped(folder.size() > 6 ? 1 : 0));

    // Two distinct downloads of one name never share a path; the same one keeps its path.
    const QString rar = QStringLiteral(".rar");
    crawl::FileNameClaims claims;
    const QString first = claims.claim(QStringLiteral("/save/"), base, rar, QStringLiteral("a"));
    const QString second = claims.claim(QStringLiteral("/save/"), base, rar, QStringLiteral("b"));
    require(first != second);
    require(claims.claim(QStringLiteral("/save/"), base, rar, QStringLiteral("a")) == first);
    requireOneComponent(second.mid(6));
    return 0;
}
