#pragma once

#include <QtGlobal>

// Every limit the program puts on what comes from the network or the disk. A site or a file
// system can send or claim anything; these keep memory, time and disk use bounded.
namespace net {

// Largest page body the page browser reads; a longer (or endless) one is a failed load.
inline constexpr qint64 kMaxPageBytes = 16 * 1024 * 1024;

// Open elements the page tree nests at most; deeper elements are attached beside the last
// one that fits, as browsers do, so parsing stays linear in the page size.
inline constexpr int kMaxTreeDepth = 256;

// Whole time a page load may take, from the request to the last byte.
inline constexpr int kPageLoadDeadlineMs = 60 * 1000;

// A body that receives fewer than kMinBodyRate bytes per second, measured over
// kMinBodyRateWindowMs, fails (a trickling server otherwise holds a transfer for ever).
inline constexpr qint64 kMinBodyRate = 1024;
inline constexpr int kMinBodyRateWindowMs = 60 * 1000;

// Free space a download leaves on the target's file system: a body that would eat into it
// is refused, or stopped when the space falls below it while it arrives.
inline constexpr qint64 kFreeSpaceReserve = 64 * 1024 * 1024;

// Listing pages in a row that fail to load or add no new resource before the walk ends.
inline constexpr int kMaxEmptyListingPages = 5;

// Sub-categories taken from a category page: each becomes a folder and every resource is
// matched against all of them, so a page of countless sub-category links would flood the
// disk with folders and make the crawl quadratic. Real sites have a few dozen.
inline constexpr int kMaxSubCategories = 500;

// Which of the bounds above ended a transfer or a page load.
enum class Bound {
    None,
    PageSize,   // page longer than kMaxPageBytes
    Deadline,   // page load took longer than kPageLoadDeadlineMs
    SlowBody,   // body below kMinBodyRate over kMinBodyRateWindowMs
    FileSize,   // body announced or grown past the transfer's maximum file size
    FreeSpace,  // body does not fit the free space less kFreeSpaceReserve
};

} // namespace net
