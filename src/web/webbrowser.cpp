#include "web/webbrowser.h"

#include "net/httprequest.h"
#include "net/httpsession.h"
#include "web/pagecharset.h"

namespace web {

namespace {
const QByteArray kUserAgent = QByteArrayLiteral("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)");
}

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

void WebBrowser::load()
{
    const quint64 generation = m_generation;
    const quint64 outerGeneration = m_loadingGeneration;
    net::HttpRequest *const outerRequest = m_request;
    m_loadingGeneration = generation;
    const QString url = m_pending;

    net::HttpRequest request(*m_session);
    m_request = &request;
    request.setUrl(url);
    request.setUserAgent(kUserAgent);
    request.setPump(m_pump);
    request.setStopCheck([this, generation] {
        return m_stopRequested || m_generation != generation || (m_stopCheck && m_stopCheck());
    });

    std::string text; // UTF-8, as the parser takes it
    QString pageUrl = url;
    bool failed = true;
    if (!request.start() || !request.waitHeaders()) {
        text = errorPage(url, request.errorText()).toStdString();
    } else {
        bool ok = false;
        const QByteArray body = request.readAll(&ok);
        if (request.isAborted()) {
            text = errorPage(url, QStringLiteral("The page load was stopped.")).toStdString();
        } else if (request.status() >= 400) {
            text = errorPage(url, QStringLiteral("HTTP ") + QString::number(request.status())).toStdString();
        } else if (!ok && body.isEmpty()) {
            text = errorPage(url, request.errorText()).toStdString();
        } else {
            // A body cut short still shows what arrived, as a browser does.
            text = decodePageUtf8(body, request.header("Content-Type"));
            pageUrl = request.finalUrl();
            failed = false;
        }
    }

    m_request = outerRequest;
    m_loadingGeneration = outerGeneration;
    if (m_generation != generation)
        return; // a newer navigation owns the browser now
    complete(std::move(text), pageUrl, failed);
}

void WebBrowser::complete(std::string utf8, const QString &url, bool failed)
{
    m_document = std::make_unique<HtmlDocument>(std::move(utf8), url);
    m_loadFailed = failed;
    m_readyState = READYSTATE_COMPLETE;
    emit DocumentComplete(url);
}

QString WebBrowser::errorPage(const QString &url, const QString &reason) const
{
    return QStringLiteral(u"<!DOCTYPE html><html><head><title>无法显示网页</title></head><body>"
                          u"<h1>无法显示网页</h1><p>")
        + url.toHtmlEscaped() + QStringLiteral("</p><p>") + reason.toHtmlEscaped()
        + QStringLiteral("</p></body></html>");
}

} // namespace web
