#include "app/forwebs.h"

#include "app/pageview.h"
#include "ui/dialogs/formbuilder.h"
#include "ui/form/widgetformhost.h"
#include "ui/frame/qxforms.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <QTimer>

namespace app {

ForWebs::ForWebs(const form::ControlFactory &factory, QWidget *owner)
    : QDialog(owner), m_host(std::make_unique<form::WidgetFormHost>(this))
{
    setObjectName(QStringLiteral("ForWebs"));
    setModal(true);
    const form::FormLayout layout = dialogs::FormBuilder::load(QStringLiteral(":/forms/forwebs.json"));
    m_controls = dialogs::FormBuilder::build(layout, this, factory, m_host.get());
    // The frame's own load, now that the view it contains exists.
    if (auto *frame = qobject_cast<frame::qxForms *>(m_controls.value(QStringLiteral("qxForms1"))))
        if (const form::ControlLayout *c = layout.control(QStringLiteral("qxForms1")))
            frame->ReadProperties(c->properties);
    m_view = qobject_cast<PageView *>(m_controls.value(QStringLiteral("WebBrowser1")));
    if (!m_view) // the layout always has it; a window without its page would be useless
        m_view = new PageView(this);

    m_browser.setPump([] { QCoreApplication::processEvents(); });
    connect(&m_browser, &web::WebBrowser::DocumentComplete, this, &ForWebs::WebBrowser1_DocumentComplete);
    connect(m_view, &PageView::linkClicked, this, &ForWebs::onLinkClicked);
    layoutView();
}

ForWebs::~ForWebs()
{
    m_browser.Stop();
    dialogs::FormBuilder::destroyControls(this);
}

void ForWebs::Navigate(const QString &url)
{
    if (url.isEmpty()) {
        m_browser.Stop();
        m_view->showBlank();
        return;
    }
    m_browser.Navigate(url);
    // The page browser reads the page when asked for its state; ask from the event loop so
    // that Navigate returns at once and the window shows while the page loads.
    QTimer::singleShot(0, this, &ForWebs::runPendingLoad);
}

void ForWebs::runPendingLoad()
{
    m_browser.ReadyState();
}

void ForWebs::WebBrowser1_DocumentComplete(const QString &url)
{
    setWindowTitle(m_browser.Document().Title());
    m_view->showDocument(m_browser.Document());
    emit pageShown(url);
}

void ForWebs::Web_V1_NewWindow(const QString &URL, qint32, const QString &, const QByteArray &,
                               const QString &, bool &Processed)
{
    Processed = true;
    Navigate(URL);
}

void ForWebs::onLinkClicked(const QUrl &url, const QString &targetFrame)
{
    const QString target = targetFrame.trimmed().toLower();
    const bool asksNewWindow = !target.isEmpty() && target != QLatin1String("_self")
        && target != QLatin1String("_top") && target != QLatin1String("_parent");
    if (asksNewWindow) {
        bool processed = false;
        Web_V1_NewWindow(url.toString(), 0, targetFrame, QByteArray(), QString(), processed);
        if (processed)
            return;
    }
    Navigate(url.toString());
}

void ForWebs::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layoutView();
}

void ForWebs::layoutView()
{
    if (!m_view)
        return;
    const form::Twips t = m_host->twips();
    const double widthTw = t.toTwipsX(width());
    const double heightTw = t.toTwipsY(height());
    // A window smaller than the margins leaves the view at no size rather than a negative one.
    const int w = std::max(0, t.pixelsX(widthTw - kWidthMargin));
    const int h = std::max(0, t.pixelsY(heightTw - kHeightMargin));
    m_view->setGeometry(t.pixelsX(kViewLeft), t.pixelsY(kViewTop), w, h);
}

void ForWebs::done(int result)
{
    // A load still running inside this window's event loop would keep the loop from ending.
    m_browser.Stop();
    QDialog::done(result);
}

} // namespace app
