#pragma once

#include <QTextBrowser>
#include <QUrl>

#include <memory>

namespace net {
class HttpSession;
}
namespace web {
class HtmlDocument;
}

namespace app {

// The visible page of the browser window: shows a document of the page browser and loads
// its images over the same HTTP layer as everything else. It never follows a link itself:
// a click is reported by linkClicked with the absolute address and the link's target frame,
// and the window decides where the page loads.
class PageView : public QTextBrowser
{
    Q_OBJECT
public:
    explicit PageView(QWidget *parent = nullptr);
    ~PageView() override;

    // Shows the document (its title and body); relative addresses resolve against its base.
    void showDocument(const web::HtmlDocument &document);
    // Shows nothing.
    void showBlank();

    // Images larger than this are not shown (a page must not exhaust memory).
    static constexpr qint64 kMaxImageBytes = 16 * 1024 * 1024;

signals:
    void linkClicked(const QUrl &url, const QString &targetFrame);

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    void onAnchorClicked(const QUrl &url);
    QByteArray fetch(const QUrl &url) const;

    std::unique_ptr<net::HttpSession> m_session;
    QUrl m_base;
    // href (absolute) -> target attribute of the shown page's links
    QHash<QString, QString> m_targets;
};

} // namespace app
