#pragma once

#include "sitemodel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace demosite {

// Byte i of every file the site serves (/files/... and packages; images are real pictures, see
// SiteModel::imageBytes). Tests compare received bodies with it; it changes with the offset so
// that a lost, repeated or shifted chunk shows.
unsigned char fileByte(std::uint64_t i);

// The Unicode text behind /text/<name> (UTF-8). It holds characters that only GBK has, as real pages
// labelled gb2312 do.
std::string sampleChineseText();

// A local HTTP server for tests, the demo run and the benchmarks. It serves from background
// threads; every fault it can show is chosen by the request's query or by the site settings.
//
// File endpoints (GET, POST, HEAD):
//   /files/<name>?size=N     N bytes (default 1024) of fileByte(), streamed, Content-Length N,
//                            application/octet-stream or type=...
//     nolength=1             no Content-Length; the body ends when the connection closes
//     chunk=N, delay_ms=N    bytes per write (default 64 KiB), pause before each write
//     stall_after=N          after N bytes send nothing more and keep the connection open
//     drop_after=N           after N bytes close the connection
//     status=N               status N with a small HTML body instead of the file
//     redirect=N             302 to the same address with redirect=N-1; the file at 0
//     bigheaders=N           about N bytes of filler headers ahead of Content-Length
//     setcookie=NAME:VALUE   Set-Cookie: NAME=VALUE; Path=/
// Files and packages carry an ETag and a Last-Modified, and answer a single "Range: bytes=N-"
// (or N-M) with 206 and Content-Range; with an If-Range that is neither of the two, the whole
// body with 200.
//   /echo                    any method: "METHOD TARGET VERSION", the request headers, an empty
//                            line and the request body, as text/plain
//   /text/<name>?charset=gb2312|gbk|utf-8   sampleChineseText() in that character set
//
// Pages (GBK, labelled gb2312), from the settings' SiteModel:
//   /                                  home page
//   /Code/<Category>/                  category page, listing page 1: sub-category links, "总数：N"
//   /Code/<Category>/index_<n>.html    listing page n >= 2, ten resources each linked twice in a row
//   /Code/<Category>/[<Sub>/]<id>.html resource page: "return OnDownload_Click" link to the package,
//                                      "SoftimgID" image
//   /down.asp?id=<id>&sid=1            package (see the resource's Fault), /soft/<id>.rar directly
//   /UploadPic/<year>-<month>/<id>.<ext>  image: SiteModel::imageBytes(), a real GIF, PNG or JPEG
// Other addresses answer 404 with an HTML page.
// Connections are kept alive for HTTP/1.1 clients and for HTTP/1.0 clients that send
// "Connection: Keep-Alive", for up to 100 requests each, idle for at most a second.
class DemoServer {
public:
    explicit DemoServer(SiteSettings settings = {});
    ~DemoServer(); // stops and joins
    DemoServer(const DemoServer &) = delete;
    DemoServer &operator=(const DemoServer &) = delete;

    // Latency mode: every new connection waits ms before it is served and every request waits
    // ms before it is answered, standing for a network's round trip. Set before start().
    void setLatencyMs(int ms);

    // Binds and starts serving; port 0 takes a free port. False when the address cannot be bound
    // or the server already runs.
    bool start(const std::string &host = "127.0.0.1", int port = 0);
    int port() const;
    // "http://HOST:PORT", no trailing slash.
    std::string root() const;
    // Ends every transfer, stalled ones included, within about a second. Safe to call twice.
    void stop();

    // The generated site, for tests that need to know what a crawl should find.
    const SiteModel &site() const;

    // The path (without query) of every request answered so far, in the order of the answers;
    // a ranged request's path is followed by " (bytes=N-)", its Range.
    std::vector<std::string> requests() const;
    // How many of them begin with prefix.
    std::size_t requestCount(const std::string &prefix) const;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace demosite
