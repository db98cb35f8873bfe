/*
 * Drives net::HttpRequest against the shared demo site and a CannedServer, one request per case.
 * make() ties each request to the fixture's one HttpSession, so cookies one request receives are
 * sent by the next, and installs an empty pump that tests replace when they need work done while a
 * request waits. Cases cover redirects and headers, the kinds of failure, stopping a stalled body,
 * time bounds that skip time held in the pump, and what goes on the wire.
 */
#include "net/httprequest.h"
#include "net/httpsession.h"

#include "cannedserver.h"
#include "demoserver.h"
#include "sharedsitetest.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <memory>

using net::HttpRequest;
using net::HttpSession;

namespace {

class Request : public SharedSiteTest
{
protected:
    std::unique_ptr<HttpRequest> make(const QString &address)
    {
        auto request = std::make_unique<HttpRequest>(m_session);
        request->setUrl(address);
        request->setPump([] {});
        return request;
    }

    HttpSession m_session;
};

TEST_F(Request, FollowsRedirectsAndDescribesTheLastResponse)
{
    // Two redirects with over 5000 bytes of headers; status, header, finalUrl and rawHeaders must
    // describe only the final response.
    auto request = make(url("/files/r.bin?size=10&redirect=2&bigheaders=5000"));
    ASSERT_TRUE(request->start());
    ASSERT_TRUE(request->waitHeaders());
    EXPECT_EQ(request->status(), 200);
    EXPECT_TRUE(request->finalUrl().contains("redirect=0")) << request->finalUrl().toStdString();
    EXPECT_TRUE(request->rawHeaders().startsWith("HTTP/1.1 200"));
    EXPECT_TRUE(request->rawHeaders().endsWith("\r\n\r\n"));
    EXPECT_GT(request->rawHeaders().size(), 5000);
    EXPECT_EQ(request->header("content-length"), QByteArray("10"));
    EXPECT_EQ(request->contentLength(), 10);
    bool ok = false;
    const QByteArray body = request->readAll(&ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(body.size(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(static_cast<unsigned char>(body[i]), demosite::fileByte(std::uint64_t(i)));
    // Once the body is drained a read returns 0, not -1, and no failure is set.
    EXPECT_EQ(request->read(nullptr, 0), 0);
    EXPECT_EQ(request->failure(), HttpRequest::Failure::None);
}

TEST_F(Request, FailuresAreToldApart)
{
    CannedServer silent("");
    // A connect error, a server that closes without a word and a body cut after 100 bytes are
    // distinct failures, the last keeping status 200; a 404 is no failure at all.
    const struct {
        QString address;
        HttpRequest::Failure failure;
        int status;
    } cases[] = {
        {"http://no-such-host.invalid/", HttpRequest::Failure::Connect, 0},
        {QString::fromStdString(silent.root()) + "/", HttpRequest::Failure::NoResponse, 0},
        {url("/files/d.bin?size=5000&drop_after=100"), HttpRequest::Failure::Body, 200},
        {url("/files/e.bin?status=404"), HttpRequest::Failure::None, 404},
    };
    for (const auto &c : cases) {
        auto request = make(c.address);
        ASSERT_TRUE(request->start());
        // Starts true so each failing case shows readAll clearing it.
        bool ok = true;
        request->waitHeaders();
        request->readAll(&ok);
        EXPECT_EQ(ok, c.failure == HttpRequest::Failure::None) << c.address.toStdString();
        EXPECT_EQ(request->failure(), c.failure) << c.address.toStdString();
        EXPECT_EQ(request->status(), c.status) << c.address.toStdString();
        EXPECT_EQ(request->errorText().isEmpty(), c.failure == HttpRequest::Failure::None);
    }
}

TEST_F(Request, StopCheckAndAbortEndAStalledBody)
{
    // The server stalls after 2000 bytes; after 200 ms either the stop check or abort() from the
    // pump ends the read with -1, the bytes already read are kept, and the request cannot be
    // resumed.
    for (const bool viaStopCheck : {true, false}) {
        auto request = make(url("/files/s.bin?size=100000&stall_after=2000"));
        QElapsedTimer clock;
        clock.start();
        HttpRequest *raw = request.get();
        if (viaStopCheck)
            request->setStopCheck([&] { return clock.elapsed() > 200; });
        else
            request->setPump([&] {
                if (clock.elapsed() > 200)
                    raw->abort();
            });
        ASSERT_TRUE(request->start());
        char chunk[1024];
        qint64 total = 0;
        qint64 count = 0;
        while ((count = request->read(chunk, sizeof chunk)) > 0)
            total += count;
        EXPECT_EQ(count, -1);
        EXPECT_EQ(total, 2000);
        EXPECT_LT(clock.elapsed(), 3000);
        EXPECT_EQ(request->failure(), HttpRequest::Failure::Aborted);
        EXPECT_FALSE(request->waitHeaders() && request->read(chunk, 1) >= 0);
    }
}

TEST_F(Request, BoundsCountTheServersTimeNotTheTimeTheHostHeldTheTransfer)
{
    // About 0.4 s of body; the host holds the transfer 1.5 s in its pump once, as a modal
    // window would. Only without the hold does the 300 ms deadline or rate window end it.
    for (const bool hold : {false, true}) {
        // 40000 bytes in 2000-byte chunks every 20 ms is about 100000 bytes a second, a tenth of
        // the 1000000 asked for, so without the hold the rate window ends it as surely as the
        // deadline.
        for (const bool deadline : {true, false}) {
            auto request = make(url("/files/h.bin?size=40000&chunk=2000&delay_ms=20"));
            bool held = false;
            request->setPump([&] {
                if (hold && !held) {
                    held = true;
                    QThread::msleep(1500);
                }
            });
            if (deadline)
                request->setDeadline(300);
            else
                request->setMinRate(1000000, 300);
            ASSERT_TRUE(request->start());
            bool ok = false;
            const QByteArray body = request->readAll(&ok);
            const net::Bound expected = deadline ? net::Bound::Deadline : net::Bound::SlowBody;
            EXPECT_EQ(request->bound(), hold ? net::Bound::None : expected) << hold << deadline;
            // A transfer ended by a bound reports it through ok as well as bound().
            EXPECT_EQ(ok, hold && request->bound() == net::Bound::None);
        }
    }
}

TEST_F(Request, SendsItsSettingsAndTheSessionCookies)
{
    // Both pairs on this line are expected in the request, and sid=42 from the first response
    // joins them once that body has been read.
    m_session.setCookie(url("/"), "a=1; path=/; b=2");
    auto first = make(url("/files/c?size=1&setcookie=sid:42"));
    ASSERT_TRUE(first->start());
    first->readAll();

    auto request = make(url("/echo?q=中文 x"));
    request->setMethod("PATCH");
    request->setHeader("X-Test", "yes");
    request->setHeader("Accept", QByteArray()); // removes libcurl's own
    request->setBody("payload");
    request->setUserAgent("agent/1");
    ASSERT_TRUE(request->start());
    const QString echo = QString::fromUtf8(request->readAll());
    const QStringList lines = echo.split('\n');
    // The non-ASCII query and its space go out percent-encoded as UTF-8, and a body set without a
    // Content-Type is sent without one.
    EXPECT_TRUE(lines.first().startsWith("PATCH /echo?q=%E4%B8%AD%E6%96%87%20x HTTP/1.1")) << echo.toStdString();
    EXPECT_TRUE(lines.contains("X-Test: yes")) << echo.toStdString();
    EXPECT_TRUE(lines.contains("User-Agent: agent/1"));
    EXPECT_FALSE(echo.contains("Accept:"));
    EXPECT_FALSE(echo.contains("Content-Type"));
    EXPECT_TRUE(echo.contains("a=1")) << echo.toStdString();
    EXPECT_TRUE(echo.contains("b=2"));
    EXPECT_TRUE(echo.contains("sid=42"));
    EXPECT_TRUE(echo.endsWith("\n\npayload"));

    // Stored cookies are found by host and name; another host sees none, and clearCookies empties
    // the session.
    EXPECT_EQ(m_session.cookieText(url("/any"), "sid"), QByteArray("sid=42"));
    EXPECT_TRUE(m_session.cookieText(QStringLiteral("http://other.example/")).isEmpty());
    m_session.clearCookies();
    EXPECT_TRUE(m_session.cookieText(url("/")).isEmpty());
}

} // namespace
