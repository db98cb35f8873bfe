/*
 * Builds the whole demo site as data from SiteSettings. For each category in the fixed list, a
 * generator seeded from the site seed and the category number draws sub-categories, titles, dates,
 * package sizes and image seeds. Identical settings therefore rebuild an identical site. A
 * category uses its explicit settings when given, otherwise the profile's defaults, which also
 * place the fault cases of the small PHP category. Lookups go by category name or by resource id,
 * and image bytes come from a shared PreviewImages cache.
 */
#include "sitemodel.h"

#include "previewimages.h"

#include <QDate>
#include <QString>

#include <algorithm>
#include <set>

namespace demosite {

namespace {

// SplitMix64: the same numbers on every platform and standard library, unlike std's distributions.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Returns 0 for n <= 0 instead of dividing by zero, so callers may pass an empty range.
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

private:
    std::uint64_t m_state;
};

struct SubcategoryName {
    const char *path;
    const char *title;
};

const SubcategoryName subcategoryPool[] = {
    {"Database", "数据库类"}, {"Forum", "论坛社区"},   {"Shop", "电子商务"},     {"Guestbook", "留言簿"},
    {"Upload", "上传下载"},   {"Article", "文章管理"}, {"Chat", "聊天室"},       {"Vote", "投票调查"},
    {"Counter", "计数器"},    {"Graphics", "图形图像"}, {"Network", "网络通信"}, {"Tools", "工具软件"},
    {"Games", "游戏娱乐"},    {"Mail", "邮件系统"},    {"Search", "搜索引擎"},   {"Ocx", "控件组件"},
    {"Security", "安全加密"}, {"Education", "教育学习"},
};

const char *titlePrefixes[] = {"简单", "实用", "企业", "个人", "校园", "通用", "小型", "多功能",
                               "精美", "开源", "堃宇", "镕金", "绿色", "经典"};
const char *titleSubjects[] = {"留言板", "新闻发布系统", "图书管理系统", "网上商城", "论坛", "相册",
                               "文件管理器", "计算器", "聊天室", "投票系统", "日历控件", "下载系统",
                               "博客", "通讯录", "考试系统", "进销存系统", "学生成绩管理", "记事本",
                               "播放器", "俄罗斯方块"};
const char *titleSuffixes[] = {"源码", "源代码", "", "完整版"};
// Titles end in " vA.B" with A in 1..4 and B in 0..9.
const std::size_t titleCombinations = std::size(titlePrefixes) * std::size(titleSubjects) * std::size(titleSuffixes) * 40;
// The repeats weight the draw: four in ten images are gif, four jpg, one png and one jpeg. No bmp
// is ever drawn.
const char *imageExtensions[] = {".gif", ".gif", ".gif", ".gif", ".jpg", ".jpg", ".jpg", ".jpg", ".png", ".jpeg"};

// Characters that file names cannot hold, plus a full stop that they can.
const char *unsafeTitleTail = "/示例: 第1版，含说明、图片*?\"<>|[全]\\ v1.0";

// Defaults for a category without explicit settings. In the large profile every category gets 1505
// resources in 6 sub-categories, whatever its name. In the small profile, PHP gets 32 resources, 3
// sub-categories and one fault at every even index from 2 to 20. Book gets 20 resources and game
// hides its total. All other values keep CategorySettings' defaults.
CategorySettings profileCategory(const std::string &name, bool large)
{
    CategorySettings c;
    if (large) {
        c.resources = 1505;
        c.subcategories = 6;
    } else if (name == "PHP") {
        c.resources = 32;
        c.subcategories = 3;
        c.faults = {{2, Fault::LinkedOnce},      {4, Fault::LinkedThrice},      {6, Fault::NoImage},
                    {8, Fault::NoDownloadLink},  {10, Fault::UnsafeTitle},      {12, Fault::DuplicateTitle},
                    {14, Fault::NoSubcategory},  {16, Fault::SlowPackage},      {18, Fault::MissingPackage},
                    {20, Fault::RedirectedPackage}};
    } else if (name == "Book") {
        c.resources = 20;
    } else if (name == "game") {
        c.showTotal = false;
    }
    return c;
}

// A name shorter than two characters is compared whole.
std::string lastTwo(const std::string &s)
{
    return s.size() < 2 ? s : s.substr(s.size() - 2);
}

} // namespace

// A category's number is its position in this list, and that number is part of every resource id:
// reordering or inserting names changes the ids.
const std::vector<std::string> &SiteModel::categories()
{
    static const std::vector<std::string> names = {"PHP", "VB",   "Asp",    "DotNet", "JSP", "Delphi",
                                                   "VC",  "Java", "CSharp", "game",   "Book"};
    return names;
}

SiteModel::SiteModel(const SiteSettings &settings)
    : m_settings(settings), m_images(std::make_shared<PreviewImages>())
{
    const bool large = settings.profile == "large";
    // The large profile also lengthens descriptions and side lists, to make the listing pages
    // heavier.
    if (large) {
        m_descriptionLength = 4800;
        m_sideListLength = 150;
    }
    const auto &names = categories();
    for (int number = 0; number < static_cast<int>(names.size()); ++number) {
        const auto given = settings.categories.find(names[number]);
        // Explicit settings replace the profile's defaults for that category entirely.
        build(names[number], number,
              given != settings.categories.end() ? given->second : profileCategory(names[number], large), large);
    }
}

void SiteModel::build(const std::string &name, int number, const CategorySettings &settings, bool large)
{
    // Each category has its own generator, so changing one category's settings leaves the draws of
    // every other category unchanged.
    Random random((std::uint64_t(m_settings.seed) << 8) ^ std::uint64_t(number + 1) * 0x100000001B3ull);
    Category &category = m_categories[name];
    category.showTotal = settings.showTotal;

    // A sub-category address that ends like the category address is not taken as a sub-category
    // by the crawl; such names are left out so that every sub-category counts.
    std::vector<SubcategoryName> pool;
    for (const auto &entry : subcategoryPool)
        if (lastTwo(entry.path) != lastTwo(name))
            pool.push_back(entry);
    // Shuffles the pool; the sub-categories are then its first entries, so none repeats.
    for (int i = static_cast<int>(pool.size()) - 1; i > 0; --i)
        std::swap(pool[i], pool[random.below(i + 1)]);
    // A small site draws 2 to 4 sub-categories. The pool caps the count, so asking for more than
    // it holds gives fewer.
    int subcategoryCount = settings.subcategories >= 0 ? settings.subcategories : (large ? 6 : 2 + random.below(3));
    subcategoryCount = std::min(subcategoryCount, static_cast<int>(pool.size()));
    for (int i = 0; i < subcategoryCount; ++i)
        category.subcategories.push_back({pool[i].title, categoryPath(name) + pool[i].path + "/"});

    int count = settings.resources;
    if (count < 0) {
        // Small categories draw 15..35 resources, and a drawn 20 or 30 becomes 21 or 31.
        count = large ? 1505 : 15 + random.below(21);
        if (count % 10 == 0)
            ++count; // a multiple of ten is a flaw of its own; only settings ask for it
    }
    // The cap keeps index + 1 below 100000, so ids of different categories never overlap.
    count = std::min(count, maxResources);

    std::set<std::string> titles;
    QDate date(2009, 6, 30);
    for (int i = 0; i < count; ++i) {
        ResourceInfo r;
        r.index = i;
        // Example: PHP is number 0, so its index 2 gets id 1*100000 + 3 = 100003.
        r.id = (number + 1) * (maxResources + 1) + i + 1;
        // Indexes 0..9 are on page 1, 10..19 on page 2, and so on.
        r.listingPage = i / 10 + 1;
        const auto fault = settings.faults.find(i);
        r.fault = fault != settings.faults.end() ? fault->second : Fault::None;

        // Once half of the possible titles are taken, repeats become common: give up on drawing
        // sooner and make the title unique by its id.
        const int attempts = titles.size() < titleCombinations / 2 ? 20 : 1;
        for (int attempt = 0;; ++attempt) {
            std::string title = std::string(titlePrefixes[random.below(std::size(titlePrefixes))])
                + titleSubjects[random.below(std::size(titleSubjects))]
                + titleSuffixes[random.below(std::size(titleSuffixes))];
            title += " v" + std::to_string(1 + random.below(4)) + "." + std::to_string(random.below(10));
            if (attempt > attempts)
                title += " (" + std::to_string(r.id) + ")";
            if (titles.insert(title).second) {
                r.title = title;
                break;
            }
        }
        // The sub-category is drawn whatever the fault, so a fault never shifts the random draws
        // of later resources.
        r.subcategory = subcategoryCount > 0 ? random.below(subcategoryCount) : -1;
        if (r.fault == Fault::UnsafeTitle)
            r.title = r.title.substr(0, r.title.find(" v")) + unsafeTitleTail;
        // The resource copies the previous resource's title and sub-category. At index 0 there is
        // nothing to copy, so the drawn title stays.
        if (r.fault == Fault::DuplicateTitle && i > 0) {
            r.title = category.resources.back().title;
            r.subcategory = category.resources.back().subcategory;
        }
        if (r.fault == Fault::NoSubcategory)
            r.subcategory = -1;

        // The first case gives the extra titles of a resource linked three times; the second gives
        // one title to every resource except one linked once, which keeps an empty list.
        if (r.fault == Fault::LinkedThrice)
            r.collectedTitles = {r.title, r.title + " 详细"};
        else if (r.fault != Fault::LinkedOnce)
            r.collectedTitles = {r.title};

        // Huge categories would reach back centuries; their older resources share the first date.
        date = std::max(QDate(2000, 1, 1), date.addDays(-random.below(4)));
        // Each resource lies 0..3 days before the one before it, counting back from 2009-06-30.
        r.date = date.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
        r.pagePath = (r.subcategory >= 0 ? category.subcategories[r.subcategory].path : categoryPath(name))
            + std::to_string(r.id) + ".html";
        r.packagePath = "/down.asp?id=" + std::to_string(r.id) + "&sid=1";
        // Package sizes are 90000..110000 bytes when large, otherwise 2048..8192.
        r.packageSize = large ? 90000 + random.below(20001) : 2048 + random.below(6145);
        r.imageSeed = random.next();
        // The extension is drawn even for NoImage, for the same reason as the sub-category.
        const char *extension = imageExtensions[random.below(std::size(imageExtensions))];
        // NoImage leaves imagePath empty, which encode() and addresses() treat as no image. The
        // month is not padded: "/UploadPic/2009-6/100003.gif".
        if (r.fault != Fault::NoImage)
            r.imagePath = "/UploadPic/" + std::to_string(date.year()) + "-" + std::to_string(date.month()) + "/"
                + std::to_string(r.id) + extension;
        category.resources.push_back(std::move(r));
    }
}

const SiteModel::Category *SiteModel::find(const std::string &category) const
{
    const auto it = m_categories.find(category);
    return it == m_categories.end() ? nullptr : &it->second;
}

bool SiteModel::hasCategory(const std::string &category) const
{
    return find(category) != nullptr;
}

// Unknown categories get a static empty list, so the returned reference stays valid.
const std::vector<SubcategoryInfo> &SiteModel::subcategories(const std::string &category) const
{
    static const std::vector<SubcategoryInfo> none;
    const Category *c = find(category);
    return c ? c->subcategories : none;
}

const std::vector<ResourceInfo> &SiteModel::resources(const std::string &category) const
{
    static const std::vector<ResourceInfo> none;
    const Category *c = find(category);
    return c ? c->resources : none;
}

int SiteModel::total(const std::string &category) const
{
    return static_cast<int>(resources(category).size());
}

std::string SiteModel::totalText(const std::string &category) const
{
    const Category *c = find(category);
    return c && c->showTotal ? std::to_string(c->resources.size()) : std::string();
}

int SiteModel::listingPages(const std::string &category) const
{
    // Rounds up and never returns less than 1: 21 resources give 3 pages, none gives 1.
    return std::max(1, (total(category) + 9) / 10);
}

std::string SiteModel::categoryPath(const std::string &category)
{
    return "/Code/" + category + "/";
}

std::string SiteModel::listingPath(const std::string &category, int page)
{
    return page <= 1 ? categoryPath(category) : categoryPath(category) + "index_" + std::to_string(page) + ".html";
}

// Reverses the id formula: 100003 gives number 0 and index 2. Ids such as 100000 give index -1,
// and negative ids give a negative number; both return null.
const ResourceInfo *SiteModel::resourceById(int id, std::string *category) const
{
    const int number = id / (maxResources + 1) - 1;
    const int index = id % (maxResources + 1) - 1;
    if (number < 0 || number >= static_cast<int>(categories().size()) || index < 0)
        return nullptr;
    const auto &list = resources(categories()[number]);
    if (index >= static_cast<int>(list.size()))
        return nullptr;
    if (category)
        *category = categories()[number];
    return &list[index];
}

const std::string &SiteModel::imageBytes(const ResourceInfo &resource) const
{
    return m_images->bytes(resource);
}

std::vector<std::string> SiteModel::addresses(const std::string &category) const
{
    std::vector<std::string> out;
    if (!hasCategory(category))
        return out;
    for (int page = 1; page <= listingPages(category); ++page)
        out.push_back(listingPath(category, page));
    for (const ResourceInfo &r : resources(category)) {
        out.push_back(r.pagePath);
        // A NoDownloadLink resource gets no package address, since its page offers no link to one.
        if (r.fault != Fault::NoDownloadLink)
            out.push_back(r.packagePath);
        if (!r.imagePath.empty())
            out.push_back(r.imagePath);
    }
    return out;
}

} // namespace demosite
