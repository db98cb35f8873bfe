#include "crawl/crawler.h"

#include "crawl/crawlrules.h"
#include "crawl/crawltexts.h"
#include "crawl/reportwriter.h"
#include "crawl/savefolderlock.h"
#include "crawl/transferpool.h"
#include "net/bounds.h"
#include "net/wininetdown.h"
#include "web/pageloader.h"
#include "web/webbrowser.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QThread>
#include <QTime>

#include <map>
#include <mutex>

namespace crawl {

namespace {

// Listing pages read ahead of the one being walked: the page browser's workers fetch and parse
// them meanwhile. Never more than the walk is sure to load even if they all turn out fruitless,
// so reading ahead asks the site for no page the walk would not ask for.
constexpr qint64 kListingPagesAhead = 3;

// A failed page load's error as a transfer's would be: no answer is an unreachable server, an
// answer a failed request, a time-out or a trickle a cut body.
int pageErrorCode(net::Bound bound, int status)
{
    return bound == net::Bound::Deadline || bound == net::Bound::SlowBody ? 4
        : bound != net::Bound::None || status != 0                        ? 3
                                                                          : 2;
}

// Why a transfer failed: the bound that ended it, else its error.
QString failureReason(const net::WininetDown &wd, qint32 lastError)
{
    const QString bound = boundText(wd.endingBound());
    return bound.isEmpty() ? errorText(lastError) : bound;
}

// The error a record keeps for a failed transfer: the reason, and the server's status when
// it answered with another than 200.
QString failureRecordText(const net::WininetDown &wd, const QString &why)
{
    return wd.lastStatus() != 0 && wd.lastStatus() != 200 ? why + QStringLiteral(" HTTP ") + QString::number(wd.lastStatus())
                                                           : why;
}

// Whether anything (a folder or a file) exists at the path.
bool existsAt(const QString &path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

// Creates one folder level; a failure is left for the transfer to meet.
void createFolder(const QString &path)
{
    if (!path.isEmpty())
        QDir().mkdir(path);
}

// The name a log line shows: the title made safe, or the file name used when a clash with
// another resource gave this one a numbered name.
QString loggedName(const QString &fileName, const QString &folder, const QString &baseName, const QString &ending,
                   const QString &path)
{
    if (path == folder + fitFileName(baseName, ending))
        return fileName;
    return path.mid(folder.size());
}

} // namespace

Crawler::Crawler(CrawlView &view, const QString &siteRoot, QObject *parent)
    : QObject(parent), m_view(view), m_wd(std::make_unique<net::WininetDown>()),
      m_browser(std::make_unique<web::WebBrowser>())
{
    setSiteRoot(siteRoot);
    m_wd->setPump([this] { m_view.pump(); });
    // An empty body is no package and no picture.
    m_wd->setRefuseEmptyBody(true);
    // The archive knows every temporary file before a byte is in it: a killed run's are
    // removed by the next.
    m_wd->setTempFileHook([this](const QString &path) {
        if (m_archive.isOpen())
            m_archive.setPart(m_record, path);
    });
    m_browser->setPump([this] { m_view.pump(); });
    connect(m_wd.get(), &net::WininetDown::Progress, this, &Crawler::wd_Progress, Qt::DirectConnection);
    connect(m_wd.get(), &net::WininetDown::Status, this, &Crawler::wd_Status, Qt::DirectConnection);
    connect(m_wd.get(), &net::WininetDown::Error, this, &Crawler::wd_Error, Qt::DirectConnection);
}

Crawler::~Crawler()
{
    m_closed = true;
    m_IsRunning = false;
    m_wd->bStop();
}

void Crawler::setRetryPolicy(const net::RetryPolicy &policy)
{
    m_retry = policy;
    m_wd->setResume(policy.retries() > 0);
}

void Crawler::setRateLimit(qint64 bytesPerSecond)
{
    m_limiter = bytesPerSecond > 0 ? std::make_unique<net::RateLimiter>(bytesPerSecond) : nullptr;
    m_wd->setRateLimiter(m_limiter.get());
    m_browser->setRateLimiter(m_limiter.get());
}

void Crawler::setSiteRoot(const QString &siteRoot)
{
    m_siteRoot = siteRoot.trimmed();
    while (m_siteRoot.endsWith(QLatin1Char('/')))
        m_siteRoot.chop(1);
}

QString Crawler::defaultSiteRoot()
{
    const QString fromEnvironment = qEnvironmentVariable("TARVO_SITE").trimmed();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStringLiteral("http://127.0.0.1:8680");
}

QString Crawler::siteRootFromArguments(const QStringList &arguments)
{
    QString root;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--site") && i + 1 < arguments.size())
            root = arguments.at(++i);
        else if (argument.startsWith(QLatin1String("--site=")))
            root = argument.mid(7);
    }
    if (root.trimmed().isEmpty())
        root = defaultSiteRoot();
    root = root.trimmed();
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root;
}

void Crawler::cmbStart_Click(int index)
{
    if (index == 0)
        Start();
    else if (index == 1)
        Stop();
}

void Crawler::Start()
{
    if (m_closed || m_IsRunning)
        return;
    if (m_depth > 0) {
        // A stopped crawl is still on the stack (this Start came through its pump): let it
        // return first, so that two crawls never use the transfer object at once.
        m_startPending = true;
        return;
    }
    ++m_depth;
    do {
        m_startPending = false;
        run();
    } while (m_startPending && !m_closed);
    --m_depth;
}

void Crawler::Stop()
{
    m_wd->bStop();
    m_IsRunning = false;
    if (m_closed)
        return;
    m_view.setStartEnabled(true);
    m_view.setStopEnabled(false);
    m_view.setStatus(cancelledText());
}

void Crawler::shutdown()
{
    m_closed = true;
    m_IsRunning = false;
    m_startPending = false;
    ++m_runNumber;
    m_wd->bStop();
    m_browser->Stop();
}

bool Crawler::current(quint64 run) const
{
    return m_IsRunning && m_runNumber == run && !m_closed;
}

void Crawler::run()
{
    if (m_view.savePathText().isEmpty()) {
        m_outcome = Outcome::Refused;
        m_view.showMessage(emptySaveFolderMessage(), messageTitle());
        return;
    }
    if (m_view.categoryText().isEmpty()) {
        m_outcome = Outcome::Refused;
        m_view.showMessage(emptyCategoryMessage(), messageTitle());
        return;
    }
    // One run per save folder: two runs into one folder would write the same files.
    SaveFolderLock lock;
    const QString saveFolder = m_view.savePathText();
    switch (lock.acquire(saveFolder)) {
    case SaveFolderLock::Result::Locked:
        break;
    case SaveFolderLock::Result::Busy:
        m_outcome = Outcome::Refused;
        m_view.showMessage(saveFolderBusyMessage(saveFolder), messageTitle());
        return;
    case SaveFolderLock::Result::Failed:
        m_outcome = Outcome::Refused;
        m_view.showMessage(saveFolderLockFailedMessage(saveFolder, lock.errorText()), messageTitle());
        return;
    }
    // Closed before the lock is given up.
    struct ArchiveCloser
    {
        DownloadArchive &archive;
        ~ArchiveCloser() { archive.close(); }
    } archiveCloser{m_archive};

    m_view.clearList(CrawlList::Sort, 0);
    m_view.clearList(CrawlList::Sort, 1);
    m_view.clearList(CrawlList::Urls, 0);
    m_view.clearList(CrawlList::Urls, 1);
    m_view.clearList(CrawlList::OK, 0);
    m_view.clearList(CrawlList::NG, 0);
    m_view.clearList(CrawlList::OK, 1);
    m_view.clearList(CrawlList::NG, 1);
    m_subTitles.clear();
    m_subAddresses.clear();
    m_titles.clear();
    m_addresses.clear();
    m_total.clear();
    m_claims.clear();
    m_succeeded = 0;
    m_failed = 0;
    m_skipped = 0;
    m_requestsMade = 0;
    m_categoryPageFailed = false;
    m_categoryPageError.clear();
    m_nothingFoundReason.clear();
    m_CurrentIndex = 0;

    m_IsRunning = true;
    const quint64 run = ++m_runNumber;
    m_outcome = Outcome::Stopped; // until the crawl reaches its end
    m_view.setStartEnabled(false);
    m_view.setStopEnabled(true);
    m_browser->setSilent(true);
    m_browser->setStopCheck([this, run] { return !current(run); });
    // Pages read ahead belong to this crawl only.
    const auto dropReadAhead = qScopeGuard([this] { m_browser->cancelPrefetches(); });

    // Phase A: the category page and its sub-categories.
    if (!current(run))
        return;
    m_view.setStatus(phaseCategoriesText());
    const QString categoryPage = categoryAddress(m_siteRoot, m_view.categoryText());
    if (!loadPage(categoryPage, run))
        return;
    m_categoryPageFailed = m_browser->loadFailed();
    m_categoryPageError = m_browser->loadError();
    collectSubCategories(categoryPage);

    // Phase B: the total the site announces.
    if (!current(run))
        return;
    m_view.setStatus(phaseTotalText());
    m_total = cutTotal(m_browser->Document().bodyHtmlText());
    m_view.setTotalText(m_total);

    // Phase C: the folders.
    if (!current(run))
        return;
    m_view.setStatus(phaseFoldersText());
    createFolders();
    openArchive(saveFolderPath(saveFolder));

    // Phase D: the listing pages.
    if (!current(run))
        return;
    m_view.setStatus(phaseListText());
    if (!walkListingPages(run))
        return;

    // Phase E: the downloads.
    if (!current(run))
        return;
    if (!downloadResources(run))
        return;
    m_IsRunning = false;
    m_view.setFileValue(0);
    m_view.setFileText(QString());
    m_view.setStartEnabled(true);
    m_view.setStopEnabled(false);
    if (m_titles.isEmpty()) {
        // Nothing to download is no finished task: say why nothing was found.
        m_outcome = Outcome::NothingFound;
        m_nothingFoundReason = whyNothingFound();
        m_view.setStatus(nothingFoundText(m_nothingFoundReason));
        return;
    }
    m_outcome = Outcome::Finished;
    m_view.setStatus(finishedText());
}

bool Crawler::walkListingPages(quint64 run)
{
    const qint64 pages = pageCount(m_total);
    // The previous qualifying address spans pages.
    QString previous;
    // A site may announce any total: the walk ends once this many pages in a row gave nothing
    // new. A page that repeats resources already collected (a site that serves its last
    // page for any page number) adds nothing new either.
    int fruitless = 0;
    QSet<QString> known;
    for (qint64 n = 1; n <= pages; ++n) {
        const qint64 sure = n + net::kMaxEmptyListingPages - 1 - fruitless;
        for (qint64 ahead = n + 1; ahead <= qMin(qMin(pages, sure), n + kListingPagesAhead); ++ahead)
            readAhead(listingPageAddress(m_siteRoot, m_view.categoryText(), ahead));
        // The first listing page is the category page, which the browser still holds.
        if (n > 1) {
            const QString address = listingPageAddress(m_siteRoot, m_view.categoryText(), n);
            if (!loadPageRetrying(address, address, run))
                return false;
        }
        const qsizetype before = m_titles.size();
        const bool failed = m_browser->loadFailed();
        collectResources(previous);
        bool fresh = false;
        for (qsizetype i = before; i < m_addresses.size(); ++i) {
            if (!known.contains(m_addresses.at(i))) {
                known.insert(m_addresses.at(i));
                fresh = true;
            }
        }
        m_view.setCollectedText(QString::number(m_titles.size()));
        m_view.selectLine(CrawlList::Urls, m_titles.size() - 1);
        if (!current(run))
            return false;
        if (!failed && fresh) {
            fruitless = 0;
        } else if (++fruitless >= net::kMaxEmptyListingPages && n < pages) {
            m_view.setStatus(walkEndedText(fruitless));
            break;
        }
    }
    return true;
}

QString Crawler::whyNothingFound() const
{
    if (m_categoryPageFailed)
        return categoryPageFailedReason(m_categoryPageError);
    if (m_total.isEmpty())
        return noTotalReason();
    bool number = false;
    const double total = m_total.trimmed().toDouble(&number);
    if (!number || !(total >= 0))
        return badTotalReason(m_total);
    return noResourceLinksReason();
}

void Crawler::readAhead(const QString &url)
{
    // A wait between requests asks for one request at a time.
    if (m_waitMs == 0)
        m_browser->prefetch(url);
}

bool Crawler::politeWait(quint64 run)
{
    if (m_waitMs > 0 && m_requestsMade > 0 && !pause(m_waitMs, run))
        return false;
    ++m_requestsMade;
    return current(run);
}

bool Crawler::loadPage(const QString &url, quint64 run)
{
    if (!politeWait(run))
        return false;
    m_browser->Navigate(url);
    // At least one turn per page, as a browser control that loads in the background gives:
    // the front end stays alive and Stop arrives even when every page comes at once.
    do {
        m_view.pump();
        if (!current(run))
            m_browser->Stop();
    } while (m_browser->ReadyState() != web::WebBrowser::READYSTATE_COMPLETE);
    if (current(run) && m_browser->loadBound() != net::Bound::None)
        m_view.setStatus(QString::fromUtf16(kStatusPrefix) + boundText(m_browser->loadBound()));
    return current(run);
}

bool Crawler::loadPageRetrying(const QString &url, const QString &name, quint64 run)
{
    for (int attempt = 1;; ++attempt) {
        if (!loadPage(url, run))
            return false;
        if (!m_browser->loadFailed() || attempt > m_retry.retries())
            return true;
        // As a transfer's: no answer is an unreachable server, an answer a failed request, a
        // time-out or a trickle a cut body.
        const int status = m_browser->loadStatus();
        if (!net::RetryPolicy::isTransient(pageErrorCode(m_browser->loadBound(), status), status, false))
            return true;
        const int delay = m_retry.delayMs(attempt, m_browser->loadRetryAfter(), QDateTime::currentDateTimeUtc(),
                                          QRandomGenerator::global()->generateDouble());
        m_view.appendNote(logLine(QTime::currentTime(), name,
                                  retryText(m_browser->loadError(), 0, delay, attempt, m_retry.retries())));
        if (!pause(delay, run))
            return false;
    }
}

void Crawler::collectSubCategories(const QString &categoryPage)
{
    const QString category = m_view.categoryText();
    const web::HtmlElementCollection &all = m_browser->Document().All();
    for (qsizetype i = 0; i < all.Length(); ++i) {
        const web::HtmlElement element = all.Item(i);
        if (!element.isLink())
            continue;
        const QString href = element.href();
        if (!isSubCategoryLink(href, category, categoryPage))
            continue;
        if (m_subTitles.size() >= net::kMaxSubCategories) {
            m_view.setStatus(subCategoriesCappedText(net::kMaxSubCategories));
            return;
        }
        const QString title = element.Title();
        m_subTitles << title;
        m_subAddresses << href;
        m_view.appendPair(CrawlList::Sort, title, href);
    }
}

void Crawler::collectResources(QString &previous)
{
    const web::HtmlElementCollection &all = m_browser->Document().All();
    QList<web::HtmlElement> links;
    QStringList hrefs;
    for (qsizetype i = 0; i < all.Length(); ++i) {
        const web::HtmlElement element = all.Item(i);
        if (!element.isLink())
            continue;
        links << element;
        hrefs << element.href();
    }
    // Each resource is taken with the title of the link it is taken at.
    for (const qsizetype i : takenResourceLinks(hrefs, previous)) {
        const QString title = links.at(i).Title();
        m_titles << title;
        m_addresses << hrefs.at(i);
        m_view.appendPair(CrawlList::Urls, title, hrefs.at(i));
    }
}

void Crawler::createFolders()
{
    const QString savePath = saveFolderPath(m_view.savePathText());
    if (!existsAt(savePath))
        createFolder(savePath);
    for (const QString &title : std::as_const(m_subTitles)) {
        const QString folder = subCategoryFolder(m_view.savePathText(), title);
        if (!existsAt(folder))
            createFolder(folder);
    }
}

namespace {

// One resource while several are under way: what its page gave, the names it got and how its
// files ended.
struct ParallelResource
{
    QString title;
    QString pageAddress;
    QString folder;
    QString baseName;
    bool maySkip = false;
    std::shared_ptr<web::PageLoad> page; // null until asked for
    bool pageDone = false;
    QString markup;
    QString fileName; // the title made safe
    ArchivedResource record;
    int filesLeft = 0;
    bool packageOk = false;
    bool imageMissing = false;
};

// How one file's transfer (with its retries) ended, as a worker saw it.
struct FileOutcome
{
    bool ok = false;
    ArchivedFile record;
    QString error;
    QStringList notes;
    qint64 bytes = 0;
};

} // namespace

bool Crawler::downloadInParallel(quint64 run)
{
    const qint64 end = m_addresses.size();
    // Resources under way at once: enough to keep every worker busy with files while the next
    // pages load, few enough that memory stays flat.
    const qint64 window = 2 * qint64(m_jobs);
    std::mutex archiveMutex; // the workers record their temporary files while this thread writes rows
    const bool hashFiles = m_archive.isOpen() || m_report;
    const net::RetryPolicy retry = m_retry;
    const int waitMs = m_waitMs;
    const qint64 maxFileSize = m_wd->maxFileSize();
    net::RateLimiter *const limiter = m_limiter.get();
    TransferPool pool(m_jobs, m_browser->cookieJar(), [&](net::WininetDown &wd) {
        wd.setRefuseEmptyBody(true);
        wd.setMaxFileSize(maxFileSize);
        wd.setRateLimiter(limiter);
        wd.setResume(retry.retries() > 0);
    });

    std::map<qint64, ParallelResource> underWay;
    qint64 nextAsk = 0;  // the next resource to take on
    qint64 nextPlan = 0; // the next resource whose names are decided
    qint64 resourcesDone = 0;
    qint64 filesDone = 0;
    qint64 filesPlanned = 0;
    qint64 bytesDone = 0;
    QElapsedTimer clock;
    clock.start();

    const auto showProgress = [&] {
        const qint64 filesTotal = filesPlanned + 2 * (end - nextPlan);
        const double seconds = double(clock.elapsed()) / 1000.0;
        m_view.setFileValue(filesTotal > 0 ? int(100 * filesDone / filesTotal) : 0);
        m_view.setFileText(jobsProgressText(pool.running(), filesDone, filesTotal, seconds > 0 ? bytesDone / seconds : 0));
    };
    const auto askPage = [&](qint64 index, ParallelResource &resource) {
        resource.page = std::make_shared<web::PageLoad>(resource.pageAddress, m_browser->bounds());
        const std::shared_ptr<web::PageLoad> load = resource.page;
        const QString title = resource.title;
        pool.submit([this, load, index, title, waitMs, retry, &pool, &underWay](TransferPool::Worker &worker) -> TransferPool::Completion {
            // The first try is the load the crawl's thread can cancel; a retry takes a new one.
            std::shared_ptr<web::PageLoad> attempt = load;
            QStringList notes;
            for (int tries = 1;; ++tries) {
                if (waitMs > 0 && !pool.stopping())
                    QThread::msleep(ulong(waitMs));
                web::PageLoader::loadNow(*attempt, *worker.pages);
                if (!attempt->failed || tries > retry.retries() || pool.stopping() || load->cancelled()
                    || !net::RetryPolicy::isTransient(pageErrorCode(attempt->bound, attempt->status), attempt->status, false))
                    break;
                const int delay = retry.delayMs(tries, attempt->retryAfter, QDateTime::currentDateTimeUtc(),
                                                QRandomGenerator::global()->generateDouble());
                notes << logLine(QTime::currentTime(), title, retryText(attempt->error, 0, delay, tries, retry.retries()));
                QElapsedTimer waited;
                waited.start();
                while (!pool.stopping() && !load->cancelled() && waited.elapsed() < delay)
                    QThread::msleep(ulong(qBound(qint64(1), delay - waited.elapsed(), qint64(10))));
                attempt = std::make_shared<web::PageLoad>(load->url(), load->bounds());
            }
            // The body's markup is made here, off the crawl's thread.
            QString markup = attempt->document ? attempt->document->bodyHtmlText() : QString();
            return [this, index, notes, markup = std::move(markup), &underWay] {
                for (const QString &note : notes)
                    m_view.appendNote(note);
                const auto found = underWay.find(index);
                if (found != underWay.end()) {
                    found->second.pageDone = true;
                    found->second.markup = markup;
                }
            };
        });
    };
    // Downloads one file on a worker, with the retries the policy allows.
    const auto transfer = [&](const QString &url, const QString &file, const QString &name,
                              const ArchivedResource &key) {
        return [=, this, &pool, &archiveMutex](TransferPool::Worker &worker) {
            net::WininetDown &wd = *worker.wd;
            FileOutcome outcome;
            outcome.record.url = url;
            outcome.record.file = m_archive.relative(file);
            qint32 lastError = 0;
            const auto errors = QObject::connect(&wd, &net::WininetDown::Error, [&lastError](qint32 code) { lastError = code; });
            wd.setTempFileHook([&](const QString &path) {
                const std::lock_guard lock(archiveMutex);
                if (m_archive.isOpen())
                    m_archive.setPart(key, path);
            });
            for (int attempt = 1; !pool.stopping(); ++attempt) {
                if (waitMs > 0)
                    QThread::msleep(ulong(waitMs));
                wd.setURL(url);
                wd.setFilename(file);
                lastError = 0;
                if (wd.DownloadToFile()) {
                    outcome.ok = true;
                    outcome.bytes = wd.bodyBytes();
                    outcome.record.ok = true;
                    outcome.record.size = wd.bodyBytes();
                    outcome.record.etag = QString::fromLatin1(wd.lastHeader("ETag"));
                    outcome.record.lastModified = QString::fromLatin1(wd.lastHeader("Last-Modified"));
                    if (hashFiles)
                        outcome.record.sha256 = DownloadArchive::sha256Of(wd.Filename());
                    break;
                }
                const QString why = failureReason(wd, lastError);
                outcome.error = failureRecordText(wd, why);
                if (attempt > retry.retries() || !net::RetryPolicy::isTransient(lastError, wd.lastStatus(), pool.stopping())) {
                    wd.discardPartial();
                    break;
                }
                const int delay = retry.delayMs(attempt, wd.lastHeader("Retry-After"), QDateTime::currentDateTimeUtc(),
                                                QRandomGenerator::global()->generateDouble());
                outcome.notes << logLine(QTime::currentTime(), name, retryText(why, wd.lastStatus(), delay, attempt, retry.retries()));
                QElapsedTimer waited;
                waited.start();
                while (!pool.stopping() && waited.elapsed() < delay)
                    QThread::msleep(ulong(qBound(qint64(1), delay - waited.elapsed(), qint64(10))));
                if (pool.stopping())
                    wd.discardPartial();
            }
            QObject::disconnect(errors);
            wd.setTempFileHook({});
            return outcome;
        };
    };
    // A resource whose files have all ended: its row, the overall bar.
    const auto finishResource = [&](qint64 index) {
        ParallelResource &resource = underWay.at(index);
        {
            const std::lock_guard lock(archiveMutex);
            endRecord(resource.record, resource.packageOk && !resource.imageMissing && resource.record.image.ok == !resource.record.image.url.isEmpty());
        }
        underWay.erase(index);
        ++resourcesDone;
        m_view.setOverallValue(resourcesDone);
        m_view.setOverallText(overallText(resourcesDone, end));
    };
    const auto submitFile = [&](qint64 index, const QString &url, const QString &file, const QString &name, bool package) {
        const auto task = transfer(url, file, name, underWay.at(index).record);
        pool.submit([task, index, name, package, run, this, &underWay, &filesDone, &bytesDone, &finishResource](
                        TransferPool::Worker &worker) -> TransferPool::Completion {
            FileOutcome outcome = task(worker);
            return [=, this, &underWay, &filesDone, &bytesDone, &finishResource] {
                if (!current(run))
                    return;
                ParallelResource &resource = underWay.at(index);
                for (const QString &note : outcome.notes)
                    m_view.appendNote(note);
                (package ? resource.record.package : resource.record.image) = outcome.record;
                if (!outcome.ok)
                    resource.record.error = outcome.error;
                if (package)
                    resource.packageOk = outcome.ok;
                ++filesDone;
                bytesDone += outcome.bytes;
                log(outcome.ok, name,
                    package ? (outcome.ok ? packageOkText() : packageFailedText()) : (outcome.ok ? imageOkText() : imageFailedText()),
                    resource.pageAddress);
                if (--resource.filesLeft == 0)
                    finishResource(index);
            };
        });
    };
    // Decides a resource's names (in list order), records it and hands its files to the workers.
    // False when its page is still needed first.
    const auto plan = [&](qint64 index) {
        ParallelResource &resource = underWay.at(index);
        if (resource.maySkip && !resource.page) {
            bool skip = false;
            {
                const std::lock_guard lock(archiveMutex);
                skip = skipArchived(resource.pageAddress, resource.title, resource.folder, resource.baseName);
            }
            if (skip) {
                underWay.erase(index);
                ++resourcesDone;
                return true;
            }
            // Recorded, but its files are not all there: its page is wanted after all.
            askPage(index, resource);
            return false;
        }
        if (!resource.pageDone)
            return false;
        {
            const std::lock_guard lock(archiveMutex);
            beginRecord(resource.record, resource.pageAddress, resource.title, resource.folder);
        }
        const QString &markup = resource.markup;
        const QString packageAddress = cutPackageAddress(markup);
        const QString imageAddress = cutImageAddress(markup, m_siteRoot);
        resource.fileName = resource.title;
        ValidFileName(resource.fileName);
        const QString rarEnding = QStringLiteral(".rar");
        const QString packageFile = m_claims.claim(resource.folder, resource.baseName, rarEnding,
                                                   resource.pageAddress + QStringLiteral(" package"));
        const QString packageName = loggedName(resource.fileName, resource.folder, resource.baseName, rarEnding, packageFile);
        QString imageFile;
        QString imageName;
        if (!imageAddress.isEmpty()) {
            const QString ending = imageEnding(imageAddress);
            imageFile = m_claims.claim(resource.folder, resource.baseName, ending, resource.pageAddress + QStringLiteral(" image"));
            imageName = loggedName(resource.fileName, resource.folder, resource.baseName, ending, imageFile);
        }
        resource.filesLeft = (packageAddress.isEmpty() ? 0 : 1) + (imageAddress.isEmpty() ? 0 : 1);
        filesPlanned += 2;
        if (packageAddress.isEmpty()) {
            resource.record.error = noPackageAddressText();
            ++filesDone;
            log(false, packageName, packageFailedText(), resource.pageAddress);
        }
        if (imageAddress.isEmpty()) {
            --filesPlanned;
            if (markup.contains(QLatin1String("SoftimgID"))) {
                ++filesPlanned;
                ++filesDone;
                log(false, resource.fileName, imageFailedText(), resource.pageAddress);
                resource.record.error = noImageAddressText();
                resource.imageMissing = true;
            }
        }
        if (!packageAddress.isEmpty())
            submitFile(index, packageAddress, packageFile, packageName, true);
        if (!imageAddress.isEmpty())
            submitFile(index, imageAddress, imageFile, imageName, false);
        if (resource.filesLeft == 0)
            finishResource(index);
        return true;
    };

    while (current(run)) {
        while (nextAsk < end && qint64(underWay.size()) < window) {
            const qint64 index = nextAsk++;
            ParallelResource &resource = underWay[index];
            resource.title = m_titles.at(index);
            resource.pageAddress = m_addresses.at(index);
            resource.folder = chooseFolder(resource.pageAddress, m_subAddresses, m_subTitles, m_view.savePathText());
            resource.baseName = safeName(resource.title);
            {
                const std::lock_guard lock(archiveMutex);
                resource.maySkip = maySkip(resource.pageAddress, resource.title);
            }
            // A page the archive may skip is asked for only once the skip is decided.
            if (!resource.maySkip)
                askPage(index, resource);
        }
        while (nextPlan < nextAsk && plan(nextPlan))
            ++nextPlan;
        if (nextPlan >= end && underWay.empty())
            break;
        pool.collect(10);
        showProgress();
        m_view.pump();
    }
    if (!current(run)) {
        pool.stop();
        for (auto &[index, resource] : underWay) {
            if (resource.page)
                resource.page->cancel();
        }
        while (pool.pending() > 0)
            pool.collect(10);
        return false;
    }
    showProgress();
    if (m_skipped > 0)
        m_view.appendNote(skippedText(m_skipped));
    return true;
}

bool Crawler::downloadResources(quint64 run)
{
    m_view.setStatus(phaseDownloadText());
    const qint64 max = m_titles.size();
    m_view.setOverallMax(max);
    if (m_jobs > 1)
        return downloadInParallel(run);
    const qint64 end = m_addresses.size();
    for (qint64 index = 0; index < end; ++index) {
        m_CurrentIndex = int(index);
        const QString title = m_titles.at(index);
        const QString pageAddress = m_addresses.at(index);
        m_view.selectLine(CrawlList::Urls, index);
        m_view.setOverallValue(index + 1);
        m_view.setOverallText(overallText(index + 1, max));

        const QString folder = chooseFolder(pageAddress, m_subAddresses, m_subTitles, m_view.savePathText());
        const QString baseName = safeName(title);
        if (skipArchived(pageAddress, title, folder, baseName)) {
            m_view.pump();
            if (!current(run))
                return false;
            continue;
        }
        beginRecord(m_record, pageAddress, title, folder);
        if (!loadPageRetrying(pageAddress, title, run))
            return false;
        // The next resource's page loads while this one's files download.
        if (index + 1 < end && !maySkip(m_addresses.at(index + 1), m_titles.at(index + 1)))
            readAhead(m_addresses.at(index + 1));
        const QString markup = m_browser->Document().bodyHtmlText();
        const QString packageAddress = cutPackageAddress(markup);
        QString fileName = title;
        ValidFileName(fileName);
        const QString imageAddress = cutImageAddress(markup, m_siteRoot);
        // Another resource may have written this name already: each file keeps its own.
        const QString rarEnding = QStringLiteral(".rar");
        const QString packageFile = m_claims.claim(folder, baseName, rarEnding, pageAddress + QStringLiteral(" package"));
        const QString packageName = loggedName(fileName, folder, baseName, rarEnding, packageFile);

        if (!current(run))
            return false;
        m_view.pump();
        if (!current(run))
            return false;
        // Without an address the transfer object would fetch its previous address again and
        // report another resource's package as this one's: count it as failed instead.
        bool packageOk = false;
        if (packageAddress.isEmpty()) {
            m_view.setFileValue(0);
            m_record.error = noPackageAddressText();
        } else {
            packageOk = download(packageAddress, packageFile, packageName, run, m_record.package);
        }
        log(packageOk, packageName, packageOk ? packageOkText() : packageFailedText(), pageAddress);

        if (!current(run))
            return false;
        m_view.pump();
        if (!current(run))
            return false;
        bool imageMissing = false;
        if (!imageAddress.isEmpty()) {
            const QString ending = imageEnding(imageAddress);
            const QString imageFile = m_claims.claim(folder, baseName, ending, pageAddress + QStringLiteral(" image"));
            const QString imageName = loggedName(fileName, folder, baseName, ending, imageFile);
            const bool imageOk = download(imageAddress, imageFile, imageName, run, m_record.image);
            log(imageOk, imageName, imageOk ? imageOkText() : imageFailedText(), pageAddress);
        } else if (markup.contains(QLatin1String("SoftimgID"))) {
            // A marked image whose address cannot be cut is a failed image, not a missing one.
            m_view.setFileValue(0);
            log(false, fileName, imageFailedText(), pageAddress);
            m_record.error = noImageAddressText();
            imageMissing = true;
        }
        if (!current(run))
            return false;
        endRecord(m_record, packageOk && (imageAddress.isEmpty() ? !imageMissing : m_record.image.ok));
        m_view.selectLine(CrawlList::OK, m_succeeded - 1);

        if (!current(run))
            return false;
        m_view.pump();
        if (!current(run))
            return false;
    }
    if (m_skipped > 0)
        m_view.appendNote(skippedText(m_skipped));
    return true;
}

void Crawler::openArchive(const QString &saveFolder)
{
    m_archive.setFolder(saveFolder);
    if (m_archiveMode == ArchiveMode::Off)
        return;
    if (!m_archive.open(saveFolder)) {
        // The run goes on without one: it downloads everything, as a first run does.
        m_view.appendNote(archiveFailedText(m_archive.errorText()));
        return;
    }
    if (m_archive.removedParts() > 0)
        m_view.appendNote(partsRemovedText(m_archive.removedParts()));
}

bool Crawler::maySkip(const QString &pageAddress, const QString &title) const
{
    if (!m_archive.isOpen() || m_archiveMode == ArchiveMode::Force)
        return false;
    const ArchivedResource row = m_archive.lookup(m_view.categoryText(), pageAddress, title);
    const bool complete = row.found && row.result == ArchivedResource::Result::Complete;
    return m_archiveMode == ArchiveMode::OnlyFailed ? !row.found || complete : complete;
}

bool Crawler::skipArchived(const QString &pageAddress, const QString &title, const QString &folder,
                           const QString &baseName)
{
    if (m_archiveMode == ArchiveMode::Off || m_archiveMode == ArchiveMode::Force)
        return false;
    if (!m_archive.isOpen()) {
        // Without an archive no resource is recorded as failed.
        if (m_archiveMode == ArchiveMode::OnlyFailed)
            ++m_skipped;
        return m_archiveMode == ArchiveMode::OnlyFailed;
    }
    const ArchivedResource row = m_archive.lookup(m_view.categoryText(), pageAddress, title);
    bool skip = m_archiveMode == ArchiveMode::OnlyFailed && !row.found;
    if (row.found) {
        // The names this run gives the files, claimed in list order as a download claims them,
        // so that later resources keep the names of the run that recorded them.
        const QString packageFile = m_claims.claim(folder, baseName, QStringLiteral(".rar"), pageAddress + QStringLiteral(" package"));
        const QString imageFile = row.image.url.isEmpty()
            ? QString()
            : m_claims.claim(folder, baseName, imageEnding(row.image.url), pageAddress + QStringLiteral(" image"));
        skip = m_archiveMode == ArchiveMode::OnlyFailed ? row.result == ArchivedResource::Result::Complete
                                                        : m_archive.isComplete(row, packageFile, imageFile);
    }
    if (skip) {
        ++m_skipped;
        if (m_report)
            m_report->write(row, true);
    }
    return skip;
}

void Crawler::beginRecord(ArchivedResource &record, const QString &pageAddress, const QString &title, const QString &folder)
{
    record = ArchivedResource();
    record.category = m_view.categoryText();
    record.page = pageAddress;
    record.title = title;
    record.subcategory = m_archive.relative(folder);
    if (record.subcategory.endsWith(QLatin1Char('/')))
        record.subcategory.chop(1);
    record.time = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    if (m_archive.isOpen())
        m_archive.store(record);
}

void Crawler::endRecord(ArchivedResource &record, bool complete)
{
    record.result = complete ? ArchivedResource::Result::Complete : ArchivedResource::Result::Failed;
    if (record.result == ArchivedResource::Result::Complete)
        record.error.clear();
    record.time = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    if (m_archive.isOpen())
        m_archive.store(record);
    if (m_report)
        m_report->write(record, false);
}

bool Crawler::download(const QString &url, const QString &filename, const QString &name, quint64 run, ArchivedFile &record)
{
    record.url = url;
    record.file = m_archive.relative(filename);
    for (int attempt = 1;; ++attempt) {
        m_view.setFileValue(0);
        if (!politeWait(run))
            return false;
        m_wd->setURL(url);
        m_wd->setFilename(filename);
        m_lastError = 0;
        if (m_wd->DownloadToFile()) {
            record.ok = true;
            record.size = m_wd->bodyBytes();
            record.etag = QString::fromLatin1(m_wd->lastHeader("ETag"));
            record.lastModified = QString::fromLatin1(m_wd->lastHeader("Last-Modified"));
            // Only worth reading the file again when it is kept in a record.
            if (m_archive.isOpen() || m_report)
                record.sha256 = DownloadArchive::sha256Of(m_wd->Filename());
            return true;
        }
        const bool stopped = !current(run);
        const QString why = failureReason(*m_wd, m_lastError);
        m_record.error = failureRecordText(*m_wd, why);
        if (attempt > m_retry.retries() || !net::RetryPolicy::isTransient(m_lastError, m_wd->lastStatus(), stopped)) {
            m_wd->discardPartial();
            return false;
        }
        const int delay = m_retry.delayMs(attempt, m_wd->lastHeader("Retry-After"), QDateTime::currentDateTimeUtc(),
                                          QRandomGenerator::global()->generateDouble());
        m_view.appendNote(logLine(QTime::currentTime(), name,
                                  retryText(why, m_wd->lastStatus(), delay, attempt, m_retry.retries())));
        if (!pause(delay, run)) {
            m_wd->discardPartial();
            return false;
        }
    }
}

bool Crawler::pause(int ms, quint64 run)
{
    // The front end keeps its turns while the crawl waits: Stop ends the wait.
    QElapsedTimer clock;
    clock.start();
    m_view.pump();
    while (current(run) && clock.elapsed() < ms) {
        QThread::msleep(ulong(qBound(qint64(1), ms - clock.elapsed(), qint64(10))));
        m_view.pump();
    }
    return current(run);
}

void Crawler::log(bool ok, const QString &fileName, const QString &result, const QString &pageAddress)
{
    const QString line = logLine(QTime::currentTime(), fileName, result);
    if (ok)
        ++m_succeeded;
    else
        ++m_failed;
    m_view.appendPair(ok ? CrawlList::OK : CrawlList::NG, line, pageAddress);
}

void Crawler::wd_Progress(double dbFileSize, double dbFinished, double dbSpeed)
{
    if (m_closed)
        return;
    m_view.setFileValue(progressPercent(dbFileSize, dbFinished));
    m_view.setFileText(progressText(dbFileSize, dbFinished, dbSpeed));
}

void Crawler::wd_Status(qint32 lStatus)
{
    if (!m_closed)
        m_view.setStatus(transferStatusLine(m_CurrentIndex, statusText(lStatus)));
}

void Crawler::wd_Error(qint32 lErrorCode)
{
    m_lastError = lErrorCode;
    // A bound that ended the transfer says more than its error code.
    const QString bound = boundText(m_wd->endingBound());
    if (!m_closed)
        m_view.setStatus(transferStatusLine(m_CurrentIndex, bound.isEmpty() ? errorText(lErrorCode) : bound));
}

} // namespace crawl
