#pragma once

#include "net/bounds.h"
#include "web/htmldocument.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace net {
class HttpSession;
class HttpRequest;
class RateLimiter;
}

namespace web {

// The page browser the crawl reads the site through: it loads one page at a time over the
// HTTP layer, decodes it by its charset and parses it; the document stays until the next
// load. No GUI.
//
// Loading: Navigate starts a load and returns at once; ReadyState reads 1 (loading) until
// the load is complete, then 4. The load runs while the host asks for the ready state:
// that call reads the page to its end, giving the host's pump a turn while it waits for
// data and while a large page is parsed (on a worker thread), so the host's usual wait (poll
// ReadyState, pump between polls) works unchanged. Every load ends complete; one that fails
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
    void setMaxPageBytes(qint64 bytes) { m_maxPageBytes = bytes; }
    void setDeadline(int ms) { m_deadlineMs = ms; }
    // Caps the rate at which pages are read (shared, not owned; null for none, the default).
    void setRateLimiter(net::RateLimiter *limiter) { m_limiter = limiter; }
    void setMinBodyRate(qint64 bytesPerSecond, int windowMs);

    // Begins loading the address (returns at once). A load under way is abandoned.
    void Navigate(const QString &url);
    // 1 while loading, 4 when complete, 0 before the first Navigate. Asking while loading
    // runs the load to its end (see above).
    int ReadyState();
    // Ends a load under way at once; the page completes with the error page.
    void Stop();

    // No dialog boxes of its own: this browser never shows any, so the switch is only kept.
    bool Silent() const { return m_silent; }
    void setSilent(bool silent) { m_silent = silent; }

    // The current document: the last completed page (an empty document before any).
    const HtmlDocument &Document() const { return *m_document; }
    // The address of the current document (after redirects).
    QString LocationURL() const { return m_document->url(); }
    // True when the current document is the error page of a load that failed.
    bool loadFailed() const { return m_loadFailed; }
    // True while a loaded page is parsed on the worker thread (the pump still runs).
    bool parsing() const { return m_parsing; }
    // The bound that ended the last load; None when none did.
    net::Bound loadBound() const { return m_loadBound; }
    // Why the last load failed ("HTTP 404", a connection error, ...); empty when it did not.
    QString loadError() const { return m_loadError; }

signals:
    // Raised once per load when it has completed, with the address that was navigated to.
    void DocumentComplete(const QString &url);

private:
    void load();
    bool abandoned(quint64 generation) const;
    std::string readPage(net::HttpRequest &request, const QString &url, bool *failed);
    std::unique_ptr<HtmlDocument> parse(std::string utf8, const QString &url, quint64 generation);
    void complete(std::unique_ptr<HtmlDocument> document, bool failed);
    std::string errorPage(const QString &url, const QString &reason);

    std::unique_ptr<net::HttpSession> m_session;
    net::HttpRequest *m_request = nullptr; // the request being read, owned by its load()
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
    bool m_parsing = false;
    qint64 m_maxPageBytes = net::kMaxPageBytes;
    int m_deadlineMs = net::kPageLoadDeadlineMs;
    net::RateLimiter *m_limiter = nullptr;
    qint64 m_minBodyRate = net::kMinBodyRate;
    int m_minBodyRateWindowMs = net::kMinBodyRateWindowMs;
};

} // namespace web
