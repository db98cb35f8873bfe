#pragma once

#include "web/htmldocument.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace net {
class HttpSession;
class HttpRequest;
}

namespace web {

// The page browser the crawl reads the site through: it loads one page at a time over the
// HTTP layer, decodes it by its charset and parses it; the document stays until the next
// load. No GUI.
//
// Loading: Navigate starts a load and returns at once; ReadyState reads 1 (loading) until
// the load is complete, then 4. The load runs while the host asks for the ready state:
// that call reads the page to its end, giving the host's pump a turn while it waits for
// data, so the host's usual wait (poll ReadyState, pump between polls) works unchanged.
// A load ends at the HTTP layer's time-outs, or at once when the stop check answers true
// or Stop is called; every load ends complete, an address that cannot be loaded with a
// small error page as its document.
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

signals:
    // Raised once per load when it has completed, with the address that was navigated to.
    void DocumentComplete(const QString &url);

private:
    void load();
    void complete(std::string utf8, const QString &url, bool failed);
    QString errorPage(const QString &url, const QString &reason) const;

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
};

} // namespace web
