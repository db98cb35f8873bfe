#include "web/pageloader.h"

#include "net/httprequest.h"
#include "net/httpsession.h"
#include "web/pagecharset.h"

#include <chrono>
#include <string_view>

namespace web {

namespace {

const QByteArray kUserAgent = QByteArrayLiteral("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)");

// A page is markup or text; a missing type is taken for a page, as browsers sniff it.
bool isPageType(const QByteArray &contentType)
{
    const QByteArray type = contentType.split(';').first().trimmed().toLower();
    return type.isEmpty() || type.startsWith("text/") || type.contains("html") || type.contains("xml");
}

// The first bytes of a RAR, ZIP, 7-Zip or gzip archive: what a package link leads to.
bool looksLikeArchive(const char *data, qint64 count)
{
    static const std::string_view magics[] = {
        {"Rar!\x1a\x07", 6}, {"PK\x03\x04", 4}, {"7z\xbc\xaf\x27\x1c", 6}, {"\x1f\x8b", 2}};
    const std::string_view head(data, size_t(count));
    for (const std::string_view magic : magics) {
        if (head.starts_with(magic))
            return true;
    }
    return false;
}

QString pageSizeReason(qint64 limit)
{
    return QStringLiteral("The page is larger than %1 bytes.").arg(limit);
}

const QString kStoppedReason = QStringLiteral("The page load was stopped.");

} // namespace

bool PageLoad::waitDone(int ms)
{
    std::unique_lock lock(m_mutex);
    return m_done.wait_for(lock, std::chrono::milliseconds(ms), [this] { return done(); });
}

void PageLoad::setStage(Stage stage)
{
    // Under the lock, so that a waiter between its look and its sleep cannot miss the end.
    const std::lock_guard lock(m_mutex);
    m_stage.store(stage);
    if (stage == Stage::Done)
        m_done.notify_all();
}

PageLoader::PageLoader(std::shared_ptr<net::CookieJar> cookies)
    : m_cookies(std::move(cookies))
{
}

PageLoader::~PageLoader()
{
    {
        const std::lock_guard lock(m_mutex);
        m_closing = true;
        for (const auto &load : m_queue)
            load->cancel();
        m_queue.clear();
    }
    m_wake.notify_all();
    for (std::thread &worker : m_workers)
        worker.join();
}

std::shared_ptr<PageLoad> PageLoader::load(const QString &url, const PageBounds &bounds, bool urgent)
{
    auto load = std::make_shared<PageLoad>(url, bounds);
    {
        const std::lock_guard lock(m_mutex);
        if (urgent)
            m_queue.push_front(load);
        else
            m_queue.push_back(load);
        // Workers start with the first load: a browser that never loads costs no thread.
        if (m_workers.empty()) {
            for (int i = 0; i < kWorkers; ++i)
                m_workers.emplace_back([this] { work(); });
        }
    }
    m_wake.notify_one();
    return load;
}

void PageLoader::work()
{
    // This thread's connections stay open between its loads.
    net::HttpSession session(m_cookies);
    for (;;) {
        std::shared_ptr<PageLoad> load;
        quint64 ticket = 0;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_closing || !m_queue.empty(); });
            if (m_closing)
                return;
            load = std::move(m_queue.front());
            m_queue.pop_front();
            ticket = m_tickets++;
        }
        run(*load, ticket, session);
    }
}

void PageLoader::run(PageLoad &load, quint64 ticket, net::HttpSession &session)
{
    {
        // The fetch before this one ends (or is cancelled) within a poll of the network.
        std::unique_lock lock(m_mutex);
        m_turn.wait(lock, [this, ticket] { return m_fetchTurn == ticket; });
    }
    QString pageUrl;
    std::string text = fetch(load, session, &pageUrl);
    {
        const std::lock_guard lock(m_mutex);
        ++m_fetchTurn;
    }
    m_turn.notify_all();
    parse(load, std::move(text), pageUrl);
}

void PageLoader::loadNow(PageLoad &load, net::HttpSession &session)
{
    QString pageUrl;
    std::string text = fetch(load, session, &pageUrl);
    parse(load, std::move(text), pageUrl);
}

std::string PageLoader::fetch(PageLoad &load, net::HttpSession &session, QString *pageUrl)
{
    *pageUrl = load.url();
    if (load.cancelled())
        return std::string();
    load.setStage(PageLoad::Stage::Fetching);
    net::HttpRequest request(session);
    request.setUrl(load.url());
    request.setUserAgent(kUserAgent);
    request.setDeadline(load.bounds().deadlineMs);
    request.setRateLimiter(load.bounds().limiter);
    request.setMinRate(load.bounds().minRate, load.bounds().minRateWindowMs);
    request.setStopCheck([&load] { return load.cancelled(); });
    std::string text = readPage(load, request);
    if (!load.failed)
        *pageUrl = request.finalUrl();
    return text;
}

void PageLoader::parse(PageLoad &load, std::string text, const QString &pageUrl)
{
    if (!load.cancelled()) {
        load.setStage(PageLoad::Stage::Parsing);
        auto document = std::make_unique<HtmlDocument>(std::move(text), pageUrl);
        // A load cancelled while it was parsed has no taker: its document goes with it.
        if (!load.cancelled())
            load.document = std::move(document);
    }
    load.setStage(PageLoad::Stage::Done);
}

std::string PageLoader::readPage(PageLoad &load, net::HttpRequest &request)
{
    const QString url = load.url();
    const qint64 maxBytes = load.bounds().maxPageBytes;
    const auto fail = [&load, &url](const QString &reason, net::Bound bound = net::Bound::None) {
        load.failed = true;
        load.bound = bound;
        load.error = reason;
        return errorPage(url, reason);
    };
    if (!request.start() || !request.waitHeaders())
        return fail(request.isAborted() ? kStoppedReason : request.errorText(), request.bound());
    load.status = request.status();
    load.retryAfter = request.header("Retry-After");
    if (request.status() >= 400)
        return fail(QStringLiteral("HTTP ") + QString::number(request.status()));
    const QByteArray type = request.header("Content-Type");
    if (!isPageType(type)) {
        request.abort();
        // The type is the site's text: a short piece of it is enough to say what came.
        return fail(QStringLiteral("Not a web page: ") + QString::fromLatin1(type.left(100)));
    }
    const qint64 announced = request.contentLength();
    if (announced > maxBytes) {
        request.abort();
        return fail(pageSizeReason(maxBytes), net::Bound::PageSize);
    }

    // One allocation for an announced body instead of a series of growing copies.
    QByteArray body;
    if (announced > 0)
        body.reserve(announced);
    char chunk[64 * 1024];
    qint64 count = 0;
    while ((count = request.read(chunk, sizeof chunk)) > 0) {
        if (body.size() + count > maxBytes) {
            request.abort();
            return fail(pageSizeReason(maxBytes), net::Bound::PageSize);
        }
        if (body.isEmpty() && looksLikeArchive(chunk, count)) {
            request.abort();
            return fail(QStringLiteral("Not a web page: an archive"));
        }
        body.append(chunk, count);
    }
    if (request.isAborted())
        return fail(kStoppedReason);
    if (request.bound() != net::Bound::None || (count < 0 && body.isEmpty()))
        return fail(request.errorText(), request.bound());
    // A body cut short still shows what arrived, as a browser does.
    load.failed = false;
    load.bound = net::Bound::None;
    load.error.clear();
    return decodePageUtf8(body, type);
}

std::string PageLoader::errorPage(const QString &url, const QString &reason)
{
    return (QStringLiteral(u"<!DOCTYPE html><html><head><title>无法显示网页</title></head><body>"
                           u"<h1>无法显示网页</h1><p>")
            + url.toHtmlEscaped() + QStringLiteral("</p><p>") + reason.toHtmlEscaped()
            + QStringLiteral("</p></body></html>"))
        .toStdString();
}

} // namespace web
