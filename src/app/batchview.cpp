#include "app/batchview.h"

#include "crawl/crawltexts.h"

#include <QCoreApplication>

namespace {
// The live line is redrawn at most this often (ms): a transfer reports every kilobyte.
constexpr qint64 kLiveInterval = 100;
// The event loop gets a turn at most this often (ms) from the crawl's pumps.
constexpr qint64 kPumpInterval = 5;
}

BatchView::BatchView(const QString &category, const QString &savePath, std::FILE *out, std::FILE *err, bool live,
                     Verbosity verbosity)
    : m_category(category), m_savePath(savePath), m_out(out), m_err(err),
      m_live(live && verbosity != Verbosity::Quiet), m_verbosity(verbosity)
{
}

namespace {

// The steps of a crawl and of each transfer, which only a verbose run prints.
bool isStep(const QString &status)
{
    static const QString transferStep = QString::fromUtf16(crawl::kStatusPrefix) + QStringLiteral("No.");
    return status.startsWith(transferStep) || status == crawl::phaseCategoriesText()
        || status == crawl::phaseTotalText() || status == crawl::phaseFoldersText()
        || status == crawl::phaseListText() || status == crawl::phaseDownloadText();
}

} // namespace

void BatchView::print(Weight weight, const QString &line)
{
    switch (weight) {
    case Weight::Detail:
        if (m_verbosity != Verbosity::Verbose)
            return;
        break;
    case Weight::Info:
        if (m_verbosity == Verbosity::Quiet)
            return;
        break;
    case Weight::Essential:
        break;
    }
    write(m_out, line);
}

void BatchView::write(std::FILE *stream, const QString &line)
{
    // The live line stays below the printed lines: cleared, then drawn again beneath them.
    const bool redraw = stream == m_out && m_liveShown;
    if (stream == m_out)
        clearLive();
    // Much of what is printed comes from the site: it must not drive the terminal.
    const QByteArray bytes = crawl::terminalSafe(line).toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
    if (redraw)
        drawLive(true);
}

void BatchView::printLine(const QString &text, Weight weight)
{
    print(weight, text);
}

void BatchView::finish()
{
    flushCollected();
    clearLive();
    m_live = false;
}

void BatchView::showMessage(const QString &text, const QString &)
{
    clearLive();
    write(m_err, text);
}

void BatchView::setStatus(const QString &text)
{
    if (text == m_status)
        return;
    m_status = text;
    flushCollected();
    print(isStep(text) ? Weight::Detail : Weight::Info, text);
}

void BatchView::appendPair(crawl::CrawlList list, const QString &text, const QString &address)
{
    switch (list) {
    case crawl::CrawlList::Sort:
        print(Weight::Detail, QStringLiteral(u"分类: ") + text + QLatin1Char(' ') + address);
        break;
    case crawl::CrawlList::OK:
        print(Weight::Info, text);
        break;
    case crawl::CrawlList::NG:
        print(Weight::Essential, text);
        break;
    case crawl::CrawlList::Urls:
        break; // counted by setCollectedText
    }
}

void BatchView::appendNote(const QString &text)
{
    print(Weight::Info, text);
}

void BatchView::setTotalText(const QString &text)
{
    print(Weight::Detail, QStringLiteral(u"网站软件总数:") + text);
}

void BatchView::setCollectedText(const QString &text)
{
    // Reported once the listing walk is over, not after every page.
    m_collected = text;
    m_collectedShown = false;
}

void BatchView::flushCollected()
{
    if (m_collectedShown)
        return;
    m_collectedShown = true;
    print(Weight::Detail, QStringLiteral(u"程序获取总数:") + m_collected);
}

void BatchView::setFileValue(int value)
{
    m_fileValue = value;
}

void BatchView::setFileText(const QString &text)
{
    m_fileText = text;
    drawLive(false);
}

void BatchView::setOverallMax(qint64) {}

void BatchView::setOverallValue(qint64) {}

void BatchView::setOverallText(const QString &text)
{
    m_overallText = text;
    m_fileText.clear();
    m_fileValue = 0;
    if (m_live)
        drawLive(true);
    else
        print(Weight::Detail, QStringLiteral(u"总进度: ") + text);
}

void BatchView::drawLive(bool force)
{
    if (!m_live)
        return;
    if (!force && m_liveClock.isValid() && m_liveClock.elapsed() < kLiveInterval)
        return;
    m_liveClock.restart();
    const QString line = QStringLiteral(u"当前: %1% %2  总进度: %3")
                             .arg(m_fileValue)
                             .arg(m_fileText.trimmed(), m_overallText);
    const QByteArray bytes = "\r\033[K" + crawl::terminalSafe(line).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_out);
    std::fflush(m_out);
    m_liveShown = true;
}

void BatchView::clearLive()
{
    if (!m_liveShown)
        return;
    std::fputs("\r\033[K", m_out);
    std::fflush(m_out);
    m_liveShown = false;
    m_liveClock.invalidate();
}

void BatchView::pump()
{
    if (m_pumpHook)
        m_pumpHook();
    // A transfer pumps after every kilobyte; without a window, a turn of the event loop
    // (a system call each) every few milliseconds keeps timers and posted events going
    // just as well.
    if (m_pumpClock.isValid() && m_pumpClock.elapsed() < kPumpInterval)
        return;
    QCoreApplication::processEvents();
    m_pumpClock.start();
}
