#pragma once

#include "crawl/crawlview.h"
#include "crawl/downloadarchive.h"
#include "crawl/filenameclaims.h"
#include "net/ratelimiter.h"
#include "net/retrypolicy.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace net {
class WininetDown;
}
namespace web {
class WebBrowser;
}

namespace crawl {

class ReportWriter;

// The crawl over one category of the site: Start validates the two input texts, collects
// the sub-categories and the announced total from the category page, creates the folders,
// walks the listing pages for the resource pages, then downloads each resource's package
// and image into its sub-category's folder and logs every outcome. Stop ends it.
//
// Contract:
// - Synchronous and single-threaded: Start returns when the crawl has ended (finished,
//   stopped or refused). While it runs, the view's pump is called at every page-loading
//   wait, after every chunk of a transfer and between resources; Stop (and a Start for a
//   later crawl) arrive through it.
// - A stopped crawl stays stopped: each crawl compares its run number at every check
//   point. A Start that arrives while a stopped crawl is still unwinding runs as soon as
//   that crawl has returned, so two crawls never share the transfer object.
// - Every failure of a step is skipped; outcomes reach the user only as log lines and
//   status texts through the view.
// - The view must outlive the crawler. Do not destroy the crawler while isBusy(); call
//   shutdown() when the front end closes, and destroy it once the crawl has unwound.
class Crawler : public QObject
{
    Q_OBJECT
public:
    // Finished: every collected resource was worked on. NothingFound: the crawl ran to its
    // end but collected no resource (nothingFoundReason() says why).
    enum class Outcome { None, Refused, Stopped, Finished, NothingFound };

    Crawler(CrawlView &view, const QString &siteRoot, QObject *parent = nullptr);
    ~Crawler() override;

    // The site root: scheme, host and port, no trailing "/" (one is removed if given).
    QString siteRoot() const { return m_siteRoot; }
    void setSiteRoot(const QString &siteRoot);
    // TARVO_SITE from the environment, else the local demo site's address.
    static QString defaultSiteRoot();
    // The value of "--site URL" or "--site=URL" among the program's arguments, else
    // defaultSiteRoot(); without a trailing "/".
    static QString siteRootFromArguments(const QStringList &arguments);

    // Click of the Start (0) or Stop (1) button; other indexes do nothing.
    void cmbStart_Click(int index);
    void Start();
    void Stop();
    // The front end is closing: the crawl ends at its next check, the transfer under way
    // ends, and nothing more is sent to the view.
    void shutdown();

    bool IsRunning() const { return m_IsRunning; }
    // Line (from 0) of the resource being worked on.
    int CurrentIndex() const { return m_CurrentIndex; }
    // True while a crawl is on the call stack (running, or stopped and not yet unwound).
    bool isBusy() const { return m_depth > 0; }
    // How the last crawl ended, and its download counts.
    Outcome lastOutcome() const { return m_outcome; }
    qint64 succeeded() const { return m_succeeded; }
    qint64 failed() const { return m_failed; }
    // True when the last crawl's category page could not be loaded (the site is
    // unreachable or does not serve the category).
    bool categoryPageFailed() const { return m_categoryPageFailed; }
    // Why the last crawl found nothing (NothingFound); empty otherwise.
    QString nothingFoundReason() const { return m_nothingFoundReason; }

    // Tries a failed package or image again as the policy says, resuming a cut body. The
    // default policy retries nothing, as the window's run does.
    void setRetryPolicy(const net::RetryPolicy &policy);

    // Politeness, both off by default: a wait before every request to the site but the
    // first of a crawl, and a cap on the rate of the whole crawl (pages and files), in bytes
    // per second (0: none).
    void setRequestWait(int ms) { m_waitMs = qMax(ms, 0); }
    // Transfers in flight at once while downloading (1 to 16). 1, the default, runs the
    // resources one after the other with every transfer event shown; above 1 the pages, packages
    // and images of several resources load at once on as many connections: names are still
    // decided in the order of the resource list, each finished file is one log line, and the
    // file bar's text counts active transfers, finished files and the speed instead.
    void setJobs(int jobs) { m_jobs = qBound(1, jobs, kMaxJobs); }
    static constexpr int kMaxJobs = 16;
    void setRateLimit(qint64 bytesPerSecond);

    // The download archive of the save folder (off by default, as the window's run). Use:
    // every resource is recorded, and one the archive records as complete whose files are on
    // disk with their recorded sizes is skipped with no request. Force: nothing is skipped.
    // OnlyFailed: only the resources the archive records as failed (or begun and never
    // finished) are worked on.
    enum class ArchiveMode { Off, Use, Force, OnlyFailed };
    void setArchiveMode(ArchiveMode mode) { m_archiveMode = mode; }
    // Receives one line per resource of the run (worked on or skipped); not owned, may be
    // null (the default).
    void setReport(ReportWriter *report) { m_report = report; }
    // Resources the last crawl skipped because of the archive.
    qint64 skipped() const { return m_skipped; }

    net::WininetDown &wd() { return *m_wd; }
    web::WebBrowser &browser() { return *m_browser; }

private slots:
    void wd_Progress(double dbFileSize, double dbFinished, double dbSpeed);
    void wd_Status(qint32 lStatus);
    void wd_Error(qint32 lErrorCode);

private:
    void run();
    bool current(quint64 run) const;
    bool loadPage(const QString &url, quint64 run);
    // Has the page browser read a page ahead that the crawl will load soon.
    void readAhead(const QString &url);
    bool loadPageRetrying(const QString &url, const QString &name, quint64 run);
    void collectSubCategories(const QString &categoryAddress);
    void collectResources(QString &previous);
    void createFolders();
    bool walkListingPages(quint64 run);
    QString whyNothingFound() const;
    bool downloadResources(quint64 run);
    bool downloadInParallel(quint64 run);
    bool download(const QString &url, const QString &filename, const QString &name, quint64 run, ArchivedFile &record);
    void openArchive(const QString &saveFolder);
    bool skipArchived(const QString &pageAddress, const QString &title, const QString &folder, const QString &baseName);
    // Whether skipArchived may skip the resource, asked without claiming names: a page that
    // may be skipped is not read ahead.
    bool maySkip(const QString &pageAddress, const QString &title) const;
    void beginRecord(ArchivedResource &record, const QString &pageAddress, const QString &title, const QString &folder);
    void endRecord(ArchivedResource &record, bool complete);
    bool pause(int ms, quint64 run);
    bool politeWait(quint64 run);
    void log(bool ok, const QString &fileName, const QString &result, const QString &pageAddress);

    CrawlView &m_view;
    QString m_siteRoot;
    std::unique_ptr<net::WininetDown> m_wd;
    std::unique_ptr<web::WebBrowser> m_browser;

    bool m_IsRunning = false;
    int m_CurrentIndex = 0;
    quint64 m_runNumber = 0;
    int m_depth = 0;
    bool m_startPending = false;
    bool m_closed = false;
    Outcome m_outcome = Outcome::None;
    qint64 m_succeeded = 0;
    qint64 m_failed = 0;
    bool m_categoryPageFailed = false;
    QString m_categoryPageError;
    QString m_nothingFoundReason;
    FileNameClaims m_claims;
    net::RetryPolicy m_retry;
    qint32 m_lastError = 0;
    ArchiveMode m_archiveMode = ArchiveMode::Off;
    DownloadArchive m_archive;
    ReportWriter *m_report = nullptr;
    ArchivedResource m_record; // the resource being worked on
    qint64 m_skipped = 0;
    int m_waitMs = 0;
    int m_jobs = 1;
    qint64 m_requestsMade = 0;
    std::unique_ptr<net::RateLimiter> m_limiter;

    QStringList m_subTitles;
    QStringList m_subAddresses;
    QStringList m_titles;
    QStringList m_addresses;
    QString m_total;
};

} // namespace crawl
