#pragma once

#include "net/bounds.h"
#include "web/htmldocument.h"
#include "web/pageloader.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>

namespace net {
class HttpSession;
class RateLimiter;
}

namespace web {

// The page browser the crawl reads the site through: it loads one page at a time over the
// HTTP layer, decodes it by its charset and parses it; the document stays until the next
// load. No GUI.
//
// Loading: Navigate starts a load and returns at once; ReadyState reads 1 (loading) until
// the load is complete, then 4. The page is fetched and parsed on a worker thread (PageLoader)
// while the host asks for the ready state: that call waits for the load's end, giving the
// host's pump a turn every few milliseconds, so the host's usual wait (poll ReadyState, pump
// between polls) works unchanged and the host's thread never parses.
// Reading ahead: prefetch(url) starts loading a page the host will navigate to soon; a later
// Navigate to the same address takes that load (finished or under way) instead of starting
// another. A page read ahead raises nothing until it is navigated to. Every load ends complete; one that fails
// ends with a small error page as its document. It fails when the address cannot be loaded,
// at once when the stop check answers true or Stop is called (also while parsing), when the
// answer is no web page (a Content-Type other than text or markup, or the bytes of an
// archive: a package is never parsed), and at the bounds of net/bounds.h: a page longer than
// kMaxPageBytes, a load past kPageLoadDeadlineMs, a body below the minimum rate.
// loadBound() tells which bound ended a load.
//
// Not thread-safe. Failures never throw.
class WebBrowser : public QObject
{
    Q_OBJECT
public:
    using Pump = std::function<void()>;
    using StopCheck = std::function<bool()>;

    enum : int { READYSTATE_UNINITIALIZED = 0, READYSTATE_LOADING = 1, READYSTATE_COMPLETE = 4 };

    explicit WebBrowser(QObject *parent = nullptr);
    ~WebBrowser() override;

    // Called while a load waits for data.
    void setPump(Pump pump);
    // Asked after every pump; true ends the load at once (with the error page).
    void setStopCheck(StopCheck check);
    // The bounds of a page load, by default those of net/bounds.h (smaller ones for tests).
    void setMaxPageBytes(qint64 bytes) { m_bounds.maxPageBytes = bytes; }
    void setDeadline(int ms) { m_bounds.deadlineMs = ms; }
    // Caps the rate at which pages are read (shared, not owned; null for none, the default).
    void setRateLimiter(net::RateLimiter *limiter) { m_bounds.limiter = limiter; }
    void setMinBodyRate(qint64 bytesPerSecond, int windowMs);
    // The cookie store of the pages (for sessions on other threads that load pages too).
    std::shared_ptr<net::CookieJar> cookieJar() const;
    // The bounds (and rate cap) every load keeps.
    const PageBounds &bounds() const { return m_bounds; }

    // Begins loading the address (returns at once). A load under way is abandoned.
    void Navigate(const QString &url);
    // 1 while loading, 4 when complete, 0 before the first Navigate. Asking while loading
    // runs the load to its end (see above).
    int ReadyState();
    // Ends a load under way at once; the page completes with the error page. Loads read
    // ahead are dropped too.
    void Stop();

    // Starts loading a page the host is going to navigate to (see above). Nothing happens when
    // that address is being read ahead already or kMaxPrefetches pages are.
    void prefetch(const QString &url);
    // Drops every page read ahead that was not navigated to.
    void cancelPrefetches();
    static constexpr int kMaxPrefetches = 4;

    // No dialog boxes of its own: this browser never shows any, so the switch is only kept.
    bool Silent() const { return m_silent; }
    void setSilent(bool silent) { m_silent = silent; }

    // The current document: the last completed page (an empty document before any).
    const HtmlDocument &Document() const { return *m_document; }
    // The address of the current document (after redirects).
    QString LocationURL() const { return m_document->url(); }
    // True when the current document is the error page of a load that failed.
    bool loadFailed() const { return m_loadFailed; }
    // True while a loaded page is parsed on a worker thread (the pump still runs).
    bool parsing() const { return m_parsing; }
    // The bound that ended the last load; None when none did.
    net::Bound loadBound() const { return m_loadBound; }
    // Why the last load failed ("HTTP 404", a connection error, ...); empty when it did not.
    QString loadError() const { return m_loadError; }
    // The HTTP status of the last load's answer; 0 when no answer came.
    int loadStatus() const { return m_loadStatus; }
    // Its Retry-After header; empty when it had none.
    QByteArray loadRetryAfter() const { return m_loadRetryAfter; }

signals:
    // Raised once per load when it has completed, with the address that was navigated to.
    void DocumentComplete(const QString &url);

private:
    void load();
    bool abandoned(quint64 generation) const;
    void complete(std::unique_ptr<HtmlDocument> document, bool failed);

    std::unique_ptr<net::HttpSession> m_session; // holds the cookie store the workers share
    std::unique_ptr<PageLoader> m_loader;
    std::shared_ptr<PageLoad> m_load;               // the load being waited for
    std::map<QString, std::shared_ptr<PageLoad>> m_prefetched;
    std::unique_ptr<HtmlDocument> m_document;
    Pump m_pump;
    StopCheck m_stopCheck;
    QString m_pending;
    quint64 m_generation = 0;        // counts navigations
    quint64 m_loadingGeneration = 0; // the navigation a load() is reading, 0 when none
    int m_readyState = READYSTATE_UNINITIALIZED;
    bool m_silent = false;
    bool m_stopRequested = false;
    bool m_loadFailed = false;
    net::Bound m_loadBound = net::Bound::None;
    QString m_loadError;
    int m_loadStatus = 0;
    QByteArray m_loadRetryAfter;
    bool m_parsing = false;
    PageBounds m_bounds;
};

} // namespace web
