#pragma once

#include "crawl/crawlview.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <functional>

// The batch program's face of the crawl: it prints what the window would show, as much of it
// as the verbosity asks for. Verbose: each status text once as it changes, the
// sub-categories, the total and the number collected, one line per log entry exactly as the
// lists get it, and (off a terminal) the overall progress as a plain line per resource.
// Normal: the log lines and the statuses that are not steps of the crawl or of a transfer
// (how the crawl ended, why it found nothing). Quiet: the failure lines only. On a terminal
// (Normal and Verbose) one live line at the bottom shows the current file's progress text and
// the overall "n/N".
class BatchView : public crawl::CrawlView
{
public:
    enum class Verbosity { Quiet, Normal, Verbose };
    // What a printed line is worth: Detail lines need Verbose, Info lines Normal, Essential
    // lines are always printed.
    enum class Weight { Detail, Info, Essential };

    // out receives the lines, err the validation messages. live: the output is a terminal.
    BatchView(const QString &category, const QString &savePath, std::FILE *out, std::FILE *err, bool live,
              Verbosity verbosity = Verbosity::Verbose);

    // Runs in every pump before pending events are processed (the program's Ctrl-C check).
    void setPumpHook(std::function<void()> hook) { m_pumpHook = std::move(hook); }
    // Prints a line of the program's own (site root, summary) when the verbosity shows it.
    void printLine(const QString &text, Weight weight = Weight::Essential);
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
    void appendNote(const QString &text) override;

private:
    void write(std::FILE *stream, const QString &line);
    void print(Weight weight, const QString &line);
    void flushCollected();
    void drawLive(bool force);
    void clearLive();

    QString m_category;
    QString m_savePath;
    std::FILE *m_out;
    std::FILE *m_err;
    bool m_live;
    Verbosity m_verbosity;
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
