// The crawl against wget: tarvo-batch crawls one category of the demo site's large profile
// (about 1500 resources on 151 listing pages of about 150 KB, packages of about 100 KB) while
// `wget -q -i` fetches the same page and file addresses one after the other, in alternating
// runs, each a process of its own so that its time and peak memory are its own. Two rows: the
// site over loopback as it is, and the site in its latency mode (2 ms per new connection and per
// request, a network's round trip). Prints each row's median time ratio (tarvo-batch / wget),
// the time to read one listing page (decode, parse and walk its links, the fetch excluded) and
// tarvo-batch's peak memory, each with its bar.
//
// Usage: bench_crawl [--runs N (3)] [--category NAME (VB)] [--dir FOLDER (beside the program)]

#include "support/benchoptions.h"
#include "support/benchprocess.h"

#include "crawl/crawlrules.h"
#include "net/httprequest.h"
#include "net/httpsession.h"
#include "web/htmldocument.h"
#include "web/pagecharset.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using bench::median;
using bench::RunResult;
using bench::runProcess;

constexpr double kLoopbackRatioBar = 1.2;
constexpr double kLatencyRatioBar = 1.1;
constexpr int kLatencyMs = 2;
constexpr double kPageReadBarMs = 10.0;
constexpr double kPeakBarMiB = 64.0;

// Reads one listing page the way the crawl does: decode, parse, walk the links by the rules.
// Returns the number of resources it collected (so the work cannot be optimised away).
int readListingPage(const QByteArray &bytes, const QByteArray &contentType, const QString &url)
{
    const web::HtmlDocument document(web::decodePageUtf8(bytes, contentType), url);
    const web::HtmlElementCollection &all = document.All();
    QStringList hrefs;
    QList<web::HtmlElement> links;
    for (qsizetype i = 0; i < all.Length(); ++i) {
        const web::HtmlElement element = all.Item(i);
        if (element.isLink()) {
            hrefs << element.href();
            links << element;
        }
    }
    QString previous;
    int collected = 0;
    for (const qsizetype i : crawl::takenResourceLinks(hrefs, previous))
        collected += links.at(i).Title().isNull() ? 0 : 1;
    return collected;
}

struct Row
{
    double ratio = 0;
    long peakKiB = 0;
    bool ok = false;
};

// One row: the demo site with the given extra arguments, runs alternating runs of each side.
Row runRow(const char *label, const std::vector<std::string> &siteArgs, const std::string &category, const QString &dir,
           int runs, QByteArray *listingPage, QByteArray *contentType, QString *pageUrl)
{
    Row row;
    pid_t sitePid = 0;
    std::vector<std::string> args = {"--profile", "large"};
    args.insert(args.end(), siteArgs.begin(), siteArgs.end());
    const std::string root = bench::startSite(TARVO_DEMO_SITE, args, &sitePid);
    if (root.empty()) {
        std::fprintf(stderr, "bench_crawl: the demo site did not start\n");
        return row;
    }
    std::printf("\n%s: demo site (large profile) at %s, category %s\n", label, root.c_str(), category.c_str());

    // The peer's address list: every page and file the crawl fetches, in its order.
    QDir().mkpath(dir);
    const QString listFile = dir + QStringLiteral("/addresses.txt");
    const int addresses = bench::writeAddressList(TARVO_DEMO_SITE, "large", category, root, listFile.toStdString());
    std::printf("%d addresses\n", addresses);

    std::vector<double> ratios;
    bool allExited = true;
    for (int run = 0; run < runs; ++run) {
        const QString tarvoDir = dir + QStringLiteral("/tarvo");
        const QString wgetDir = dir + QStringLiteral("/wget");
        QDir(tarvoDir).removeRecursively();
        QDir(wgetDir).removeRecursively();
        QDir().mkpath(wgetDir);
        const RunResult tarvo = runProcess({TARVO_BATCH, "--category", category, "--save", tarvoDir.toStdString() + "/",
                                            "--site", root},
                                           bench::Output::Discard);
        const RunResult wget = runProcess({"wget", "-q", "-i", listFile.toStdString(), "-P", wgetDir.toStdString()},
                                          bench::Output::Discard);
        allExited = allExited && tarvo.ok() && wget.ok();
        row.peakKiB = std::max(row.peakKiB, tarvo.peakKiB);
        const double ratio = wget.seconds > 0 ? tarvo.seconds / wget.seconds : 0;
        ratios.push_back(ratio);
        std::printf("run %d: tarvo-batch %.2f s (exit %d, peak %.1f MiB), wget %.2f s (exit %d), ratio %.3f\n", run + 1,
                    tarvo.seconds, tarvo.exitCode, tarvo.peakKiB / 1024.0, wget.seconds, wget.exitCode, ratio);
        std::fflush(stdout);
    }
    row.ratio = median(ratios);
    row.ok = allExited;

    if (listingPage && listingPage->isEmpty()) {
        *pageUrl = QString::fromStdString(root) + crawl::listingPageAddress(QString(), QString::fromStdString(category), 2);
        net::HttpSession session;
        net::HttpRequest request(session);
        request.setUrl(*pageUrl);
        request.start();
        request.waitHeaders();
        *listingPage = request.readAll();
        *contentType = request.header("Content-Type");
    }
    kill(sitePid, SIGTERM);
    waitpid(sitePid, nullptr, 0);
    return row;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bench::Options options = bench::parseOptions(argc, argv, QStringLiteral("bench-crawl"));
    const int runs = options.runs;
    const std::string category = options.category;
    const QString dir = options.dir;
    QByteArray page;
    QByteArray contentType;
    QString pageUrl;
    const Row loopback = runRow("loopback", {}, category, dir, runs, &page, &contentType, &pageUrl);
    const Row latency = runRow("latency 2 ms", {"--latency-ms", std::to_string(kLatencyMs)}, category, dir, runs,
                               nullptr, nullptr, nullptr);

    // One listing page read again and again, from memory.
    std::vector<double> readMs;
    int collected = 0;
    for (int i = 0; i < 30; ++i) {
        QElapsedTimer clock;
        clock.start();
        collected = readListingPage(page, contentType, pageUrl);
        readMs.push_back(clock.nsecsElapsed() / 1e6);
    }

    const double pageRead = median(readMs);
    const double peakMiB = std::max(loopback.peakKiB, latency.peakKiB) / 1024.0;
    const bool loopbackPass = loopback.ok && loopback.ratio <= kLoopbackRatioBar;
    const bool latencyPass = latency.ok && latency.ratio <= kLatencyRatioBar;
    std::printf("\nmedian ratio tarvo-batch / wget, loopback: %.3f (bar %.1f) %s\n", loopback.ratio, kLoopbackRatioBar,
                loopbackPass ? "PASS" : "FAIL");
    std::printf("median ratio tarvo-batch / wget, latency %d ms: %.3f (bar %.1f) %s\n", kLatencyMs, latency.ratio,
                kLatencyRatioBar, latencyPass ? "PASS" : "FAIL");
    std::printf("page read (%.0f KB page, %d resources): %.2f ms median (bar %.0f ms) %s\n", page.size() / 1024.0,
                collected, pageRead, kPageReadBarMs, pageRead <= kPageReadBarMs ? "PASS" : "FAIL");
    std::printf("tarvo-batch peak memory: %.1f MiB (bar %.0f MiB) %s\n", peakMiB, kPeakBarMiB,
                peakMiB <= kPeakBarMiB ? "PASS" : "FAIL");
    return loopbackPass && latencyPass && pageRead <= kPageReadBarMs && peakMiB <= kPeakBarMiB ? 0 : 1;
}
