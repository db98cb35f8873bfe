#include "crawl/filenameclaims.h"

#include "crawl/crawlrules.h"

namespace crawl {

QString FileNameClaims::claim(const QString &folder, const QString &base, const QString &ending, const QString &owner)
{
    for (qint64 n = 1;; ++n) {
        const QString path = folder + numberedFileName(base, ending, n);
        const auto found = m_owners.constFind(path);
        if (found == m_owners.constEnd()) {
            m_owners.insert(path, owner);
            return path;
        }
        if (found.value() == owner)
            return path;
    }
}

} // namespace crawl
