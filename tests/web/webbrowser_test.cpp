#include "web/webbrowser.h"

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
        ASSERT_TRUE(m_server.start());
        m_root = QString::fromStdString(m_server.root());
        m_browser.setPump([] { QCoreApplication::processEvents(); });
    }

    // The crawl's wait: poll the ready state, pumping between polls.
    void load(const QString &url)
    {
        m_browser.Navigate(url);
        while (m_browser.ReadyState() != WebBrowser::READYSTATE_COMPLETE)
            QCoreApplication::processEvents();
    }

    demosite::DemoServer m_server;
    QString m_root;
    WebBrowser m_browser;
};

TEST_F(WebBrowserTest, LoadsAndDecodesByTheHttpCharset)
{
    EXPECT_EQ(m_browser.ReadyState(), WebBrowser::READYSTATE_UNINITIALIZED);
    int completed = 0;
    QObject::connect(&m_browser, &WebBrowser::DocumentComplete, [&] { ++completed; });
    const QString sample = QString::fromStdString(demosite::sampleChineseText());
    for (const char *charset : {"gb2312", "gbk", "utf-8"}) {
        load(m_root + QStringLiteral("/text/page?charset=") + QLatin1String(charset));
        EXPECT_TRUE(m_browser.Document().bodyHtmlText().contains(sample.toHtmlEscaped())) << charset;
        EXPECT_FALSE(m_browser.loadFailed());
    }
    EXPECT_EQ(completed, 3);
    m_browser.setSilent(true);
    EXPECT_TRUE(m_browser.Silent());
}

TEST_F(WebBrowserTest, UnloadableAddressesCompleteWithAnErrorPage)
{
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

TEST_F(WebBrowserTest, StopCheckEndsAStalledLoadAtOnce)
{
    QElapsedTimer clock;
    clock.start();
    m_browser.setStopCheck([&] { return clock.elapsed() > 300; });
    load(m_root + QStringLiteral("/files/slow.html?size=100000&stall_after=100&type=text/html"));
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(m_browser.Document().Title(), QStringLiteral(u"无法显示网页"));
}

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

TEST_F(WebBrowserTest, LinksResolveAgainstTheAddressAfterRedirects)
{
    load(m_root + QStringLiteral("/files/a.html?redirect=2&size=10&type=text/html"));
    EXPECT_TRUE(m_browser.LocationURL().contains(QLatin1String("redirect=0")))
        << m_browser.LocationURL().toStdString();
    EXPECT_EQ(m_browser.Document().baseUrl().path(), QStringLiteral("/files/a.html"));
}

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

} // namespace
