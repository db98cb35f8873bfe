#pragma once

#include "sitemodel.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

class QImage;

namespace demosite {

// The preview image of each resource: a small real picture, so that browsers show it and saved
// copies open. It follows from the resource alone (its imageSeed, id and image address): a light
// background in a colour of its own, one of a few patterns, and the id in block digits.
// The address's ending picks the format: ".png", ".gif", ".bmp", otherwise JPEG (".jpg", ".jpeg").
class PreviewImages {
public:
    static constexpr int width = 160;
    static constexpr int height = 120;

    // The picture before encoding: 8-bit indexed, four colours. Null when the resource has no image.
    static QImage picture(const ResourceInfo &resource);
    // The picture in the format of the resource's image address; empty when it has none.
    static std::string encode(const ResourceInfo &resource);

    // The image as GIF89a, LZW-compressed (Qt reads GIF but cannot write it). Other than 8-bit
    // indexed images are reduced to 256 colours first.
    static std::string gif(const QImage &image);

    // encode(), kept after the first call so that serving stays cheap; safe from several threads.
    const std::string &bytes(const ResourceInfo &resource) const;

private:
    mutable std::mutex m_mutex;
    mutable std::map<std::pair<std::string, std::uint64_t>, std::string> m_cache; // by image address and seed
};

} // namespace demosite
