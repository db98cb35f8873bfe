#pragma once

#include "net/bounds.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <vector>

typedef void CURL;
struct curl_slist;

namespace net {

class HttpSession;
class RateLimiter;

// One HTTP or HTTPS request and its response, read synchronously on the calling thread.
//
// Use: set the method, URL, headers and body; call start(); then waitConnected() and/or
// waitHeaders() to learn the outcome of connecting and the response's status and headers;
// then read() the body in chunks until it returns 0 (complete) or -1 (failed or aborted).
//
// Waiting never blocks for long: every wait polls libcurl for at most ~20 ms at a time and
// calls the pump between polls, so the host's event loop keeps running and a stop arrives
// even while a server sends nothing. After each pump the stop check (when set) is asked,
// and abort() may be called from the pump, from any handler the pump runs, or at any time
// otherwise; after it every wait returns at once and read() returns -1.
//
// Redirects are followed (up to 20); status(), rawHeaders() and finalUrl() describe the
// last response. Cookies come from and go to the session's store. Received body data is
// buffered inside the request (a bounded buffer; the transfer pauses while it is full), so
// small reads cost no network round trip. Proxies come from the environment, and so does a
// CA bundle that replaces the built-in one (CURL_CA_BUNDLE, else SSL_CERT_FILE).
//
// Not thread-safe. Destroy before the session. Failures are reported by results and
// failure(), never by exceptions.
class HttpRequest
{
public:
    using Pump = std::function<void()>;
    using StopCheck = std::function<bool()>;

    enum class Failure {
        None,
        Setup,      // libcurl refused the request (bad URL, no handle)
        Connect,    // unknown host, refused connection, connect time-out, TLS handshake
        NoResponse, // connected, but no complete response header arrived
        Body,       // the body was cut short (connection dropped, fewer bytes than announced)
        Aborted,    // abort() or the stop check ended it
        Bound,      // a bound ended it: the deadline or the minimum rate (see bound())
    };

    explicit HttpRequest(HttpSession &session);
    ~HttpRequest();
    HttpRequest(const HttpRequest &) = delete;
    HttpRequest &operator=(const HttpRequest &) = delete;

    // Settings; they take effect at start().
    void setMethod(const QByteArray &method); // "GET" by default, also when empty; any verb
    void setUrl(const QString &url);          // "http://..." or "https://..."
    // Adds a request header, replacing one of the same name (also libcurl's own, such as
    // Accept or Content-Type); an empty value removes that header from the request.
    void setHeader(const QByteArray &name, const QByteArray &value);
    // Request body, sent with any method when not empty; "POST" with an empty body sends
    // Content-Length 0.
    void setBody(const QByteArray &body);
    void setUserAgent(const QByteArray &agent);
    void setHttp10(bool on);                  // send HTTP/1.0 requests (default HTTP/1.1)
    void setConnectTimeout(int ms);           // default 15 000
    // The transfer fails when fewer than bytesPerSecond arrive over any window of windowMs
    // (default kMinBodyRate over kMinBodyRateWindowMs); 0 windowMs disables the check. Time
    // in which the transfer is paused because the reader lags does not count.
    void setMinRate(qint64 bytesPerSecond, int windowMs);
    // The whole transfer, from start() to the last byte, fails after ms; 0 (the default)
    // sets no deadline. Neither bound counts time in which the host held the calling thread
    // for over a second (in its pump, or between reads).
    void setDeadline(int ms);
    void setPump(Pump pump);
    void setStopCheck(StopCheck check);
    // Body bytes are handed out no faster than the limiter allows (shared with other
    // requests; not owned; null, the default, for no cap). The time spent waiting for it is
    // the reader's: no bound counts it against the server.
    void setRateLimiter(RateLimiter *limiter) { m_limiter = limiter; }

    // Begins the transfer (returns at once). False when libcurl refused it: failure() is Setup.
    bool start();
    // Pumps until the connection is open. False on failure or abort.
    bool waitConnected();
    // Pumps until the last response's status line and headers are complete. False when
    // the transfer failed or was aborted before that.
    bool waitHeaders();
    // Copies at most maxBytes of body data into data, pumping while none is buffered.
    // Returns the count (> 0), 0 when the body is complete, -1 on failure or abort.
    qint64 read(char *data, qint64 maxBytes);
    // Reads the rest of the body. ok (when given) is set false on failure or abort.
    QByteArray readAll(bool *ok = nullptr);

    // Ends the transfer and closes its connection. Safe at any time and repeatedly.
    void abort();

    bool hasHeaders() const { return m_headersDone; }
    // Ended by abort() or the stop check (not by a bound).
    bool isAborted() const { return m_aborted && m_bound == Bound::None; }
    // The bound that ended the transfer; None when none did.
    Bound bound() const { return m_bound; }
    Failure failure() const;
    QString errorText() const;

    int status() const { return m_status; } // 0 before a response
    // The last response's status line and header lines exactly as received, each ended by
    // its line break, up to and including the empty line; any length.
    QByteArray rawHeaders() const { return m_rawHeaders; }
    // The headers of the last response as name/value pairs in order (values trimmed).
    QList<QPair<QByteArray, QByteArray>> headers() const;
    // The name/value pairs of a raw header block (a status line, then "Name: value" lines;
    // values trimmed, lines without a name skipped), as headers() reads them.
    static QList<QPair<QByteArray, QByteArray>> parseHeaders(const QByteArray &raw);
    // The status code of a status line ("HTTP/1.1 200 OK" gives 200); 0 when there is none.
    static int parseStatus(const QByteArray &statusLine);
    // First header of that name, compared without regard to case; empty when missing.
    QByteArray header(const QByteArray &name) const;
    // Content-Length of the last response, -1 when not announced.
    qint64 contentLength() const;
    // The address of the last response (after redirects); the requested URL before.
    QString finalUrl() const;

    // Called by the session when libcurl has finished the transfer.
    void finished(int curlCode);

private:
    static size_t onWrite(char *data, size_t size, size_t count, void *self);
    static size_t onHeader(char *data, size_t size, size_t count, void *self);
    static int onPrereq(void *self, char *, char *, int, int);
    template <typename Done> bool waitUntil(Done done);
    void waitForAllowance();
    void release();
    void checkBounds();
    size_t buffered() const { return m_buffer.size() - m_head; }

    HttpSession &m_session;
    CURL *m_easy = nullptr;
    curl_slist *m_headerList = nullptr;

    QByteArray m_method = "GET";
    QString m_url;
    QList<QPair<QByteArray, QByteArray>> m_requestHeaders;
    QByteArray m_body;
    QByteArray m_userAgent;
    bool m_http10 = false;
    int m_connectTimeoutMs = 15000;
    qint64 m_minRate = kMinBodyRate;
    int m_minRateWindowMs = kMinBodyRateWindowMs;
    int m_deadlineMs = 0;
    QElapsedTimer m_clock;         // runs from start()
    qint64 m_windowStartMs = 0;    // the current rate window began then
    qint64 m_windowStartBytes = 0; // with this many bytes received
    qint64 m_received = 0;         // header and body bytes from the server
    qint64 m_lastCheckMs = 0;      // the bounds were last looked at then
    qint64 m_heldMs = 0;           // time the host held the transfer, not counted
    Bound m_bound = Bound::None;
    Pump m_pump;
    StopCheck m_stopCheck;
    RateLimiter *m_limiter = nullptr;

    std::vector<char> m_buffer;
    size_t m_head = 0;
    bool m_paused = false;

    QByteArray m_rawHeaders;
    QByteArray m_pendingLocation;
    int m_status = 0;
    bool m_connected = false;
    bool m_headersDone = false;
    bool m_done = false;
    bool m_aborted = false;
    bool m_setupFailed = false;
    int m_result = 0;
    QString m_finalUrl;
    int m_redirectsLeft = 20;
};

} // namespace net
