#pragma once

#include <QString>

namespace crawl {

// The lists the crawl fills. Each is a pair: a visible line and, behind it, an address
// that stays in line-by-line correspondence with it.
enum class CrawlList {
    Sort, // sub-category title / sub-category address
    Urls, // resource title / resource page address
    OK,   // success log line / resource page address
    NG,   // failure log line / resource page address
};

// What the crawl needs of its front end: the window and the batch program implement it.
// Every call is made on the one thread the crawl runs on, and the crawl reads the
// category and the save folder each time it builds an address or a path, never caching them.
class CrawlView
{
public:
    virtual ~CrawlView() = default;

    // The texts the user entered.
    virtual QString categoryText() const = 0;
    virtual QString savePathText() const = 0;

    // A validation message in the program's message box (no owner window); returns when
    // the user has closed it.
    virtual void showMessage(const QString &text, const QString &title) = 0;

    // The status line.
    virtual void setStatus(const QString &text) = 0;

    // The Start and Stop buttons.
    virtual void setStartEnabled(bool enabled) = 0;
    virtual void setStopEnabled(bool enabled) = 0;

    // The list pairs. column 0 is the visible list, 1 the hidden address list; clearing is
    // per list because the order of clearing is part of Start. appendPair adds one line to
    // both lists of the pair at once. selectLine selects the line (and scrolls it into
    // view); -1 selects none.
    virtual void clearList(CrawlList list, int column) = 0;
    virtual void appendPair(CrawlList list, const QString &text, const QString &address) = 0;
    virtual void selectLine(CrawlList list, qint64 line) = 0;

    // The counters: the total the site announces and the number of resources collected.
    virtual void setTotalText(const QString &text) = 0;
    virtual void setCollectedText(const QString &text) = 0;

    // The current-file bar (0 to 100 with a text) and the overall bar (value of max, text).
    virtual void setFileValue(int value) = 0;
    virtual void setFileText(const QString &text) = 0;
    virtual void setOverallMax(qint64 max) = 0;
    virtual void setOverallValue(qint64 value) = 0;
    virtual void setOverallText(const QString &text) = 0;

    // Gives the front end a turn: pending events are processed (repaint, Stop, Ctrl-C).
    virtual void pump() = 0;

    // A line about the run that is no outcome (a retry, the resources skipped); a front end
    // without a place for such lines ignores it.
    virtual void appendNote(const QString &text) { Q_UNUSED(text); }
};

} // namespace crawl
