#pragma once

#include <QHash>
#include <QSet>
#include <QString>

namespace crawl {

// The files one crawl writes, and whose download each is, so that distinct downloads never
// share a file: titles that become the same safe name ("a/b", "a:b", "a?b"), long titles cut
// to the same name, or an image whose ending is ".rar" beside its own package.
class FileNameClaims
{
public:
    // Forgets every claim (a new crawl).
    void clear();

    // The path the download `owner` (the resource page address and which of its files) is
    // to write in folder: folder + base + ending when that is free or already this owner's,
    // else the first free of base + " (2)" + ending, " (3)", ...; each name fitted to one
    // path component with its number and ending kept whole. The path is claimed for owner.
    QString claim(const QString &folder, const QString &base, const QString &ending, const QString &owner);

private:
    QSet<QString> m_taken;           // every path claimed
    QHash<QString, QString> m_owned; // stem and owner -> the path claimed for them
    QHash<QString, qint64> m_next;   // stem -> the first number that may still be free
};

} // namespace crawl
