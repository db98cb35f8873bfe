#include "app/pageview.h"

#include "net/httprequest.h"
#include "net/httpsession.h"
#include "web/htmldocument.h"


namespace app {

namespace {
const QByteArray kUserAgent = QByteArrayLiteral("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)");
constexpr int kImageConnectMs = 5000;
constexpr int kImageStallSeconds = 10;
}

PageView::PageView(QWidget *parent)
    : QTextBrowser(parent), m_session(std::make_unique<net::HttpSession>())
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &PageView::onAnchorClicked);
}

PageView::~PageView() = default;

void PageView::showDocument(const web::HtmlDocument &document)
{
    m_base = document.baseUrl();
    m_targets.clear();
    const auto &all = document.All();
    for (qsizetype i = 0; i < all.Length(); ++i) {
        const web::HtmlElement element = all.Item(i);
        if (element.isLink() && element.hasAttribute("target"))
            m_targets.insert(element.href(), element.getAttribute("target"));
    }
    // The body's markup as the page browser serialised it; the head adds nothing a text view
    // could show except the title.
    const QString html = QStringLiteral("<html><head><title>") + document.Title().toHtmlEscaped()
        + QStringLiteral("</title></head><body>") + document.bodyHtmlText()
        + QStringLiteral("</body></html>");
    clear();
    this->document()->setBaseUrl(m_base);
    setHtml(html);
}

void PageView::showBlank()
{
    m_base = QUrl();
    m_targets.clear();
    clear();
}

QVariant PageView::loadResource(int type, const QUrl &name)
{
    const QUrl url = m_base.resolved(name);
    if (type == QTextDocument::ImageResource
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))) {
        // The document decodes the bytes itself (and shows a placeholder when they are no image).
        const QByteArray bytes = fetch(url);
        return bytes.isEmpty() ? QVariant() : QVariant(bytes);
    }
    // Nothing of the page is read from local files.
    return QVariant();
}

QByteArray PageView::fetch(const QUrl &url) const
{
    // No pump here: this runs while the document lays itself out, which must not be entered
    // again. The time-outs keep a silent server from holding the window for long.
    net::HttpRequest request(*m_session);
    request.setUrl(url.toString());
    request.setUserAgent(kUserAgent);
    request.setConnectTimeout(kImageConnectMs);
    request.setMinRate(1, kImageStallSeconds * 1000);
    if (!m_base.isEmpty())
        request.setHeader("Referer", m_base.toString().toUtf8());
    if (!request.start() || !request.waitHeaders() || request.status() >= 400)
        return QByteArray();
    if (request.contentLength() > kMaxImageBytes)
        return QByteArray();
    QByteArray body;
    char chunk[64 * 1024];
    for (;;) {
        const qint64 n = request.read(chunk, sizeof chunk);
        if (n <= 0)
            return n == 0 ? body : QByteArray();
        if (body.size() + n > kMaxImageBytes)
            return QByteArray();
        body.append(chunk, n);
    }
}

void PageView::onAnchorClicked(const QUrl &url)
{
    const QUrl absolute = m_base.resolved(url);
    if (absolute.matches(m_base, QUrl::RemoveFragment) && url.hasFragment()) {
        scrollToAnchor(url.fragment());
        return;
    }
    emit linkClicked(absolute, m_targets.value(absolute.toString()));
}

} // namespace app
