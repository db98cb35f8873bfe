#include "demoserver.h"
#include "previewimages.h"
#include "rawhttp.h"
#include "sitepages.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <thread>

using namespace demosite;

namespace {

QImage decoded(const std::string &bytes, QByteArray *format = nullptr)
{
    QByteArray data = QByteArray::fromStdString(bytes);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (format)
        *format = reader.format();
    return reader.read();
}

// Mean difference of a colour channel between two images of equal size (0 only when every pixel
// is equal); 256 when they differ in size.
double meanDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 256;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * x.width() * x.height());
}

std::string ending(const std::string &path)
{
    return path.substr(path.rfind('.'));
}

// What the site serves under each image ending: the reader's format, the Content-Type, and how far
// the decoded pixels may stray from the picture on average (JPEG is lossy).
struct Format {
    const char *reader;
    const char *contentType;
    double tolerance;
};
const std::map<std::string, Format> formats = {
    {".gif", {"gif", "image/gif", 0}},
    {".png", {"png", "image/png", 0}},
    {".jpg", {"jpeg", "image/jpeg", 10}},
    {".jpeg", {"jpeg", "image/jpeg", 10}},
};

// Every image the site links is served as a real picture in the format its ending names, equal to
// imageBytes(), and decodes to the resource's picture.
TEST(PreviewImagesTest, ServedImagesAreRealPicturesOfTheirEnding)
{
    DemoServer server;
    ASSERT_TRUE(server.start());
    const SiteModel &site = server.site();
    std::map<std::string, int> seen;
    for (const std::string &category : SiteModel::categories()) {
        for (const ResourceInfo &r : site.resources(category)) {
            if (r.imagePath.empty())
                continue;
            SCOPED_TRACE(r.imagePath);
            const auto format = formats.find(ending(r.imagePath));
            ASSERT_NE(format, formats.end());
            ++seen[format->first];

            const rawhttp::Reply reply = rawhttp::get(server.port(), r.imagePath);
            ASSERT_EQ(reply.status, 200);
            EXPECT_EQ(reply.header("Content-Type"), format->second.contentType);
            EXPECT_EQ(reply.body, site.imageBytes(r));

            QByteArray readerFormat;
            const QImage image = decoded(reply.body, &readerFormat);
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(readerFormat, format->second.reader);
            EXPECT_EQ(image.size(), QSize(PreviewImages::width, PreviewImages::height));
            EXPECT_LE(meanDifference(image, PreviewImages::picture(r)), format->second.tolerance);
        }
    }
    // The crawl takes the last four characters as the ending; a five-character one must be among them.
    for (const auto &[name, format] : formats)
        EXPECT_GT(seen[name], 0) << name;
}

TEST(PreviewImagesTest, ImagesFollowFromTheResourceAlone)
{
    SiteSettings otherSeed;
    otherSeed.seed = 7;
    const SiteModel one, two, other(otherSeed);
    std::set<std::string> distinct;
    const auto &resources = one.resources("VB");
    for (std::size_t i = 0; i < resources.size(); ++i) {
        const std::string &bytes = one.imageBytes(resources[i]);
        EXPECT_EQ(bytes, two.imageBytes(two.resources("VB")[i]));
        EXPECT_EQ(bytes, PreviewImages::encode(resources[i]));
        EXPECT_EQ(&bytes, &one.imageBytes(resources[i])) << "encoded again";
        distinct.insert(bytes);
    }
    EXPECT_EQ(distinct.size(), resources.size());
    EXPECT_NE(one.imageBytes(resources.front()), other.imageBytes(other.resources("VB").front()));

    const ResourceInfo &noImage = one.resources("PHP")[6];
    ASSERT_EQ(noImage.fault, Fault::NoImage);
    EXPECT_TRUE(one.imageBytes(noImage).empty());
    EXPECT_TRUE(PreviewImages::picture(noImage).isNull());
}

// Pool threads ask for the same images at once; every caller gets the one stored encoding.
TEST(PreviewImagesTest, CacheIsSafeFromSeveralThreads)
{
    const SiteModel site;
    const auto &resources = site.resources("Java");
    std::vector<std::vector<const std::string *>> got(6);
    std::vector<std::thread> threads;
    for (auto &mine : got)
        threads.emplace_back([&] {
            for (const ResourceInfo &r : resources)
                mine.push_back(&site.imageBytes(r));
        });
    for (auto &t : threads)
        t.join();
    for (std::size_t i = 0; i < resources.size(); ++i) {
        for (const auto &mine : got)
            EXPECT_EQ(mine[i], got[0][i]);
        EXPECT_EQ(*got[0][i], PreviewImages::encode(resources[i]));
    }
}

// The GIF writer against Qt's reader, pixel for pixel: long runs, noise that fills the code table
// again and again, every code width up to 12 bits, and the smallest image.
TEST(PreviewImagesTest, GifDecodesToTheSamePixels)
{
    std::mt19937 random(5);
    struct Case {
        const char *name;
        QSize size;
        int colours;
        bool noise;
    };
    const Case cases[] = {
        {"one pixel", {1, 1}, 2, false},
        {"one colour", {300, 200}, 1, false},
        {"four colours of noise", {160, 120}, 4, true},
        {"256 colours of noise", {317, 211}, 256, true},
        {"bands", {640, 4}, 256, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(c.size, QImage::Format_Indexed8);
        QList<QRgb> table;
        for (int i = 0; i < c.colours; ++i)
            table << qRgb(i, 255 - i, (i * 37) & 0xff);
        image.setColorTable(table);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.scanLine(y)[x] = static_cast<uchar>(c.noise ? random() % c.colours : (x / 3) % c.colours);
        QByteArray format;
        const QImage back = decoded(PreviewImages::gif(image), &format);
        ASSERT_FALSE(back.isNull());
        EXPECT_EQ(format, "gif");
        EXPECT_EQ(meanDifference(back, image), 0.0);
    }
}

// A category far larger than the benchmark's: ids, titles, listing pages and addresses stay
// consistent, and its neighbours keep their own ids.
TEST(SiteModelTest, CategoryOfTensOfThousandsOfResources)
{
    SiteSettings settings;
    settings.categories["VB"] = {32770, 6, true, {}};
    const SiteModel site(settings);
    EXPECT_EQ(site.total("VB"), 32770);
    EXPECT_EQ(site.totalText("VB"), "32770");
    EXPECT_EQ(site.listingPages("VB"), 3277);

    std::set<std::string> titles;
    for (const std::string &category : {std::string("PHP"), std::string("VB"), std::string("Asp")})
        for (const ResourceInfo &r : site.resources(category)) {
            std::string found;
            ASSERT_EQ(site.resourceById(r.id, &found), &r) << r.id;
            ASSERT_EQ(found, category);
            if (category == "VB")
                titles.insert(r.title);
        }
    EXPECT_EQ(titles.size(), 32770u);
    EXPECT_EQ(site.resourceById(site.resources("VB").back().id + 1), nullptr);

    const SitePages pages(site);
    EXPECT_NE(pages.listingPage("VB", 3277).find(site.resources("VB").back().pagePath), std::string::npos);
    EXPECT_TRUE(pages.listingPage("VB", 3278).empty());
    const ResourceInfo &last = site.resources("VB").back();
    EXPECT_GE(last.date, "2000-01-01");
    EXPECT_FALSE(decoded(site.imageBytes(last)).isNull());
}

} // namespace
