#include "crawl/filenameclaims.h"

#include "crawl/crawlrules.h"

namespace crawl {

void FileNameClaims::clear()
{
    m_taken.clear();
    m_owned.clear();
    m_next.clear();
}

QString FileNameClaims::claim(const QString &folder, const QString &base, const QString &ending, const QString &owner)
{
    // NUL never occurs in a path or a page address: it keeps the parts of a key apart.
    const QString stem = folder + QChar(0) + base + QChar(0) + ending;
    const QString owned = stem + QChar(0) + owner;
    const auto found = m_owned.constFind(owned);
    if (found != m_owned.constEnd())
        return found.value();
    // Numbers below the stem's next one are all taken: a site that gives thousands of
    // resources one title costs one look-up each, not one per earlier namesake.
    qint64 &next = m_next[stem];
    for (qint64 n = qMax<qint64>(next, 1);; ++n) {
        const QString path = folder + numberedFileName(base, ending, n);
        if (m_taken.contains(path))
            continue;
        m_taken.insert(path);
        m_owned.insert(owned, path);
        next = n + 1;
        return path;
    }
}

} // namespace crawl
