#pragma once

#include "crawl/downloadarchive.h"

#include <QFile>
#include <QString>

namespace crawl {

// The report of a run: one JSON object per resource (JSON Lines), with the archive's fields
// under the archive's column names (category, page, subcategory, title, package_url,
// package_file, package_size, package_sha256, package_etag, package_last_modified,
// package_ok, the same for image_, result, error, time) and "skipped": true for a resource
// the run left alone because the archive records it as done. Each line is written whole and
// flushed, so a killed run leaves a report of the resources it finished.
class ReportWriter
{
public:
    // Creates or truncates the file. False when it cannot be written (errorText()).
    bool open(const QString &path);
    QString errorText() const { return m_file.errorString(); }
    bool write(const ArchivedResource &row, bool skipped);

    // The line written for a row, without its line break.
    static QByteArray line(const ArchivedResource &row, bool skipped);

private:
    QFile m_file;
};

} // namespace crawl
