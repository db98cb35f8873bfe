#pragma once

#include "app/pageview.h"
#include "web/webbrowser.h"

#include <QDialog>
#include <QMap>
#include <QPointer>

namespace form {
class ControlFactory;
class WidgetFormHost;
}

namespace app {


// The browser window: shows one page of the site at a time, the page's title as its
// caption, and keeps every page inside itself (a link that asks for a new window loads
// here). Pages load through the page browser, images through the same HTTP layer.
//
// Loading runs in the window's event loop: Navigate starts it, and the page appears (and
// the caption changes) when it completes; closing the window ends a load under way.
class ForWebs : public QDialog
{
    Q_OBJECT
public:
    // Builds the window from its stored layout and connects the page browser's events
    // (the window's load). owner: the window it is modal to.
    ForWebs(const form::ControlFactory &factory, QWidget *owner = nullptr);
    ~ForWebs() override;

    // The page browser behind the view (WebBrowser1's loading side).
    web::WebBrowser &WebBrowser1() { return m_browser; }
    PageView *view() const { return m_view; }
    QWidget *control(const QString &name) const { return m_controls.value(name); }

    // Tells the page browser to load the address. Empty text shows an empty page.
    void Navigate(const QString &url);

    // Page completed: caption := the document's title.
    void WebBrowser1_DocumentComplete(const QString &url);
    // A link that asks for a new window: no window is opened, the page loads here.
    void Web_V1_NewWindow(const QString &URL, qint32 Flags, const QString &TargetFrameName,
                          const QByteArray &PostData, const QString &Headers, bool &Processed);

    // Margins of the view inside the window, in twips of the window's outer size.
    static constexpr int kViewLeft = 130;
    static constexpr int kViewTop = 600;
    static constexpr int kWidthMargin = 320;
    static constexpr int kHeightMargin = 745;

signals:
    // The page shown changed (after the caption), with the address that was loaded.
    void pageShown(const QString &url);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void done(int result) override;

private:
    void layoutView();
    void runPendingLoad();
    void onLinkClicked(const QUrl &url, const QString &targetFrame);

    web::WebBrowser m_browser;
    std::unique_ptr<form::WidgetFormHost> m_host;
    QMap<QString, QWidget *> m_controls;
    QPointer<PageView> m_view;
};

} // namespace app
