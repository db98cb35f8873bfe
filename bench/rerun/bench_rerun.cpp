// A second run against the first: tarvo-batch downloads one category of the demo site's large
// profile (about 1500 resources, 151 listing pages) into an empty folder, then runs again into
// the same folder, where the download archive lets it skip every resource. Each run is a process
// of its own. The site runs in this process and counts the requests it answers, so the second
// run's requests for resource pages, packages and images (which must be none) are printed too.
// Two rows: the site over loopback, and in its latency mode (2 ms per new connection and per
// request). Prints the median time ratio (second run / first run) of each row with its bar.
//
// Usage: bench_rerun [--runs N (3)] [--category NAME (VB)] [--dir FOLDER (beside the program)]

#include "support/benchoptions.h"
#include "support/benchprocess.h"

#include "demoserver.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using bench::median;
using bench::RunResult;
using bench::runProcess;

constexpr double kRatioBar = 0.10;
constexpr int kLatencyMs = 2;

struct Row
{
    double first = 0;
    double second = 0;
    double ratio = 0;
    bool ok = true;
};

// The requests answered from index `from` on that are no listing page.
size_t resourceRequestsSince(const demosite::DemoServer &site, size_t from, const std::string &category)
{
    const std::vector<std::string> requests = site.requests();
    const std::string listing = "/Code/" + category + "/";
    size_t count = 0;
    for (size_t i = from; i < requests.size(); ++i) {
        const std::string &path = requests[i];
        if (path != listing && path.rfind(listing + "index_", 0) != 0)
            ++count;
    }
    return count;
}

Row runRow(const char *label, int latencyMs, const std::string &category, const QString &dir, int runs)
{
    demosite::SiteSettings settings;
    settings.profile = "large";
    demosite::DemoServer site(settings);
    site.setLatencyMs(latencyMs);
    Row row;
    if (!site.start()) {
        std::printf("%s: the demo site did not start\n", label);
        row.ok = false;
        return row;
    }
    std::printf("\n%s: demo site (large profile) at %s, category %s\n", label, site.root().c_str(), category.c_str());
    const QString save = dir + QStringLiteral("/save/");
    std::vector<double> firsts, seconds, ratios;
    for (int run = 0; run < runs; ++run) {
        QDir(save).removeRecursively();
        const std::vector<std::string> args = {TARVO_BATCH, "--category", category, "--save", save.toStdString(),
                                               "--site", site.root()};
        const RunResult first = runProcess(args, bench::Output::Discard);
        const size_t mark = site.requests().size();
        const RunResult second = runProcess(args, bench::Output::Discard);
        const size_t listing = site.requests().size() - mark - resourceRequestsSince(site, mark, category);
        const size_t others = resourceRequestsSince(site, mark, category);
        const double ratio = first.seconds > 0 ? second.seconds / first.seconds : 0;
        std::printf("run %d: first %.2f s (exit %d, peak %.1f MiB), second %.3f s (exit %d, peak %.1f MiB, "
                    "%zu listing requests, %zu other requests), ratio %.4f\n",
                    run + 1, first.seconds, first.exitCode, first.peakKiB / 1024.0, second.seconds, second.exitCode,
                    second.peakKiB / 1024.0, listing, others, ratio);
        std::fflush(stdout);
        row.ok = row.ok && first.ok() && second.ok() && others == 0;
        firsts.push_back(first.seconds);
        seconds.push_back(second.seconds);
        ratios.push_back(ratio);
    }
    row.first = median(firsts);
    row.second = median(seconds);
    row.ratio = median(ratios);
    return row;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bench::Options options = bench::parseOptions(argc, argv, QStringLiteral("bench-rerun"));
    QDir().mkpath(options.dir);
    const Row loopback = runRow("loopback", 0, options.category, options.dir, options.runs);
    const Row latency = runRow("latency 2 ms", kLatencyMs, options.category, options.dir, options.runs);
    bool pass = loopback.ok && latency.ok;
    for (const auto &[label, row] : {std::pair{"loopback", loopback}, std::pair{"latency 2 ms", latency}}) {
        const bool rowPass = row.ok && row.ratio <= kRatioBar;
        pass = pass && rowPass;
        std::printf("\nmedian %s: first run %.2f s, second run %.3f s, ratio second / first %.4f (bar %.2f) %s\n", label,
                    row.first, row.second, row.ratio, kRatioBar, rowPass ? "PASS" : "FAIL");
    }
    QDir(options.dir + QStringLiteral("/save")).removeRecursively();
    return pass ? 0 : 1;
}
