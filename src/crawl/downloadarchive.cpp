/*
 * Keeps a SQLite archive in the save folder that records the resources a crawl has handled, so a
 * later run can skip those whose files are still on disk as recorded. Each row is keyed by
 * category, page and title. It holds, for both the package and the image, the address, relative
 * file name, size, hash, validators and outcome, plus a part column that names a temporary file
 * being written. open must come first: it creates the table, sets WAL and deletes the temporary
 * files a killed run left behind. lookup, isComplete, store and setPart then use that connection,
 * and their prepared statements stay cached in m_statements until close finalizes them.
 */
#include "crawl/downloadarchive.h"

#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>
#include <sqlite3.h>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace crawl {

namespace {

// A busy database (another process reading it) is waited for this long before a write fails.
constexpr int kBusyTimeoutMs = 5000;

// lookup and store read and write the per-file columns in this order: url, file, size, sha256,
// etag, last_modified, ok. The primary key makes store replace an earlier row for the same
// resource.
const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS resources ("
    " category TEXT NOT NULL, page TEXT NOT NULL, subcategory TEXT, title TEXT,"
    " package_url TEXT, package_file TEXT, package_size INTEGER, package_sha256 TEXT,"
    " package_etag TEXT, package_last_modified TEXT, package_ok INTEGER,"
    " image_url TEXT, image_file TEXT, image_size INTEGER, image_sha256 TEXT,"
    " image_etag TEXT, image_last_modified TEXT, image_ok INTEGER,"
    " result TEXT NOT NULL, error TEXT, time TEXT, part TEXT,"
    " PRIMARY KEY (category, page, title))";

// Any other text, NULL included, reads as Started.
ArchivedResource::Result resultOf(const QString &name)
{
    if (name == QLatin1String("complete"))
        return ArchivedResource::Result::Complete;
    if (name == QLatin1String("failed"))
        return ArchivedResource::Result::Failed;
    return ArchivedResource::Result::Started;
}

// A prepared statement, taken from the archive's cache (prepared there on first use) and made
// ready for its next use when it goes.
class Statement
{
public:
    // The cache is keyed by the address of the SQL literal, not by its text, so each call site's
    // string is prepared once. If preparing fails, m_stmt stays null and isValid reports it.
    Statement(sqlite3 *db, std::map<const char *, sqlite3_stmt *> &cache, const char *sql)
    {
        if (const auto cached = cache.find(sql); cached != cache.end()) {
            m_stmt = cached->second;
        } else if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) == SQLITE_OK && m_stmt) {
            cache.emplace(sql, m_stmt);
        }
    }
    // Resetting and clearing the bindings is what lets the next Statement reuse the cached
    // statement without old parameters or an unfinished step.
    ~Statement()
    {
        if (m_stmt) {
            sqlite3_reset(m_stmt);
            sqlite3_clear_bindings(m_stmt);
        }
    }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool isValid() const { return m_stmt != nullptr; }
    void bind(int index, const QString &text)
    {
        // A null QString is stored as SQL NULL and an empty non-null one as '', and text() reads
        // NULL back as a null QString.
        if (text.isNull()) {
            sqlite3_bind_null(m_stmt, index);
            return;
        }
        const QByteArray utf8 = text.toUtf8();
        // TRANSIENT makes SQLite copy the bytes, because utf8 is destroyed when bind returns.
        sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void bind(int index, qint64 number) { sqlite3_bind_int64(m_stmt, index, number); }
    int step() { return sqlite3_step(m_stmt); }
    QString text(int column) const
    {
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(m_stmt, column)) : QString();
    }
    qint64 number(int column) const { return sqlite3_column_int64(m_stmt, column); }
    bool isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

// A plain file (not a link) of exactly size bytes.
bool fileOfSize(const QString &path, qint64 size)
{
    struct stat info {};
    // lstat does not follow links, so a symbolic link to a file of the right size fails S_ISREG. A
    // size of -1 (a NULL in the archive) never matches.
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode)
        && info.st_size == size;
}

} // namespace

QString DownloadArchive::resultText(ArchivedResource::Result result)
{
    switch (result) {
    case ArchivedResource::Result::Complete: return QStringLiteral("complete");
    case ArchivedResource::Result::Failed: return QStringLiteral("failed");
    case ArchivedResource::Result::Started: break;
    }
    return QStringLiteral("started");
}

QString DownloadArchive::fileName()
{
    return QStringLiteral(".tarvo.sqlite");
}

DownloadArchive::~DownloadArchive()
{
    close();
}

void DownloadArchive::close()
{
    // The statements are finalized before the connection is closed, so close_v2 has none of them
    // left open.
    for (const auto &[sql, statement] : m_statements)
        sqlite3_finalize(statement);
    m_statements.clear();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

bool DownloadArchive::fail(const QString &what)
{
    // The message is read while m_db is still open. Returning false lets callers write return
    // fail(...).
    m_error = what + (m_db ? QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(m_db)) : QString());
    return false;
}

bool DownloadArchive::exec(const char *sql)
{
    char *message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    // sqlite3_exec may leave message null, in which case the text "error" is used.
    m_error = QString::fromUtf8(message ? message : "error");
    sqlite3_free(message);
    return false;
}

bool DownloadArchive::open(const QString &saveFolder)
{
    // open may be called again on the same object: the previous folder's connection, error and
    // count are dropped first.
    close();
    m_error.clear();
    m_removedParts = 0;
    setFolder(saveFolder);
    const QByteArray path = QFile::encodeName(m_folder + fileName());
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_FULLMUTEX;
    // A failed open can still leave a handle in m_db; fail reads its message and close releases
    // it. NOFOLLOW refuses a database path that is a symbolic link.
    if (sqlite3_open_v2(path.constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        fail(QStringLiteral("cannot open the archive"));
        close();
        return false;
    }
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    // WAL: a killed run loses at most the write under way, and readers never block the run.
    // NORMAL synchronisation is durable across a killed process (not a power cut), at a
    // fraction of FULL's cost per row.
    if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=NORMAL") || !exec(kSchema)) {
        m_error = QStringLiteral("cannot use the archive: ") + m_error;
        close();
        return false;
    }
    removeLeftParts();
    return true;
}

void DownloadArchive::removeLeftParts()
{
    Statement select(m_db, m_statements, "SELECT part FROM resources WHERE part IS NOT NULL AND part != ''");
    while (select.isValid() && select.step() == SQLITE_ROW) {
        const QString part = select.text(0);
        // Only a temporary file of ours inside the save folder: the row may have been edited.
        if (!part.endsWith(QLatin1String(".part")) || part.startsWith(QLatin1Char('/'))
            || part.split(QLatin1Char('/')).contains(QStringLiteral("..")))
            continue;
        struct stat info {};
        // Only relative paths get this far. For example, "Sub/a.zip.part" becomes the save folder
        // plus "Sub/a.zip.part", while "/tmp/a.part" and "Sub/../../a.part" were skipped above.
        const QByteArray full = QFile::encodeName(m_folder + part);
        // Links and folders are left in place, and only a regular file that unlink removes is
        // counted.
        if (::lstat(full.constData(), &info) == 0 && S_ISREG(info.st_mode) && ::unlink(full.constData()) == 0)
            ++m_removedParts;
    }
    // Every mark is cleared, including those skipped above, so the next open does not look at them
    // again.
    exec("UPDATE resources SET part = NULL WHERE part IS NOT NULL");
}

ArchivedResource DownloadArchive::lookup(const QString &category, const QString &page, const QString &title) const
{
    ArchivedResource row;
    row.category = category;
    row.page = page;
    row.title = title;
    // Without an open archive, the row comes back with found false, the same as a resource that
    // was never stored.
    if (!m_db)
        return row;
    Statement select(m_db, m_statements,
                     "SELECT subcategory, package_url, package_file, package_size, package_sha256, package_etag,"
                     " package_last_modified, package_ok, image_url, image_file, image_size, image_sha256, image_etag,"
                     " image_last_modified, image_ok, result, error, time FROM resources WHERE category = ? AND page = ? AND title = ?");
    select.bind(1, category);
    select.bind(2, page);
    select.bind(3, title);
    if (!select.isValid() || select.step() != SQLITE_ROW)
        return row;
    row.found = true;
    row.subcategory = select.text(0);
    // Columns 1 to 7 belong to the package and 8 to 14 to the image, following the SELECT list;
    // result, error and time follow as 15 to 17.
    int column = 1;
    for (ArchivedFile *file : {&row.package, &row.image}) {
        file->url = select.text(column++);
        file->file = select.text(column++);
        file->size = select.isNull(column) ? -1 : select.number(column);
        ++column;
        file->sha256 = select.text(column++);
        file->etag = select.text(column++);
        file->lastModified = select.text(column++);
        file->ok = select.number(column++) != 0;
    }
    row.result = resultOf(select.text(column++));
    row.error = select.text(column++);
    row.time = select.text(column++);
    return row;
}

bool DownloadArchive::isComplete(const ArchivedResource &row, const QString &packageFile, const QString &imageFile) const
{
    if (!row.found || row.result != ArchivedResource::Result::Complete)
        return false;
    // The recorded name must equal the current target relative to the save folder, so a renamed
    // sub-category folder or file makes the resource download again.
    if (!row.package.ok || row.package.file != relative(packageFile) || !fileOfSize(packageFile, row.package.size))
        return false;
    // A row with no image address needs no image file.
    if (row.image.url.isEmpty())
        return true;
    return row.image.ok && row.image.file == relative(imageFile) && fileOfSize(imageFile, row.image.size);
}

bool DownloadArchive::store(const ArchivedResource &row)
{
    if (!m_db)
        return false;
    Statement insert(m_db, m_statements,
                     "INSERT OR REPLACE INTO resources (category, page, subcategory, title,"
                     " package_url, package_file, package_size, package_sha256, package_etag, package_last_modified,"
                     " package_ok, image_url, image_file, image_size, image_sha256, image_etag, image_last_modified,"
                     " image_ok, result, error, time, part)"
                     " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL)");
    // The 21 placeholders are four key and sub-category values, seven per file, then result, error
    // and time. part is written as NULL, so storing a row also clears its temporary-file mark.
    if (!insert.isValid())
        return fail(QStringLiteral("cannot write the archive"));
    insert.bind(1, row.category);
    insert.bind(2, row.page);
    insert.bind(3, row.subcategory);
    insert.bind(4, row.title);
    int index = 5;
    for (const ArchivedFile *file : {&row.package, &row.image}) {
        insert.bind(index++, file->url);
        insert.bind(index++, file->file);
        insert.bind(index++, file->size);
        insert.bind(index++, file->sha256);
        insert.bind(index++, file->etag);
        insert.bind(index++, file->lastModified);
        insert.bind(index++, qint64(file->ok));
    }
    insert.bind(index++, resultText(row.result));
    insert.bind(index++, row.error);
    insert.bind(index++, row.time);
    if (insert.step() != SQLITE_DONE)
        return fail(QStringLiteral("cannot write the archive"));
    return true;
}

bool DownloadArchive::setPart(const ArchivedResource &row, const QString &path)
{
    if (!m_db)
        return false;
    Statement update(m_db, m_statements, "UPDATE resources SET part = ? WHERE category = ? AND page = ? AND title = ?");
    // An empty path writes NULL, which clears the mark.
    update.bind(1, path.isEmpty() ? QString() : relative(path));
    update.bind(2, row.category);
    update.bind(3, row.page);
    update.bind(4, row.title);
    // An UPDATE that matches no row still ends with SQLITE_DONE, so this returns true for a
    // resource that store has not written yet, although nothing is marked.
    return update.isValid() && update.step() == SQLITE_DONE;
}

void DownloadArchive::setFolder(const QString &saveFolder)
{
    m_folder = saveFolder;
    // The trailing '/' makes relative strip the whole "folder/" prefix, so "/s/Sub/a.zip" under
    // "/s" becomes "Sub/a.zip".
    if (!m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
}

QString DownloadArchive::relative(const QString &path) const
{
    // A path outside the folder is returned unchanged.
    return path.startsWith(m_folder) ? path.mid(m_folder.size()) : path;
}

QString DownloadArchive::sha256Of(const QString &path)
{
    QFile file(path);
    // An empty result means no hash: the file could not be opened, read or hashed.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // OpenSSL's digest uses the processor's SHA instructions: every downloaded file is hashed
    // on the crawl's thread, and Qt's portable one made that a quarter of a crawl's time.
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return QString();
    char buffer[64 * 1024];
    qint64 count = 0;
    // read returns 0 at the end of the file and -1 on an error; either stops the loop, and the
    // count check below tells them apart.
    while ((count = file.read(buffer, sizeof buffer)) > 0) {
        if (EVP_DigestUpdate(context.get(), buffer, size_t(count)) != 1)
            return QString();
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (count < 0 || EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return QString();
    // toHex gives lowercase hex, 64 characters for a SHA-256 digest.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}

} // namespace crawl
