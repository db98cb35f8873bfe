/*
 * Implements WebBrowser on top of PageLoader. Navigate only records the address and bumps a
 * generation counter. The first ReadyState call that finds that generation not yet being read runs
 * load(), which takes a matching prefetched load or queues an urgent one. It then waits in 10 ms
 * turns, running the host's pump and checking for abandonment between turns. Because the pump may
 * call Navigate and ReadyState again, a nested load() can run inside an outer one. The outer one
 * restores its saved state and returns without completing when a newer generation exists.
 */
#include "web/webbrowser.h"

#include "net/httpsession.h"

namespace web {

namespace {

// How long a wait for the worker lasts before the host's pump gets a turn.
constexpr int kTurnMs = 10;

const QString kStoppedReason = QStringLiteral("The page load was stopped.");

} // namespace

WebBrowser::WebBrowser(QObject *parent)
    : QObject(parent), m_session(std::make_unique<net::HttpSession>()),
      m_loader(std::make_unique<PageLoader>(m_session->cookieJar())), m_document(std::make_unique<HtmlDocument>())
{
}

WebBrowser::~WebBrowser()
{
    if (m_load)
        m_load->cancel();
    // The loader, destroyed afterwards with the other members, cancels its queue and joins its
    // workers.
    cancelPrefetches();
}

std::shared_ptr<net::CookieJar> WebBrowser::cookieJar() const
{
    return m_session->cookieJar();
}

void WebBrowser::setPump(Pump pump)
{
    m_pump = std::move(pump);
}

void WebBrowser::setStopCheck(StopCheck check)
{
    m_stopCheck = std::move(check);
}

void WebBrowser::Navigate(const QString &url)
{
    // A load still running (the host navigated from inside its pump) is abandoned; its
    // frame notices the newer navigation and leaves the page to this one.
    if (m_load)
        m_load->cancel();
    ++m_generation;
    m_pending = url;
    m_stopRequested = false;
    m_readyState = READYSTATE_LOADING;
}

int WebBrowser::ReadyState()
{
    // Example: Navigate makes generation 1 while m_loadingGeneration is 0, so load() runs. A
    // ReadyState from inside the pump then finds 1 == 1 and just answers 1 instead of nesting.
    if (m_readyState == READYSTATE_LOADING && m_loadingGeneration != m_generation)
        load();
    return m_readyState;
}

void WebBrowser::Stop()
{
    m_stopRequested = true;
    if (m_load)
        m_load->cancel();
    cancelPrefetches();
}

void WebBrowser::prefetch(const QString &url)
{
    // Already read ahead, or at the limit: the call is a no-op.
    if (m_prefetched.size() >= size_t(kMaxPrefetches) || m_prefetched.count(url))
        return;
    // Not urgent, so it queues behind the loads already waiting.
    m_prefetched.emplace(url, m_loader->load(url, m_bounds, false));
}

void WebBrowser::cancelPrefetches()
{
    for (const auto &[url, load] : m_prefetched)
        load->cancel();
    m_prefetched.clear();
}

void WebBrowser::setMinBodyRate(qint64 bytesPerSecond, int windowMs)
{
    m_bounds.minRate = bytesPerSecond;
    m_bounds.minRateWindowMs = windowMs;
}

bool WebBrowser::abandoned(quint64 generation) const
{
    return m_stopRequested || m_generation != generation || (m_stopCheck && m_stopCheck());
}

void WebBrowser::load()
{
    const quint64 generation = m_generation;
    const quint64 outerGeneration = m_loadingGeneration;
    // Saved so that a nested load() can hand the browser back to the one it interrupted.
    const std::shared_ptr<PageLoad> outerLoad = m_load;
    m_loadingGeneration = generation;
    m_loadBound = net::Bound::None;
    m_loadStatus = 0;
    m_loadRetryAfter.clear();
    m_loadError.clear();
    const QString url = m_pending;

    std::shared_ptr<PageLoad> load;
    if (const auto ahead = m_prefetched.find(url); ahead != m_prefetched.end()) {
        load = ahead->second;
        // Taken out of the map so that cancelPrefetches can no longer cancel the load being
        // navigated to.
        m_prefetched.erase(ahead);
    } else {
        load = m_loader->load(url, m_bounds, true);
    }
    m_load = load;
    while (!load->waitDone(kTurnMs)) {
        m_parsing = load->stage() == PageLoad::Stage::Parsing;
        if (m_pump)
            m_pump();
        if (abandoned(generation)) {
            load->cancel();
            break;
        }
    }
    m_parsing = false;

    std::unique_ptr<HtmlDocument> document;
    bool failed = true;
    // A load cancelled after it finished still yields no document and falls to the stop page
    // below.
    if (load->done() && !load->cancelled()) {
        document = std::move(load->document);
        failed = load->failed;
        m_loadBound = load->bound;
        m_loadError = load->error;
        m_loadStatus = load->status;
        m_loadRetryAfter = load->retryAfter;
    }
    m_load = outerLoad;
    m_loadingGeneration = outerGeneration;
    if (m_generation != generation)
        return; // a newer navigation owns the browser now
    if (!document) {
        m_loadBound = net::Bound::None;
        m_loadError = kStoppedReason;
        document = std::make_unique<HtmlDocument>(PageLoader::errorPage(url, kStoppedReason), url);
        failed = true;
    }
    complete(std::move(document), failed);
}

void WebBrowser::complete(std::unique_ptr<HtmlDocument> document, bool failed)
{
    m_document = std::move(document);
    m_loadFailed = failed;
    m_readyState = READYSTATE_COMPLETE;
    emit DocumentComplete(m_document->url());
}

} // namespace web
