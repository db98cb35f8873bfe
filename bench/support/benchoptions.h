#pragma once

// The options every benchmark takes: --runs N, --category NAME and --dir FOLDER.

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace bench {

struct Options
{
    int runs = 3;
    std::string category = "VB";
    QString dir; // where the runs write; beside the program unless given
};

// folderName: the default folder beside the program. Needs the QCoreApplication. --help, or
// anything it does not know, prints the usage and ends the program (a mistyped option must not
// start a long run with the defaults).
inline Options parseOptions(int argc, char **argv, const QString &folderName)
{
    Options options;
    options.dir = QCoreApplication::applicationDirPath() + QLatin1Char('/') + folderName;
    const auto usage = [&](int status) {
        std::fprintf(status ? stderr : stdout, "usage: %s [--runs N] [--category NAME] [--dir FOLDER]\n", argv[0]);
        std::exit(status);
    };
    for (int i = 1; i < argc; i += 2) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h"))
            usage(0);
        if (i + 1 >= argc)
            usage(2);
        if (!std::strcmp(argv[i], "--runs"))
            options.runs = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--category"))
            options.category = argv[i + 1];
        else if (!std::strcmp(argv[i], "--dir"))
            options.dir = QString::fromLocal8Bit(argv[i + 1]);
        else
            usage(2);
    }
    return options;
}

} // namespace bench
