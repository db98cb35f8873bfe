#include "web/webbrowser.h"

#include "net/httprequest.h"
#include "net/httpsession.h"
#include "web/pagecharset.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string_view>
#include <thread>

namespace web {

namespace {

const QByteArray kUserAgent = QByteArrayLiteral("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)");
// Pages smaller than this are parsed on the spot: they take a few milliseconds.
constexpr size_t kParseInlineBytes = 512 * 1024;
// How long a wait for the parsing thread lasts before the pump gets a turn.
constexpr int kParseTurnMs = 10;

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

} // namespace

WebBrowser::WebBrowser(QObject *parent)
    : QObject(parent), m_session(std::make_unique<net::HttpSession>()),
      m_document(std::make_unique<HtmlDocument>())
{
}

WebBrowser::~WebBrowser()
{
    if (m_request)
        m_request->abort();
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
    if (m_request)
        m_request->abort();
    ++m_generation;
    m_pending = url;
    m_stopRequested = false;
    m_readyState = READYSTATE_LOADING;
}

int WebBrowser::ReadyState()
{
    if (m_readyState == READYSTATE_LOADING && m_loadingGeneration != m_generation)
        load();
    return m_readyState;
}

void WebBrowser::Stop()
{
    m_stopRequested = true;
    if (m_request)
        m_request->abort();
}

void WebBrowser::setMinBodyRate(qint64 bytesPerSecond, int windowMs)
{
    m_minBodyRate = bytesPerSecond;
    m_minBodyRateWindowMs = windowMs;
}

bool WebBrowser::abandoned(quint64 generation) const
{
    return m_stopRequested || m_generation != generation || (m_stopCheck && m_stopCheck());
}

void WebBrowser::load()
{
    const quint64 generation = m_generation;
    const quint64 outerGeneration = m_loadingGeneration;
    net::HttpRequest *const outerRequest = m_request;
    m_loadingGeneration = generation;
    m_loadBound = net::Bound::None;
    m_loadError.clear();
    const QString url = m_pending;

    net::HttpRequest request(*m_session);
    m_request = &request;
    request.setUrl(url);
    request.setUserAgent(kUserAgent);
    request.setPump(m_pump);
    request.setDeadline(m_deadlineMs);
    request.setRateLimiter(m_limiter);
    request.setMinRate(m_minBodyRate, m_minBodyRateWindowMs);
    request.setStopCheck([this, generation] { return abandoned(generation); });

    bool failed = true;
    std::string text = readPage(request, url, &failed);
    const QString pageUrl = failed ? url : request.finalUrl();
    std::unique_ptr<HtmlDocument> document;
    if (m_generation == generation) // else a newer navigation came while this page was read
        document = parse(std::move(text), pageUrl, generation);
    if (!document && m_generation == generation) {
        document = std::make_unique<HtmlDocument>(errorPage(url, QStringLiteral("The page load was stopped.")), url);
        failed = true;
    }

    m_request = outerRequest;
    m_loadingGeneration = outerGeneration;
    if (m_generation != generation)
        return; // a newer navigation owns the browser now
    complete(std::move(document), failed);
}

std::string WebBrowser::readPage(net::HttpRequest &request, const QString &url, bool *failed)
{
    *failed = true;
    if (!request.start() || !request.waitHeaders()) {
        m_loadBound = request.bound();
        return errorPage(url, request.isAborted() ? QStringLiteral("The page load was stopped.") : request.errorText());
    }
    if (request.status() >= 400)
        return errorPage(url, QStringLiteral("HTTP ") + QString::number(request.status()));
    const QByteArray type = request.header("Content-Type");
    if (!isPageType(type)) {
        request.abort();
        // The type is the site's text: a short piece of it is enough to say what came.
        return errorPage(url, QStringLiteral("Not a web page: ") + QString::fromLatin1(type.left(100)));
    }
    const qint64 announced = request.contentLength();
    if (announced > m_maxPageBytes) {
        request.abort();
        m_loadBound = net::Bound::PageSize;
        return errorPage(url, pageSizeReason(m_maxPageBytes));
    }

    // One allocation for an announced body instead of a series of growing copies.
    QByteArray body;
    if (announced > 0)
        body.reserve(announced);
    char chunk[64 * 1024];
    qint64 count = 0;
    while ((count = request.read(chunk, sizeof chunk)) > 0) {
        if (body.size() + count > m_maxPageBytes) {
            request.abort();
            m_loadBound = net::Bound::PageSize;
            return errorPage(url, pageSizeReason(m_maxPageBytes));
        }
        if (body.isEmpty() && looksLikeArchive(chunk, count)) {
            request.abort();
            return errorPage(url, QStringLiteral("Not a web page: an archive"));
        }
        body.append(chunk, count);
    }
    m_loadBound = request.bound();
    if (request.isAborted())
        return errorPage(url, QStringLiteral("The page load was stopped."));
    if (m_loadBound != net::Bound::None || (count < 0 && body.isEmpty()))
        return errorPage(url, request.errorText());
    // A body cut short still shows what arrived, as a browser does.
    *failed = false;
    return decodePageUtf8(body, type);
}

std::unique_ptr<HtmlDocument> WebBrowser::parse(std::string utf8, const QString &url, quint64 generation)
{
    if (utf8.size() < kParseInlineBytes)
        return std::make_unique<HtmlDocument>(std::move(utf8), url);

    // A large page is parsed on a worker thread while the host's pump keeps running, so a
    // stop takes effect at once; an abandoned parse finishes alone and frees its document.
    struct Job
    {
        std::mutex mutex;
        std::condition_variable done;
        std::unique_ptr<HtmlDocument> document;
    };
    auto job = std::make_shared<Job>();
    std::thread([job, utf8 = std::move(utf8), url]() mutable {
        auto document = std::make_unique<HtmlDocument>(std::move(utf8), url);
        const std::lock_guard lock(job->mutex);
        job->document = std::move(document);
        job->done.notify_all();
    }).detach();
    m_parsing = true;
    std::unique_ptr<HtmlDocument> document;
    for (;;) {
        {
            std::unique_lock lock(job->mutex);
            if (job->done.wait_for(lock, std::chrono::milliseconds(kParseTurnMs), [&job] { return job->document != nullptr; })) {
                document = std::move(job->document);
                break;
            }
        }
        if (m_pump)
            m_pump();
        if (abandoned(generation))
            break;
    }
    m_parsing = false;
    return document;
}

void WebBrowser::complete(std::unique_ptr<HtmlDocument> document, bool failed)
{
    m_document = std::move(document);
    m_loadFailed = failed;
    m_readyState = READYSTATE_COMPLETE;
    emit DocumentComplete(m_document->url());
}

std::string WebBrowser::errorPage(const QString &url, const QString &reason)
{
    m_loadError = reason;
    return (QStringLiteral(u"<!DOCTYPE html><html><head><title>无法显示网页</title></head><body>"
                           u"<h1>无法显示网页</h1><p>")
            + url.toHtmlEscaped() + QStringLiteral("</p><p>") + reason.toHtmlEscaped()
            + QStringLiteral("</p></body></html>"))
        .toStdString();
}

} // namespace web
