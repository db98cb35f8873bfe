#pragma once

#include <QByteArray>
#include <QString>
#include <QList>

#include <memory>

typedef void CURLM;
typedef void CURLSH;
typedef void CURL;

namespace net {

class HttpRequest;
struct ConnectionPool;
struct CookieJar;

inline constexpr long kMaxIdleConnections = 8;

// One cookie as the session's store holds it.
struct HttpCookie
{
    QByteArray domain; // host the cookie belongs to (no leading dot)
    bool includeSubdomains = false;
    QByteArray path;
    bool secure = false;
    qint64 expires = 0; // Unix time; 0 for a session cookie
    QByteArray name;
    QByteArray value;
};

// The shared state of a series of HTTP transfers: the cookie store (per address, filled by
// Set-Cookie answers and by setCookie) and the connection pool that drives every HttpRequest.
//
// Contract:
// - Not thread-safe: create, use and destroy it on one thread, like its requests. Sessions on
//   other threads may share its cookie store (cookieJar()); the store is locked for them.
// - Every HttpRequest made on a session must be destroyed before the session.
// - Cookies live as long as the session; they are never written to disk.
// - Connections are pooled for the thread, not the session: every session of a thread drives
//   its transfers through one libcurl multi handle, so an idle kept-alive connection serves
//   the next request to its host whichever session makes it. The pool lives while any
//   session of the thread does, and keeps at most kMaxIdleConnections idle connections.
class HttpSession
{
public:
    // A session with a cookie store of its own.
    HttpSession();
    // A session that keeps its cookies in the store of another (on any thread).
    explicit HttpSession(std::shared_ptr<CookieJar> jar);
    ~HttpSession();
    HttpSession(const HttpSession &) = delete;
    HttpSession &operator=(const HttpSession &) = delete;

    // False when libcurl could not give the handles; every request of such a session fails.
    bool isValid() const;

    // Stores cookie data for an address, as a browser's Set-Cookie would from that address:
    // "name=value" pairs separated by ";" where the attributes path, domain, expires,
    // max-age, secure, httponly and samesite are understood as such (path defaults to "/").
    // Every other "name=value" pair becomes a cookie of its own. Returns false when the
    // address has no host or nothing could be stored.
    bool setCookie(const QString &url, const QString &data);

    // Every stored cookie that a request to the address would send, in store order.
    QList<HttpCookie> cookiesFor(const QString &url) const;

    // The text a request to the address would send as its Cookie header:
    // "a=1; b=2"; with a name, only the cookies of that name. Empty when none match.
    QByteArray cookieText(const QString &url, const QByteArray &name = QByteArray()) const;

    // Forgets every cookie.
    void clearCookies();

    // The cookie store, for sessions on other threads that are to share it.
    std::shared_ptr<CookieJar> cookieJar() const { return m_jar; }

    // Plumbing for HttpRequest.
    CURLM *multi() const;
    CURLSH *share() const;
    // Runs libcurl's transfers once and hands finished transfers to their requests.
    void perform();
    // Waits at most timeoutMs for activity on any transfer of this session.
    void poll(int timeoutMs);

private:
    QList<HttpCookie> allCookies() const;

    std::shared_ptr<ConnectionPool> m_pool;
    std::shared_ptr<CookieJar> m_jar;
    CURL *m_cookieHandle = nullptr; // reads and writes the shared cookie store
};

} // namespace net
