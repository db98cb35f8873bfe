/*
 * Tests a ForWebs window against a demo site server that is started once per test suite and shared
 * through a static pointer. Each test builds a window from a control factory that SetUp fills with
 * the window controls. It navigates the window, then runs its modal loop through showUntilPage
 * until pageShown has fired the wanted number of times. The checks compare the caption, the view's
 * text and the images held by its document with the site model's resources and with the bytes a
 * plain GET returns. A parameterized suite checks where the view sits at several window sizes.
 */
#include "app/forwebs.h"
#include "app/pageview.h"
#include "app/windowcontrols.h"
#include "demoserver.h"
#include "net/httprequest.h"
#include "net/httpsession.h"
#include "support/testsupport.h"
#include "ui/form/controlfactory.h"

#include <gtest/gtest.h>

// Lets gtest print a mismatched QRect as its four numbers, since the margin cases compare view
// geometries.
inline void PrintTo(const QRect &r, std::ostream *os)
{
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

namespace {

class ForWebsTest : public ::testing::Test
{
protected:
    // Runs once before the suite's first test, and the same server then answers every test of that
    // suite; ForWebsMargins runs it again as a suite of its own.
    static void SetUpTestSuite()
    {
        s_server = new demosite::DemoServer;
        ASSERT_TRUE(s_server->start());
    }
    static void TearDownTestSuite()
    {
        // The pointer is reset so nothing after the suite sees a deleted server.
        delete s_server;
        s_server = nullptr;
    }

    // The fixture is rebuilt for each test, so each test gets a fresh factory, and the window
    // controls must be registered in it before a ForWebs is built from it.
    void SetUp() override { app::registerWindowControls(m_factory); }

    // Page addresses are made by appending a site path that begins with '/' to this root.
    static QString root() { return QString::fromStdString(s_server->root()); }
    static const demosite::ResourceInfo &firstResource()
    {
        // The tests use the first VB resource for its page, image and package paths; front() needs
        // the site to list at least one.
        return s_server->site().resources("VB").front();
    }

    // Shows the window modally, as the main window does, until a page has been shown (or a
    // time limit passed), then closes it.
    void showUntilPage(app::ForWebs &window, int pages = 1)
    {
        // Waits by counting pageShown signals, so a caller expecting several pages passes that
        // count.
        int shown = 0;
        auto conn = QObject::connect(&window, &app::ForWebs::pageShown, &window, [&] {
            // The close is posted with a zero delay so it runs from the event loop after the
            // signal handler returns, which then ends exec().
            if (++shown == pages)
                QTimer::singleShot(0, &window, [&] { window.close(); });
        });
        // If a page never arrives, the window closes after ten seconds and the assertion below
        // reports the short count, so the test cannot hang.
        QTimer::singleShot(10000, &window, [&] { window.close(); });
        window.exec();
        // The lambda holds a reference to the local counter, so it is disconnected before that
        // counter goes out of scope.
        QObject::disconnect(conn);
        ASSERT_EQ(shown, pages);
    }

    // The bytes the site serves at url, by a plain GET.
    static QByteArray get(const QUrl &url)
    {
        net::HttpSession session;
        net::HttpRequest request(session);
        request.setUrl(url.toString());
        QByteArray body;
        // A failure to start, a failure to get headers and any status other than 200 all give an
        // empty array, which QImage::fromData turns into a null image.
        if (!request.start() || !request.waitHeaders() || request.status() != 200)
            return body;
        char chunk[16 * 1024];
        // Reads 16 KiB at a time until read returns zero or a negative value.
        for (qint64 n; (n = request.read(chunk, sizeof chunk)) > 0;)
            body.append(chunk, n);
        return body;
    }

    static demosite::DemoServer *s_server;
    form::ControlFactory m_factory;
};

demosite::DemoServer *ForWebsTest::s_server = nullptr;

TEST_F(ForWebsTest, ShowsAResourcePageWithItsTitleAsCaptionAndItsImage)
{
    app::ForWebs window(m_factory);
    // Before any navigation the caption is the form's design name.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Form1"));
    const QString page = root() + QString::fromStdString(firstResource().pagePath);
    window.Navigate(page);
    showUntilPage(window);

    // Once the page is shown, the caption follows the document's title, which begins with the
    // resource title.
    EXPECT_EQ(window.windowTitle(), window.WebBrowser1().Document().Title());
    EXPECT_TRUE(window.windowTitle().startsWith(QString::fromStdString(firstResource().title)))
        << window.windowTitle().toStdString();
    EXPECT_TRUE(window.view()->toPlainText().contains(QString::fromStdString(firstResource().title)));

    // The preview image came through the HTTP layer and is part of the shown document.
    const QUrl image(root() + QString::fromStdString(firstResource().imagePath));
    // Looks the image up under the same absolute address the page refers to, so this is the copy
    // the document loaded, not a new request.
    const QVariant resource = window.view()->document()->resource(QTextDocument::ImageResource, image);
    // The document keeps the picture it decoded from those bytes.
    const QImage served = QImage::fromData(get(image));
    ASSERT_FALSE(served.isNull());
    QImage shown;
    // The document may hold the picture as a QPixmap, a QImage or raw bytes; each is turned into a
    // QImage, and any other type leaves it null so that the assertion names the type.
    if (resource.typeId() == QMetaType::QPixmap)
        shown = resource.value<QPixmap>().toImage();
    else if (resource.typeId() == QMetaType::QImage)
        shown = resource.value<QImage>();
    else if (resource.typeId() == QMetaType::QByteArray)
        shown = QImage::fromData(resource.toByteArray());
    ASSERT_FALSE(shown.isNull()) << resource.typeName();
    // Both images are converted to ARGB32 so the pixels are compared whatever format each decode
    // chose.
    EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32), served.convertToFormat(QImage::Format_ARGB32));

    // The screenshot is saved under the build folder for a person to look at; whether the save
    // succeeds is not checked.
    const QImage shot = window.grab().toImage();
    QDir().mkpath(testsupport::buildDir() + QStringLiteral("/screenshots/app"));
    shot.save(testsupport::buildDir() + QStringLiteral("/screenshots/app/forwebs-resource-page.png"));
}

TEST_F(ForWebsTest, APackageLinkShowsAShortErrorPageAndIsNeverParsed)
{
    app::ForWebs window(m_factory);
    // The package address serves archive bytes, not HTML.
    window.Navigate(root() + QString::fromStdString(firstResource().packagePath));
    showUntilPage(window);
    // The browser reports a failed load and shows its fixed error caption. Fewer than 300
    // characters of text means the package bytes were never rendered as a page.
    EXPECT_TRUE(window.WebBrowser1().loadFailed());
    EXPECT_EQ(window.windowTitle(), QStringLiteral(u"无法显示网页"));
    EXPECT_LT(window.view()->toPlainText().size(), 300);
}

TEST_F(ForWebsTest, ALinkAskingForANewWindowLoadsInTheSameWindow)
{
    // The listing page links its resources with target="_blank".
    app::ForWebs window(m_factory);
    // The caption of this listing page is kept so the two pages can be told apart later.
    window.Navigate(root() + QStringLiteral("/Code/VB/"));
    showUntilPage(window);
    const QString listingCaption = window.windowTitle();

    QString target;
    // Records the frame name the view reports for a clicked link; the connection has no context
    // object, so it lives as long as the view.
    QObject::connect(window.view(), &app::PageView::linkClicked,
                     [&](const QUrl &, const QString &frame) { target = frame; });
    // Emitting anchorClicked with the resource's site path plays a click on that link, whose
    // target is _blank.
    emit window.view()->anchorClicked(QUrl(QString::fromStdString(firstResource().pagePath)));
    EXPECT_EQ(target, QStringLiteral("_blank"));
    // The link still loads in this window: the caption changes to the resource's title, and the
    // document's address is the absolute page address.
    showUntilPage(window);
    EXPECT_NE(window.windowTitle(), listingCaption);
    EXPECT_TRUE(window.windowTitle().startsWith(QString::fromStdString(firstResource().title)));
    EXPECT_EQ(window.WebBrowser1().Document().url(), root() + QString::fromStdString(firstResource().pagePath));

    // The request itself: handled here, no window of its own.
    bool processed = false;
    // Calls the new-window handler directly with the listing address. It sets processed to true
    // and navigates this window, as the listing caption coming back on the next page shows.
    window.Web_V1_NewWindow(root() + QStringLiteral("/Code/VB/"), 0, QStringLiteral("_blank"), QByteArray(),
                            QString(), processed);
    EXPECT_TRUE(processed);
    showUntilPage(window);
    EXPECT_EQ(window.windowTitle(), listingCaption);
}

TEST_F(ForWebsTest, AnEmptyAddressShowsAnEmptyPage)
{
    app::ForWebs window(m_factory);
    // An empty address gives an empty view at once, without any pageShown, so nothing is waited
    // for here.
    window.Navigate(QString());
    EXPECT_TRUE(window.view()->toPlainText().isEmpty());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Form1"));
}

// One window size and the view geometry expected for it.
struct MarginCase
{
    int width, height;    // window, pixels
    QRect view;           // at 15 twips per pixel
};

// Names a case in failure messages by its window size only.
void PrintTo(const MarginCase &c, std::ostream *os)
{
    *os << "window " << c.width << "x" << c.height;
}

// Combines the fixture's server and factory with one MarginCase per instance.
class ForWebsMargins : public ForWebsTest, public ::testing::WithParamInterface<MarginCase>
{
};

TEST_P(ForWebsMargins, TheViewKeepsItsMarginsAndNeverANegativeSize)
{
    app::ForWebs window(m_factory);
    // The window is shown before it is resized. If it did not take the exact size, the geometry
    // check would mean nothing, hence the ASSERT.
    window.show();
    window.resize(GetParam().width, GetParam().height);
    ASSERT_EQ(window.size(), QSize(GetParam().width, GetParam().height));
    EXPECT_EQ(window.view()->geometry(), GetParam().view);
}

// In each case the view starts at (9, 40) and leaves 12 pixels on the right and 10 at the bottom:
// 1068 - 9 - 12 = 1047 and 663 - 40 - 10 = 613. A 15 x 30 window would give 15 - 21 = -6 and 30 -
// 50 = -20, and both are clamped to 0.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ForWebsMargins,
    ::testing::Values(MarginCase{1068, 663, QRect(9, 40, 1047, 613)}, // the design size: 15700 x 9200 twips
                      MarginCase{1600, 900, QRect(9, 40, 1579, 850)},
                      MarginCase{15, 30, QRect(9, 40, 0, 0)}),    // smaller than the margins
    [](const ::testing::TestParamInfo<MarginCase> &info) {
        // Instance names such as Window1068x663 use only letters and digits, as gtest requires.
        return "Window" + std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
    });

} // namespace
