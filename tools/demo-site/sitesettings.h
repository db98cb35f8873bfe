#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace demosite {

// A flaw of one resource, as the crawl meets it.
enum class Fault {
    None,
    LinkedOnce,        // one link on its listing page instead of two: the crawl does not collect it
    LinkedThrice,      // three links in a row: the crawl collects it twice
    NoImage,           // its page has no "SoftimgID" image
    NoDownloadLink,    // its page has no "return OnDownload_Click" link
    UnsafeTitle,       // its title holds characters that file names cannot ("/", ":", "，", "*", ...)
    DuplicateTitle,    // same title and sub-category as the resource before it
    NoSubcategory,     // its page address lies under no sub-category address
    SlowPackage,       // its package trickles in over about a second and a half
    MissingPackage,    // its package answers 404
    RedirectedPackage, // its package answers 302 to where the file is
};

// One category of the site. Counts of -1 come from the seed within the profile's range.
struct CategorySettings {
    int resources = -1;
    int subcategories = -1;
    bool showTotal = true;       // false: the category page announces no "总数："
    std::map<int, Fault> faults; // by resource index (0 = first on the category page)
};

// What the generated site looks like. Everything the site serves follows from these values, so two
// servers with equal settings serve byte-identical pages and files.
//
// Profile "small" (default; tests and the demo run): 2 to 4 sub-categories and 15 to 35 resources
// per category (never a multiple of ten), packages of a few KB, and these fixed flaws:
//   "PHP"  32 resources, 3 sub-categories, one resource of each Fault: index 2 LinkedOnce,
//          4 LinkedThrice, 6 NoImage, 8 NoDownloadLink, 10 UnsafeTitle, 12 DuplicateTitle,
//          14 NoSubcategory, 16 SlowPackage, 18 MissingPackage, 20 RedirectedPackage
//   "Book" 20 resources: a total that is a multiple of ten
//   "game" no total on its category page
//   every other category, "VB" among them, has no flaw.
// Profile "large" (benchmark): 1505 resources per category (151 listing pages of about 150 KB),
// 6 sub-categories, packages of about 100 KB, no flaws.
//
// Entries of `categories` replace the profile's settings of that category entirely.
struct SiteSettings {
    std::uint32_t seed = 1;
    std::string profile = "small";
    std::map<std::string, CategorySettings> categories;
    // Transient faults: the first request for each package has its body cut after half of it,
    // the first request for each image and each resource page answers 503 with
    // "Retry-After: 0". Every later request is served whole, so a client that retries (and
    // resumes) gets every file.
    bool transientFaults = false;
};

} // namespace demosite
