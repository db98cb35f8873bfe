#include "net/wininetdown.h"

#include "net/charsets.h"
#include "net/httprequest.h"
#include "net/tempfile.h"
#include "net/wininetdowns.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <cmath>
#include <utility>
#include <vector>

#include <sys/statvfs.h>

namespace net {

namespace {

// A chunk of Pakesize bytes reaches the sink in pieces of at most this many bytes, so a large
// Pakesize means fewer events, not a large buffer.
constexpr qint64 kMaxPiece = 256 * 1024;
// The free space is looked at again after every so many bytes of a body.
constexpr qint64 kSpaceCheckBytes = 1024 * 1024;

int leadingNumber(const QString &text)
{
    // Reads a port the lenient way: leading blanks, then digits up to the first other sign.
    qint64 value = 0;
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    for (; i < text.size() && text.at(i).isDigit() && value <= 0x7fffffff; ++i)
        value = value * 10 + text.at(i).digitValue();
    return int(qMin<qint64>(value, 0x7fffffff));
}

} // namespace

WininetDown::WininetDown(QObject *parent)
    : QObject(parent)
{
}

WininetDown::~WininetDown()
{
    m_active = false;
    m_request.reset();
    discardPartial();
}

void WininetDown::discardPartial()
{
    if (!m_partial.path.isEmpty())
        QFile::remove(m_partial.path);
    m_partial = Partial();
}

QByteArray WininetDown::lastHeader(const QByteArray &name) const
{
    const QByteArray wanted = name.toLower() + ':';
    bool statusLine = true;
    for (const QByteArray &line : m_rawHeaders.split('\0')) {
        if (!statusLine && line.toLower().startsWith(wanted))
            return line.mid(wanted.size()).trimmed();
        statusLine = false;
    }
    return QByteArray();
}

QString WininetDown::Version() const
{
    return QStringLiteral("Riruduv WininetDown 1.0.0");
}

void WininetDown::setMinBodyRate(qint64 bytesPerSecond, int windowMs)
{
    m_minBodyRate = bytesPerSecond;
    m_minBodyRateWindowMs = windowMs;
}

void WininetDown::setPump(Pump pump)
{
    m_pump = std::move(pump);
}

void WininetDown::pump()
{
    if (m_pump)
        m_pump();
    else if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void WininetDown::ParseURL()
{
    if (m_url.isEmpty())
        return;
    QString work = m_url;
    // Only a leading scheme is taken off: an address may carry another one in its query.
    m_secure = false;
    if (work.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) {
        work.remove(0, 7);
    } else if (work.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        work.remove(0, 8);
        m_secure = true;
    }
    const qsizetype slash = work.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        m_objectPath = work.mid(slash);
        work.truncate(slash);
    } else {
        m_objectPath = QStringLiteral("/");
    }
    const qsizetype bracket = work.startsWith(QLatin1Char('[')) ? work.indexOf(QLatin1Char(']')) : -1;
    if (bracket > 0) {
        // An IPv6 literal: its colons are the address's own, the port follows the bracket.
        m_hostName = work.mid(1, bracket - 1);
        const QString rest = work.mid(bracket + 1);
        m_serverPort = rest.startsWith(QLatin1Char(':')) ? leadingNumber(rest.mid(1)) : (m_secure ? 443 : 80);
    } else if (!work.contains(QLatin1Char(':'))) {
        m_hostName = work;
        m_serverPort = m_secure ? 443 : 80;
    } else {
        const QStringList pieces = work.split(QLatin1Char(':'));
        m_hostName = pieces.at(0);
        m_serverPort = leadingNumber(pieces.at(1));
    }
}

bool WininetDown::Download()
{
    m_active = true;
    m_endingBound = Bound::None;
    m_bodyBytes = 0;
    m_lastStatus = 0;
    m_bodyCut = false;
    const bool askRest = std::exchange(m_askRest, false);
    ParseURL();
    emit Status(1);

    m_request.reset();
    m_rawHeaders.clear();
    const QString scheme = m_secure ? QStringLiteral("https") : QStringLiteral("http");
    const bool ipv6 = m_hostName.contains(QLatin1Char(':'));
    QString address = scheme + QStringLiteral("://")
        + (ipv6 ? QLatin1Char('[') + m_hostName + QLatin1Char(']') : m_hostName);
    if (m_serverPort != 0) // port 0 asks for the scheme's default, as the platform client does
        address += QLatin1Char(':') + QString::number(m_serverPort);
    address += m_objectPath;

    auto request = std::make_unique<HttpRequest>(m_session);
    request->setUrl(address);
    request->setMethod(m_method.toUtf8());
    request->setHttp10(true);
    // As the platform client asks: the connection then stays in the pool for the next request.
    request->setHeader("Connection", "Keep-Alive");
    request->setUserAgent(m_userAgent.toUtf8());
    request->setConnectTimeout(m_connectTimeoutMs);
    request->setMinRate(m_minBodyRate, m_minBodyRateWindowMs);
    if (!m_referer.isEmpty())
        request->setHeader("Referer", m_referer.toUtf8());
    if (m_method.toUpper() == QLatin1String("POST"))
        request->setHeader("Content-Type", "application/x-www-form-urlencoded");
    request->setBody(m_postData.toLocal8Bit());
    if (askRest) {
        request->setHeader("Range", "bytes=" + QByteArray::number(m_partial.size) + '-');
        request->setHeader("If-Range", m_partial.validator);
    }
    request->setPump([this] { pump(); });
    request->setRateLimiter(m_limiter);
    // The cookie must be in the store before the request goes out.
    if (!m_cookie.isEmpty())
        m_session.setCookie(address, m_cookie);
    m_request = std::move(request);
    if (!m_request->start()) {
        emit Error(1);
        return false;
    }

    emit Status(2);
    // A stop during a wait skips the rest; the body operation then reports it.
    if (m_active && !m_request->waitConnected() && m_active) {
        m_request->abort();
        emit Error(2);
        return false;
    }
    emit Status(3);
    emit Status(4);
    if (m_active && !m_request->waitHeaders() && m_active
        && m_request->failure() == HttpRequest::Failure::Connect) {
        // A redirect led to a server that cannot be reached.
        m_request->abort();
        emit Error(2);
        return false;
    }
    if (m_request->hasHeaders()) {
        m_lastStatus = m_request->status();
        bool statusLine = true;
        for (const QByteArray &line : m_request->rawHeaders().split('\n')) {
            QByteArray text = line.trimmed();
            if (text.isEmpty())
                continue;
            // Every header in the block's one form, "Name: value": the queries count on it,
            // while a server may write "Name:value" or pad the value.
            const qsizetype colon = text.indexOf(':');
            if (!statusLine && colon > 0)
                text = text.left(colon).trimmed() + ": " + text.mid(colon + 1).trimmed();
            statusLine = false;
            m_rawHeaders += text + '\0';
        }
        m_rawHeaders += '\0';
    }
    return true;
}

void WininetDown::bStop()
{
    m_active = false;
    if (m_request)
        m_request->abort();
    // There is no local cache whose copy of URL would need removing.
}

QString WininetDown::GetHeader(const QString &hdrName)
{
    if (!m_active) {
        bStop();
        return QStringLiteral("0");
    }
    if (m_rawHeaders.isEmpty())
        return QStringLiteral("0");
    if (hdrName.isEmpty())
        return QString::fromLatin1(m_rawHeaders);

    static const char *const known[] = {"Content-Length", "Content-Type", "Date", "Last-Modified", "Server"};
    const QString upper = hdrName.toUpper();
    for (const char *name : known) {
        if (upper != QLatin1String(name).toString().toUpper())
            continue;
        // Only a header whose name is exactly this one counts: "X-Content-Type-Options" must
        // not pass for Content-Type.
        const QByteArray search = QByteArray(name) + ':';
        qsizetype from = 0;
        while (from < m_rawHeaders.size()) {
            const qsizetype end = m_rawHeaders.indexOf('\0', from);
            const QByteArray line = m_rawHeaders.mid(from, (end < 0 ? m_rawHeaders.size() : end) - from);
            if (line.startsWith(search))
                return QString::fromLatin1(line.mid(search.size() + 1));
            if (end < 0)
                break;
            from = end + 1;
        }
        return QString();
    }
    return QStringLiteral("0");
}

qint32 WininetDown::FileSize()
{
    bool ok = false;
    const double value = GetHeader(QStringLiteral("Content-Length")).trimmed().toDouble(&ok);
    if (!ok)
        return 1;
    const double rounded = std::nearbyint(value);
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
        return 1;
    return qint32(rounded);
}

QString WininetDown::GetCookie(const QString &CookName)
{
    QString address = m_url;
    if (!address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        && !address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        address.prepend(QStringLiteral("http://"));
    QString data = QString::fromUtf8(m_session.cookieText(address, CookName.toUtf8()));
    data.remove(QChar(0));
    data.remove(QChar(10));
    data.remove(QChar(13));
    // The platform hands the data out in 255 characters, terminator included.
    if (data.isEmpty() || data.size() > 254)
        return QString();
    return data.leftJustified(256, QLatin1Char(' '));
}

bool WininetDown::refuse(qint32 errorCode)
{
    if (m_endingBound == Bound::None && m_request)
        m_endingBound = m_request->bound();
    bStop();
    emit Error(errorCode);
    emit DownloadEnd(false);
    return false;
}

bool WininetDown::answerMissing() const
{
    return !m_request || !m_request->hasHeaders();
}

WininetDown::LoopEnd WininetDown::chunkLoop(double announced, const std::function<bool(const char *, qint64)> &sink)
{
    m_startTime = QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
    // Elapsed time from a monotonic clock: the time of day jumps back at midnight.
    QElapsedTimer clock;
    clock.start();
    double received = 0;
    const qint64 want = m_pakesize >= 1 ? qint64(m_pakesize) : 1024;
    std::vector<char> piece(static_cast<size_t>(qMin(want, kMaxPiece)));

    for (;;) {
        // A read waits for a whole chunk, as the platform's read does, so the events of a body
        // do not depend on how its bytes happen to arrive.
        // Bytes that came before an end or a failure are still handed on; the next read then
        // reports the end or the failure.
        qint64 count = 0;
        qint64 got = 0;
        while (count < want
               && (got = m_request->read(piece.data(), qMin(want - count, qint64(piece.size())))) > 0) {
            count += got;
            if (!sink(piece.data(), got))
                return LoopEnd::SinkFailed;
        }
        if (count == 0 && got == 0)
            return LoopEnd::Complete;
        if (count == 0) {
            // Stopped while waiting, or the body was cut short: either way not complete.
            const bool stopped = !m_active;
            m_bodyCut = !stopped && m_request->failure() == HttpRequest::Failure::Body;
            refuse(4);
            return stopped ? LoopEnd::Stopped : LoopEnd::Failed;
        }
        received += double(count);
        m_elapsed = double(clock.nsecsElapsed()) / 1e9;
        if (m_elapsed > 0)
            m_speed = received / m_elapsed;
        emit Status(5);
        emit Progress(announced, received, m_speed);
        pump();
        if (!m_active) {
            refuse(4);
            return LoopEnd::Stopped;
        }
    }
}

QString WininetDown::BytesToText(const QByteArray &bytes, const QString &charset) const
{
    return decodeBytes(bytes, charset);
}

QString WininetDown::DownLoadToText()
{
    if (!Download())
        return QString();
    if (!m_active) {
        refuse(4);
        return QString();
    }
    if (answerMissing()) {
        refuse(3);
        return QString();
    }
    const double announced = FileSize();
    // The bytes are decoded as a whole, so a character split between chunks stays intact.
    QByteArray body;
    const LoopEnd end = chunkLoop(announced, [this, &body](const char *data, qint64 count) {
        // Text is held whole in memory: it is bounded as a page is.
        if (body.size() + count > kMaxPageBytes) {
            m_endingBound = Bound::PageSize;
            return false;
        }
        body.append(data, count);
        return true;
    });
    if (end == LoopEnd::SinkFailed)
        refuse(4);
    if (end != LoopEnd::Complete)
        return QString();
    if (m_active) {
        bStop();
        emit Status(6);
        emit DownloadEnd(true);
    }
    return BytesToText(body, m_charset);
}

bool WininetDown::continuesPartial() const
{
    // "bytes FIRST-LAST/TOTAL" that begins right after the kept bytes, for the entity the kept
    // bytes came from.
    const QByteArray range = m_request->header("Content-Range").trimmed();
    if (!range.startsWith("bytes "))
        return false;
    const qsizetype dash = range.indexOf('-');
    const qsizetype slash = range.indexOf('/');
    if (dash < 0 || slash < dash)
        return false;
    bool ok = false;
    const qint64 first = range.mid(6, dash - 6).trimmed().toLongLong(&ok);
    if (!ok || first != m_partial.size)
        return false;
    const qint64 last = range.mid(dash + 1, slash - dash - 1).trimmed().toLongLong(&ok);
    if (!ok || last < first)
        return false;
    const QByteArray total = range.mid(slash + 1).trimmed();
    if (total != "*" && total.toLongLong(&ok) != last + 1)
        return false;
    const qint64 length = m_request->contentLength();
    if (length >= 0 && length != last - first + 1)
        return false;
    const QByteArray etag = m_request->header("ETag").trimmed();
    return !m_partial.validator.startsWith('"') || etag.isEmpty() || etag == m_partial.validator;
}

void WininetDown::keepPartial(TempFile &file, const QString &requestedName)
{
    if (!m_resume || !m_bodyCut || file.size() == 0)
        return;
    const QByteArray etag = lastHeader("ETag");
    const QByteArray validator = etag.startsWith('"') ? etag : lastHeader("Last-Modified");
    if (validator.isEmpty())
        return;
    const QString path = file.keep();
    if (!path.isEmpty())
        m_partial = Partial{m_url, requestedName, path, file.size(), validator};
}

bool WininetDown::DownloadToFile()
{
    m_resumedBytes = 0;
    const QString requestedName = m_filename;
    // Kept bytes belong to one address and one file.
    const bool resuming = m_resume && !m_partial.path.isEmpty() && m_partial.url == m_url
        && m_partial.filename == requestedName;
    if (!resuming)
        discardPartial();
    m_askRest = resuming;
    if (!Download())
        return false;
    if (!m_active)
        return refuse(4);
    // Only a whole answer is a body to save: an error page, a redirect that leads nowhere,
    // "no content" or "not modified" are not the file. A range answer continues kept bytes.
    const int status = answerMissing() ? 0 : m_request->status();
    const bool appending = resuming && status == 206;
    if (appending && !continuesPartial()) {
        discardPartial();
        return refuse(3);
    }
    if (status != 200 && !appending) {
        // The kept bytes wait for a further try only after an answer that asks for one.
        if (status != 0 && status != 429 && status < 500)
            discardPartial();
        return refuse(3);
    }
    // A 200 starts the body again; kept bytes that it continues are this transfer's now.
    const Partial partial = appending ? m_partial : Partial();
    if (appending)
        m_partial = Partial();
    else
        discardPartial();
    const double announced = FileSize();
    const qint64 rest = m_request->contentLength();
    const qint64 length = rest < 0 ? -1 : partial.size + rest;
    if (m_maxFileSize > 0 && length > m_maxFileSize)
        return refuseBound(Bound::FileSize);

    // The target is looked for under its normalised name, where the body would be saved. A
    // target is always a file: only its folder is made ready, also for a name without a dot,
    // which MakeDirForPath would take for a folder.
    const qsizetype cut = qMax(m_filename.lastIndexOf(QLatin1Char('/')), m_filename.lastIndexOf(QLatin1Char('\\')));
    QString targetFolder = m_filename.left(cut + 1);
    const bool folderReady = WininetDowns::MakeDirForPath(targetFolder);
    m_filename = targetFolder + m_filename.mid(cut + 1).remove(QChar(0));
    if (!folderReady)
        return refuse(6);
    const QFileInfo existing(m_filename);
    if (!m_reDown && existing.isFile() && existing.size() == qint64(announced))
        return refuse(5);
    if (existing.isDir())
        return refuse(7);
    const QString folder = existing.absolutePath();
    if (rest > 0 && !roomFor(folder, rest))
        return refuseBound(Bound::FreeSpace);

    // The body goes to a new file beside the target (or continues the kept one); a complete
    // earlier file stays in place until its replacement is whole.
    TempFile file(m_filename);
    if (appending ? !file.adopt(partial.path, partial.size) : !file.open()) {
        if (appending)
            QFile::remove(partial.path);
        return refuse(7);
    }
    m_resumedBytes = partial.size;
    if (m_tempFileHook)
        m_tempFileHook(file.path());
    qint64 nextSpaceCheck = kSpaceCheckBytes;
    const LoopEnd end = chunkLoop(announced, [&](const char *data, qint64 count) {
        if (m_maxFileSize > 0 && file.size() + count > m_maxFileSize) {
            m_endingBound = Bound::FileSize;
            return false;
        }
        if (file.size() + count >= nextSpaceCheck) {
            nextSpaceCheck += kSpaceCheckBytes;
            if (!roomFor(folder, 0)) {
                m_endingBound = Bound::FreeSpace;
                return false;
            }
        }
        return file.write(data, count);
    });
    switch (end) {
    case LoopEnd::Stopped:
        return false;
    case LoopEnd::Failed:
        keepPartial(file, requestedName);
        return false;
    case LoopEnd::SinkFailed:
        return refuse(7);
    case LoopEnd::Complete:
        break;
    }
    if (!m_active)
        return false;
    m_bodyBytes = file.size();
    // An empty body is no file: it never replaces one, and a host may refuse it altogether.
    if (file.size() == 0 && (m_refuseEmptyBody || existing.exists() || existing.isSymLink()))
        return refuse(3);
    if (length >= 0 && file.size() != length)
        return refuse(4);
    if (!file.commit())
        return refuse(7);
    bStop();
    emit Status(6);
    emit DownloadEnd(true);
    return true;
}

bool WininetDown::refuseBound(Bound bound)
{
    m_endingBound = bound;
    return refuse(7);
}

bool WininetDown::roomFor(const QString &folder, qint64 bytes) const
{
    const qint64 free = m_freeSpace ? m_freeSpace(folder) : freeSpaceOf(folder);
    return free < 0 || free - kFreeSpaceReserve >= bytes;
}

qint64 WininetDown::freeSpaceOf(const QString &folder)
{
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(folder).constData(), &info) != 0)
        return -1;
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

} // namespace net
