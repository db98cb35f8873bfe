#pragma once

#include "crawl/crawlview.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <functional>

// The batch program's face of the crawl: it prints what the window would show. Each status
// text once as it changes, the sub-categories, the total and the number collected, and one
// line per log entry exactly as the lists get it. On a terminal one live line at the bottom
// shows the current file's progress text and the overall "n/N"; otherwise the overall
// progress is printed as a plain line per resource.
class BatchView : public crawl::CrawlView
{
public:
    // out receives the lines, err the validation messages. live: draw the live line.
    BatchView(const QString &category, const QString &savePath, std::FILE *out, std::FILE *err, bool live);

    // Runs in every pump before pending events are processed (the program's Ctrl-C check).
    void setPumpHook(std::function<void()> hook) { m_pumpHook = std::move(hook); }
    // Prints a line of the program's own (site root, summary).
    void printLine(const QString &text);
    // Clears the live line for good, at the end of the run.
    void finish();

    QString categoryText() const override { return m_category; }
    QString savePathText() const override { return m_savePath; }
    void showMessage(const QString &text, const QString &title) override;
    void setStatus(const QString &text) override;
    void setStartEnabled(bool) override {}
    void setStopEnabled(bool) override {}
    void clearList(crawl::CrawlList, int) override {}
    void appendPair(crawl::CrawlList list, const QString &text, const QString &address) override;
    void selectLine(crawl::CrawlList, qint64) override {}
    void setTotalText(const QString &text) override;
    void setCollectedText(const QString &text) override;
    void setFileValue(int value) override;
    void setFileText(const QString &text) override;
    void setOverallMax(qint64 max) override;
    void setOverallValue(qint64 value) override;
    void setOverallText(const QString &text) override;
    void pump() override;

private:
    void write(std::FILE *stream, const QString &line);
    void flushCollected();
    void drawLive(bool force);
    void clearLive();

    QString m_category;
    QString m_savePath;
    std::FILE *m_out;
    std::FILE *m_err;
    bool m_live;
    std::function<void()> m_pumpHook;

    QString m_status;
    QString m_collected;
    bool m_collectedShown = true;
    int m_fileValue = 0;
    QString m_fileText;
    QString m_overallText;
    bool m_liveShown = false;
    QElapsedTimer m_liveClock;
    QElapsedTimer m_pumpClock; // since the last turn of the event loop
};
