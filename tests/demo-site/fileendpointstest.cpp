/*
 * Drives the demo site's file, text and echo endpoints over real sockets and checks the raw HTTP
 * it sends. Query parameters shape each answer: size, chunking, a missing length, delays, a
 * dropped or stalled body, a status code, redirects, large headers, cookies and the text charset.
 * Bodies are checked byte by byte against fileByte, so a body is right only if every byte matches
 * its offset. A second group measures the configured latency on one kept-alive connection.
 */
#include "demoserver.h"
#include "rawhttp.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <chrono>
#include <thread>

using demosite::DemoServer;

namespace {

// Byte i must equal fileByte(from + i), so any slice of the file can be checked when its start
// offset is known; an empty body always passes.
bool isFileBody(const std::string &body, std::uint64_t from = 0)
{
    for (std::uint64_t i = 0; i < body.size(); ++i)
        if (static_cast<unsigned char>(body[i]) != demosite::fileByte(from + i))
            return false;
    return true;
}

class FileEndpoints : public ::testing::Test {
protected:
    // If the server cannot start, the ASSERT stops the test before any request is made.
    void SetUp() override { ASSERT_TRUE(m_server.start()); }
    DemoServer m_server;
};

TEST_F(FileEndpoints, BodiesArriveWhole)
{
    struct Case {
        const char *target;
        std::size_t size;
        bool announced;
    };
    // The default size is 1024. chunk splits the writes, nolength leaves out Content-Length so the
    // body ends when the connection closes, and delay_ms waits between chunks. No row may use
    // chunked transfer encoding.
    const Case cases[] = {
        {"/files/a.bin", 1024, true},
        {"/files/a.bin?size=0", 0, true},
        {"/files/a.bin?size=300000&chunk=7000", 300000, true},
        {"/files/a.bin?size=300000&nolength=1", 300000, false},
        {"/files/a.bin?size=5000&delay_ms=5&chunk=1000", 5000, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        const rawhttp::Reply r = rawhttp::get(m_server.port(), c.target);
        EXPECT_TRUE(r.complete);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.header("Content-Length"), c.announced ? std::to_string(c.size) : "");
        EXPECT_EQ(r.header("Transfer-Encoding"), "");
        EXPECT_EQ(r.body.size(), c.size);
        EXPECT_TRUE(isFileBody(r.body));
    }
}

TEST_F(FileEndpoints, DroppedBodyEndsShortOfItsLength)
{
    // The server still announces 200000 bytes but closes after 70000, so the reply is complete as
    // a connection and short as a body.
    const rawhttp::Reply r = rawhttp::get(m_server.port(), "/files/a.bin?size=200000&drop_after=70000");
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.header("Content-Length"), "200000");
    EXPECT_EQ(r.body.size(), 70000u);
    EXPECT_TRUE(isFileBody(r.body));
}

TEST_F(FileEndpoints, StalledBodyHoldsTheConnectionUntilStop)
{
    rawhttp::Reply r;
    // The 20000 ms client timeout outlasts the test. The 600 ms sleep lets the first 3000 bytes
    // arrive, and stop must then return within 2 s even though the connection is still held.
    std::thread client([&] { r = rawhttp::get(m_server.port(), "/files/a.bin?size=100000&stall_after=3000", 20000); });
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    const auto before = std::chrono::steady_clock::now();
    m_server.stop();
    const auto took = std::chrono::steady_clock::now() - before;
    client.join();
    EXPECT_LT(took, std::chrono::seconds(2));
    EXPECT_EQ(r.header("Content-Length"), "100000");
    EXPECT_EQ(r.body.size(), 3000u);
}

TEST_F(FileEndpoints, StatusRedirectHeadersAndCookies)
{
    const int port = m_server.port();
    rawhttp::Reply r = rawhttp::get(port, "/files/x?status=503");
    EXPECT_EQ(r.status, 503);
    EXPECT_NE(r.body.find("<html>"), std::string::npos);
    EXPECT_EQ(r.header("Content-Length"), std::to_string(r.body.size()));

    // redirect=2 points to the same target with redirect=1 and the same size, counting down.
    r = rawhttp::get(port, "/files/x?redirect=2&size=10");
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(r.header("Location"), "http://127.0.0.1:" + std::to_string(port) + "/files/x?redirect=1&size=10");

    r = rawhttp::get(port, "/files/x?size=10&bigheaders=2000&setcookie=sid:abc");
    EXPECT_EQ(r.header("Set-Cookie"), "sid=abc; Path=/");
    // The bigheaders filler is sent before Content-Length, which therefore starts past byte 2000
    // of the head.
    const auto filler = r.head.find("\r\nBulk-Filler-");
    const auto length = r.head.find("\r\nContent-Length: 10\r\n");
    ASSERT_NE(length, std::string::npos);
    EXPECT_LT(filler, length);
    EXPECT_GT(length, 2000u);
    EXPECT_EQ(r.body.size(), 10u);
}

TEST_F(FileEndpoints, EchoShowsTheRequestAsReceived)
{
    const std::string body = "a=1&b=%E4\r\nraw";
    // A raw HTTP/1.0 POST whose body holds a percent escape, CRLF and plain text.
    const rawhttp::Reply r = rawhttp::request(m_server.port(), "POST /echo?q=1 HTTP/1.0\r\nReferer: http://x/\r\n"
                                                               "Content-Length: " + std::to_string(body.size())
                                                                   + "\r\n\r\n" + body);
    EXPECT_EQ(r.status, 200);
    // The echo gives the request line and headers with "\n" line ends and no REMOTE_ entries, then
    // a blank line, then the body byte for byte.
    EXPECT_EQ(r.body.substr(0, r.body.find('\n')), "POST /echo?q=1 HTTP/1.0");
    EXPECT_NE(r.body.find("\nReferer: http://x/\n"), std::string::npos);
    EXPECT_EQ(r.body.find("REMOTE_"), std::string::npos);
    EXPECT_EQ(r.body.substr(r.body.size() - body.size() - 2), "\n\n" + body);
}

TEST_F(FileEndpoints, ChineseTextInEachCharset)
{
    const QString expected = QString::fromUtf8(demosite::sampleChineseText());
    for (const char *charset : {"gb2312", "gbk", "utf-8"}) {
        SCOPED_TRACE(charset);
        const rawhttp::Reply r = rawhttp::get(m_server.port(), std::string("/text/a.txt?charset=") + charset);
        EXPECT_EQ(r.header("Content-Type"), std::string("text/plain; charset=") + charset);
        // gb2312 is decoded with the GBK decoder, which covers it.
        QStringDecoder decoder(std::string(charset) == "utf-8" ? "UTF-8" : "GBK");
        EXPECT_EQ(QString(decoder.decode(QByteArray::fromStdString(r.body))), expected);
    }
}

} // namespace

namespace {

// Sends one request on an open connection and reads its answer whole (by its Content-Length).
// Returns the milliseconds it took, -1 when no whole answer came.
long long timedExchange(int fd, const std::string &request)
{
    const auto start = std::chrono::steady_clock::now();
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string all;
    char buffer[4096];
    for (;;) {
        // Reading stops once the head has ended and the body has reached Content-Length; 16 is the
        // length of "Content-Length: ".
        const auto end = all.find("\r\n\r\n");
        if (end != std::string::npos) {
            const auto at = all.find("Content-Length: ");
            if (at != std::string::npos && all.size() >= end + 4 + std::stoull(all.substr(at + 16)))
                break;
        }
        pollfd p{fd, POLLIN, 0};
        // Five seconds without data, or a closed connection, means no whole answer arrived.
        if (poll(&p, 1, 5000) <= 0)
            return -1;
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return -1;
        all.append(buffer, static_cast<size_t>(n));
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

TEST(DemoSiteLatency, ANewConnectionAndEachRequestWaitTheLatency)
{
    constexpr int latency = 100;
    DemoServer server;
    // The latency is set before start so the server uses it from the first connection.
    server.setLatencyMs(latency);
    ASSERT_TRUE(server.start());
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(server.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    // An HTTP/1.0 client that asks for keep-alive keeps its connection: the second answer
    // comes over the same one, and waits only the request's latency.
    const std::string request = "GET /files/a?size=10 HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n";
    const long long first = timedExchange(fd, request);
    const long long second = timedExchange(fd, request);
    close(fd);
    // The first exchange pays the latency once for the new connection and once for the request;
    // the second, on the same connection, pays it only for the request.
    EXPECT_GE(first, 2 * latency);
    EXPECT_GE(second, latency);
}
