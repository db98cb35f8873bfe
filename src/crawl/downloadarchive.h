#pragma once

#include <QByteArray>
#include <QString>

#include <map>

struct sqlite3;
struct sqlite3_stmt;

namespace crawl {

// One file of a resource as the archive records it.
struct ArchivedFile
{
    QString url;          // the address it was fetched from
    QString file;         // the path written, relative to the save folder; empty when none
    qint64 size = -1;     // bytes written; -1 when none
    QString sha256;       // of the bytes written, in hex
    QString etag;         // the server's validators
    QString lastModified;
    bool ok = false;
};

// One resource of a category, one row of the archive.
struct ArchivedResource
{
    enum class Result { Started, Complete, Failed };

    QString category;
    QString page;         // the resource page's address
    QString subcategory;  // the title of its sub-category; empty under none
    QString title;
    ArchivedFile package;
    ArchivedFile image;   // url empty: the page has no image
    Result result = Result::Started;
    QString error;        // why it failed
    QString time;         // when it was last worked on, ISO 8601 UTC
    bool found = false;   // the row exists
};

// The download archive of a save folder: an SQLite database (.tarvo.sqlite) with one row per
// resource (its category, page address and title: a page the listing links under two titles
// is downloaded twice, under two names), so that a later run skips every resource whose files are complete and still on
// disk.
//
// Contract:
// - One run uses it at a time (the save folder's lock); it is opened after that lock is held.
// - Every write is its own transaction, in WAL mode: a run killed at any point leaves the
//   rows written before it, and the next run opens the database as it was.
// - The temporary file of the transfer under way is recorded before any body byte is
//   written to it (setPart); open() removes every such file that a killed run left behind.
// - The database file is never opened through a link. Failures are reported by results and
//   errorText(), never by exceptions; a failed archive leaves the run without one.
class DownloadArchive
{
public:
    static QString fileName(); // ".tarvo.sqlite"
    // "started", "complete" or "failed", as the archive stores a result.
    static QString resultText(ArchivedResource::Result result);

    DownloadArchive() = default;
    ~DownloadArchive();
    DownloadArchive(const DownloadArchive &) = delete;
    DownloadArchive &operator=(const DownloadArchive &) = delete;

    // Opens (or creates) the archive in saveFolder (ending in "/"). False when it cannot be
    // used (errorText()); the archive then stays closed.
    bool open(const QString &saveFolder);
    bool isOpen() const { return m_db != nullptr; }
    void close();
    QString errorText() const { return m_error; }
    // Temporary files of killed runs that open() removed.
    int removedParts() const { return m_removedParts; }

    // The row of a resource; found false when there is none.
    ArchivedResource lookup(const QString &category, const QString &page, const QString &title) const;
    // True when the row records the resource as complete and every file it wrote is on disk
    // with its recorded size, at the paths given (relative to the save folder).
    bool isComplete(const ArchivedResource &row, const QString &packageFile, const QString &imageFile) const;

    // Writes the whole row (insert or replace). False on failure.
    bool store(const ArchivedResource &row);
    // Records the temporary file a transfer of the resource writes to now (empty: none).
    bool setPart(const ArchivedResource &row, const QString &path);

    // The save folder that relative() is taken from; open() sets it too.
    void setFolder(const QString &saveFolder);
    // The path relative to the save folder, for a path inside it.
    QString relative(const QString &path) const;
    // The hex SHA-256 of a file's bytes; empty when it cannot be read.
    static QString sha256Of(const QString &path);

private:
    bool exec(const char *sql);
    bool fail(const QString &what);
    void removeLeftParts();

    sqlite3 *m_db = nullptr;
    // Statements prepared once per open archive, by their text: a crawl asks a few per resource.
    mutable std::map<const char *, sqlite3_stmt *> m_statements;
    QString m_folder;
    QString m_error;
    int m_removedParts = 0;
};

} // namespace crawl
