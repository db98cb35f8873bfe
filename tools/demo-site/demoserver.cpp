/*
 * Serves a test web site with cpp-httplib on a background thread. start binds a port, installs a
 * task queue that delays each connection, and runs listen_after_bind on its own thread; stop sets
 * a stopping flag that slow and stalled bodies poll, then stops the server and joins. Routes
 * answer synthetic files shaped by query parameters (size, chunking, delays, stalls, drops,
 * redirects, statuses, cookies, oversized headers), echo requests, text in chosen charsets, and
 * the site model's pages, packages and images. Bodies come from fileByte by offset, so ranged
 * resumes repeat the same bytes. A mutex guards the request log and the first-request set behind
 * transient faults.
 */
#include "demoserver.h"

#include "sitepages.h"

#include <httplib.h>

#include <QByteArray>
#include <QString>
#include <QStringEncoder>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace demosite {

// The byte at offset i is the top 8 bits of i times a fixed 64-bit constant, wrapping on overflow.
// Since it depends on i alone, any range of a body can be produced on its own and compared with a
// whole download.
unsigned char fileByte(std::uint64_t i)
{
    return static_cast<unsigned char>((i * 0x9E3779B97F4A7C15ull) >> 56);
}

// The text serveText encodes and the browser test looks for.
std::string sampleChineseText()
{
    return "中文测试：堃镕，下载";
}

namespace {

// 64 KiB: the default size of one body write.
constexpr std::uint64_t defaultChunk = 64 * 1024;

// Returns fallback when the parameter is absent, empty or has trailing non-digits: "12" gives 12,
// while "12x" and "" give fallback. An explicit "0" gives 0, which callers testing the result for
// truth treat like absence.
std::uint64_t numberParam(const httplib::Request &req, const char *name, std::uint64_t fallback)
{
    if (!req.has_param(name))
        return fallback;
    const std::string text = req.get_param_value(name);
    char *end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0')
        return fallback;
    return value;
}

// Any status not listed gets the phrase "Error".
const char *reasonPhrase(int status)
{
    switch (status) {
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Error";
    }
}

// For 404 the title and heading both read "404 Not Found".
std::string htmlErrorBody(int status)
{
    const std::string line = std::to_string(status) + " " + reasonPhrase(status);
    return "<html><head><title>" + line + "</title></head><body><h1>" + line
        + "</h1><p>The requested address cannot be served.</p></body></html>\n";
}

// The accepted socket of a request: cpp-httplib does not hand it to handlers, but a stalled body
// must notice when its client hangs up, or a pool thread would wait until the server stops.
int connectionSocket(const httplib::Request &req)
{
    // Scans every descriptor the process has open.
    DIR *dir = opendir("/proc/self/fd");
    if (!dir)
        return -1;
    int found = -1;
    while (dirent *entry = readdir(dir)) {
        const int fd = std::atoi(entry->d_name);
        // Descriptors 0 to 2 are the standard streams and are never a client's socket.
        if (fd <= 2)
            continue;
        // getsockname or getpeername fails for non-sockets and unconnected sockets, so only
        // connected sockets are compared.
        sockaddr_storage local{}, peer{};
        socklen_t localLen = sizeof local, peerLen = sizeof peer;
        if (getsockname(fd, reinterpret_cast<sockaddr *>(&local), &localLen) != 0
            || getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerLen) != 0)
            continue;
        char address[INET6_ADDRSTRLEN] = {};
        int peerPort = -1, localPort = -1;
        if (peer.ss_family == AF_INET) {
            auto *p = reinterpret_cast<sockaddr_in *>(&peer);
            inet_ntop(AF_INET, &p->sin_addr, address, sizeof address);
            peerPort = ntohs(p->sin_port);
            localPort = ntohs(reinterpret_cast<sockaddr_in *>(&local)->sin_port);
        } else if (peer.ss_family == AF_INET6) {
            auto *p = reinterpret_cast<sockaddr_in6 *>(&peer);
            inet_ntop(AF_INET6, &p->sin6_addr, address, sizeof address);
            peerPort = ntohs(p->sin6_port);
            localPort = ntohs(reinterpret_cast<sockaddr_in6 *>(&local)->sin6_port);
        }
        // The socket must match the request's peer port, local port and peer address text. With no
        // match the result stays -1, and peerHungUp then always reports false.
        if (peerPort == req.remote_port && localPort == req.local_port && req.remote_addr == address) {
            found = fd;
            break;
        }
    }
    closedir(dir);
    return found;
}

// Polls with a zero timeout, so it never blocks. POLLRDHUP is requested to catch the peer closing
// its side, while HUP, ERR and NVAL are reported whether or not they were asked for.
bool peerHungUp(int fd)
{
    if (fd < 0)
        return false;
    pollfd p{fd, POLLRDHUP, 0};
    if (poll(&p, 1, 0) <= 0)
        return false;
    return (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

} // namespace

// Holds each new connection for a while before a pool thread serves it: the round trip that
// opening a connection costs on a real network.
class LatencyQueue : public httplib::TaskQueue {
public:
    LatencyQueue(size_t threads, std::function<void()> delay) : m_pool(threads), m_delay(std::move(delay)) {}

    void enqueue(std::function<void()> fn) override
    {
        // The delay runs on the pool thread just before the connection is served, so latency
        // occupies a pool thread and not the accept loop.
        m_pool.enqueue([delay = m_delay, fn = std::move(fn)] {
            delay();
            fn();
        });
    }
    void shutdown() override { m_pool.shutdown(); }

private:
    httplib::ThreadPool m_pool;
    std::function<void()> m_delay;
};

// One body's shape: size bytes in writes of at most chunk, with delayMs before each write. When
// stall is set the body holds at stallAfter; when drop is set the connection ends at dropAfter.
// noLength omits Content-Length and ends the body by closing.
struct BodyPlan {
    std::uint64_t size = 0;
    std::uint64_t chunk = defaultChunk;
    std::uint64_t delayMs = 0;
    std::uint64_t stallAfter = 0;
    std::uint64_t dropAfter = 0;
    bool stall = false;
    bool drop = false;
    bool noLength = false;
    // An empty etag also means no Last-Modified and no Accept-Ranges are sent.
    std::string etag; // empty: no validators, no ranges
    // Scratch space refilled by each write of the body.
    std::string buffer;
};

// The validators every ranged body carries; a fixed date, as a static file would have.
constexpr const char *kLastModified = "Tue, 14 Mar 2008 08:00:00 GMT";

// The first byte of a single "bytes=N-" or "bytes=N-M" range; false for anything else.
bool rangeStart(const std::string &range, std::uint64_t &start)
{
    const std::string prefix = "bytes=";
    if (range.compare(0, prefix.size(), prefix) != 0 || range.find(',') != std::string::npos)
        return false;
    char *end = nullptr;
    const char *digits = range.c_str() + prefix.size();
    // A digit must follow "bytes=", so a suffix range such as "bytes=-500" is rejected.
    if (*digits < '0' || *digits > '9')
        return false;
    start = std::strtoull(digits, &end, 10);
    // The end of "N-M" is ignored: "bytes=100-199" yields start 100, and serveBody then serves to
    // the end of the body.
    return *end == '-';
}

// State shared by handlers running on pool threads: m_stopping is atomic, and m_mutex guards
// m_seen and m_requests.
class DemoServer::Impl {
public:
    explicit Impl(SiteSettings settings) : m_model(settings), m_pages(m_model) {}

    void routes();
    void serveFile(const httplib::Request &req, httplib::Response &res);
    // Streams plan.size bytes of fileByte() with the plan's faults.
    void serveBody(const httplib::Request &req, httplib::Response &res, const BodyPlan &plan, const std::string &type);
    void servePage(httplib::Response &res, const std::string &page);
    void serveListing(const httplib::Request &req, httplib::Response &res);
    void serveResourcePage(const httplib::Request &req, httplib::Response &res);
    void servePackage(const httplib::Request &req, httplib::Response &res, const ResourceInfo &r, bool direct);
    void serveImage(const httplib::Request &req, httplib::Response &res);
    void serveEcho(const httplib::Request &req, httplib::Response &res);
    void serveText(const httplib::Request &req, httplib::Response &res);

    // Sleeps up to ms milliseconds in short steps; false when the server is stopping.
    bool pause(std::uint64_t ms) const;
    // Holds a stalled body until the client hangs up or the server stops.
    void stall(const httplib::Request &req) const;
    std::string location(const httplib::Request &req, const std::string &pathAndQuery) const;

    SiteModel m_model;
    SitePages m_pages;
    httplib::Server m_server;
    std::thread m_thread;
    // Set by stop() and read by pause and stall on pool threads.
    std::atomic<bool> m_stopping{false};
    bool m_started = false;
    std::string m_host;
    int m_port = 0;
    // Applied once per connection by the task queue and once per request before routing.
    std::uint64_t m_latencyMs = 0;

    // First requests already met by the transient faults, and the request log.
    bool firstRequest(const std::string &key);
    mutable std::mutex m_mutex;
    std::set<std::string> m_seen;
    std::vector<std::string> m_requests;
};

// True only on the first call with a given key. For "page 7" the first call returns true and later
// calls return false, so each transient fault strikes once per resource for the server's lifetime.
bool DemoServer::Impl::firstRequest(const std::string &key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_seen.insert(key).second;
}

// Sleeps in steps of at most 20 ms, so a stop is seen within about 20 ms; 50 ms runs as 20, 20 and
// 10. Returns false once stopping.
bool DemoServer::Impl::pause(std::uint64_t ms) const
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        if (m_stopping)
            return false;
        const auto left = until - std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(20)));
    }
    return !m_stopping;
}

// Checks every 20 ms. When the socket was not found only a stop ends the wait.
void DemoServer::Impl::stall(const httplib::Request &req) const
{
    const int fd = connectionSocket(req);
    while (!m_stopping && !peerHungUp(fd))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// The Host header makes a redirect point at the address the client used; without it the bound host
// and port are used.
std::string DemoServer::Impl::location(const httplib::Request &req, const std::string &pathAndQuery) const
{
    std::string host = req.get_header_value("Host");
    if (host.empty())
        host = m_host + ":" + std::to_string(m_port);
    return "http://" + host + pathAndQuery;
}

void DemoServer::Impl::routes()
{
    m_server.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &) {
        // Ranges are answered by serveBody, which knows the validators; cpp-httplib would
        // cut any body to the range, also one served whole with 200 for a stale If-Range.
        const_cast<httplib::Request &>(req).ranges.clear();
        // This pause runs in the request's thread before routing, for every request including
        // those on a kept-alive connection.
        if (m_latencyMs)
            pause(m_latencyMs);
        // Unhandled lets routing go on to the matching handler.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    m_server.set_logger([this](const httplib::Request &req, const httplib::Response &) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Entries look like "/files/a.bin (bytes=100-)" when a Range header was sent, so
        // requestCount's prefix match still counts ranged requests under their path.
        m_requests.push_back(req.has_header("Range") ? req.path + " (" + req.get_header_value("Range") + ")" : req.path);
    });

    auto file = [this](const httplib::Request &req, httplib::Response &res) { serveFile(req, res); };
    // Both methods reach serveFile, so a POST gets the same synthetic file as a GET.
    m_server.Get("/files/.*", file);
    m_server.Post("/files/.*", file);

    auto echo = [this](const httplib::Request &req, httplib::Response &res) { serveEcho(req, res); };
    m_server.Get("/echo", echo);
    m_server.Post("/echo", echo);
    m_server.Put("/echo", echo);
    m_server.Patch("/echo", echo);
    m_server.Delete("/echo", echo);
    m_server.Options("/echo", echo);

    m_server.Get("/text/.*", [this](const httplib::Request &req, httplib::Response &res) { serveText(req, res); });

    // cpp-httplib announces Keep-Alive even to HTTP/1.0 clients, whose connection it then closes.
    m_server.set_post_routing_handler([](const httplib::Request &req, httplib::Response &res) {
        if (req.version == "HTTP/1.0" && req.get_header_value("Connection") != "Keep-Alive") {
            res.headers.erase("Keep-Alive");
            if (!res.has_header("Connection"))
                res.set_header("Connection", "close");
        }
    });

    m_server.Get("/", [this](const httplib::Request &, httplib::Response &res) { servePage(res, m_pages.homePage()); });
    // Group 1 is the category, and group 3 is the page number from an optional "index_N.html",
    // which cannot start with 0.
    m_server.Get(R"(/Code/([^/]+)/(index_([1-9][0-9]*)\.html)?)",
                 [this](const httplib::Request &req, httplib::Response &res) { serveListing(req, res); });
    // One optional subdirectory may sit between the category and the numeric id in group 2.
    m_server.Get(R"(/Code/([^/]+)/(?:[^/]+/)?([0-9]+)\.html)",
                 [this](const httplib::Request &req, httplib::Response &res) { serveResourcePage(req, res); });
    m_server.Get("/down.asp", [this](const httplib::Request &req, httplib::Response &res) {
        // Only the exact address of the download link answers: one that kept "amp;" in its query
        // is not served.
        const ResourceInfo *r = m_model.resourceById(static_cast<int>(numberParam(req, "id", 0)));
        // sid must be exactly "1".
        if (r && req.has_param("sid") && req.get_param_value("sid") == "1" && r->fault != Fault::NoDownloadLink)
            servePackage(req, res, *r, false);
        else
            res.status = 404;
    });
    // The direct package address, which down.asp redirects to for RedirectedPackage.
    m_server.Get(R"(/soft/([0-9]+)\.rar)", [this](const httplib::Request &req, httplib::Response &res) {
        const ResourceInfo *r = m_model.resourceById(std::atoi(req.matches[1].str().c_str()));
        if (r && r->fault != Fault::NoDownloadLink && r->fault != Fault::MissingPackage)
            servePackage(req, res, *r, true);
        else
            res.status = 404;
    });
    m_server.Get("/UploadPic/.*", [this](const httplib::Request &req, httplib::Response &res) { serveImage(req, res); });

    // Addresses the site does not serve answer with an HTML page, as a real server does.
    m_server.set_error_handler([this](const httplib::Request &, httplib::Response &res) {
        // Bodies a handler already set and streamed responses are left as they are.
        if (res.body.empty() && !res.content_provider_)
            res.set_content(m_pages.errorPage(res.status), "text/html; charset=gb2312");
    });
}

// Query parameters apply in a fixed order: cookie and filler headers first, then redirect, which
// wins over status, and only then the synthetic body.
void DemoServer::Impl::serveFile(const httplib::Request &req, httplib::Response &res)
{
    // "name:value" becomes "name=value; Path=/"; without a colon the value is empty.
    if (req.has_param("setcookie")) {
        const std::string cookie = req.get_param_value("setcookie");
        const auto colon = cookie.find(':');
        const std::string name = cookie.substr(0, colon);
        const std::string value = colon == std::string::npos ? std::string() : cookie.substr(colon + 1);
        res.set_header("Set-Cookie", name + "=" + value + "; Path=/");
    }
    // Header names sort case-insensitively in cpp-httplib's header map; "Bulk-..." lands ahead of
    // Content-Length, which is what a client with a short header buffer trips over.
    if (const std::uint64_t filler = numberParam(req, "bigheaders", 0)) {
        std::uint64_t written = 0;
        for (int k = 1; written < filler; ++k) {
            const std::string name = "Bulk-Filler-" + std::to_string(k);
            const std::string value(std::min<std::uint64_t>(100, std::max<std::uint64_t>(1, filler - written)), 'f');
            res.set_header(name, value);
            written += name.size() + 2 + value.size() + 2;
        }
    }

    // The query is rebuilt with redirect one lower and the other values re-encoded. redirect=2
    // leads to redirect=1, then to redirect=0, which numberParam reads as 0, so that request is
    // served.
    if (const std::uint64_t redirect = numberParam(req, "redirect", 0)) {
        std::string query;
        for (const auto &[key, value] : req.params) {
            query += query.empty() ? "?" : "&";
            query += key + "=" + (key == "redirect" ? std::to_string(redirect - 1)
                                                     : httplib::detail::encode_query_param(value));
        }
        res.set_redirect(location(req, req.path + query), 302);
        res.set_content(htmlErrorBody(302), "text/html");
        return;
    }
    // Any nonzero number becomes the response status, with a matching HTML error body.
    if (const std::uint64_t status = numberParam(req, "status", 0)) {
        res.status = static_cast<int>(status);
        res.set_content(htmlErrorBody(res.status), "text/html");
        return;
    }

    BodyPlan plan;
    plan.size = numberParam(req, "size", 1024);
    // A chunk of at least 1 keeps every write making progress.
    plan.chunk = std::max<std::uint64_t>(1, numberParam(req, "chunk", defaultChunk));
    plan.delayMs = numberParam(req, "delay_ms", 0);
    // The presence of the parameter turns the stall on, so stall_after=0 sends no bytes before
    // holding.
    plan.stall = req.has_param("stall_after");
    plan.stallAfter = numberParam(req, "stall_after", 0);
    plan.drop = req.has_param("drop_after");
    plan.dropAfter = numberParam(req, "drop_after", 0);
    plan.noLength = numberParam(req, "nolength", 0) != 0;
    // Content depends only on offsets, so files of one size have identical bytes, and the tag
    // depends on size alone.
    plan.etag = "\"f" + std::to_string(plan.size) + "\"";
    serveBody(req, res, plan, req.has_param("type") ? req.get_param_value("type") : "application/octet-stream");
}

void DemoServer::Impl::serveBody(const httplib::Request &req, httplib::Response &res, const BodyPlan &planned,
                                 const std::string &type)
{
    // A shared copy, because the content provider lambdas are stored in the response and share the
    // buffer across writes.
    auto plan = std::make_shared<BodyPlan>(planned);
    std::uint64_t first = 0;
    // Validators and ranges are offered only for bodies whose length is announced.
    if (!plan->etag.empty() && !plan->noLength) {
        res.set_header("ETag", plan->etag);
        res.set_header("Last-Modified", kLastModified);
        res.set_header("Accept-Ranges", "bytes");
        const std::string ifRange = req.get_header_value("If-Range");
        // Without If-Range, or when it names either validator, the range applies; otherwise the
        // whole body is sent with 200.
        const bool sameEntity = ifRange.empty() || ifRange == plan->etag || ifRange == kLastModified;
        if (req.has_header("Range") && sameEntity && rangeStart(req.get_header_value("Range"), first)) {
            if (first >= plan->size) {
                res.status = 416;
                res.set_header("Content-Range", "bytes */" + std::to_string(plan->size));
                return;
            }
            // For size 1000, "bytes=400-" gets 206 with "bytes 400-999/1000" and a 600-byte body.
            res.status = 206;
            res.set_header("Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(plan->size - 1)
                                                + "/" + std::to_string(plan->size));
        } else {
            // rangeStart may have stored a start before failing: "bytes=5x" stores 5 and returns
            // false, so first is reset.
            first = 0;
        }
    }
    // One write of the body from offset on; false ends the connection (drop, stall, stop).
    auto writeFrom = [this, plan, req](std::uint64_t offset, httplib::DataSink &sink) {
        // At dropAfter the connection ends, and the client sees a body shorter than announced.
        if (plan->drop && offset >= plan->dropAfter)
            return false;
        if (plan->stall && offset >= plan->stallAfter) {
            stall(req);
            return false;
        }
        if (plan->delayMs && !pause(plan->delayMs))
            return false;
        // n is cut so writes stop exactly at the stall and drop offsets. With a 64 KiB chunk and
        // stallAfter 100, the first write sends 100 bytes and the next call stalls.
        std::uint64_t n = std::min(plan->chunk, plan->size - offset);
        if (plan->drop)
            n = std::min(n, plan->dropAfter - offset);
        if (plan->stall)
            n = std::min(n, plan->stallAfter - offset);
        plan->buffer.resize(n);
        for (std::uint64_t j = 0; j < n; ++j)
            plan->buffer[j] = static_cast<char>(fileByte(offset + j));
        // sink.write's result is passed back, so a failed write ends the body.
        return sink.write(plan->buffer.data(), n);
    };

    if (plan->noLength) {
        if (!res.has_header("Connection"))
            res.set_header("Connection", "close");
        res.set_content_provider(type, [plan, writeFrom](size_t offset, httplib::DataSink &sink) {
            if (offset >= plan->size) {
                sink.done();
                // Ending with false closes the connection: the close is what ends this body.
                return false;
            }
            return writeFrom(offset, sink);
        });
        return;
    }
    // An empty body is set directly and needs no provider.
    if (plan->size == 0) {
        res.set_content(std::string(), type);
        return;
    }
    // The provider's offset counts from the start of the range, so first is added to find the byte
    // in the body.
    res.set_content_provider(plan->size - first, type, [writeFrom, first](size_t offset, size_t, httplib::DataSink &sink) {
        return writeFrom(first + offset, sink);
    });
}

// Echoes the request line, the headers, a blank line and the body as plain text.
void DemoServer::Impl::serveEcho(const httplib::Request &req, httplib::Response &res)
{
    std::string text = req.method + " " + req.target + " " + req.version + "\n";
    for (const auto &[name, value] : req.headers) {
        // cpp-httplib files the connection's addresses among the headers; the client sent none.
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
            continue;
        text += name + ": " + value + "\n";
    }
    text += "\n";
    text += req.body;
    res.set_content(text, "text/plain");
}

void DemoServer::Impl::serveText(const httplib::Request &req, httplib::Response &res)
{
    // The charset defaults to utf-8 and is lowercased, so "GB2312" is answered with "text/plain;
    // charset=gb2312". Any other charset gets 400.
    std::string charset = req.has_param("charset") ? req.get_param_value("charset") : "utf-8";
    std::transform(charset.begin(), charset.end(), charset.begin(), [](unsigned char c) { return std::tolower(c); });
    const QString text = QString::fromUtf8(sampleChineseText());
    QByteArray bytes;
    if (charset == "utf-8" || charset == "utf8") {
        bytes = text.toUtf8();
    } else if (charset == "gb2312" || charset == "gbk") {
        // Pages labelled gb2312 are GBK in practice; GB2312 itself lacks some of these characters.
        QStringEncoder encoder("GBK");
        bytes = encoder.encode(text);
    } else {
        res.status = 400;
        res.set_content(htmlErrorBody(400), "text/html");
        return;
    }
    res.set_content(bytes.toStdString(), "text/plain; charset=" + charset);
}

// Every site page is labelled gb2312.
void DemoServer::Impl::servePage(httplib::Response &res, const std::string &page)
{
    res.set_content(page, "text/html; charset=gb2312");
}

// Page one exists only as the bare "/Code/X/" address, so "index_1.html" gets 404. An empty
// listing from SitePages also gets 404.
void DemoServer::Impl::serveListing(const httplib::Request &req, httplib::Response &res)
{
    const std::string category = req.matches[1];
    const int page = req.matches[3].matched ? std::atoi(req.matches[3].str().c_str()) : 1;
    const std::string body = page == 1 && req.matches[2].matched ? std::string() : m_pages.listingPage(category, page);
    if (body.empty())
        res.status = 404;
    else
        servePage(res, body);
}

void DemoServer::Impl::serveResourcePage(const httplib::Request &req, httplib::Response &res)
{
    std::string category;
    const ResourceInfo *r = m_model.resourceById(std::atoi(req.matches[2].str().c_str()), &category);
    // The path must equal the resource's own pagePath, so the same id under another category or
    // directory gets 404.
    if (!r || r->pagePath != req.path) {
        res.status = 404;
        return;
    }
    // With transient faults on, the first request for each page gets 503 with Retry-After 0.
    if (m_model.settings().transientFaults && firstRequest("page " + std::to_string(r->id))) {
        res.status = 503;
        res.set_header("Retry-After", "0");
        return;
    }
    servePage(res, m_pages.resourcePage(category, *r, location(req, "")));
}

// down.asp calls this with direct false, where MissingPackage gets 404 and RedirectedPackage gets
// a 302 to /soft/id.rar. With transient faults on, the first download drops halfway, leaving a
// resume by range to fetch the rest.
void DemoServer::Impl::servePackage(const httplib::Request &req, httplib::Response &res, const ResourceInfo &r, bool direct)
{
    if (!direct && r.fault == Fault::MissingPackage) {
        res.status = 404;
        return;
    }
    if (!direct && r.fault == Fault::RedirectedPackage) {
        res.set_redirect(location(req, "/soft/" + std::to_string(r.id) + ".rar"), 302);
        return;
    }
    BodyPlan plan;
    plan.size = r.packageSize;
    plan.etag = "\"p" + std::to_string(r.id) + "-" + std::to_string(r.packageSize) + "\"";
    if (m_model.settings().transientFaults && firstRequest("package " + std::to_string(r.id))) {
        plan.drop = true;
        plan.dropAfter = plan.size / 2;
    }
    // A slow package is sent in 1 KiB chunks, spread over about 1.5 s. A 102400-byte package waits
    // 15 ms before each of its 100 chunks; packages above about 1.5 MB are held to the 1 ms
    // minimum and take longer.
    if (r.fault == Fault::SlowPackage) {
        plan.chunk = 1024;
        plan.delayMs = std::max<std::uint64_t>(1, 1500 * 1024 / std::max<std::uint64_t>(1, r.packageSize));
    }
    serveBody(req, res, plan, "application/octet-stream");
}

void DemoServer::Impl::serveImage(const httplib::Request &req, httplib::Response &res)
{
    const auto slash = req.path.rfind('/');
    // atoi reads the last path segment's digits and stops at the dot.
    const ResourceInfo *r = m_model.resourceById(std::atoi(req.path.c_str() + slash + 1));
    if (!r || r->imagePath != req.path) {
        res.status = 404;
        return;
    }
    std::string extension = req.path.substr(req.path.rfind('.') + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
    // The lowercased extension chooses the type, and anything unrecognised is sent as JPEG.
    const std::string type = extension == "gif" ? "image/gif"
        : extension == "png"                   ? "image/png"
        : extension == "bmp"                   ? "image/bmp"
                                               : "image/jpeg";
    // With transient faults on, the first request for each image gets 503 with Retry-After 0.
    if (m_model.settings().transientFaults && firstRequest("image " + std::to_string(r->id))) {
        res.status = 503;
        res.set_header("Retry-After", "0");
        return;
    }
    // Images are small and encoded once per resource; the copy into the response is cheap.
    res.set_content(m_model.imageBytes(*r), type);
}

DemoServer::DemoServer(SiteSettings settings) : m_impl(std::make_unique<Impl>(std::move(settings)))
{
    // Routes are installed once at construction, before start can listen.
    m_impl->routes();
}

DemoServer::~DemoServer()
{
    stop();
}

// Returns false if start was already called or the bind fails; port 0 binds any free port. stop
// never clears m_started, so a server starts at most once.
bool DemoServer::start(const std::string &host, int port)
{
    Impl &d = *m_impl;
    if (d.m_started)
        return false;
    // Stalled and slow bodies hold a pool thread each; a generous pool keeps the site answering.
    d.m_server.new_task_queue = [&d] {
        // The queue keeps a reference to Impl, whose address stays fixed because it lives behind
        // the unique_ptr.
        return new LatencyQueue(48, [&d] {
            if (d.m_latencyMs)
                d.pause(d.m_latencyMs);
        });
    };
    // An idle kept-alive connection holds its thread this long, which bounds stop().
    d.m_server.set_keep_alive_timeout(1);
    // As common servers allow: a crawl's requests share a few connections.
    d.m_server.set_keep_alive_max_count(100);
    // Also set here: another object file of the same program may include httplib.h without the
    // compile definition, and the linker may keep its inline constructor.
    d.m_server.set_tcp_nodelay(true);
    if (port == 0) {
        port = d.m_server.bind_to_any_port(host);
        if (port <= 0)
            return false;
    } else if (!d.m_server.bind_to_port(host, port)) {
        return false;
    }
    d.m_host = host;
    d.m_port = port;
    d.m_started = true;
    // listen_after_bind blocks on this thread until stop.
    d.m_thread = std::thread([&d] { d.m_server.listen_after_bind(); });
    // stop() only reaches a server that already listens.
    while (!d.m_server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void DemoServer::setLatencyMs(int ms)
{
    // Negative values become 0, which turns latency off.
    m_impl->m_latencyMs = static_cast<std::uint64_t>(std::max(ms, 0));
}

const SiteModel &DemoServer::site() const
{
    return m_impl->m_model;
}

std::vector<std::string> DemoServer::requests() const
{
    // Returns a copy taken under the lock, so the log can keep growing while the caller reads it.
    std::lock_guard<std::mutex> lock(m_impl->m_mutex);
    return m_impl->m_requests;
}

std::size_t DemoServer::requestCount(const std::string &prefix) const
{
    std::lock_guard<std::mutex> lock(m_impl->m_mutex);
    return static_cast<std::size_t>(std::count_if(m_impl->m_requests.begin(), m_impl->m_requests.end(),
                                                  [&](const std::string &path) { return path.rfind(prefix, 0) == 0; }));
}

int DemoServer::port() const
{
    return m_impl->m_port;
}

std::string DemoServer::root() const
{
    // Uses the host exactly as it was bound.
    return "http://" + m_impl->m_host + ":" + std::to_string(m_impl->m_port);
}

void DemoServer::stop()
{
    Impl &d = *m_impl;
    // The flag is set first, so paused and stalled bodies return and free their pool threads
    // before the server is stopped and its thread joined.
    d.m_stopping = true;
    if (d.m_started)
        d.m_server.stop();
    if (d.m_thread.joinable())
        d.m_thread.join();
}

} // namespace demosite
