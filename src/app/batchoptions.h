#pragma once

#include "app/batchview.h"

#include <QString>
#include <QStringList>

// The batch program's command line, read with QCommandLineParser: "--opt value" and
// "--opt=value" both work, an unknown option or a bad value is an error (the program then
// exits with status 2). Every value is checked and bounded here, so the run gets only sane
// numbers.
class BatchOptions
{
public:
    using Verbosity = BatchView::Verbosity;

    // Reads the program's arguments (the first is the program's name). False when they are
    // wrong: errorText() says why.
    bool parse(const QStringList &arguments);
    QString errorText() const { return m_error; }
    // The text --help prints: every option with an example.
    static QString helpText();

    bool help = false;
    bool version = false;
    QString category;
    QString save;
    QString siteRoot;     // normalised, never empty
    qint64 maxFileSize = 0;
    Verbosity verbosity = Verbosity::Normal;
    int retries = 3;
    int jobs = 1;
    double retryDelaySeconds = 1.0;
    bool force = false;
    bool retryFailed = false;
    QString report;
    double waitSeconds = 0;
    qint64 limitRate = 0; // bytes per second; 0 sets none

    // A size as curl's --max-filesize takes it: a whole number of bytes, or with a suffix k,
    // M or G (1024-based, either letter case). False for anything else or a size beyond 63
    // bits.
    static bool parseSize(const QString &text, qint64 &bytes);

private:
    QString m_error;
};
