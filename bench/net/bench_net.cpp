// The transfer engine against the curl command line: both download the same large file from
// the demo site over loopback, in alternating runs, each in a process of its own so that its
// time and peak memory are its own. Prints the median time ratio (engine / curl) per chunk
// size and the engine's peak memory for a small and the large file.
//
// Usage: bench_net [--size MiB (256)] [--runs N (5)] [--dir FOLDER (beside the program)]
//        bench_net --once URL FILE PAKESIZE     one engine download (used by the runs)

#include "support/benchprocess.h"

#include "net/wininetdown.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using bench::median;
using bench::RunResult;
using bench::runProcess;

int downloadOnce(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    net::WininetDown wd;
    wd.setPump([] {});
    wd.setURL(QString::fromLocal8Bit(argv[2]));
    wd.setFilename(QString::fromLocal8Bit(argv[3]));
    wd.setPakesize(std::atoi(argv[4]));
    return wd.DownloadToFile() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--once") == 0)
        return downloadOnce(argc, argv);

    long sizeMiB = 256;
    int runs = 5;
    std::string dir = QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath().toStdString() + "/bench-scratch";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--size") == 0)
            sizeMiB = std::atol(argv[i + 1]);
        else if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--dir") == 0)
            dir = argv[i + 1];
    }
    QDir().mkpath(QString::fromStdString(dir));
    setenv("no_proxy", "*", 1);

    pid_t site = 0;
    const std::string root = bench::startSite(TARVO_DEMO_SITE, {}, &site);
    if (root.empty()) {
        std::fprintf(stderr, "bench_net: the demo site did not start\n");
        return 2;
    }
    const std::string self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath().toStdString();
    const long long bytes = sizeMiB * 1024LL * 1024LL;
    const std::string url = root + "/files/bench.bin?size=" + std::to_string(bytes);
    const std::string engineFile = dir + "/engine.bin";
    const std::string curlFile = dir + "/curl.bin";
    auto sizeOf = [](const std::string &path) { return QFileInfo(QString::fromStdString(path)).size(); };

    std::printf("transfer engine vs curl: %ld MiB over loopback from %s, %d alternating runs\n",
                sizeMiB, root.c_str(), runs);
    bool allOk = true;
    const struct {
        int pakesize;
        double bar;
    } settings[] = {{1024, 1.3}, {65536, 1.1}};
    long largePeak = 0;
    for (const auto &setting : settings) {
        std::vector<double> ratios, engineTimes, curlTimes;
        long peak = 0;
        for (int run = 0; run < runs; ++run) {
            // Alternate which one goes first, so neither always meets a warm or cold cache.
            RunResult engine, curl;
            const std::vector<std::string> engineArgs = {self, "--once", url, engineFile, std::to_string(setting.pakesize)};
            const std::vector<std::string> curlArgs = {"curl", "-s", "-o", curlFile, url};
            if (run % 2 == 0) {
                engine = runProcess(engineArgs);
                curl = runProcess(curlArgs);
            } else {
                curl = runProcess(curlArgs);
                engine = runProcess(engineArgs);
            }
            const bool ok = engine.ok() && curl.ok() && sizeOf(engineFile) == bytes && sizeOf(curlFile) == bytes;
            allOk = allOk && ok;
            std::remove(engineFile.c_str());
            std::remove(curlFile.c_str());
            if (!ok) {
                std::printf("  run %d failed (engine %d, curl %d)\n", run + 1, int(engine.ok()), int(curl.ok()));
                continue;
            }
            engineTimes.push_back(engine.seconds);
            curlTimes.push_back(curl.seconds);
            ratios.push_back(engine.seconds / curl.seconds);
            peak = std::max(peak, engine.peakKiB);
        }
        largePeak = std::max(largePeak, peak);
        const double ratio = median(ratios);
        std::printf("  Pakesize %6d: engine %.3f s (%.0f MiB/s), curl %.3f s, median ratio %.3f (bar %.1f: %s), "
                    "engine peak %.1f MiB\n",
                    setting.pakesize, median(engineTimes), sizeMiB / std::max(1e-9, median(engineTimes)),
                    median(curlTimes), ratio, setting.bar, ratio <= setting.bar ? "met" : "NOT MET", peak / 1024.0);
    }

    // Peak memory must not follow the file's size: compare with a file a sixteenth as large.
    const long long smallBytes = std::max(1LL, bytes / 16);
    const RunResult small = runProcess({self, "--once", root + "/files/small.bin?size=" + std::to_string(smallBytes),
                                        engineFile, "1024"});
    std::remove(engineFile.c_str());
    std::printf("  engine peak memory: %.1f MiB for %lld MiB, %.1f MiB for %ld MiB (%s)\n",
                small.peakKiB / 1024.0, smallBytes >> 20, largePeak / 1024.0, sizeMiB,
                largePeak <= small.peakKiB + 8 * 1024 ? "does not grow with the size" : "GROWS with the size");

    kill(site, SIGTERM);
    waitpid(site, nullptr, 0);
    return allOk && small.ok() ? 0 : 1;
}
