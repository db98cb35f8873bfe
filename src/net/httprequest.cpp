#include "net/httprequest.h"

#include "net/httpsession.h"
#include "net/ratelimiter.h"

#include <QThread>

#include <curl/curl.h>

#include <algorithm>
#include <cstring>

namespace net {

namespace {

// Body data buffered ahead of the reader; the transfer pauses above this, so memory stays
// bounded whatever the body's size.
constexpr size_t kBufferCapacity = 256 * 1024;
// How long one wait for network activity may block before the pump gets a turn.
constexpr int kPollMs = 20;
constexpr int kMaxRedirects = 20;
// A pause between two looks at the bounds longer than this is the host's, not the server's.
constexpr qint64 kHostHoldMs = 1000;

// libcurl refuses blanks and control characters in an address and passes other bytes raw;
// encode them as a browser would (UTF-8), leaving every other character as given.
QByteArray encodeUrl(const QString &url)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray encoded;
    for (const char c : url.trimmed().toUtf8()) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7f) {
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 15];
        } else {
            encoded += c;
        }
    }
    return encoded;
}

} // namespace

HttpRequest::HttpRequest(HttpSession &session)
    : m_session(session)
{
}

HttpRequest::~HttpRequest()
{
    release();
}

void HttpRequest::setMethod(const QByteArray &method) { m_method = method; }
void HttpRequest::setUrl(const QString &url) { m_url = url; m_finalUrl = url; }
void HttpRequest::setBody(const QByteArray &body) { m_body = body; }
void HttpRequest::setUserAgent(const QByteArray &agent) { m_userAgent = agent; }
void HttpRequest::setHttp10(bool on) { m_http10 = on; }
void HttpRequest::setConnectTimeout(int ms) { m_connectTimeoutMs = ms; }
void HttpRequest::setPump(Pump pump) { m_pump = std::move(pump); }
void HttpRequest::setStopCheck(StopCheck check) { m_stopCheck = std::move(check); }

void HttpRequest::setMinRate(qint64 bytesPerSecond, int windowMs)
{
    m_minRate = bytesPerSecond;
    m_minRateWindowMs = windowMs;
}

void HttpRequest::setDeadline(int ms) { m_deadlineMs = ms; }

void HttpRequest::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &header : m_requestHeaders) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    m_requestHeaders.append({name, value});
}

bool HttpRequest::start()
{
    if (m_easy || m_done || m_aborted)
        return false;
    CURL *easy = m_session.isValid() ? curl_easy_init() : nullptr;
    if (!easy) {
        m_setupFailed = true;
        return false;
    }
    m_easy = easy;

    const QByteArray url = encodeUrl(m_url);
    // No verb means GET, as with the platform client; an empty one would garble the request line.
    const QByteArray verb = m_method.trimmed().isEmpty() ? QByteArray("GET") : m_method.toUpper();
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, reinterpret_cast<char *>(this));
    curl_easy_setopt(easy, CURLOPT_SHARE, m_session.share());
    // The share holds the store; the engine that reads and writes it is turned on per handle.
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpRequest::onWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpRequest::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &HttpRequest::onPrereq);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, this);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, long(kMaxRedirects));
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 64L * 1024);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(m_connectTimeoutMs));
    if (m_http10)
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
    if (!m_userAgent.isEmpty())
        curl_easy_setopt(easy, CURLOPT_USERAGENT, m_userAgent.constData());
    // A CA bundle named in the environment replaces the built-in one, as the curl program
    // allows; certificates are verified either way.
    for (const char *variable : {"CURL_CA_BUNDLE", "SSL_CERT_FILE"}) {
        const QByteArray bundle = qgetenv(variable);
        if (!bundle.isEmpty()) {
            curl_easy_setopt(easy, CURLOPT_CAINFO, bundle.constData());
            break;
        }
    }

    bool contentTypeGiven = false;
    for (const auto &header : m_requestHeaders)
        contentTypeGiven |= header.first.compare("Content-Type", Qt::CaseInsensitive) == 0;
    if (verb == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (verb == "POST" || !m_body.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_body.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, m_body.constData());
        // libcurl labels every body as a form; only a POST should carry that label unasked.
        if (verb != "POST" && !contentTypeGiven)
            m_headerList = curl_slist_append(m_headerList, "Content-Type:");
    }
    if (verb != "GET" && verb != "POST" && verb != "HEAD")
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, m_method.constData());
    else if (verb == "GET" && !m_body.isEmpty())
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "GET");

    for (const auto &[name, value] : m_requestHeaders) {
        const QByteArray line = value.isEmpty() ? name + ':' : name + ": " + value;
        m_headerList = curl_slist_append(m_headerList, line.constData());
    }
    if (m_headerList)
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, m_headerList);

    m_clock.start();
    m_windowStartMs = 0;
    m_windowStartBytes = 0;
    m_lastCheckMs = 0;
    m_heldMs = 0;
    if (curl_multi_add_handle(m_session.multi(), easy) != CURLM_OK) {
        release();
        m_setupFailed = true;
        return false;
    }
    return true;
}

template <typename Done>
bool HttpRequest::waitUntil(Done done)
{
    for (;;) {
        if (done() || m_done || m_aborted || !m_easy)
            break;
        m_session.perform();
        if (done() || m_done || m_aborted)
            break;
        m_session.poll(kPollMs);
        m_session.perform();
        // Looked at whether data came or not: a server that sends a byte now and then must
        // not pass for a live one.
        checkBounds();
        if (done() || m_done || m_aborted)
            break;
        if (m_pump)
            m_pump();
        if (!m_aborted && m_stopCheck && m_stopCheck())
            abort();
    }
    return done() && !m_aborted;
}

void HttpRequest::checkBounds()
{
    const qint64 now = m_clock.elapsed();
    // A long time since the last look means the host held this thread (a modal window in its
    // pump, say): the server is not to blame for that time.
    const bool held = now - m_lastCheckMs > kHostHoldMs;
    if (held)
        m_heldMs += now - m_lastCheckMs;
    m_lastCheckMs = now;
    Bound hit = Bound::None;
    if (m_deadlineMs > 0 && now - m_heldMs >= m_deadlineMs) {
        hit = Bound::Deadline;
    } else if (held || m_paused || m_minRateWindowMs <= 0) {
        // The reader holds the transfer back: the server is not the slow one.
        m_windowStartMs = now;
        m_windowStartBytes = m_received;
    } else if (now - m_windowStartMs >= m_minRateWindowMs) {
        const qint64 wanted = m_minRate * (now - m_windowStartMs) / 1000;
        if (m_received - m_windowStartBytes < wanted)
            hit = Bound::SlowBody;
        m_windowStartMs = now;
        m_windowStartBytes = m_received;
    }
    if (hit != Bound::None) {
        m_bound = hit;
        abort();
    }
}

bool HttpRequest::waitConnected()
{
    return waitUntil([this] { return m_connected; });
}

bool HttpRequest::waitHeaders()
{
    return waitUntil([this] { return m_headersDone; });
}

void HttpRequest::waitForAllowance()
{
    const qint64 began = m_clock.elapsed();
    for (qint64 wait = m_limiter->waitMs(); wait > 0 && !m_aborted; wait = m_limiter->waitMs()) {
        if (m_easy && !m_done) {
            // The connection is still served: the buffer fills, then the transfer pauses.
            m_session.perform();
            m_session.poll(int(qMin<qint64>(wait, kPollMs)));
            m_session.perform();
        } else {
            QThread::msleep(ulong(qMin<qint64>(wait, kPollMs)));
        }
        if (m_pump)
            m_pump();
        if (!m_aborted && m_stopCheck && m_stopCheck())
            abort();
    }
    // The server is not to blame for this time: neither the deadline nor the rate window
    // counts it.
    const qint64 waited = m_clock.elapsed() - began;
    if (waited > 0) {
        m_heldMs += waited;
        m_lastCheckMs = m_clock.elapsed();
        m_windowStartMs = m_lastCheckMs;
        m_windowStartBytes = m_received;
    }
}

qint64 HttpRequest::read(char *data, qint64 maxBytes)
{
    if (m_aborted || m_setupFailed || maxBytes <= 0)
        return m_aborted || m_setupFailed ? -1 : 0;
    if (m_limiter)
        waitForAllowance();
    if (m_aborted)
        return -1;
    waitUntil([this] { return buffered() > 0; });
    if (m_aborted)
        return -1;
    if (buffered() == 0)
        return (m_done && m_result == CURLE_OK) ? 0 : -1;

    const size_t count = std::min<size_t>(size_t(maxBytes), buffered());
    std::memcpy(data, m_buffer.data() + m_head, count);
    m_head += count;
    if (m_limiter)
        m_limiter->take(qint64(count));
    if (m_head == m_buffer.size()) {
        m_buffer.clear();
        m_head = 0;
    } else if (m_head >= kBufferCapacity / 2) {
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + qsizetype(m_head));
        m_head = 0;
    }
    if (m_paused && m_easy && buffered() < kBufferCapacity / 2) {
        m_paused = false;
        // May hand the held-back data to onWrite right away; the buffer is consistent here.
        curl_easy_pause(m_easy, CURLPAUSE_CONT);
    }
    return qint64(count);
}

QByteArray HttpRequest::readAll(bool *ok)
{
    QByteArray body;
    // One allocation for an announced body instead of a series of growing copies.
    const qint64 announced = contentLength();
    if (announced > 0 && announced <= 64 * 1024 * 1024)
        body.reserve(announced);
    char chunk[64 * 1024];
    qint64 count = 0;
    while ((count = read(chunk, sizeof chunk)) > 0)
        body.append(chunk, count);
    if (ok)
        *ok = count == 0;
    return body;
}

void HttpRequest::abort()
{
    if (m_aborted)
        return;
    m_aborted = true;
    release();
}

void HttpRequest::release()
{
    if (m_easy) {
        curl_multi_remove_handle(m_session.multi(), m_easy);
        curl_easy_cleanup(m_easy);
        m_easy = nullptr;
    }
    if (m_headerList) {
        curl_slist_free_all(m_headerList);
        m_headerList = nullptr;
    }
}

void HttpRequest::finished(int curlCode)
{
    m_done = true;
    m_result = curlCode;
    if (curlCode == CURLE_OK && m_status > 0)
        m_headersDone = true;
    char *effective = nullptr;
    if (m_easy && curl_easy_getinfo(m_easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
        m_finalUrl = QString::fromUtf8(effective);
    release();
}

HttpRequest::Failure HttpRequest::failure() const
{
    if (m_bound != Bound::None)
        return Failure::Bound;
    if (m_aborted)
        return Failure::Aborted;
    if (m_setupFailed)
        return Failure::Setup;
    if (!m_done || m_result == CURLE_OK)
        return Failure::None;
    if (!m_connected)
        return Failure::Connect;
    if (!m_headersDone)
        return Failure::NoResponse;
    return Failure::Body;
}

QString HttpRequest::errorText() const
{
    switch (failure()) {
    case Failure::None:
        return QString();
    case Failure::Aborted:
        return QStringLiteral("aborted");
    case Failure::Setup:
        return QStringLiteral("the request could not be set up");
    case Failure::Bound:
        return m_bound == Bound::Deadline ? QStringLiteral("the page took too long to load")
                                          : QStringLiteral("the server sent too slowly");
    default:
        return QString::fromUtf8(curl_easy_strerror(CURLcode(m_result)));
    }
}

QList<QPair<QByteArray, QByteArray>> HttpRequest::headers() const
{
    return parseHeaders(m_rawHeaders);
}

int HttpRequest::parseStatus(const QByteArray &statusLine)
{
    const QList<QByteArray> parts = statusLine.simplified().split(' ');
    return parts.size() > 1 ? parts[1].toInt() : 0;
}

QList<QPair<QByteArray, QByteArray>> HttpRequest::parseHeaders(const QByteArray &raw)
{
    QList<QPair<QByteArray, QByteArray>> result;
    const QList<QByteArray> lines = raw.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const int colon = line.indexOf(':');
        if (colon > 0)
            result.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return result;
}

QByteArray HttpRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers()) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return QByteArray();
}

qint64 HttpRequest::contentLength() const
{
    const QByteArray text = header("Content-Length");
    bool ok = false;
    const qint64 length = text.toLongLong(&ok);
    return ok && length >= 0 ? length : -1;
}

QString HttpRequest::finalUrl() const
{
    return m_finalUrl;
}

size_t HttpRequest::onWrite(char *data, size_t size, size_t count, void *self)
{
    auto *request = static_cast<HttpRequest *>(self);
    const size_t bytes = size * count;
    if (request->m_aborted)
        return 0;
    if (request->buffered() >= kBufferCapacity) {
        request->m_paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    request->m_headersDone = true;
    request->m_received += qint64(bytes);
    request->m_buffer.insert(request->m_buffer.end(), data, data + bytes);
    return bytes;
}

size_t HttpRequest::onHeader(char *data, size_t size, size_t count, void *self)
{
    auto *request = static_cast<HttpRequest *>(self);
    const size_t bytes = size * count;
    request->m_received += qint64(bytes);
    const QByteArray line(data, qsizetype(bytes));
    if (line.startsWith("HTTP/")) {
        // A new response of the chain (after a redirect or an interim answer) starts.
        request->m_rawHeaders = line;
        request->m_pendingLocation.clear();
        request->m_headersDone = false;
        request->m_status = parseStatus(line);
        return bytes;
    }
    request->m_rawHeaders += line;
    const QByteArray trimmed = line.trimmed();
    if (trimmed.isEmpty()) {
        const int status = request->m_status;
        const bool interim = status >= 100 && status < 200;
        const bool followed = status >= 300 && status < 400
            && !request->m_pendingLocation.isEmpty() && request->m_redirectsLeft > 0;
        if (followed) {
            --request->m_redirectsLeft;
            request->m_connected = false; // the next hop connects anew, and may fail to
        } else if (!interim) {
            request->m_headersDone = true;
            char *effective = nullptr;
            if (curl_easy_getinfo(request->m_easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK
                && effective)
                request->m_finalUrl = QString::fromUtf8(effective);
        }
    } else if (trimmed.size() > 9 && qstrnicmp(trimmed.constData(), "Location:", 9) == 0) {
        request->m_pendingLocation = trimmed.mid(9).trimmed();
    }
    return bytes;
}

int HttpRequest::onPrereq(void *self, char *, char *, int, int)
{
    static_cast<HttpRequest *>(self)->m_connected = true;
    return CURL_PREREQFUNC_OK;
}

} // namespace net
