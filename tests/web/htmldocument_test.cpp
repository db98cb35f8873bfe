/*
 * Tests the web page layer. HtmlDocument parses markup into a flat list of elements in document
 * order and resolves link addresses against a base. It also serializes the body and reads the
 * title. capNesting flattens markup that nests deeper than a cap, so parsing stays shallow. The
 * last group tests charset detection from the Content-Type header and meta tags and page decoding.
 * There, the fast GBK-to-UTF-8 path must give byte for byte what the general decoder gives.
 */
#include "web/htmldocument.h"
#include "web/nestingcap.h"

#include "net/bounds.h"
#include "web/pagecharset.h"
#include "net/charsets.h"

#include "support/testsupport.h"

#include <QStringEncoder>
#include <QThread>

#include <memory>

#include <gtest/gtest.h>

using namespace web;

namespace {

// The list includes the HTML, HEAD and BODY elements the parser adds; names come in upper case,
// custom tags included.
TEST(HtmlDocument, ElementsInDocumentOrderWithUpperCaseNames)
{
    const HtmlDocument doc(QStringLiteral("<p>a<a href='x.html'>b</a><custom-tag><span></span></custom-tag></p><img src=y>"),
                           QStringLiteral("http://s/Code/VB/"));
    QStringList names;
    for (qsizetype i = 0; i < doc.All().Length(); ++i)
        names << doc.All().Item(i).TagName();
    EXPECT_EQ(names.join(QLatin1Char(' ')), QStringLiteral("HTML HEAD BODY P A CUSTOM-TAG SPAN IMG"));
    // Index 4 is the A element, which counts as a link; the P at index 3 does not.
    EXPECT_TRUE(doc.All().Item(4).isLink());
    EXPECT_FALSE(doc.All().Item(3).isLink());
}

TEST(HtmlDocument, LinkAddressesAreAbsoluteAndTitlesAsWritten)
{
    const HtmlDocument doc(QStringLiteral(u"<a href='Data/'>1</a><a href=\"/Code/PHP/\" title=\"数据 &amp; 库\">2</a>"
                                          u"<a href='http://other:81/x?a=1&amp;b=2'>3</a><a href='#'>4</a>"
                                          u"<a>5</a><a href=' 12.html '>6</a><a href='../up.html'>7</a>"
                                          u"<a href='子类/'>8</a>"),
                           QStringLiteral("http://s:8680/Code/VB/"));
    const auto &all = doc.All();
    QStringList hrefs;
    QStringList titles;
    for (qsizetype i = 0; i < all.Length(); ++i) {
        if (all.Item(i).TagName() == QLatin1String("A")) {
            hrefs << all.Item(i).href();
            titles << all.Item(i).Title();
        }
    }
    // Addresses are resolved against the base: spaces around an href are dropped, "../" climbs one
    // level, and non-ASCII path text is percent-encoded as UTF-8.
    const QStringList expected = {
        QStringLiteral("http://s:8680/Code/VB/Data/"),
        QStringLiteral("http://s:8680/Code/PHP/"),
        QStringLiteral("http://other:81/x?a=1&b=2"),
        QStringLiteral("http://s:8680/Code/VB/#"),   // an empty fragment keeps its "#"
        QString(),                                    // no href
        QStringLiteral("http://s:8680/Code/VB/12.html"),
        QStringLiteral("http://s:8680/Code/up.html"),
        QStringLiteral("http://s:8680/Code/VB/%E5%AD%90%E7%B1%BB/"),
    };
    EXPECT_EQ(hrefs, expected);
    // Entities in a title are decoded; an A without a title gives an empty string.
    EXPECT_EQ(titles.at(1), QStringLiteral(u"数据 & 库"));
    EXPECT_EQ(titles.at(0), QString());
}

// Every link resolves to what QUrl gives for it, also the plain paths and plain absolute
// addresses that are resolved without QUrl, and the near misses of those forms.
TEST(HtmlDocument, LinkAddressesMatchQUrlResolution)
{
    const QStringList hrefs = {
        QStringLiteral("/Code/VB/Vote/200163.html"), QStringLiteral("/"), QStringLiteral("/a//b"),
        QStringLiteral("/a/./b"), QStringLiteral("/a/../b"), QStringLiteral("/."), QStringLiteral("/.."),
        QStringLiteral("/a/.."), QStringLiteral("/.x/..y/~u/a-b_c.d"), QStringLiteral("/a b"),
        QStringLiteral("/%41"), QStringLiteral("/A?b=1"), QStringLiteral(u"/子类/"), QStringLiteral("//other/x"),
        QStringLiteral("http://www.friend1.example/"), QStringLiteral("http://www.friend1.example"),
        QStringLiteral("http://WWW.Example.com/"), QStringLiteral("http://xn--fiqs8s.example/"),
        QStringLiteral("http://1.2.3/"), QStringLiteral("http://0x7f.1/"), QStringLiteral("http://127.0.0.1/"),
        QStringLiteral("http://a..b/"), QStringLiteral("http://a.example./"), QStringLiteral("http://-a.example/"),
        QStringLiteral("http://a.example:80/"), QStringLiteral("http://a.example/x/../y"),
        QStringLiteral("http://a.example/~u/a.html"), QStringLiteral("http://a.9b/"), QStringLiteral("HTTP://a.example/"),
    };
    // The bases include a userinfo base, an empty one and two that are not usable hierarchical
    // bases, so every branch of the expected value below is used.
    for (const QString &base : {QStringLiteral("http://Site.Example:8080/Code/VB/index_2.html"),
                                QStringLiteral("https://s/"), QStringLiteral("http://u:p@s"), QString(),
                                QStringLiteral("about:blank"), QStringLiteral("file:///tmp/page.html")}) {
        QString markup;
        for (const QString &href : hrefs)
            markup += QStringLiteral("<a href=\"") + href.toHtmlEscaped() + QStringLiteral("\">x</a>");
        const HtmlDocument doc(markup, base);
        QStringList links;
        for (qsizetype i = 0; i < doc.All().Length(); ++i) {
            if (doc.All().Item(i).isLink())
                links << doc.All().Item(i).href();
        }
        // Every href must give exactly one link; a dropped or extra one would misalign the pairs
        // compared below.
        ASSERT_EQ(links.size(), hrefs.size());
        const QUrl baseUrl(base);
        for (qsizetype i = 0; i < hrefs.size(); ++i) {
            const QUrl relative(hrefs[i]);
            // An href QUrl rejects is kept as written, with no usable base the href alone is fully
            // encoded, and otherwise it is resolved against the base.
            const QString expected = !relative.isValid() ? hrefs[i]
                : (!baseUrl.isValid() || baseUrl.isEmpty()) ? relative.toString(QUrl::FullyEncoded)
                                                            : baseUrl.resolved(relative).toString(QUrl::FullyEncoded);
            EXPECT_EQ(links[i], expected) << "href " << hrefs[i].toStdString() << " base " << base.toStdString();
        }
    }
}

TEST(HtmlDocument, BaseElementSetsTheBaseAddress)
{
    struct Case { const char *head; const char *href; };
    // The first base element with an href wins, and one without an href changes nothing.
    const Case cases[] = {
        {"<base href='/Code/Java/'>", "http://s/Code/Java/a.html"},
        {"<base target=_blank><base href='/Code/Java/'>", "http://s/Code/Java/a.html"}, // the first with an href
        {"<base href='/Code/Java/'><base href='/Code/VB/'>", "http://s/Code/Java/a.html"},
        {"<base target=_blank>", "http://s/elsewhere/a.html"},
    };
    for (const Case &c : cases) {
        const HtmlDocument doc(QStringLiteral("<html><head>%1</head><body><a href='a.html'>x</a></body></html>")
                                   .arg(QLatin1String(c.head)),
                               QStringLiteral("http://s/elsewhere/page.html"));
        // The A is the last element in the list.
        EXPECT_EQ(doc.All().Item(doc.All().Length() - 1).href(), QLatin1String(c.href)) << c.head;
    }
}

TEST(HtmlDocument, DeeplyNestedPagesDoNotExhaustTheStack)
{
    // On a small stack, a walk that recursed once per level would overflow it.
    constexpr int kDepth = 10000;
    // The 10000 divs are never closed, so each opens one more level.
    QString page = QStringLiteral("<title>deep</title>") + QStringLiteral("<div>").repeated(kDepth)
        + QStringLiteral("<a href='r.html' title='t'>x</a>");
    QString body;
    QString title;
    QString href;
    qsizetype elements = 0;
    // Parsed on a thread with a 256 KiB stack, so a walk that recursed once per level would
    // overflow it.
    std::unique_ptr<QThread> thread(QThread::create([&] {
        const HtmlDocument doc(page, QStringLiteral("http://s/Code/VB/"));
        body = doc.bodyHtmlText();
        title = doc.Title();
        elements = doc.All().Length();
        href = doc.All().Item(elements - 1).href();
    }));
    thread->setStackSize(256 * 1024);
    thread->start();
    ASSERT_TRUE(thread->wait(30000));
    EXPECT_EQ(title, QStringLiteral("deep"));
    // 4 + 10000 + 1 = 10005 elements.
    EXPECT_EQ(elements, 4 + kDepth + 1); // HTML HEAD TITLE BODY, the divs, the link
    EXPECT_EQ(href, QStringLiteral("http://s/Code/VB/r.html"));
    // Past the depth cap the divs are siblings; none is lost.
    EXPECT_EQ(body.count(QStringLiteral("<div>")), kDepth);
    EXPECT_EQ(body.count(QStringLiteral("</div>")), kDepth);
    EXPECT_TRUE(body.contains(QStringLiteral("<a href=\"r.html\" title=\"t\">x</a>")));
}

// Deepest nesting of the elements in markup made of start and end tags only.
int maxDepth(const std::string &html)
{
    int depth = 0;
    int deepest = 0;
    // Each "<" opens a level unless followed by "/", which closes one; "<b><i></i></b>" goes 1, 2,
    // 1, 0 for a deepest of 2. Comments or void tags would skew the count.
    for (size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
        depth += html[at + 1] == '/' ? -1 : 1;
        deepest = std::max(deepest, depth);
    }
    return deepest;
}

TEST(NestingCap, DeepPagesBuildAShallowTreeWithEveryElement)
{
    // 1.5 MB of nested divs: quadratic in the parser without the cap.
    constexpr int kDepth = 300000;
    std::string page = "<a href='first.html'>f</a>";
    for (int i = 0; i < kDepth; ++i)
        page += "<div>";
    page += "<a href='deep.html'>d</a>";
    for (int i = 0; i < kDepth; ++i)
        page += "</div>";
    // The cap is checked on a copy, while the document below parses the original, uncapped page.
    std::string capped = page;
    // It returns true when it changed the markup; the untouched cases below return false.
    EXPECT_TRUE(web::capNesting(capped, net::kMaxTreeDepth));
    EXPECT_LE(maxDepth(capped), net::kMaxTreeDepth);

    const HtmlDocument doc(std::move(page), QStringLiteral("http://s/"));
    // The first link sits right after HTML HEAD BODY at index 3; the deep link is last.
    EXPECT_EQ(doc.All().Length(), 3 + 1 + kDepth + 1); // HTML HEAD BODY, the links, the divs
    EXPECT_EQ(doc.All().Item(3).href(), QStringLiteral("http://s/first.html"));
    EXPECT_EQ(doc.All().Item(doc.All().Length() - 1).href(), QStringLiteral("http://s/deep.html"));
}

TEST(NestingCap, PagesWithinTheDepthAndTagsThatOpenNothingAreLeftAlone)
{
    // 2000 repeats keep the depth low only if p, li and td end at the next of their kind, void
    // tags open nothing, and comment text is not read as tags.
    const std::string many = [] {
        std::string text;
        for (int i = 0; i < 2000; ++i) // each closed, or ended by the next of its kind
            text += "<p>a<li>b<td>c<br><img src=x><input><span>d</span><!-- <div> --><div/>e</div>";
        return text;
    }();
    // A ">" inside a quoted attribute, script, textarea and style text, and attribute values
    // holding "<div>" must not count as tags.
    const std::string cases[] = {
        many,
        std::string("<div title='>'>") + "<script>" + std::string(3000, ' ') + "<div><div><div></script></div>",
        R"(<textarea><div><div></textarea><style><b></style><div a="<div>" b=<div>x</div>)",
    };
    for (const std::string &page : cases) {
        std::string capped = page;
        // A cap of 4 leaves each of these pages untouched.
        EXPECT_FALSE(web::capNesting(capped, 4)) << page.substr(0, 80);
        EXPECT_EQ(capped, page);
    }

    // Just past the depth: the deepest element is closed first, its own end tag dropped.
    std::string over = "<b><i><u>x</u></i></b>";
    EXPECT_TRUE(web::capNesting(over, 2));
    EXPECT_EQ(over, "<b><i></i><u>x</u></b>");
}

TEST(HtmlDocument, BodyMarkupQuotesEveryAttributeAndEscapesAmpersands)
{
    const QString page = QStringLiteral(
        u"<html><head><title> Res  页 </title></head><body>"
        u"<p class=x>资源总数：1500</p>"
        u"<a href='#' onclick='return OnDownload_Click(1)' id=dl data-u=\"http://s/d.asp?id=1&amp;t=2\">下载</a>"
        u"<img id=SoftimgID alt='say \"hi\"' src=/up/1.jpg>"
        u"<script>if (a < b && c) {}</script><!-- note -->a &lt; b &amp; c<br>"
        u"</body></html>");
    const HtmlDocument doc(page, QStringLiteral("http://s/Code/VB/Data/1.html"));
    // Title whitespace is trimmed and runs are collapsed: " Res  页 " gives "Res 页".
    EXPECT_EQ(doc.Title(), QStringLiteral(u"Res 页"));
    // Every attribute is double-quoted, a quote inside one becomes &quot;, &amp; stays escaped,
    // and script text and comments pass through as written.
    EXPECT_EQ(doc.bodyHtmlText(),
              QStringLiteral(u"<p class=\"x\">资源总数：1500</p>"
                             u"<a href=\"#\" onclick=\"return OnDownload_Click(1)\" id=\"dl\" data-u=\"http://s/d.asp?id=1&amp;t=2\">下载</a>"
                             u"<img id=\"SoftimgID\" alt=\"say &quot;hi&quot;\" src=\"/up/1.jpg\">"
                             u"<script>if (a < b && c) {}</script><!-- note -->a &lt; b &amp; c<br>"));
}

TEST(HtmlDocument, EmptyDocumentAndPagesWithoutBody)
{
    // A default-built document has no elements, title or body.
    const HtmlDocument empty;
    EXPECT_EQ(empty.All().Length(), 0);
    EXPECT_EQ(empty.Title(), QString());
    EXPECT_EQ(empty.bodyHtmlText(), QString());

    const HtmlDocument frames(QStringLiteral("<html><frameset><frame src=a></frameset></html>"), QStringLiteral("http://s/"));
    // A frameset page has elements but no body, so the body text is empty.
    EXPECT_EQ(frames.bodyHtmlText(), QString());
    EXPECT_GT(frames.All().Length(), 0);
}

TEST(PageCharset, LabelsFromHeaderAndMeta)
{
    struct Case { const char *contentType; const char *page; const char *header; const char *meta; };
    // Labels come back in lower case without quotes; both meta forms are read, and "charset=" in
    // plain text is not.
    const Case cases[] = {
        {"text/html; charset=gb2312", "", "gb2312", ""},
        {"text/html;charset=\"GBK\"", "", "gbk", ""},
        {"text/html", "<meta charset=utf-8>", "", "utf-8"},
        {"text/html", "<META http-equiv='Content-Type' content='text/html; charset=GB2312'>", "", "gb2312"},
        {"", "<meta name=x><meta charset=\"euc-cn\" />", "", "euc-cn"},
        {"", "<p>charset=gbk but not in a meta</p>", "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(charsetFromContentType(c.contentType), QByteArray(c.header)) << c.contentType;
        EXPECT_EQ(charsetFromMeta(c.page), QByteArray(c.meta)) << c.page;
    }
}

TEST(PageCharset, DecodesGbkPagesWhateverTheLabel)
{
    const QString text = QStringLiteral(u"<title>堃镕，下载</title>");
    QStringEncoder gbk("GBK");
    ASSERT_TRUE(gbk.isValid());
    const QByteArray bytes = gbk.encode(text);
    // Decoding order: the header label, then meta, then GBK when the bytes are not valid UTF-8; a
    // UTF-8 BOM beats a GBK header, and the header beats meta.
    EXPECT_EQ(decodePage(bytes, "text/html; charset=gb2312"), text);
    EXPECT_EQ(decodePage(QByteArray("<meta charset=gb2312>") + bytes, "text/html"), QStringLiteral("<meta charset=gb2312>") + text);
    EXPECT_EQ(decodePage(bytes, "text/html"), text); // not UTF-8: read as the site's GBK
    EXPECT_EQ(decodePage(text.toUtf8(), "text/html"), text);
    EXPECT_EQ(decodePage(QByteArray("\xEF\xBB\xBF") + text.toUtf8(), "text/html; charset=gbk"), text); // BOM first
    // The header outranks the meta declaration.
    EXPECT_EQ(decodePage(QByteArray("<meta charset=gbk>") + text.toUtf8(), "text/html; charset=utf-8"),
              QStringLiteral("<meta charset=gbk>") + text);
}

// The page text in UTF-8 for the parser is the decoded text, byte for byte, on the fast GBK
// way and on every other; bytes the fast way does not vouch for go the ICU way.
TEST(PageCharset, Utf8TextIsTheDecodedTextWhicheverWay)
{
    QStringEncoder gbk("GBK");
    ASSERT_TRUE(gbk.isValid());
    const QByteArray chinese = gbk.encode(QStringLiteral(u"<title>堃镕，下载</title>"));
    const struct {
        QByteArray page;
        QByteArray contentType;
    } cases[] = {
        {chinese, "text/html; charset=gb2312"},
        {chinese, "text/html; charset=GBK"},
        {chinese, "text/html"}, // no label, not UTF-8: GBK
        {QByteArray("<meta charset=x-gbk>") + chinese, "text/html"},
        {QByteArray(), "text/html; charset=gb2312"},
        {QByteArray("plain ascii\n\0x", 14), "text/html; charset=gb2312"},
        {chinese + "\xB0", "text/html; charset=gb2312"},     // a lead byte at the end
        {chinese + QByteArray("\x80"), "text/html; charset=gb2312"}, // the euro sign, one byte
        {QByteArray("a\x80" "b"), "text/html; charset=gb2312"}, // a single byte above ASCII
        {QByteArray("a\xFF" "b"), "text/html; charset=gb2312"},
        {QByteArray("a\xB0\x7F" "b"), "text/html; charset=gb2312"}, // no trail byte
        {QByteArray("a\xB0\n" "b"), "text/html; charset=gb2312"},
        {QByteArray("a\xA1\x40" "b"), "text/html; charset=gb2312"}, // unassigned
        {QStringLiteral(u"下载").toUtf8(), "text/html"},
        {QByteArray("\xEF\xBB\xBF") + QStringLiteral(u"下载").toUtf8(), "text/html; charset=gbk"},
        {QByteArray("\xFF\xFE" "a\0b\0", 6), "text/html"},
        {chinese, "text/html; charset=big5"},
    };
    // For each case, decodePageUtf8 must equal decodePage's QString turned into UTF-8; the cases
    // cover empty input, NULs, cut or bad trail bytes, a lone euro byte, an unassigned pair, BOMs
    // and a non-GBK label.
    for (const auto &c : cases)
        EXPECT_EQ(decodePageUtf8(c.page, c.contentType), decodePage(c.page, c.contentType).toStdString())
            << c.page.toHex().toStdString() << " " << c.contentType.toStdString();

    // Every two-byte sequence the fast way takes on its own decodes as the decoder reads it.
    QByteArray vouched;
    int count = 0;
    std::string one;
    // Every lead byte 0x81–0xFE with every trail byte 0x40–0xFE; the pairs the fast decoder
    // accepts alone are collected.
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const QByteArray pair{char(lead), char(trail)};
            if (net::decodeGbkToUtf8(pair, one)) {
                vouched += pair;
                ++count;
            }
        }
    }
    EXPECT_GT(count, 21000); // GBK's characters
    EXPECT_TRUE(net::decodeGbkToUtf8(chinese, one));
    std::string all;
    // The joined pairs must decode fast and match what the general "gbk" decoder gives.
    ASSERT_TRUE(net::decodeGbkToUtf8(vouched, all));
    EXPECT_EQ(all, net::decodeBytes(vouched, QStringLiteral("gbk")).toStdString());
}

} // namespace
