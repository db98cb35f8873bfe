/*
 * Command-line entry of the demo site. It reads options into SiteSettings, a latency, a host and a
 * port. With --list it builds a SiteModel from those settings, prints one category's addresses and
 * exits. Otherwise it starts a DemoServer and serves until SIGINT or SIGTERM arrives. An unknown
 * option, a missing value or an out-of-range value prints the usage and returns 2; a failed bind
 * returns 1.
 */
#include "demoserver.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <pthread.h>

namespace {

void usage()
{
    std::fprintf(stderr,
                 "usage: tarvo-demo-site [--host 127.0.0.1] [--port N (0 = free port)] [--seed N]\n"
                 "                       [--profile small|large] [--latency-ms D] [--transient-faults]\n"
                 "                       [--list CATEGORY]\n"
                 "--latency-ms adds D ms once per new connection and once per request, as a network's\n"
                 "round trip would.\n"
                 "--transient-faults cuts the body of the first request for each package after half of\n"
                 "it and answers the first request for each image and resource page with 503\n"
                 "(Retry-After: 0).\n"
                 "--list prints every page and file address of a category (after http://HOST:PORT when\n"
                 "a port is given) and exits.\n");
}

// Accepts only a base-10 text with nothing after the number and a value within [low, high]. An
// empty text fails through *text, "12x" fails through *end, and "70000" given as a port fails the
// range. Callers read value only when this returns true.
bool parseNumber(const char *text, long long low, long long high, long long &value)
{
    char *end = nullptr;
    value = std::strtoll(text, &end, 10);
    return *text && *end == '\0' && value >= low && value <= high;
}

} // namespace

int main(int argc, char **argv)
{
    std::string host = "127.0.0.1";
    long long port = 0;
    demosite::SiteSettings settings;
    std::string listCategory;
    bool list = false;
    int latencyMs = 0;
    // Options that take a value check hasValue first, so an option given last without its value
    // falls through to usage(). i moves past the value only when the value is accepted.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        long long number = 0;
        if (arg == "--host" && hasValue) {
            host = argv[++i];
        } else if (arg == "--port" && hasValue && parseNumber(argv[i + 1], 0, 65535, number)) {
            port = number;
            ++i;
        } else if (arg == "--seed" && hasValue && parseNumber(argv[i + 1], 0, 4294967295ll, number)) {
            settings.seed = static_cast<std::uint32_t>(number);
            ++i;
        } else if (arg == "--profile" && hasValue
                   && (std::strcmp(argv[i + 1], "small") == 0 || std::strcmp(argv[i + 1], "large") == 0)) {
            // Only the two profile names are accepted; SiteModel treats every profile other than
            // "large" as the small one.
            settings.profile = argv[++i];
        } else if (arg == "--latency-ms" && hasValue && parseNumber(argv[i + 1], 0, 60000, number)) {
            latencyMs = static_cast<int>(number);
            ++i;
        } else if (arg == "--transient-faults") {
            settings.transientFaults = true;
        } else if (arg == "--list" && hasValue) {
            list = true;
            listCategory = argv[++i];
        } else {
            usage();
            return 2;
        }
    }

    if (list) {
        // Full addresses when the port of a running site is given, paths from the root otherwise.
        const demosite::SiteModel model(settings);
        if (!model.hasCategory(listCategory)) {
            std::fprintf(stderr, "tarvo-demo-site: no category \"%s\"\n", listCategory.c_str());
            return 2;
        }
        // port stays 0 when --port is not given, so bare paths are printed; an explicit "--port 0"
        // prints bare paths too.
        const std::string root = port ? "http://" + host + ":" + std::to_string(port) : std::string();
        for (const std::string &path : model.addresses(listCategory))
            std::printf("%s%s\n", root.c_str(), path.c_str());
        return 0;
    }

    // Serve until killed. The signals are blocked before the server's threads exist, so that they
    // all reach sigwait() below and the server stops cleanly.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    demosite::DemoServer server(settings);
    server.setLatencyMs(latencyMs);
    // port fits an int because parseNumber capped it at 65535.
    if (!server.start(host, static_cast<int>(port))) {
        std::fprintf(stderr, "tarvo-demo-site: cannot listen on %s:%lld\n", host.c_str(), port);
        return 1;
    }
    std::printf("listening on %s\n", server.root().c_str());
    std::fflush(stdout);

    int received = 0;
    // Either signal leads to the same stop, so the number stored in received is not looked at.
    sigwait(&signals, &received);
    server.stop();
    return 0;
}
