/*
 * Builds the HTML for a demo download site's home, category listing, resource and error pages from
 * a SiteModel, then encodes each page to GBK bytes. Helpers in the anonymous namespace supply the
 * shared parts: the open head, the navigation bar, the footer, filler descriptions and size text.
 * Each page method builds one QString from these, adds its own markup from the model's data, and
 * passes the whole string through gbk(). A resource's Fault value decides which links its listing
 * entry and its page carry.
 */
#include "sitepages.h"

#include <QString>
#include <QStringEncoder>

#include <algorithm>

namespace demosite {

namespace {

// Every use reads this through QString::fromUtf8, so the source must hold these bytes as UTF-8.
const char *siteName = "源码之家";

// Model strings are UTF-8; fromStdString decodes them as UTF-8. The result is not HTML-escaped, so
// use it only for text that goes in unescaped.
QString u(const std::string &utf8)
{
    return QString::fromStdString(utf8);
}

// Escapes <, >, & and " so that titles and paths can sit inside attribute quotes or element text.
QString esc(const std::string &utf8)
{
    return u(utf8).toHtmlEscaped();
}

// Every page method returns its bytes through this function, while head() labels the page as
// gb2312.
std::string gbk(const QString &page)
{
    QStringEncoder encoder("GBK");
    const QByteArray bytes = encoder.encode(page);
    return bytes.toStdString();
}

// Leaves <head> open so that a caller can add its own elements (resourcePage adds a script) before
// closing it. The title is escaped here, so callers pass raw text.
QString head(const QString &title)
{
    return QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html>\n<head>\n"
                          "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\n"
                          "<title>%1</title>\n"
                          "<link href=\"/css/style.css\" rel=\"stylesheet\" type=\"text/css\">\n")
        .arg(title.toHtmlEscaped());
}

// Site navigation shared by every page: links the crawl's rules must pass over (the home page,
// help pages that occur once, every category, anchors into the page).
QString top(const std::string &category)
{
    // A placeholder used more than once takes the same argument, so %1 fills both the title and
    // the link text.
    QString s = QStringLiteral("<div id=\"top\"><a href=\"/\" title=\"%1\">%1</a> | "
                               "<a href=\"/help/about.html\" title=\"关于本站\">关于本站</a> | "
                               "<a href=\"#top\">返回顶部</a>")
                    .arg(QString::fromUtf8(siteName));
    // The home page passes an empty category and so gets no links into a category's own page.
    if (!category.empty())
        s += QStringLiteral(" | <a href=\"/Code/%1/#\">本类首页</a> | <a href=\"/Code/%1/#list\">资源列表</a>").arg(u(category));
    s += QStringLiteral("</div>\n<div id=\"nav\">");
    // Category names go into the href and text unescaped, in the order SiteModel::categories()
    // returns them.
    for (const std::string &name : SiteModel::categories())
        s += QStringLiteral("<a href=\"/Code/%1/\" title=\"%1源码\">%1</a> ").arg(u(name));
    s += QStringLiteral("</div>\n<script type=\"text/javascript\">\n"
                        "document.write('<a href=\"/ad/click.html?pos=top\" target=\"_blank\">推荐</a>');\n"
                        "</script>\n");
    return s;
}

QString foot(int friendLinks)
{
    QString s = QStringLiteral("<div id=\"foot\"><a href=\"/help/contact.html\" title=\"联系我们\">联系我们</a> | "
                               "<a href=\"/help/copyright.html\" title=\"版权声明\">版权声明</a><br>\n友情链接：");
    // Friend links are numbered from 1, so foot(4) writes 友站1 to 友站4; zero or less writes none.
    for (int i = 1; i <= friendLinks; ++i)
        s += QStringLiteral("<a href=\"http://www.friend%1.example/\" target=\"_blank\">友站%1</a> ").arg(i);
    s += QStringLiteral("<br>\nCopyright &copy; 2009 %1</div>\n</body>\n</html>\n").arg(QString::fromUtf8(siteName));
    return s;
}

// Filler prose of a given length, fixed by the resource so that pages stay byte-identical.
QString description(const ResourceInfo &r, int length)
{
    static const char *sentences[] = {
        "本程序采用模块化设计，结构清晰，代码注释完整。",
        "适合初学者学习参考，也可直接用于小型网站。",
        "后台管理功能齐全，支持数据备份与恢复。",
        "界面简洁美观，兼容常见浏览器。",
        "压缩包内附有安装说明和数据库文件。",
        "如有问题请在留言板反馈，我们会尽快回复。",
    };
    QString s;
    // The cycle starts at sentence (r.id + k) % 6 and appends whole sentences until the text
    // reaches at least length characters, then cuts it to exactly length. For id 7, it starts with
    // the second sentence. A length of 0 gives an empty string.
    for (int k = 0; s.size() < length; ++k)
        s += QString::fromUtf8(sentences[(r.id + k) % std::size(sentences)]);
    s.truncate(length);
    return s;
}

QString sizeText(std::uint64_t bytes)
{
    // Always in KB with one decimal: 2560 bytes gives "2.5 KB" and 1000 gives "1.0 KB".
    return QString::number(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
}

} // namespace

// Only a reference is kept, so the model must outlive this object.
SitePages::SitePages(const SiteModel &model) : m_model(model) {}

std::string SitePages::homePage() const
{
    QString s = head(QString::fromUtf8(siteName)) + QStringLiteral("</head>\n<body>\n") + top({});
    s += QStringLiteral("<div class=\"main\"><h1>%1</h1><ul>\n").arg(QString::fromUtf8(siteName));
    for (const std::string &name : SiteModel::categories())
        s += QStringLiteral("<li><a href=\"/Code/%1/\" title=\"%1\">%1源码下载</a> (%2)</li>\n").arg(u(name)).arg(m_model.total(name));
    s += QStringLiteral("</ul></div>\n") + foot(4);
    return gbk(s);
}

std::string SitePages::listingPage(const std::string &category, int page) const
{
    // An unknown category or a page outside 1 to listingPages returns an empty string before any
    // page data is read.
    if (!m_model.hasCategory(category) || page < 1 || page > m_model.listingPages(category))
        return {};
    const auto &resources = m_model.resources(category);
    const auto &subcategories = m_model.subcategories(category);
    const int pages = m_model.listingPages(category);
    const int sideLength = m_model.sideListLength();
    const QString cat = u(category);

    QString s = head(QStringLiteral("%1源码下载 - 第%2页 - %3").arg(cat).arg(page).arg(QString::fromUtf8(siteName)));
    s += QStringLiteral("</head>\n<body>\n") + top(category);

    s += QStringLiteral("<div class=\"sort\"><b>%1分类：</b>").arg(cat);
    for (const SubcategoryInfo &sub : subcategories)
        s += QStringLiteral("<a href=\"%1\" title=\"%2\">%3</a> ").arg(esc(sub.path), esc(sub.title), esc(sub.title));
    s += QStringLiteral("</div>\n");

    s += QStringLiteral("<div class=\"count\">当前位置：<a href=\"/\">首页</a> &gt; <a href=\"/Code/%1/\">%1</a> ").arg(cat);
    if (!m_model.totalText(category).empty())
        s += QStringLiteral("本类资源<span class=\"num\">总数：%1</span> 个，").arg(u(m_model.totalText(category)));
    s += QStringLiteral("第 %1/%2 页</div>\n").arg(page).arg(pages);

    s += QStringLiteral("<a name=\"list\"></a>\n<ul class=\"list\">\n");
    // Ten resources per page: for 32 resources, page 3 shows indices 20 to 29 and page 4 shows
    // only 30 and 31, because of the min.
    const int first = (page - 1) * 10;
    const int last = std::min<int>(first + 10, resources.size());
    for (int i = first; i < last; ++i) {
        const ResourceInfo &r = resources[i];
        const QString href = esc(r.pagePath);
        // Each resource is linked twice in a row, by its picture and by its name.
        s += QStringLiteral("<li>\n<div class=\"thumb\">");
        // LinkedOnce leaves the picture without a link, so only the name links to the resource
        // page.
        if (r.fault == Fault::LinkedOnce)
            s += QStringLiteral("<img src=\"/images/thumb.gif\" alt=\"\" width=\"60\" height=\"45\">");
        else
            s += QStringLiteral("<a href=\"%1\" title=\"%2\" target=\"_blank\"><img src=\"/images/thumb.gif\" alt=\"\" "
                                "width=\"60\" height=\"45\"></a>")
                     .arg(href, u(r.title + " 预览图").toHtmlEscaped());
        s += QStringLiteral("</div>\n<div class=\"name\"><a href=\"%1\" title=\"%2\" target=\"_blank\">%2</a> "
                            "<span class=\"date\">%3</span></div>\n")
                 .arg(href, esc(r.title), u(r.date));
        s += QStringLiteral("<div class=\"desc\">%1").arg(description(r, m_model.descriptionLength()));
        // LinkedThrice adds a third link to the same href after the description text.
        if (r.fault == Fault::LinkedThrice)
            s += QStringLiteral(" <a href=\"%1\" title=\"%2\">详细介绍</a>").arg(href, u(r.title + " 详细").toHtmlEscaped());
        s += QStringLiteral("</div>\n<div class=\"info\">大小：%1 | 语言：简体中文 | 授权：免费</div>\n</li>\n")
                 .arg(sizeText(r.packageSize));
    }
    s += QStringLiteral("</ul>\n");

    s += QStringLiteral("<div class=\"pager\">共 %1 页 <a href=\"/Code/%2/\">首页</a> ").arg(pages).arg(cat);
    // The previous link appears only after page 1, and the next link (161) only before the last
    // page.
    if (page > 1)
        s += QStringLiteral("<a href=\"%1\">上一页</a> ").arg(u(SiteModel::listingPath(category, page - 1)));
    // The window runs from page-4 to page+4, clipped to 1 through pages. For page 2 of 4 it shows
    // 1 to 4, with the current page in bold and unlinked.
    for (int n = std::max(1, page - 4); n <= std::min(pages, page + 4); ++n)
        s += n == page ? QStringLiteral("<b>%1</b> ").arg(n)
                       : QStringLiteral("<a href=\"%1\">%2</a> ").arg(u(SiteModel::listingPath(category, n))).arg(n);
    if (page < pages)
        s += QStringLiteral("<a href=\"%1\">下一页</a> ").arg(u(SiteModel::listingPath(category, page + 1)));
    // The last-page link is written on every page, the last one included.
    s += QStringLiteral("<a href=\"%1\">尾页</a></div>\n").arg(u(SiteModel::listingPath(category, pages)));

    // Side lists link resources once each; a heading link comes between them and the list above,
    // so that no resource link repeats the one before it.
    const int count = static_cast<int>(resources.size());
    const char *sideTitles[] = {"下载排行", "最新更新"};
    // When count is 0 the side lists are skipped, which also avoids the modulo by zero at 172.
    for (int list = 0; list < 2 && count > 0; ++list) {
        s += QStringLiteral("<div class=\"side\"><h3><a href=\"/top/%1-%2.html\" title=\"%3\">%3</a></h3><ol>\n")
                 .arg(cat).arg(list + 1).arg(QString::fromUtf8(sideTitles[list]));
        // Each list starts at its own offset and wraps around the resources. For 32 resources on
        // page 2, list 0 starts at 14 and list 1 starts at 17. A list shows at most count entries
        // even when sideLength is larger.
        const int start = (page * 7 + list * 3) % count;
        for (int k = 0; k < std::min(sideLength, count); ++k) {
            const ResourceInfo &r = resources[(start + k) % count];
            s += QStringLiteral("<li><a href=\"%1\" title=\"%2\">%2</a></li>\n").arg(esc(r.pagePath), esc(r.title));
        }
        s += QStringLiteral("</ol></div>\n");
    }
    s += QStringLiteral("<script type=\"text/javascript\">\nvar adSlots = [");
    // Writes sideLength ad slots with ids 0 to sideLength-1, each followed by a comma, the last
    // one included.
    for (int k = 0; k < sideLength; ++k)
        s += QStringLiteral("{id:%1,w:468,h:60,src:\"/ad/banner%1.gif\"},").arg(k);
    s += QStringLiteral("];\n</script>\n");
    // Here the number of friend links follows sideLength, whereas the other pages use 4.
    s += foot(sideLength);
    return gbk(s);
}

std::string SitePages::resourcePage(const std::string &category, const ResourceInfo &r, const std::string &root) const
{
    const QString cat = u(category);
    QString s = head(QStringLiteral("%1 - %2源码 - %3").arg(u(r.title), cat, QString::fromUtf8(siteName)));
    // This script goes in before </head> because head() left the head open. The download link's
    // onclick calls it.
    s += QStringLiteral("<script type=\"text/javascript\">\n"
                        "function OnDownload_Click(link) { window.status = link.href; return true; }\n"
                        "</script>\n</head>\n<body>\n")
        + top(category);

    s += QStringLiteral("<div class=\"path\">当前位置：<a href=\"/\">首页</a> &gt; <a href=\"/Code/%1/\">%1</a> &gt; ").arg(cat);
    // A negative subcategory omits the breadcrumb. Any other value is used as an index into the
    // category's sub-category list and must lie within it.
    if (r.subcategory >= 0) {
        const SubcategoryInfo &sub = m_model.subcategories(category)[r.subcategory];
        s += QStringLiteral("<a href=\"%1\">%2</a> &gt; ").arg(esc(sub.path), esc(sub.title));
    }
    s += esc(r.title) + QStringLiteral("</div>\n<h1>%1</h1>\n").arg(esc(r.title));
    s += QStringLiteral("<table class=\"info\"><tr><td>大小：</td><td>%1</td></tr><tr><td>更新：</td><td>%2</td></tr>"
                        "<tr><td>语言：</td><td>简体中文</td></tr></table>\n")
             .arg(sizeText(r.packageSize), u(r.date));
    // Only a non-empty imagePath gets the img element with id SoftimgID; otherwise a placeholder
    // image without that id is shown.
    if (r.imagePath.empty())
        s += QStringLiteral("<div class=\"pic\"><img src=\"/images/nopic.gif\" alt=\"暂无图片\"></div>\n");
    else
        s += QStringLiteral("<div class=\"pic\"><img id=\"SoftimgID\" src=\"%1\" alt=\"%2\" border=\"0\"></div>\n")
                 .arg(esc(r.imagePath), esc(r.title));
    s += QStringLiteral("<div class=\"intro\">%1</div>\n").arg(description(r, m_model.descriptionLength()));
    s += QStringLiteral("<div class=\"down\"><a href=\"/help/download.html\" title=\"下载帮助\">下载帮助</a>\n<ul>");
    // NoDownloadLink replaces the download link with plain text.
    if (r.fault == Fault::NoDownloadLink)
        s += QStringLiteral("<li>下载地址暂缺</li>");
    else
        s += QStringLiteral("<li><a onclick=\"return OnDownload_Click(this);\" href=\"%1\" target=\"_blank\">本地下载</a></li>")
                 .arg(u(root + r.packagePath).toHtmlEscaped());
    s += QStringLiteral("</ul></div>\n") + foot(4);
    return gbk(s);
}

std::string SitePages::errorPage(int status) const
{
    // Only 404 gets a reason phrase; any other status, such as 503, shows the bare number. The
    // body text is the same for every status.
    const QString line = status == 404 ? QStringLiteral("404 Not Found") : QString::number(status);
    return gbk(head(line) + QStringLiteral("</head>\n<body>\n<h1>%1</h1>\n<p>您访问的页面不存在。</p>\n"
                                           "<p><a href=\"/\">返回首页</a></p>\n</body>\n</html>\n")
                                .arg(line));
}

} // namespace demosite
