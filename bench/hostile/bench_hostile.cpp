// tarvo-batch against hostile category pages: a page of 200 MB (announced, and once more
// without a length), an endless page and a page of 300 000 nested <div> (1.5 MB), each served
// by a raw loopback server in this program. Prints the time and peak memory of every run with
// its bars: at most 64 MiB and 10 s for the large and endless pages, at most 1 s for the nested
// one (whose tree of 300 000 elements is kept whole, so its memory has no such bar).
//
// Usage: bench_hostile [--dir FOLDER (beside the program)]

#include "support/benchprocess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace {

constexpr long long kLargePage = 200LL * 1024 * 1024;
constexpr int kNesting = 300000;

bool sendAll(int fd, const std::string &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t sent = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        done += size_t(sent);
    }
    return true;
}

// Answers one request; the first path segment names the page: /large, /unannounced,
// /endless, /nested. Everything else is a 404.
void answer(int fd)
{
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            return;
        request.append(buffer, size_t(got));
    }
    const size_t start = request.find(' ') + 1;
    const std::string path = request.substr(start, request.find(' ', start) - start);
    auto head = [](long long length) {
        std::string text = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n";
        if (length >= 0)
            text += "Content-Length: " + std::to_string(length) + "\r\n";
        return text + "\r\n";
    };
    std::string links;
    for (int i = 0; i < 1000; ++i)
        links += "<a href='/Code/VB/Database/" + std::to_string(100000 + i) + ".html' title='t'>resource</a>\n";

    if (path.rfind("/nested/", 0) == 0) {
        std::string page = "<html><body>";
        for (int i = 0; i < kNesting; ++i)
            page += "<div>";
        page += "x";
        for (int i = 0; i < kNesting; ++i)
            page += "</div>";
        sendAll(fd, head((long long)page.size()) + page);
    } else if (path.rfind("/large/", 0) == 0 || path.rfind("/unannounced/", 0) == 0 || path.rfind("/endless/", 0) == 0) {
        const bool endless = path.rfind("/endless/", 0) == 0;
        if (!sendAll(fd, head(path.rfind("/large/", 0) == 0 ? kLargePage : -1)))
            return;
        for (long long sent = 0; endless || sent < kLargePage; sent += (long long)links.size()) {
            if (!sendAll(fd, endless ? links : links.substr(0, size_t(std::min<long long>((long long)links.size(), kLargePage - sent)))))
                return;
        }
    } else {
        sendAll(fd, "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    }
}

} // namespace

int main(int argc, char **argv)
{
    std::string dir = std::filesystem::path(argv[0]).parent_path().string() + "/bench-hostile";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--dir"))
            dir = argv[i + 1];
    }

    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(listener, 16) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        std::fprintf(stderr, "bench_hostile: no loopback port\n");
        return 1;
    }
    const std::string root = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    std::atomic<bool> stop{false};
    std::thread server([&] {
        while (!stop) {
            pollfd waiting{listener, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0)
                continue;
            const int client = ::accept(listener, nullptr, nullptr);
            if (client >= 0)
                std::thread([client] {
                    answer(client);
                    ::close(client);
                }).detach();
        }
    });

    const struct {
        const char *name;
        const char *what;
        double maxSeconds;
        long maxPeakMiB; // 0: no bar
    } cases[] = {
        {"large", "200 MB page, announced", 10, 64},
        {"unannounced", "200 MB page, no length", 10, 64},
        {"endless", "endless page", 10, 64},
        {"nested", "300 000 nested <div> (1.5 MB)", 1, 0},
    };
    bool allPass = true;
    for (const auto &c : cases) {
        std::filesystem::remove_all(dir);
        const bench::RunResult run = bench::runProcess(
            {TARVO_BATCH, "--category", "VB", "--save", dir + "/", "--site", root + "/" + c.name}, bench::Output::Discard);
        const bool pass = run.exitCode >= 0 && run.seconds <= c.maxSeconds
            && (c.maxPeakMiB == 0 || run.peakKiB <= c.maxPeakMiB * 1024);
        allPass = allPass && pass;
        const std::string memoryBar = c.maxPeakMiB ? " (bar " + std::to_string(c.maxPeakMiB) + " MiB)" : "";
        std::printf("%-32s %6.2f s (bar %.0f s), peak %6.1f MiB%s, exit %d %s\n", c.what, run.seconds, c.maxSeconds,
                    run.peakKiB / 1024.0, memoryBar.c_str(), run.exitCode, pass ? "PASS" : "FAIL");
        std::fflush(stdout);
    }
    stop = true;
    server.join();
    ::close(listener);
    std::filesystem::remove_all(dir);
    return allPass ? 0 : 1;
}
