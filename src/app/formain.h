#pragma once

#include "app/forwebs.h"
#include "crawl/crawlview.h"
#include "ui/button/qxbutton.h"
#include "ui/controls/jcombo.h"
#include "ui/controls/progressbars.h"
#include "ui/controls/xptext.h"
#include "ui/frame/qxforms.h"

#include <QLabel>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace crawl {
class Crawler;
}
namespace form {
class ControlFactory;
class WidgetFormHost;
}

namespace app {

class ModMain;

// The main window: the category and save folder, Start and Stop, the counters, the two
// progress bars, the status line and the three result lists. It holds no crawl logic: it is
// the crawl's view, and its Start and Stop buttons hand over to the crawl, which runs inside
// the Start click and gives the window a turn through pump().
//
// Each result list is one pair: the visible lines and, behind them, the addresses (plain data,
// never a widget). The pointer over a line shows that line's address as the list's tooltip; a
// double click opens the address in the browser window, modal to this one.
class ForMain : public QWidget, public crawl::CrawlView
{
    Q_OBJECT
public:
    // Picks a folder for the Save button, starting at the folder the field shows; empty text
    // for a cancel.
    using FolderPicker = std::function<QString(QWidget *owner, const QString &startFolder)>;

    // Builds the window from its stored layout (not shown). mod and factory must outlive it.
    ForMain(ModMain &mod, const form::ControlFactory &factory, const QString &siteRoot,
            QWidget *parent = nullptr);
    ~ForMain() override;

    // The window's load. False when another copy of the program runs: the refusal has been
    // shown and this copy must end without showing the window. The category, the save folder
    // and the window's place of the last run come back from the settings file; without one
    // the window shows the first-start state and is centred on its screen.
    bool load();

    // The settings file: the user's configuration folder + "/tarvo/tarvo.conf".
    static QString settingsFile();

    static QString windowCaption(); // Tarvo网络资源下载 v1.2.0108
    static QStringList categories();
    // The save folder a new window offers: the user's download folder + "/Java/".
    static QString defaultSaveFolder();

    // Handlers.
    void cmbStart_Click(int index);
    void cmbSave_Click();
    // The pointer at (x, y) pixels of the visible list of a pair (Urls, OK or NG).
    void list_MouseMove(crawl::CrawlList list, const QPoint &pos);
    void list_DblClick(crawl::CrawlList list);

    void setFolderPicker(FolderPicker picker) { m_folderPicker = std::move(picker); }

    // Parts, for the program and for tests.
    crawl::Crawler *crawler() const { return m_crawler.get(); }
    ForWebs *browserWindow() const { return m_forWebs; }
    frame::qxForms *frame() const { return m_frame; }
    controls::JCombo *ComSort() const { return m_comSort; }
    controls::xpText *savePath() const { return m_savePath; }
    button::qxbutton *cmbSave() const { return m_cmbSave; }
    button::qxbutton *cmbStart(int index) const;
    controls::ProgressBars *allProcess() const { return m_allProcess; }
    controls::ProgressBars *partProcess() const { return m_partProcess; }
    QLabel *labMessage() const { return m_labMessage; }
    QLabel *allNumber() const { return m_allNumber; }
    QLabel *partNumber() const { return m_partNumber; }
    QListWidget *visibleList(crawl::CrawlList list) const;
    const QStringList &hiddenList(crawl::CrawlList list) const;
    QWidget *control(const QString &name) const { return m_controls.value(name); }

    // crawl::CrawlView
    QString categoryText() const override;
    QString savePathText() const override;
    void showMessage(const QString &text, const QString &title) override;
    void setStatus(const QString &text) override;
    void setStartEnabled(bool enabled) override;
    void setStopEnabled(bool enabled) override;
    void clearList(crawl::CrawlList list, int column) override;
    void appendPair(crawl::CrawlList list, const QString &text, const QString &address) override;
    void selectLine(crawl::CrawlList list, qint64 line) override;
    void setTotalText(const QString &text) override;
    void setCollectedText(const QString &text) override;
    void setFileValue(int value) override;
    void setFileText(const QString &text) override;
    void setOverallMax(qint64 max) override;
    void setOverallValue(qint64 value) override;
    void setOverallText(const QString &text) override;
    void pump() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    template <typename T> T *find(const QString &name) const;
    static int listIndex(crawl::CrawlList list) { return int(list); }
    void unload();
    void applySelections();
    void showSelection(crawl::CrawlList list, qint64 line);
    void restoreSettings();
    void saveSettings() const;

    ModMain &m_mod;
    const form::ControlFactory &m_factory;
    QString m_siteRoot;
    std::unique_ptr<form::WidgetFormHost> m_host;
    QMap<QString, QWidget *> m_controls;
    std::unique_ptr<crawl::Crawler> m_crawler;
    QPointer<ForWebs> m_forWebs;
    FolderPicker m_folderPicker;

    QPointer<frame::qxForms> m_frame;
    QPointer<controls::JCombo> m_comSort;
    QPointer<controls::xpText> m_savePath;
    QPointer<button::qxbutton> m_cmbSave;
    std::array<QPointer<button::qxbutton>, 2> m_cmbStart;
    QPointer<controls::ProgressBars> m_allProcess;
    QPointer<controls::ProgressBars> m_partProcess;
    QPointer<QLabel> m_labMessage;
    QPointer<QLabel> m_allNumber;
    QPointer<QLabel> m_partNumber;
    // Visible lists of the four pairs (Sort, Urls, OK, NG) and their hidden address lists.
    std::array<QPointer<QListWidget>, 4> m_lists;
    std::array<QPointer<QWidget>, 4> m_viewports;
    std::array<QStringList, 4> m_hidden;
    // Lines selectLine asked for, shown at the window's next turn.
    std::array<std::optional<qint64>, 4> m_pendingSelection;
    QString m_defaultTooltip;
    QElapsedTimer m_pumpClock;
};

} // namespace app
