#include "app/formain.h"

#include "app/browsefolder.h"
#include "app/forwebs.h"
#include "app/modmain.h"
#include "crawl/crawler.h"
#include "crawl/crawltexts.h"
#include "net/wininetdown.h"
#include "ui/dialogs/formbuilder.h"
#include "ui/form/widgetformhost.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>

#include <limits>

namespace app {

namespace {

// The visible lists of the pairs, by the order of crawl::CrawlList.
const char *const kListNames[] = {"listSort(0)", "ListUrls(0)", "ListOK(0)", "ListNG(0)"};

// The crawl pumps after every chunk of a transfer (about a kilobyte): the window takes a turn at
// most this often (ms; 50 frames a second), which keeps input answered and repaints as often
// as the eye can follow, without one event-loop pass, layout and flush per chunk.
constexpr qint64 kPumpInterval = 20;

// Settings keys.
const QString kCategoryKey = QStringLiteral("category");
const QString kSaveFolderKey = QStringLiteral("saveFolder");
const QString kPositionKey = QStringLiteral("position");
// The height of title bar that must be on a screen for a remembered place to be used.
constexpr int kTitleBarReach = 30;

int clampToInt(qint64 v)
{
    return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

ForMain::ForMain(ModMain &mod, const form::ControlFactory &factory, const QString &siteRoot, QWidget *parent)
    : QWidget(parent), m_mod(mod), m_factory(factory), m_siteRoot(siteRoot),
      m_host(std::make_unique<form::WidgetFormHost>(this)), m_folderPicker(&BrowseForFolder)
{
    setObjectName(QStringLiteral("ForMain"));
    const form::FormLayout layout = dialogs::FormBuilder::load(QStringLiteral(":/forms/formain.json"));
    m_controls = dialogs::FormBuilder::build(layout, this, factory, m_host.get());

    m_frame = find<frame::qxForms>(QStringLiteral("qxForms1"));
    m_comSort = find<controls::JCombo>(QStringLiteral("ComSort"));
    m_savePath = find<controls::xpText>(QStringLiteral("savePath"));
    m_cmbSave = find<button::qxbutton>(QStringLiteral("cmbSave"));
    m_cmbStart = {find<button::qxbutton>(QStringLiteral("cmbStart(0)")), find<button::qxbutton>(QStringLiteral("cmbStart(1)"))};
    m_allProcess = find<controls::ProgressBars>(QStringLiteral("allProcess"));
    m_partProcess = find<controls::ProgressBars>(QStringLiteral("partProcess"));
    m_labMessage = find<QLabel>(QStringLiteral("labMessage"));
    m_allNumber = find<QLabel>(QStringLiteral("allNumber"));
    m_partNumber = find<QLabel>(QStringLiteral("partNumber"));
    for (int i = 0; i < 4; ++i) {
        m_lists[i] = find<QListWidget>(QString::fromLatin1(kListNames[i]));
        if (m_lists[i]) {
            m_viewports[i] = m_lists[i]->viewport();
            m_viewports[i]->installEventFilter(this);
            m_viewports[i]->setMouseTracking(true);
        }
    }
    m_defaultTooltip = crawl::defaultListTooltip();

    // The frame's own load, now that the controls it contains exist.
    if (m_frame)
        if (const form::ControlLayout *c = layout.control(QStringLiteral("qxForms1")))
            m_frame->ReadProperties(c->properties);

    for (int i = 0; i < 2; ++i)
        if (m_cmbStart[i])
            connect(m_cmbStart[i], &button::qxbutton::Click, this, [this, i] { cmbStart_Click(i); });
    if (m_cmbSave)
        connect(m_cmbSave, &button::qxbutton::Click, this, &ForMain::cmbSave_Click);
}

ForMain::~ForMain()
{
    for (const QPointer<QWidget> &viewport : m_viewports)
        if (viewport)
            viewport->removeEventFilter(this);
    if (m_crawler)
        m_crawler->shutdown();
    delete m_forWebs;
    dialogs::FormBuilder::destroyControls(this);
}

template <typename T> T *ForMain::find(const QString &name) const
{
    return qobject_cast<T *>(m_controls.value(name));
}

QString ForMain::windowCaption()
{
    return QStringLiteral(u"Tarvo网络资源下载 v") + QStringLiteral(TARVO_VERSION_TEXT);
}

QStringList ForMain::categories()
{
    return {QStringLiteral("PHP"), QStringLiteral("VB"),     QStringLiteral("Asp"),    QStringLiteral("DotNet"),
            QStringLiteral("JSP"), QStringLiteral("Delphi"), QStringLiteral("VC"),     QStringLiteral("Java"),
            QStringLiteral("CSharp"), QStringLiteral("game"), QStringLiteral("Book")};
}

QString ForMain::defaultSaveFolder()
{
    QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (downloads.isEmpty())
        downloads = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    return withTrailingSeparator(downloads) + QStringLiteral("Java/");
}

bool ForMain::load()
{
    if (!m_mod.CheckSingleInstance(this))
        return false;
    m_mod.setMainWindow(this);
    setWindowTitle(windowCaption());
    setWindowIcon(ModMain::programIcon());
    if (m_frame) {
        m_frame->setMaxButton(false);
        m_frame->setBorderStyle(0);
        m_frame->setStyle(5);
    }
    if (m_comSort) {
        for (const QString &category : categories())
            m_comSort->AddItem(category);
        m_comSort->setText(QStringLiteral("VB"));
    }
    if (m_allNumber)
        m_allNumber->setText(QString());
    if (m_partNumber)
        m_partNumber->setText(QString());
    setStopEnabled(false);
    if (m_savePath)
        m_savePath->setText(defaultSaveFolder());
    restoreSettings();
    m_crawler = std::make_unique<crawl::Crawler>(*this, m_siteRoot);
    // A new transfer's bar starts empty, not with the last file's figures until its first chunk.
    connect(&m_crawler->wd(), &net::WininetDown::Status, this, [this](int status) {
        if (status == 1 && m_partProcess)
            m_partProcess->setText(QString());
    });
    return true;
}

QString ForMain::settingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/tarvo/tarvo.conf");
}

void ForMain::restoreSettings()
{
    const QSettings settings(settingsFile(), QSettings::IniFormat);
    const QString category = settings.value(kCategoryKey).toString();
    if (m_comSort && categories().contains(category))
        m_comSort->setText(category);
    const QString folder = settings.value(kSaveFolderKey).toString();
    if (m_savePath && !folder.isEmpty())
        m_savePath->setText(folder);

    // The last place, when the title bar can still be taken with the mouse there (its full
    // height and a good part of its width on one screen); else the middle of the screen, as on
    // a first start.
    if (settings.contains(kPositionKey)) {
        const QPoint position = settings.value(kPositionKey).toPoint();
        const QRect titleBar(position, QSize(width(), kTitleBarReach));
        for (QScreen *screen : QGuiApplication::screens()) {
            const QRect seen = titleBar & screen->availableGeometry();
            if (seen.height() == titleBar.height() && seen.width() >= std::min(width(), 4 * kTitleBarReach)) {
                move(position);
                return;
            }
        }
    }
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        QRect placed(QPoint(), size());
        placed.moveCenter(area.center());
        move(std::max(placed.left(), area.left()), std::max(placed.top(), area.top()));
    }
}

void ForMain::saveSettings() const
{
    QSettings settings(settingsFile(), QSettings::IniFormat);
    if (m_comSort)
        settings.setValue(kCategoryKey, m_comSort->Text());
    if (m_savePath)
        settings.setValue(kSaveFolderKey, m_savePath->Text());
    settings.setValue(kPositionKey, pos());
}

void ForMain::closeEvent(QCloseEvent *event)
{
    unload();
    QWidget::closeEvent(event);
}

void ForMain::unload()
{
    if (m_crawler) // loaded: a refused second copy keeps the first one's settings
        saveSettings();
    // The transfer under way ends and a running crawl unwinds at its next check; it sends
    // nothing more to this window.
    if (m_crawler)
        m_crawler->shutdown();
    if (m_forWebs) {
        m_forWebs->close();
        m_forWebs->deleteLater();
    }
}

button::qxbutton *ForMain::cmbStart(int index) const
{
    return index >= 0 && index < 2 ? m_cmbStart[index].data() : nullptr;
}

QListWidget *ForMain::visibleList(crawl::CrawlList list) const
{
    return m_lists[listIndex(list)];
}

const QStringList &ForMain::hiddenList(crawl::CrawlList list) const
{
    return m_hidden[listIndex(list)];
}

void ForMain::cmbStart_Click(int index)
{
    if (m_crawler)
        m_crawler->cmbStart_Click(index);
}

void ForMain::cmbSave_Click()
{
    if (!m_savePath)
        return;
    const QString before = m_savePath->Text();
    const QString picked = m_folderPicker ? m_folderPicker(this, before) : QString();
    m_savePath->setText(picked.isEmpty() ? before : picked);
}

void ForMain::list_MouseMove(crawl::CrawlList list, const QPoint &pos)
{
    QListWidget *visible = visibleList(list);
    if (!visible)
        return;
    const int row = visible->indexAt(pos).row();
    const QStringList &hidden = hiddenList(list);
    visible->setToolTip(row >= 0 && row < visible->count() && row < hidden.size() ? hidden.at(row)
                                                                                 : m_defaultTooltip);
}

void ForMain::list_DblClick(crawl::CrawlList list)
{
    QListWidget *visible = visibleList(list);
    if (!visible)
        return;
    const int row = visible->currentRow();
    const QStringList &hidden = hiddenList(list);
    const QString address = row >= 0 && row < hidden.size() ? hidden.at(row) : QString();
    if (!m_forWebs)
        m_forWebs = new ForWebs(m_factory, this);
    m_forWebs->Navigate(address);
    // Modal: a crawl that is running waits here until the browser window is closed.
    m_forWebs->exec();
}

bool ForMain::eventFilter(QObject *watched, QEvent *event)
{
    // Compared by address only: while a list is destroyed its viewport still sends events, and
    // the list must not be called then.
    for (int i = 1; i < 4; ++i) { // the three result lists; the sub-category list has no handlers
        if (!m_viewports[i] || watched != m_viewports[i])
            continue;
        const auto list = crawl::CrawlList(i);
        if (event->type() == QEvent::MouseMove)
            list_MouseMove(list, static_cast<QMouseEvent *>(event)->position().toPoint());
        else if (event->type() == QEvent::MouseButtonDblClick)
            list_DblClick(list); // the press before it has selected the line
    }
    return QWidget::eventFilter(watched, event);
}

// ---- the crawl's view ----------------------------------------------------------------

QString ForMain::categoryText() const
{
    return m_comSort ? m_comSort->Text() : QString();
}

QString ForMain::savePathText() const
{
    return m_savePath ? m_savePath->Text() : QString();
}

void ForMain::showMessage(const QString &text, const QString &title)
{
    qint32 flags = 0;
    m_mod.ShowMessageBox(text, flags, title, nullptr);
}

void ForMain::setStatus(const QString &text)
{
    if (m_labMessage)
        m_labMessage->setText(text);
}

void ForMain::setStartEnabled(bool enabled)
{
    if (m_cmbStart[0])
        m_cmbStart[0]->setEnabled(enabled);
}

void ForMain::setStopEnabled(bool enabled)
{
    if (m_cmbStart[1])
        m_cmbStart[1]->setEnabled(enabled);
}

void ForMain::clearList(crawl::CrawlList list, int column)
{
    if (column == 1) {
        m_hidden[listIndex(list)].clear();
    } else if (QListWidget *visible = visibleList(list)) {
        visible->clear();
    }
}

void ForMain::appendPair(crawl::CrawlList list, const QString &text, const QString &address)
{
    if (QListWidget *visible = visibleList(list))
        visible->addItem(text);
    m_hidden[listIndex(list)].append(address);
}

void ForMain::selectLine(crawl::CrawlList list, qint64 line)
{
    // Selecting lays the list out again (it has grown since): only the last selection before
    // the window's next turn is shown, so only that one is made.
    const int i = listIndex(list);
    const bool scheduled = std::any_of(m_pendingSelection.begin(), m_pendingSelection.end(),
                                       [](const std::optional<qint64> &l) { return l.has_value(); });
    m_pendingSelection[i] = line;
    if (!scheduled)
        QMetaObject::invokeMethod(this, &ForMain::applySelections, Qt::QueuedConnection);
}

void ForMain::applySelections()
{
    for (int i = 0; i < 4; ++i) {
        if (const std::optional<qint64> line = std::exchange(m_pendingSelection[i], std::nullopt))
            showSelection(crawl::CrawlList(i), *line);
    }
}

void ForMain::showSelection(crawl::CrawlList list, qint64 line)
{
    QListWidget *visible = visibleList(list);
    if (!visible)
        return;
    if (line < 0 || line >= visible->count()) {
        visible->setCurrentRow(-1);
        return;
    }
    visible->setCurrentRow(int(line));
    visible->scrollToItem(visible->item(int(line)));
}

void ForMain::setTotalText(const QString &text)
{
    if (m_allNumber)
        m_allNumber->setText(text);
}

void ForMain::setCollectedText(const QString &text)
{
    if (m_partNumber)
        m_partNumber->setText(text);
}

void ForMain::setFileValue(int value)
{
    if (m_partProcess)
        m_partProcess->setValue(value);
}

void ForMain::setFileText(const QString &text)
{
    if (m_partProcess)
        m_partProcess->setText(text);
}

void ForMain::setOverallMax(qint64 max)
{
    if (m_allProcess)
        m_allProcess->setMax(clampToInt(max));
}

void ForMain::setOverallValue(qint64 value)
{
    if (m_allProcess)
        m_allProcess->setValue(clampToInt(value));
}

void ForMain::setOverallText(const QString &text)
{
    if (m_allProcess)
        m_allProcess->setText(text);
}

void ForMain::pump()
{
    if (m_pumpClock.isValid() && m_pumpClock.elapsed() < kPumpInterval)
        return;
    QCoreApplication::processEvents();
    m_pumpClock.start();
}

} // namespace app
