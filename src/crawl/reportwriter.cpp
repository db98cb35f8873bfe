/*
 * Serialises archive rows as compact JSON, one object per line, into a file that open() creates or
 * truncates. write() appends each line with its break and flushes it at once; it returns false
 * before a successful open() or when the write or the flush falls short. line() builds the object,
 * and addFile() puts a file's fields under a prefix, so the package and the image sit side by
 * side.
 */
#include "crawl/reportwriter.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace crawl {

namespace {

void addFile(QJsonObject &object, const QString &prefix, const ArchivedFile &file)
{
    object.insert(prefix + QStringLiteral("url"), file.url);
    object.insert(prefix + QStringLiteral("file"), file.file);
    // A size below zero (-1, nothing written) becomes JSON null, not -1.
    object.insert(prefix + QStringLiteral("size"), file.size < 0 ? QJsonValue() : QJsonValue(file.size));
    object.insert(prefix + QStringLiteral("sha256"), file.sha256);
    object.insert(prefix + QStringLiteral("etag"), file.etag);
    object.insert(prefix + QStringLiteral("last_modified"), file.lastModified);
    object.insert(prefix + QStringLiteral("ok"), file.ok);
}

} // namespace

bool ReportWriter::open(const QString &path)
{
    m_file.setFileName(path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

QByteArray ReportWriter::line(const ArchivedResource &row, bool skipped)
{
    QJsonObject object;
    object.insert(QStringLiteral("category"), row.category);
    object.insert(QStringLiteral("page"), row.page);
    object.insert(QStringLiteral("subcategory"), row.subcategory);
    object.insert(QStringLiteral("title"), row.title);
    addFile(object, QStringLiteral("package_"), row.package);
    addFile(object, QStringLiteral("image_"), row.image);
    object.insert(QStringLiteral("result"), DownloadArchive::resultText(row.result));
    object.insert(QStringLiteral("error"), row.error);
    object.insert(QStringLiteral("time"), row.time);
    object.insert(QStringLiteral("skipped"), skipped);
    // Compact output holds no line breaks of its own, so each row stays on one line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

bool ReportWriter::write(const ArchivedResource &row, bool skipped)
{
    if (!m_file.isOpen())
        return false;
    const QByteArray bytes = line(row, skipped) + '\n';
    return m_file.write(bytes) == bytes.size() && m_file.flush();
}

} // namespace crawl
