/*
 * Implements the session: libcurl is set up once per process, every session of a thread shares one
 * multi handle through a weakly held pool, and cookies live in a locked share handle that sessions
 * may share. Cookie functions go through a private easy handle attached to that share. setCookie
 * turns browser-style cookie text into libcurl's tab-separated cookie lines, and allCookies parses
 * those lines back for host, path, secure and expiry matching. perform() drives the thread's multi
 * handle and hands each finished transfer to the HttpRequest found in its handle's private
 * pointer.
 */
#include "net/httpsession.h"

#include "net/httprequest.h"

#include <QDateTime>
#include <QUrl>

#include <curl/curl.h>

#include <mutex>

namespace net {

namespace {

void initCurlOnce()
{
    // curl_global_init is not thread-safe; run it once before any handle exists.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Names treated as attributes instead of cookies; setCookie acts only on path, domain, secure,
// expires and max-age, so the rest are dropped rather than stored as cookies.
bool isAttribute(const QByteArray &lowerName)
{
    static const QList<QByteArray> names = {"path", "domain", "expires", "max-age",
                                            "secure", "httponly", "samesite", "version",
                                            "comment", "priority"};
    return names.contains(lowerName);
}

QByteArray sanitize(QByteArray field)
{
    // Tabs and line breaks would break the one-line cookie record libcurl reads.
    field.replace('\t', ' ');
    field.replace('\r', ' ');
    field.replace('\n', ' ');
    return field;
}

// Prefix match on a path boundary: cookie path "/a" matches "/a" and "/a/b" but not "/ab", while
// "/a/" matches "/a/x" by prefix alone.
bool pathMatches(const QByteArray &requestPath, const QByteArray &cookiePath)
{
    if (cookiePath.isEmpty() || cookiePath == "/")
        return true;
    if (!requestPath.startsWith(cookiePath))
        return false;
    return requestPath.size() == cookiePath.size() || cookiePath.endsWith('/')
        || requestPath.at(cookiePath.size()) == '/';
}

} // namespace

// The multi handle of a thread: it owns libcurl's connection cache, so idle connections
// outlive the requests and sessions that opened them.
struct ConnectionPool
{
    // When curl_multi_init fails, multi stays null and every session on the thread reports
    // isValid() false.
    ConnectionPool()
        : multi(curl_multi_init())
    {
        if (multi)
            curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, kMaxIdleConnections);
    }
    ~ConnectionPool()
    {
        if (multi)
            curl_multi_cleanup(multi);
    }
    ConnectionPool(const ConnectionPool &) = delete;
    ConnectionPool &operator=(const ConnectionPool &) = delete;

    CURLM *multi;
};

// The cookie store: a share handle whose data is locked, so that sessions on several threads
// can use it at once.
struct CookieJar
{
    CookieJar()
        : share(curl_share_init())
    {
        if (!share)
            return;
        curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &CookieJar::lock);
        curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &CookieJar::unlock);
        curl_share_setopt(share, CURLSHOPT_USERDATA, this);
        // Only cookie data is shared, so the lock callbacks are asked for that kind and perhaps
        // the share's own lock.
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    }
    ~CookieJar()
    {
        if (share)
            curl_share_cleanup(share);
    }
    CookieJar(const CookieJar &) = delete;
    CookieJar &operator=(const CookieJar &) = delete;

    static void lock(CURL *, curl_lock_data data, curl_lock_access, void *self)
    {
        static_cast<CookieJar *>(self)->mutexes[slot(data)].lock();
    }
    static void unlock(CURL *, curl_lock_data data, void *self)
    {
        static_cast<CookieJar *>(self)->mutexes[slot(data)].unlock();
    }
    // The modulo keeps any lock kind inside the mutex array; each kind gets its own mutex, so
    // different kinds never block each other.
    static size_t slot(curl_lock_data data) { return size_t(data) % size_t(CURL_LOCK_DATA_LAST); }

    CURLSH *share;
    std::mutex mutexes[CURL_LOCK_DATA_LAST];
};

namespace {

// The first session of a thread creates the pool; later sessions reuse it while any earlier one
// still holds it, and a new pool starts once all are gone.
std::shared_ptr<ConnectionPool> threadPool()
{
    // Held weakly: the pool (and its idle connections) goes with the thread's last session.
    thread_local std::weak_ptr<ConnectionPool> current;
    std::shared_ptr<ConnectionPool> pool = current.lock();
    if (!pool) {
        pool = std::make_shared<ConnectionPool>();
        current = pool;
    }
    return pool;
}

} // namespace

HttpSession::HttpSession()
    : HttpSession(nullptr)
{
}

HttpSession::HttpSession(std::shared_ptr<CookieJar> jar)
{
    initCurlOnce();
    m_pool = threadPool();
    // A null jar means a fresh store for this session alone; a given jar is shared with its other
    // owners.
    m_jar = jar ? std::move(jar) : std::make_shared<CookieJar>();
    // This handle never transfers; it only carries CURLOPT_COOKIELIST and CURLINFO_COOKIELIST
    // calls into the shared store.
    m_cookieHandle = curl_easy_init();
    if (m_cookieHandle && share())
        curl_easy_setopt(m_cookieHandle, CURLOPT_SHARE, share());
}

HttpSession::~HttpSession()
{
    // The handle leaves the share before the share can go with the last session.
    if (m_cookieHandle)
        curl_easy_cleanup(m_cookieHandle);
}

CURLSH *HttpSession::share() const
{
    return m_jar->share;
}

bool HttpSession::isValid() const
{
    return multi() && share() && m_cookieHandle;
}

bool HttpSession::setCookie(const QString &url, const QString &data)
{
    if (!isValid())
        return false;
    const QUrl address(url);
    const QByteArray host = address.host().toLower().toUtf8();
    if (host.isEmpty())
        return false;

    QByteArray path = "/";
    QByteArray domain = host;
    bool subdomains = false;
    bool secure = false;
    qint64 expires = 0;
    QList<QPair<QByteArray, QByteArray>> pairs;
    for (const QByteArray &part : data.toUtf8().split(';')) {
        const QByteArray item = part.trimmed();
        if (item.isEmpty())
            continue;
        const int eq = item.indexOf('=');
        const QByteArray name = (eq < 0 ? item : item.left(eq)).trimmed();
        const QByteArray value = eq < 0 ? QByteArray() : item.mid(eq + 1).trimmed();
        const QByteArray lower = name.toLower();
        if (!isAttribute(lower)) {
            pairs.append({name, value});
        } else if (lower == "path" && value.startsWith('/')) {
            path = value;
        } else if (lower == "domain" && !value.isEmpty()) {
            // A Domain attribute turns on subdomain matching and drops one leading dot; the value
            // is used as given.
            domain = value.startsWith('.') ? value.mid(1).toLower() : value.toLower();
            subdomains = true;
        } else if (lower == "secure") {
            secure = true;
        } else if (lower == "expires") {
            const time_t when = curl_getdate(value.constData(), nullptr);
            // curl_getdate gives -1 for text it cannot parse, so only a positive time is kept;
            // whichever of Expires and Max-Age comes last wins.
            if (when > 0)
                expires = when;
        } else if (lower == "max-age") {
            bool ok = false;
            const qint64 seconds = value.toLongLong(&ok);
            if (ok)
                expires = seconds <= 0 ? 1 : QDateTime::currentSecsSinceEpoch() + seconds;
        }
    }

    bool stored = false;
    for (const auto &[name, value] : pairs) {
        // One Netscape-format line per cookie: domain, subdomain flag, path, secure flag, expiry,
        // name, value; the result is true when at least one line was accepted.
        const QByteArray line = sanitize(domain) + '\t' + (subdomains ? "TRUE" : "FALSE") + '\t'
            + sanitize(path) + '\t' + (secure ? "TRUE" : "FALSE") + '\t'
            + QByteArray::number(expires) + '\t' + sanitize(name) + '\t' + sanitize(value);
        if (curl_easy_setopt(m_cookieHandle, CURLOPT_COOKIELIST, line.constData()) == CURLE_OK)
            stored = true;
    }
    return stored;
}

QList<HttpCookie> HttpSession::allCookies() const
{
    QList<HttpCookie> result;
    if (!isValid())
        return result;
    curl_slist *list = nullptr;
    if (curl_easy_getinfo(m_cookieHandle, CURLINFO_COOKIELIST, &list) != CURLE_OK)
        return result;
    for (curl_slist *item = list; item; item = item->next) {
        QByteArray line(item->data);
        // libcurl marks HttpOnly cookies with this 10-character prefix; removing it lets the line
        // parse like any other.
        if (line.startsWith("#HttpOnly_"))
            line.remove(0, 10);
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() < 7)
            continue;
        HttpCookie cookie;
        cookie.domain = fields[0].startsWith('.') ? fields[0].mid(1) : fields[0];
        cookie.includeSubdomains = fields[1] == "TRUE";
        cookie.path = fields[2];
        cookie.secure = fields[3] == "TRUE";
        cookie.expires = fields[4].toLongLong();
        cookie.name = fields[5];
        // Any tabs past the sixth field belong to the value, so they are joined back in.
        cookie.value = fields.mid(6).join('\t');
        result.append(cookie);
    }
    // The list returned by CURLINFO_COOKIELIST belongs to the caller and must be freed.
    curl_slist_free_all(list);
    return result;
}

QList<HttpCookie> HttpSession::cookiesFor(const QString &url) const
{
    const QUrl address(url);
    const QByteArray host = address.host().toLower().toUtf8();
    QByteArray path = address.path(QUrl::FullyEncoded).toUtf8();
    if (path.isEmpty())
        path = "/";
    // Secure cookies match only https addresses; expiry is compared to the current Unix time
    // below.
    const bool https = address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    const qint64 now = QDateTime::currentSecsSinceEpoch();

    QList<HttpCookie> result;
    if (host.isEmpty())
        return result;
    for (const HttpCookie &cookie : allCookies()) {
        const QByteArray domain = cookie.domain.toLower();
        // Domain "example.com" with subdomains matches "a.example.com" but not "badexample.com",
        // since the suffix must follow a dot.
        const bool hostMatches = host == domain
            || (cookie.includeSubdomains && host.endsWith('.' + domain));
        if (!hostMatches || !pathMatches(path, cookie.path) || (cookie.secure && !https))
            continue;
        // Expiry 0 marks a session cookie and always matches; expired cookies still in the store
        // are skipped.
        if (cookie.expires != 0 && cookie.expires < now)
            continue;
        result.append(cookie);
    }
    return result;
}

QByteArray HttpSession::cookieText(const QString &url, const QByteArray &name) const
{
    QByteArray text;
    for (const HttpCookie &cookie : cookiesFor(url)) {
        // An empty name selects every matching cookie.
        if (!name.isEmpty() && cookie.name != name)
            continue;
        if (!text.isEmpty())
            text += "; ";
        text += cookie.name + '=' + cookie.value;
    }
    return text;
}

void HttpSession::clearCookies()
{
    // "ALL" clears the whole shared store, so other sessions sharing this jar lose their cookies
    // too.
    if (m_cookieHandle)
        curl_easy_setopt(m_cookieHandle, CURLOPT_COOKIELIST, "ALL");
}

CURLM *HttpSession::multi() const
{
    return m_pool->multi;
}

void HttpSession::perform()
{
    CURLM *const multi = this->multi();
    if (!multi)
        return;
    int running = 0;
    // Runs the ready transfers of every session on the thread once, without waiting; the running
    // count is not used.
    curl_multi_perform(multi, &running);
    int left = 0;
    // Transfers of other sessions of the thread finish here too; each goes to its own request.
    while (CURLMsg *message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        char *owner = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
        // Handles without a private pointer are skipped.
        if (owner)
            reinterpret_cast<HttpRequest *>(owner)->finished(message->data.result);
    }
}

void HttpSession::poll(int timeoutMs)
{
    if (CURLM *const multi = this->multi())
        curl_multi_poll(multi, nullptr, 0, timeoutMs, nullptr);
}

} // namespace net
