/*
 * Tests WebBrowser against a DemoServer started fresh for each test, and against CannedServer for
 * fixed raw answers. Each test navigates and then spins the Qt event loop until ReadyState reaches
 * complete. It then checks the document, the failure flag and the bound that ended the load.
 * Callbacks set with setPump run during a load, and tests use them to Stop or Navigate mid-load.
 * setStopCheck and the size, rate and deadline limits decide how a load ends, and every failed
 * load is expected to complete with an error page rather than hang.
 */
#include "web/webbrowser.h"

#include "net/cannedserver.h"
#include "demoserver.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace web;

namespace {

class WebBrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // ASSERT in SetUp aborts the test, so no test body runs without a listening server.
        ASSERT_TRUE(m_server.start());
        m_root = QString::fromStdString(m_server.root());
        // The default pump lets queued Qt events run each time the browser calls it.
        m_browser.setPump([] { QCoreApplication::processEvents(); });
    }

    // The crawl's wait: poll the ready state, pumping between polls.
    void load(const QString &url)
    {
        m_browser.Navigate(url);
        // If ReadyState never reaches complete this loop spins forever, so every test relies on
        // each load, failed ones included, ending at READYSTATE_COMPLETE.
        while (m_browser.ReadyState() != WebBrowser::READYSTATE_COMPLETE)
            QCoreApplication::processEvents();
    }

    demosite::DemoServer m_server;
    QString m_root;
    WebBrowser m_browser;
};

// The same sample text is served under three charset labels, and each body must contain it; the
// two gb labels both arrive as GBK bytes.
TEST_F(WebBrowserTest, LoadsAndDecodesByTheHttpCharset)
{
    // Before any navigation the browser reports uninitialized.
    EXPECT_EQ(m_browser.ReadyState(), WebBrowser::READYSTATE_UNINITIALIZED);
    int completed = 0;
    QObject::connect(&m_browser, &WebBrowser::DocumentComplete, [&] { ++completed; });
    const QString sample = QString::fromStdString(demosite::sampleChineseText());
    for (const char *charset : {"gb2312", "gbk", "utf-8"}) {
        load(m_root + QStringLiteral("/text/page?charset=") + QLatin1String(charset));
        // bodyHtmlText is markup, so the sample is looked for in its HTML-escaped form.
        EXPECT_TRUE(m_browser.Document().bodyHtmlText().contains(sample.toHtmlEscaped())) << charset;
        EXPECT_FALSE(m_browser.loadFailed());
    }
    // One DocumentComplete per load: three loads must give exactly three signals, with none
    // missing or repeated.
    EXPECT_EQ(completed, 3);
    m_browser.setSilent(true);
    EXPECT_TRUE(m_browser.Silent());
}

// Four kinds of failure: a port that no longer listens, a 404, a 500 and an unknown scheme. Each
// must complete with the error page title, set loadFailed, and contain no link a crawl could
// follow.
TEST_F(WebBrowserTest, UnloadableAddressesCompleteWithAnErrorPage)
{
    // A second server is started and stopped only to obtain an address whose port was just closed.
    demosite::DemoServer gone;
    ASSERT_TRUE(gone.start());
    const QString goneRoot = QString::fromStdString(gone.root());
    gone.stop();
    const QString addresses[] = {goneRoot + QStringLiteral("/Code/VB/"),
                                 m_root + QStringLiteral("/files/missing.html?status=404"),
                                 m_root + QStringLiteral("/files/broken.html?status=500"),
                                 QStringLiteral("notascheme://x")};
    for (const QString &address : addresses) {
        load(address);
        const HtmlDocument &doc = m_browser.Document();
        EXPECT_EQ(doc.Title(), QStringLiteral(u"无法显示网页")) << address.toStdString();
        EXPECT_TRUE(m_browser.loadFailed());
        for (qsizetype i = 0; i < doc.All().Length(); ++i)
            EXPECT_FALSE(doc.All().Item(i).isLink());
    }
}

// slow.html with stall_after=100 sends 100 bytes and then holds the connection open, so only the
// stop check can end this load; finishing under 3 s shows the check is consulted during the wait.
TEST_F(WebBrowserTest, StopCheckEndsAStalledLoadAtOnce)
{
    QElapsedTimer clock;
    clock.start();
    m_browser.setStopCheck([&] { return clock.elapsed() > 300; });
    load(m_root + QStringLiteral("/files/slow.html?size=100000&stall_after=100&type=text/html"));
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(m_browser.Document().Title(), QStringLiteral(u"无法显示网页"));
}

// Stop called from inside the pump must still leave the load complete, and must not stop the
// navigation that follows.
TEST_F(WebBrowserTest, StopFromThePumpEndsTheLoad)
{
    QElapsedTimer clock;
    clock.start();
    m_browser.setPump([&] {
        if (clock.elapsed() > 300)
            m_browser.Stop();
    });
    load(m_root + QStringLiteral("/files/slow.html?size=100000&stall_after=100&type=text/html"));
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(m_browser.ReadyState(), WebBrowser::READYSTATE_COMPLETE);

    // The next navigation loads normally again.
    m_browser.setPump({});
    load(m_root + QStringLiteral("/text/page?charset=utf-8"));
    EXPECT_NE(m_browser.Document().Title(), QStringLiteral(u"无法显示网页"));
}

// redirect=2 is answered with a redirect to redirect=1, then to redirect=0, which serves the file.
// LocationURL must show the final address, while the base path stays /files/a.html because only
// the query changed.
TEST_F(WebBrowserTest, LinksResolveAgainstTheAddressAfterRedirects)
{
    load(m_root + QStringLiteral("/files/a.html?redirect=2&size=10&type=text/html"));
    EXPECT_TRUE(m_browser.LocationURL().contains(QLatin1String("redirect=0")))
        << m_browser.LocationURL().toStdString();
    EXPECT_EQ(m_browser.Document().baseUrl().path(), QStringLiteral("/files/a.html"));
}

// The pump starts a second navigation once, while the stalled first load is in progress. load()
// returns only when the newer page completes, so the location must be the second address.
TEST_F(WebBrowserTest, NavigatingFromInsideALoadLeavesThePageToTheNewerOne)
{
    bool navigated = false;
    m_browser.setPump([&] {
        if (!navigated) {
            navigated = true;
            m_browser.Navigate(m_root + QStringLiteral("/text/second?charset=utf-8"));
        }
    });
    load(m_root + QStringLiteral("/files/slow.html?size=100000&stall_after=100&type=text/html"));
    EXPECT_TRUE(navigated);
    EXPECT_TRUE(m_browser.LocationURL().contains(QLatin1String("/text/second"))) << m_browser.LocationURL().toStdString();
}

// Each case gives an address, whether the load must fail, which bound must end it, and text the
// resulting body must contain.
TEST_F(WebBrowserTest, AnswersPastTheBoundsOrThatAreNoPageFailWithTheirReason)
{
    // The explicit length carries the string past its embedded zero byte, where constructing from
    // a plain C string would stop.
    const std::string archive("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\nRar!\x1a\x07\x00 package bytes", 60);
    // CannedServer answers every request with this raw reply: labelled text/html, but its body is
    // not a page.
    CannedServer labelledPage(archive);
    const QString file = m_root + QStringLiteral("/files/p.html?type=text/html&size=");
    // Worked cases: 5000 bytes exceeds the limit through the announced length, and nolength=1
    // exceeds it while reading. 200 bytes sent 2 per 500 ms is about 4 bytes/s, under the 1024
    // minimum rate. 4000 bytes in 100-byte chunks at 50 ms each needs about 2 s, past the 400 ms
    // deadline.
    const struct {
        QString address;
        bool failed;
        net::Bound bound;
        const char *reason;
    } cases[] = {
        {file + "4096", false, net::Bound::None, ""},
        {file + "5000", true, net::Bound::PageSize, "larger than 4096 bytes"},            // announced
        {file + "100000&nolength=1", true, net::Bound::PageSize, "larger than 4096 bytes"}, // grows past
        {m_root + QStringLiteral("/files/x.rar?size=3000"), true, net::Bound::None, "Not a web page"},
        {QString::fromStdString(labelledPage.root()) + "/x.rar", true, net::Bound::None, "archive"},
        {file + "200&chunk=2&delay_ms=500", true, net::Bound::SlowBody, ""},
        {file + "4000&chunk=100&delay_ms=50", true, net::Bound::Deadline, ""},
    };
    // 4096 is the limit the first case meets exactly and must still pass.
    m_browser.setMaxPageBytes(4096);
    for (const auto &c : cases) {
        // The deadline case is fast enough for the minimum rate; the trickle is not, and has
        // no deadline to meet first on a busy machine.
        m_browser.setMinBodyRate(c.bound == net::Bound::SlowBody ? 1024 : 1, 300);
        m_browser.setDeadline(c.bound == net::Bound::SlowBody ? 0 : 400);
        QElapsedTimer clock;
        clock.start();
        load(c.address);
        // Every case, including the stalled and trickling ones, must finish well inside 5 s.
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_EQ(m_browser.loadFailed(), c.failed) << c.address.toStdString();
        EXPECT_EQ(m_browser.loadBound(), c.bound) << c.address.toStdString();
        EXPECT_TRUE(m_browser.Document().bodyHtmlText().contains(QLatin1String(c.reason))) << c.address.toStdString();
    }
}

// The stop is issued once parsing() first reports true, and must take effect within 500 ms while a
// 15 MB page is being parsed.
TEST_F(WebBrowserTest, StopTakesEffectWhileALargePageIsParsed)
{
    // About 15 MB of links: parsing it takes well over the time the stop is given.
    std::string page = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html><body>";
    // Lines are appended until the text reaches 15,000,000 bytes.
    while (page.size() < 15 * 1000 * 1000)
        page += "<p><a href='r.html' title='t'>resource</a> <b>x</b> <i>y</i></p>\n";
    CannedServer server(page);
    QElapsedTimer sinceStop;
    m_browser.setPump([&] {
        QCoreApplication::processEvents();
        // The stop comes once the whole page has arrived, that is, while it is parsed.
        if (!sinceStop.isValid() && m_browser.parsing()) {
            sinceStop.start();
            m_browser.Stop();
        }
    });
    load(QString::fromStdString(server.root()) + "/big.html");
    // If parsing() never reported true, no stop was sent and the timing below would prove nothing.
    ASSERT_TRUE(sinceStop.isValid());
    EXPECT_LT(sinceStop.elapsed(), 500);
    EXPECT_TRUE(m_browser.loadFailed());
    EXPECT_TRUE(m_browser.Document().bodyHtmlText().contains(QLatin1String("stopped")));
}

} // namespace
