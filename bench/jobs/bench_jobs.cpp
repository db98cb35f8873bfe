// Parallel downloads against wget2: the demo site's large profile (about 1500 resources) in its
// latency mode (2 ms per new connection and per request, a network's round trip). Three rows,
// each in alternating runs, every program a process of its own:
// - tarvo-batch --jobs 8 against wget2 --max-threads=8 -i over the same page and file addresses
//   (wget2 is given the list; tarvo-batch has to discover it);
// - tarvo-batch --jobs 1 against wget -i;
// - tarvo-batch --jobs 16: its peak memory.
// Prints each row's median time ratio and the peak memory, each with its bar.
//
// Usage: bench_jobs [--runs N (3)] [--category NAME (VB)] [--dir FOLDER (beside the program)]

#include "support/benchoptions.h"
#include "support/benchprocess.h"

#include <QCoreApplication>
#include <QDir>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using bench::median;
using bench::RunResult;
using bench::runProcess;

constexpr int kLatencyMs = 2;
constexpr double kParallelRatioBar = 1.0;
constexpr double kSequentialRatioBar = 1.1;
constexpr double kPeakBarMiB = 96.0;

struct Row
{
    double ratio = 0;
    long peakKiB = 0;
    bool ok = true;
};

// Runs tarvo-batch with --jobs and the peer in turn, runs times; the median ratio of the pairs.
Row compare(const char *label, int jobs, const std::vector<std::string> &peer, const std::string &root,
            const std::string &category, const QString &dir, int runs)
{
    Row row;
    std::vector<double> ratios;
    const QString tarvoDir = dir + QStringLiteral("/tarvo");
    const QString peerDir = dir + QStringLiteral("/peer");
    for (int run = 0; run < runs; ++run) {
        QDir(tarvoDir).removeRecursively();
        QDir(peerDir).removeRecursively();
        QDir().mkpath(peerDir);
        const RunResult tarvo = runProcess({TARVO_BATCH, "--jobs", std::to_string(jobs), "--category", category,
                                            "--save", tarvoDir.toStdString() + "/", "--site", root},
                                           bench::Output::Discard);
        std::vector<std::string> peerArgs = peer;
        peerArgs.insert(peerArgs.end(), {"-P", peerDir.toStdString()});
        const RunResult other = runProcess(peerArgs, bench::Output::Discard);
        row.ok = row.ok && tarvo.ok() && other.ok();
        row.peakKiB = std::max(row.peakKiB, tarvo.peakKiB);
        const double ratio = other.seconds > 0 ? tarvo.seconds / other.seconds : 0;
        ratios.push_back(ratio);
        std::printf("%s run %d: tarvo-batch --jobs %d %.2f s (exit %d, peak %.1f MiB), %s %.2f s (exit %d), ratio %.3f\n",
                    label, run + 1, jobs, tarvo.seconds, tarvo.exitCode, tarvo.peakKiB / 1024.0, peer.front().c_str(),
                    other.seconds, other.exitCode, ratio);
        std::fflush(stdout);
    }
    row.ratio = median(ratios);
    return row;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bench::Options options = bench::parseOptions(argc, argv, QStringLiteral("bench-jobs"));
    pid_t sitePid = 0;
    const std::string root = bench::startSite(TARVO_DEMO_SITE, {"--profile", "large", "--latency-ms",
                                                                 std::to_string(kLatencyMs)},
                                              &sitePid);
    if (root.empty()) {
        std::fprintf(stderr, "bench_jobs: the demo site did not start\n");
        return 1;
    }
    QDir().mkpath(options.dir);
    const std::string list = (options.dir + QStringLiteral("/addresses.txt")).toStdString();
    const int addresses = bench::writeAddressList(TARVO_DEMO_SITE, "large", options.category, root, list);
    std::printf("demo site (large profile, %d ms latency) at %s, category %s, %d addresses\n", kLatencyMs,
                root.c_str(), options.category.c_str(), addresses);

    const Row parallel = compare("parallel", 8, {"wget2", "-q", "--max-threads=8", "-i", list}, root,
                                 options.category, options.dir, options.runs);
    const Row sequential = compare("sequential", 1, {"wget", "-q", "-i", list}, root, options.category, options.dir,
                                   options.runs);
    long widest = 0;
    bool widestOk = true;
    for (int run = 0; run < options.runs; ++run) {
        const QString save = options.dir + QStringLiteral("/widest");
        QDir(save).removeRecursively();
        const RunResult tarvo = runProcess({TARVO_BATCH, "--jobs", "16", "--category", options.category, "--save",
                                            save.toStdString() + "/", "--site", root},
                                           bench::Output::Discard);
        widestOk = widestOk && tarvo.ok();
        widest = std::max(widest, tarvo.peakKiB);
        std::printf("widest run %d: tarvo-batch --jobs 16 %.2f s (exit %d, peak %.1f MiB)\n", run + 1, tarvo.seconds,
                    tarvo.exitCode, tarvo.peakKiB / 1024.0);
    }
    kill(sitePid, SIGTERM);
    waitpid(sitePid, nullptr, 0);

    const bool parallelPass = parallel.ok && parallel.ratio <= kParallelRatioBar;
    const bool sequentialPass = sequential.ok && sequential.ratio <= kSequentialRatioBar;
    const double peakMiB = widest / 1024.0;
    const bool peakPass = widestOk && peakMiB <= kPeakBarMiB;
    std::printf("\nmedian ratio tarvo-batch --jobs 8 / wget2 --max-threads=8: %.3f (bar %.1f) %s\n", parallel.ratio,
                kParallelRatioBar, parallelPass ? "PASS" : "FAIL");
    std::printf("median ratio tarvo-batch --jobs 1 / wget: %.3f (bar %.1f) %s\n", sequential.ratio, kSequentialRatioBar,
                sequentialPass ? "PASS" : "FAIL");
    std::printf("tarvo-batch --jobs 16 peak memory: %.1f MiB (bar %.0f MiB) %s\n", peakMiB, kPeakBarMiB,
                peakPass ? "PASS" : "FAIL");
    return parallelPass && sequentialPass && peakPass ? 0 : 1;
}
