/*
 * Implements CrawlView with no widgets, for tests. Every call from the crawl is stored in a public
 * field: texts and statuses as lists in call order, list contents per list and column, and enable
 * flags and progress values as their latest state. A test sets category and savePath before a run,
 * reads the fields afterwards, and can act in the middle of a run through onPump.
 */
#pragma once

#include "crawl/crawlview.h"

#include <QCoreApplication>
#include <QStringList>

#include <array>
#include <functional>

// A front end for the crawl that records everything the crawl shows, for tests.
class RecordingView : public crawl::CrawlView
{
public:
    QString category = QStringLiteral("VB");
    QString savePath;
    // Runs inside every pump, before pending events are processed: tests press Stop here.
    std::function<void()> onPump;

    QStringList messages;
    QStringList statuses;    // every status text, in order
    QStringList clearOrder;  // "Sort0", "Urls1", ... in the order cleared
    // Indexed by CrawlList value and then by column: column 0 holds the text and column 1 the
    // address, and appendPair always adds to both.
    std::array<std::array<QStringList, 2>, 4> lists;
    std::array<QList<qint64>, 4> selected; // every line selected in each list, in order
    bool startEnabled = true;
    bool stopEnabled = false;
    QString totalText;
    QString collectedText;
    int fileValue = 0;
    // Starts as a single space rather than empty.
    QString fileText = QStringLiteral(" ");
    qint64 overallMax = 0;
    qint64 overallValue = 0;
    QString overallText;
    int pumps = 0;

    QStringList &list(crawl::CrawlList which, int column) { return lists[size_t(which)][size_t(column)]; }
    QString status() const { return statuses.isEmpty() ? QString() : statuses.last(); }

    QString categoryText() const override { return category; }
    QString savePathText() const override { return savePath; }
    void showMessage(const QString &text, const QString &title) override { messages << title + QLatin1Char('|') + text; }
    void setStatus(const QString &text) override { statuses << text; }
    void setStartEnabled(bool enabled) override { startEnabled = enabled; }
    void setStopEnabled(bool enabled) override { stopEnabled = enabled; }
    void clearList(crawl::CrawlList which, int column) override
    {
        // Names in CrawlList order, matching the indexing of lists.
        static const char *names[] = {"Sort", "Urls", "OK", "NG"};
        clearOrder << QLatin1String(names[size_t(which)]) + QString::number(column);
        list(which, column).clear();
    }
    void appendPair(crawl::CrawlList which, const QString &text, const QString &address) override
    {
        list(which, 0) << text;
        list(which, 1) << address;
    }
    void selectLine(crawl::CrawlList which, qint64 line) override { selected[size_t(which)] << line; }
    void setTotalText(const QString &text) override { totalText = text; }
    void setCollectedText(const QString &text) override { collectedText = text; }
    void setFileValue(int value) override { fileValue = value; }
    void setFileText(const QString &text) override { fileText = text; }
    void setOverallMax(qint64 max) override { overallMax = max; }
    void setOverallValue(qint64 value) override { overallValue = value; }
    void setOverallText(const QString &text) override { overallText = text; }
    void pump() override
    {
        ++pumps;
        // onPump runs before processEvents, so a stop pressed there is handled by the events
        // processed in the same pump.
        if (onPump)
            onPump();
        QCoreApplication::processEvents();
    }
};
