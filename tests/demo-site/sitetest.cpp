/*
 * Checks the demo site over real HTTP against the SiteModel that generates it, and checks the
 * model's own profiles and settings. The crawl test decodes each page as GBK, pulls anchors with
 * links() and quoted values with cut(), and compares sub-categories, total text, doubled resource
 * links, images and package downloads with what the model lists. The Site fixture starts a
 * DemoServer before each test and fetches absolute addresses by stripping the server root from
 * them. The SiteModelTest cases build models directly and need no server.
 */
#include "demoserver.h"
#include "rawhttp.h"
#include "sitepages.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringDecoder>

#include <set>

using namespace demosite;

namespace {

// Pages declare gb2312; decoding as GBK, its superset, turns the Chinese labels such as the total
// marker into text the searches below can match.
QString gbk(const std::string &bytes)
{
    QStringDecoder decoder("GBK");
    return decoder.decode(QByteArray::fromStdString(bytes));
}

struct Link {
    QString href; // absolute, as a browser resolves it
    QString title;
};

// The anchors of a page in document order, with the addresses and titles a browser reports.
std::vector<Link> links(const QString &page, const QString &pageUrl, const QString &root)
{
    // The attribute patterns run only on one anchor's attribute text. An anchor without href is
    // skipped, and one without title gets an empty title.
    static const QRegularExpression anchor(QStringLiteral("<a\\s([^>]*)>"));
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    static const QRegularExpression title(QStringLiteral("title=\"([^\"]*)\""));
    // &amp; is replaced last so that &amp;lt; comes out as the text &lt; and not as <.
    auto unescape = [](QString s) {
        return s.replace("&quot;", "\"").replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&");
    };
    std::vector<Link> out;
    for (auto it = anchor.globalMatch(page); it.hasNext();) {
        const QString attributes = it.next().captured(1);
        const auto h = href.match(attributes);
        if (!h.hasMatch())
            continue;
        QString address = unescape(h.captured(1));
        // Only fragments and root-relative paths are made absolute: #top becomes pageUrl#top,
        // /Code/VB/ becomes root/Code/VB/; any other address is kept as written.
        if (address.startsWith('#'))
            address = pageUrl + address;
        else if (address.startsWith('/'))
            address = root + address;
        out.push_back({address, unescape(title.match(attributes).captured(1))});
    }
    return out;
}

// Cuts the text between a marker and the next quote, the way the crawl reads resource pages.
QString cut(const QString &markup, const QString &marker, const QString &start, int skip)
{
    const int m = markup.indexOf(marker);
    if (m < 0)
        return {};
    // The start text is searched from the marker onward and skip steps over it: with src= and skip
    // 5 the value inside the quotes is returned, with http and skip 0 the result keeps its http.
    // Any missing piece gives an empty string.
    const int s = markup.indexOf(start, m);
    if (s < 0)
        return {};
    const int e = markup.indexOf('"', s + skip);
    return e < 0 ? QString() : markup.mid(s + skip, e - s - skip);
}

class Site : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.start());
        m_root = QString::fromStdString(m_server.root());
    }
    rawhttp::Reply fetch(const QString &address) const
    {
        // Drops as many leading characters as the root has, so every address passed here must
        // begin with m_root.
        return rawhttp::get(m_server.port(), address.mid(m_root.size()).toStdString());
    }
    DemoServer m_server;
    QString m_root;
};

// Walks every category the way the crawl does and checks that it finds exactly what the model
// says: sub-categories, total, resources (doubled links counted once), packages and images.
TEST_F(Site, CrawlFindsWhatTheModelDescribes)
{
    const SiteModel &site = m_server.site();
    for (const std::string &category : SiteModel::categories()) {
        SCOPED_TRACE(category);
        const QString cat = QString::fromStdString(category);
        const QString categoryUrl = m_root + "/Code/" + cat + "/";
        const rawhttp::Reply first = fetch(categoryUrl);
        ASSERT_EQ(first.status, 200);
        EXPECT_EQ(first.header("Content-Type"), "text/html; charset=gb2312");
        const QString page = gbk(first.body);
        EXPECT_TRUE(page.contains("charset=gb2312"));

        std::vector<std::pair<QString, QString>> subcategories;
        // A sub-category is a directory link inside the category, not a page or fragment; the
        // right(3) test drops links ending like the category URL itself. Order and titles must
        // match the model's list.
        for (const Link &l : links(page, categoryUrl, m_root))
            if (!l.href.endsWith("html") && l.href.contains(cat) && !l.href.endsWith('#')
                && l.href.right(3) != categoryUrl.right(3) && l.href.endsWith('/'))
                subcategories.push_back({l.title, l.href});
        std::vector<std::pair<QString, QString>> expectedSubcategories;
        for (const SubcategoryInfo &s : site.subcategories(category))
            expectedSubcategories.push_back({QString::fromStdString(s.title), m_root + QString::fromStdString(s.path)});
        EXPECT_EQ(subcategories, expectedSubcategories);

        // 总数： is three QString characters, so p + 3 starts the number, read up to the next tag; no
        // marker gives empty text, which must match an empty totalText.
        const int p = page.indexOf(QStringLiteral("总数："));
        const QString total = p < 0 ? QString() : page.mid(p + 3, page.indexOf('<', p + 3) - p - 3);
        EXPECT_EQ(total.toStdString(), site.totalText(category));

        std::vector<std::pair<QString, QString>> collected, expected;
        QString previous;
        // Probes one page too many when the total is a multiple of ten: 20 resources give 3
        // probes, the third expecting 404 if listingPages is 2.
        const int pages = site.total(category) / 10 + 1;
        for (int n = 1; n <= pages; ++n) {
            const QString url = n == 1 ? categoryUrl : categoryUrl + "index_" + QString::number(n) + ".html";
            const rawhttp::Reply listing = fetch(url);
            EXPECT_EQ(listing.status, n <= site.listingPages(category) ? 200 : 404) << n;
            for (const Link &l : links(gbk(listing.body), url, m_root)) {
                // A resource is collected each time its link repeats the one just before, and
                // previous carries across pages, so a link shown twice in a row counts once, three
                // times counts twice, once never, as collectedTitles expects.
                if (!l.href.endsWith("html") || l.href.contains("index"))
                    continue;
                if (l.href == previous)
                    collected.push_back({l.title, l.href});
                previous = l.href;
            }
        }
        for (const ResourceInfo &r : site.resources(category))
            for (const std::string &title : r.collectedTitles)
                expected.push_back({QString::fromStdString(title), m_root + QString::fromStdString(r.pagePath)});
        EXPECT_EQ(collected, expected);

        for (const ResourceInfo &r : site.resources(category)) {
            SCOPED_TRACE(r.pagePath);
            const rawhttp::Reply resource = fetch(m_root + QString::fromStdString(r.pagePath));
            ASSERT_EQ(resource.status, 200);
            const QString markup = gbk(resource.body);
            // The download address comes from an HTML attribute, so its escaped ampersand is cut
            // back to & before use; the next test shows the escaped form gets 404.
            const QString package = cut(markup, "return OnDownload_Click", "http", 0).remove("amp;");
            const QString image = cut(markup, "SoftimgID", "src=", 5);
            EXPECT_EQ(image.toStdString(), r.imagePath);
            if (!image.isEmpty()) {
                const rawhttp::Reply picture = fetch(m_root + image);
                EXPECT_EQ(picture.status, 200);
                EXPECT_EQ(picture.body, site.imageBytes(r));
            }
            if (r.fault == Fault::NoDownloadLink) {
                EXPECT_TRUE(package.isEmpty());
                continue;
            }
            EXPECT_EQ(package, m_root + QString::fromStdString(r.packagePath));
            rawhttp::Reply file = fetch(package);
            // The redirect is followed once by hand; fetch strips the root from Location, so it
            // must be an absolute address on this server.
            if (r.fault == Fault::RedirectedPackage) {
                EXPECT_EQ(file.status, 302);
                file = fetch(QString::fromStdString(file.header("Location")));
            }
            EXPECT_EQ(file.status, r.fault == Fault::MissingPackage ? 404 : 200);
            if (file.status == 200) {
                ASSERT_EQ(file.body.size(), r.packageSize);
                EXPECT_EQ(static_cast<unsigned char>(file.body.back()), fileByte(r.packageSize - 1));
            }
        }
    }
}

TEST_F(Site, AmpersandKeptInTheAddressIsNotServed)
{
    const ResourceInfo &r = m_server.site().resources("VB").front();
    const std::string kept = "/down.asp?id=" + std::to_string(r.id) + "&amp;sid=1";
    EXPECT_EQ(rawhttp::get(m_server.port(), kept).status, 404);
    EXPECT_EQ(rawhttp::get(m_server.port(), r.packagePath).status, 200);
}

TEST(SiteModelTest, SmallProfileHasTheDocumentedFaults)
{
    // With default settings only PHP carries faults, at even indices 2 to 20, one of each kind.
    const SiteModel site;
    const std::map<int, Fault> none;
    const std::map<int, Fault> phpFaults = {
        {2, Fault::LinkedOnce},     {4, Fault::LinkedThrice},  {6, Fault::NoImage},
        {8, Fault::NoDownloadLink}, {10, Fault::UnsafeTitle},  {12, Fault::DuplicateTitle},
        {14, Fault::NoSubcategory}, {16, Fault::SlowPackage},  {18, Fault::MissingPackage},
        {20, Fault::RedirectedPackage}};
    for (const std::string &category : SiteModel::categories()) {
        SCOPED_TRACE(category);
        const auto &resources = site.resources(category);
        const int subcategories = static_cast<int>(site.subcategories(category).size());
        EXPECT_GE(subcategories, 2);
        EXPECT_LE(subcategories, 4);
        std::map<int, Fault> faults;
        for (const ResourceInfo &r : resources)
            if (r.fault != Fault::None)
                faults[r.index] = r.fault;
        EXPECT_EQ(faults, category == "PHP" ? phpFaults : none);
        if (category == "Book") {
            EXPECT_EQ(resources.size(), 20u);
        } else {
            // Apart from Book's 20, sizes are never a multiple of ten, so the last listing page is
            // partly filled; Book covers full pages.
            EXPECT_GE(resources.size(), 15u);
            EXPECT_LE(resources.size(), 35u);
            EXPECT_NE(resources.size() % 10, 0u);
        }
        EXPECT_EQ(site.totalText(category).empty(), category == "game");
    }
    const auto &php = site.resources("PHP");
    // Index 12 copies title and sub-category of 11, 14 has sub-category -1, 6 no image path, and
    // 10's title holds a slash and a full-width comma.
    EXPECT_EQ(php[12].title, php[11].title);
    EXPECT_EQ(php[12].subcategory, php[11].subcategory);
    EXPECT_EQ(php[14].subcategory, -1);
    EXPECT_EQ(php[6].imagePath, "");
    EXPECT_TRUE(php[10].title.find('/') != std::string::npos && php[10].title.find("，") != std::string::npos);
}

TEST(SiteModelTest, SettingsReplaceTheProfile)
{
    SiteSettings settings;
    // VB becomes 10 resources in one sub-category with faults at 0 and 9; an empty PHP entry
    // leaves PHP without faults.
    settings.categories["VB"] = {10, 1, true, {{0, Fault::MissingPackage}, {9, Fault::LinkedThrice}}};
    settings.categories["PHP"] = {};
    const SiteModel site(settings);
    EXPECT_EQ(site.total("VB"), 10);
    EXPECT_EQ(site.subcategories("VB").size(), 1u);
    EXPECT_EQ(site.resources("VB")[0].fault, Fault::MissingPackage);
    EXPECT_EQ(site.resources("VB")[9].collectedTitles.size(), 2u);
    for (const ResourceInfo &r : site.resources("PHP"))
        EXPECT_EQ(r.fault, Fault::None);

    // The large profile changes categories not named in settings: Java gets 1505 resources on 151
    // pages (1505 / 10 rounded up), while VB keeps its 10.
    settings.profile = "large";
    const SiteModel large(settings);
    EXPECT_EQ(large.total("Java"), 1505);
    EXPECT_EQ(large.listingPages("Java"), 151);
    EXPECT_EQ(large.total("VB"), 10);
}

TEST(SiteModelTest, SameSeedSameSite)
{
    SiteSettings a, b, c;
    c.seed = 2;
    const SiteModel one(a), two(b), other(c);
    const SitePages pagesOne(one), pagesTwo(two), pagesOther(other);
    for (const std::string &category : {std::string("VB"), std::string("Java")}) {
        EXPECT_EQ(pagesOne.listingPage(category, 2), pagesTwo.listingPage(category, 2));
        EXPECT_NE(pagesOne.listingPage(category, 1), pagesOther.listingPage(category, 1));
        const ResourceInfo &r = one.resources(category).back();
        EXPECT_EQ(pagesOne.resourcePage(category, r, "http://h:1"),
                  pagesTwo.resourcePage(category, two.resources(category).back(), "http://h:1"));
        EXPECT_EQ(one.addresses(category), two.addresses(category));
    }
}

} // namespace
