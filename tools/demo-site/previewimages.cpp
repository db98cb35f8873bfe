/*
 * Draws and encodes each resource's preview image. picture() paints an indexed 160x120 image that
 * depends only on the resource's imageSeed and id. encode() writes that image as GIF, PNG, BMP or
 * JPEG, chosen by the ending of its image path. GIF goes through the hand-written LZW encoder in
 * gif(); the other formats go through QImageWriter. bytes() keeps each encoded result per image
 * path and seed behind a mutex.
 */
#include "previewimages.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageWriter>

#include <cmath>
#include <unordered_map>
#include <vector>

namespace demosite {

namespace {

// Indices into the four-entry colour table that picture() sets; the order here must match the
// order of that table.
enum Ink : uchar { Background, Pattern, Box, Digit };

// 3x5 block digits, one row of three bits per entry, the high bit on the left.
const uchar digitRows[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 2, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

// Returns the text after the last dot, lower-cased: "2009-6/100003.PNG" gives "png". A path
// without a dot gives an empty ending, which encode() sends to JPEG.
std::string lowerEnding(const std::string &path)
{
    const auto dot = path.rfind('.');
    std::string ending = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    for (char &c : ending)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ending;
}

// Encodes into an in-memory buffer. A negative quality keeps the writer's own default. A failed
// write returns an empty string, the same result as a resource without an image.
std::string written(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(image))
        return {};
    return bytes.toStdString();
}

} // namespace

QImage PreviewImages::picture(const ResourceInfo &resource)
{
    if (resource.imagePath.empty())
        return {};
    const std::uint64_t seed = resource.imageSeed;
    // Separate bit ranges of the seed feed separate choices. The low bits give the hue (0..359)
    // and bits from 16 give the pattern kind. Bits from 24 give a band of 6..15 pixels. Bits from
    // 32 and 40 give the ring centre, at x 20..139 and y 20..99, so the centre stays 20 pixels
    // inside each edge.
    const int hue = static_cast<int>(seed % 360);
    QImage image(width, height, QImage::Format_Indexed8);
    // Entries follow Ink: a light tint of the hue, a stronger tint for the pattern, white for the
    // box, and a dark shade for the frame and the digits.
    image.setColorTable({QColor::fromHsv(hue, 60, 240).rgb(), QColor::fromHsv(hue, 150, 190).rgb(),
                         qRgb(255, 255, 255), QColor::fromHsv(hue, 220, 70).rgb()});

    const int kind = static_cast<int>((seed >> 16) % 4);
    const int band = 6 + static_cast<int>((seed >> 24) % 10);
    const int cx = 20 + static_cast<int>((seed >> 32) % (width - 40));
    const int cy = 20 + static_cast<int>((seed >> 40) % (height - 40));
    for (int y = 0; y < height; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            bool on = false;
            switch (kind) {
            case 0: on = (x + y) / band % 2 == 0; break;                                  // diagonal stripes
            case 1: on = (x / band + y / band) % 2 == 0; break;                           // checks
            case 2: on = static_cast<int>(std::hypot(x - cx, y - cy)) / band % 2 == 0; break; // rings
            default: on = x % (band * 2) < 2 || y % (band * 2) < 2; break;                 // grid
            }
            line[x] = on ? Pattern : Background;
        }
    }

    // The id in the middle, on a framed white box.
    const std::string digits = std::to_string(resource.id);
    constexpr int scale = 4, gap = 4, margin = 6;
    // Example for id 100003 (six digits): textWidth is 6*(12+4)-4 = 92. The box is then 104 by 32
    // pixels, placed at left 28 and top 44, and the first digit starts at x 34.
    const int textWidth = static_cast<int>(digits.size()) * (3 * scale + gap) - gap;
    const int boxWidth = std::min(width, textWidth + 2 * margin), boxHeight = 5 * scale + 2 * margin;
    const int left = (width - boxWidth) / 2, top = (height - boxHeight) / 2;
    for (int y = top; y < top + boxHeight; ++y)
        for (int x = left; x < left + boxWidth; ++x) {
            const bool frame = y == top || y == top + boxHeight - 1 || x == left || x == left + boxWidth - 1;
            image.scanLine(y)[x] = frame ? Digit : Box;
        }
    int x0 = (width - textWidth) / 2;
    for (char d : digits) {
        const uchar *rows = digitRows[d - '0'];
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col) {
                // Column col tests bit 2-col of the row entry, so each digit cell is drawn as a
                // scale-by-scale square.
                if (!(rows[row] & (4 >> col)))
                    continue;
                for (int y = 0; y < scale; ++y)
                    for (int x = 0; x < scale; ++x) {
                        const int px = x0 + col * scale + x;
                        // Only x is clipped. The box width is capped at the image width, so an id
                        // with many digits can run past the sides. Rows stay inside because the
                        // box height is fixed.
                        if (px >= 0 && px < width)
                            image.scanLine(top + margin + row * scale + y)[px] = Digit;
                    }
            }
        x0 += 3 * scale + gap;
    }
    return image;
}

// One global table of 256 colours. Code widths grow the way decoders expect: a code is written,
// its successor string is added, and the width grows once the last added code no longer fits; the
// table starts over at 4095 entries.
std::string PreviewImages::gif(const QImage &image)
{
    if (image.isNull())
        return {};
    // The conversion keeps at most 256 colours, which fits the fixed 256-entry global table
    // written below.
    const QImage indexed = image.format() == QImage::Format_Indexed8 ? image : image.convertToFormat(QImage::Format_Indexed8);
    std::string out = "GIF89a";
    auto u16 = [&out](int v) {
        out += static_cast<char>(v & 0xff);
        out += static_cast<char>((v >> 8) & 0xff);
    };
    u16(indexed.width());
    u16(indexed.height());
    out += static_cast<char>(0xF7); // global table of 2^(7+1) entries, 8 bits per primary
    out += '\0';                    // background colour index
    out += '\0';                    // no aspect ratio
    const QList<QRgb> colours = indexed.colorTable();
    // Unused slots are padded with black, so the table always holds the 256 entries that 0xF7
    // announces.
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < colours.size() ? colours[i] : qRgb(0, 0, 0);
        out += static_cast<char>(qRed(c));
        out += static_cast<char>(qGreen(c));
        out += static_cast<char>(qBlue(c));
    }
    out += ',';
    u16(0);
    u16(0);
    u16(indexed.width());
    u16(indexed.height());
    out += '\0'; // no local table, not interlaced

    // With a minimum code size of 8, codes 0..255 stand for single pixels, 256 is clear and 257 is
    // end of information. The first added string therefore gets code 258, and codes start 9 bits
    // wide.
    constexpr int minCodeSize = 8;
    constexpr int clearCode = 1 << minCodeSize;
    out += static_cast<char>(minCodeSize);

    std::string data;
    std::uint32_t bits = 0;
    int bitCount = 0;
    // Packs codes least significant bit first, as GIF requires, and emits whole bytes as they
    // fill. At most 12 bits join fewer than 8 pending bits, so the 32-bit accumulator cannot
    // overflow.
    auto put = [&](int code, int size) {
        bits |= static_cast<std::uint32_t>(code) << bitCount;
        bitCount += size;
        while (bitCount >= 8) {
            data += static_cast<char>(bits & 0xff);
            bits >>= 8;
            bitCount -= 8;
        }
    };

    // No code exceeds 4095, so the prefix code and the pixel occupy separate bits and no two
    // strings share a key.
    std::unordered_map<std::uint32_t, int> table; // (prefix code << 8 | pixel) -> code
    int codeSize = minCodeSize + 1;
    int lastCode = clearCode + 1;
    int current = -1;
    put(clearCode, codeSize);
    for (int y = 0; y < indexed.height(); ++y) {
        const uchar *line = indexed.constScanLine(y);
        for (int x = 0; x < indexed.width(); ++x) {
            const int pixel = line[x];
            // The first pixel only starts the current string; nothing is written yet.
            if (current < 0) {
                current = pixel;
                continue;
            }
            const std::uint32_t key = static_cast<std::uint32_t>(current) << 8 | static_cast<std::uint32_t>(pixel);
            // While the extended string is already known, current becomes its code, so it always
            // holds the longest known prefix.
            if (const auto found = table.find(key); found != table.end()) {
                current = found->second;
                continue;
            }
            put(current, codeSize);
            table.emplace(key, ++lastCode);
            // Example: when lastCode reaches 512, the value no longer fits 9 bits, so every later
            // code is written 10 bits wide.
            if (lastCode >= (1 << codeSize))
                ++codeSize;
            // At 4095 the 12-bit code space is full. codeSize is still 12 here, so the clear code
            // is written at 12 bits, and both encoder and decoder restart with 9-bit codes.
            if (lastCode == 4095) {
                put(clearCode, codeSize);
                table.clear();
                codeSize = minCodeSize + 1;
                lastCode = clearCode + 1;
            }
            current = pixel;
        }
    }
    // Writes the pending string. An image with no pixels gets only the clear and end codes.
    if (current >= 0)
        put(current, codeSize);
    put(clearCode + 1, codeSize); // end of information
    // Leftover bits go out zero-padded in one final byte.
    if (bitCount > 0)
        data += static_cast<char>(bits & 0xff);

    // Data goes out in sub-blocks of at most 255 bytes, each preceded by its length byte: 600
    // bytes become blocks of 255, 255 and 90.
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - at);
        out += static_cast<char>(n);
        out.append(data, at, n);
    }
    out += '\0'; // end of the image data
    out += ';';  // trailer
    return out;
}

// Any ending other than gif, png or bmp, an empty one included, gives JPEG at quality 85 from a
// 32-bit RGB copy of the picture.
std::string PreviewImages::encode(const ResourceInfo &resource)
{
    const QImage image = picture(resource);
    if (image.isNull())
        return {};
    const std::string ending = lowerEnding(resource.imagePath);
    if (ending == "gif")
        return gif(image);
    if (ending == "png")
        return written(image, "png");
    if (ending == "bmp")
        return written(image, "bmp");
    return written(image.convertToFormat(QImage::Format_RGB32), "jpeg", 85);
}

const std::string &PreviewImages::bytes(const ResourceInfo &resource) const
{
    // The key is the image path and the seed. The id that picture() draws is part of the path, so
    // equal keys give equal images.
    const auto key = std::make_pair(resource.imagePath, resource.imageSeed);
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (const auto found = m_cache.find(key); found != m_cache.end())
            return found->second;
    }
    // Encoding runs outside the lock so that other images are served meanwhile; of two threads
    // that encode the same image, the first to store it wins (the bytes are equal anyway).
    std::string encoded = encode(resource);
    const std::lock_guard<std::mutex> lock(m_mutex);
    // emplace leaves an existing entry untouched, so a thread that lost the race drops its
    // encoding and returns the stored bytes.
    return m_cache.emplace(key, std::move(encoded)).first->second;
}

} // namespace demosite
