#pragma once

#include <cstdint>
#include <string>

namespace demosite {

// What the generated site looks like. Everything the site serves follows from these values, so two
// servers with equal settings serve byte-identical pages and files.
struct SiteSettings {
    std::uint32_t seed = 1;
    std::string profile = "small"; // "small" (tests, demo run) or "large" (benchmark)
};

} // namespace demosite
