#pragma once

#include "net/bounds.h"
#include "web/htmldocument.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace net {
struct CookieJar;
class HttpRequest;
class HttpSession;
class RateLimiter;
}

namespace web {

// The bounds one page load keeps.
struct PageBounds
{
    qint64 maxPageBytes = net::kMaxPageBytes;
    int deadlineMs = net::kPageLoadDeadlineMs;
    qint64 minRate = net::kMinBodyRate;
    int minRateWindowMs = net::kMinBodyRateWindowMs;
    net::RateLimiter *limiter = nullptr; // a cap shared with other readers; not owned
};

// One page load handed to a PageLoader, shared by the thread that asked for it and the worker
// that runs it. The outcome fields may be read once done() is true.
class PageLoad
{
public:
    enum class Stage { Queued, Fetching, Parsing, Done };

    PageLoad(const QString &url, const PageBounds &bounds) : m_url(url), m_bounds(bounds) {}

    QString url() const { return m_url; }
    const PageBounds &bounds() const { return m_bounds; }
    Stage stage() const { return m_stage.load(); }
    bool done() const { return stage() == Stage::Done; }

    // Any thread: the worker drops the load at its next look (within a poll of the network).
    void cancel() { m_cancelled.store(true); }
    bool cancelled() const { return m_cancelled.load(); }

    // Waits at most ms for the load to be done; true when it is.
    bool waitDone(int ms);

    // The outcome, once done: the parsed page (the error page of a failed load; null when the
    // load was cancelled), whether it failed, which bound ended it, why it failed, and the
    // answer's status and Retry-After.
    std::unique_ptr<HtmlDocument> document;
    bool failed = true;
    net::Bound bound = net::Bound::None;
    QString error;
    int status = 0;        // the answer's HTTP status; 0 when none came
    QByteArray retryAfter; // its Retry-After header

private:
    friend class PageLoader;
    void setStage(Stage stage);

    const QString m_url;
    const PageBounds m_bounds;
    std::atomic<Stage> m_stage{Stage::Queued};
    std::atomic<bool> m_cancelled{false};
    std::mutex m_mutex;
    std::condition_variable m_done;
};

// Loads pages on worker threads: fetch (within the load's bounds), decode by the page's
// charset, parse. The thread that asks never waits for the network or the parser unless it
// chooses to (PageLoad::waitDone), so pages can be read ahead while it does other work, and a
// page is never parsed on a window's thread.
//
// Contract:
// - load() and the destructor are called from one thread (the owner's); PageLoad's cancel(),
//   stage() and waitDone() from any.
// - Loads run first in, first out on kWorkers threads; an urgent one goes to the front. Pages
//   are fetched one at a time, in that order (the site sees the requests a reader one page
//   after the other makes), and parsed side by side.
// - A load ends with a document (the page, or a small error page saying why it failed), or
//   without one when it was cancelled before it ended.
// - Each worker keeps its own idle connections (net::HttpSession per thread); all share the
//   cookie store given at construction.
// - The destructor cancels every load and waits for the workers (a parse under way finishes
//   first: pages are bounded by kMaxPageBytes).
class PageLoader
{
public:
    static constexpr int kWorkers = 2;

    explicit PageLoader(std::shared_ptr<net::CookieJar> cookies);
    ~PageLoader();
    PageLoader(const PageLoader &) = delete;
    PageLoader &operator=(const PageLoader &) = delete;

    std::shared_ptr<PageLoad> load(const QString &url, const PageBounds &bounds, bool urgent);

    // The small page a failed load shows, naming the address and the reason.
    static std::string errorPage(const QString &url, const QString &reason);
    // Runs a load on the calling thread, on that thread's session, to its end.
    static void loadNow(PageLoad &load, net::HttpSession &session);

private:
    void work();
    void run(PageLoad &load, quint64 ticket, net::HttpSession &session);
    static std::string fetch(PageLoad &load, net::HttpSession &session, QString *pageUrl);
    static void parse(PageLoad &load, std::string text, const QString &pageUrl);
    static std::string readPage(PageLoad &load, net::HttpRequest &request);

    std::shared_ptr<net::CookieJar> m_cookies;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<PageLoad>> m_queue;
    quint64 m_tickets = 0;    // handed to loads as workers take them
    quint64 m_fetchTurn = 0;  // the ticket whose fetch may run
    std::condition_variable m_turn;
    bool m_closing = false;
    std::vector<std::thread> m_workers;
};

} // namespace web
