#pragma once

#include "sitemodel.h"

#include <string>

namespace demosite {

// The markup of the site's pages, encoded in GBK as the real site serves them (labelled gb2312).
// `root` is the site root the page is served under ("http://HOST:PORT"); download links are
// absolute, every other link is a path from the root.
class SitePages {
public:
    explicit SitePages(const SiteModel &model);

    std::string homePage() const;
    // Listing page `page` (from 1) of a category; empty when the site has no such page.
    std::string listingPage(const std::string &category, int page) const;
    std::string resourcePage(const std::string &category, const ResourceInfo &resource, const std::string &root) const;
    std::string errorPage(int status) const;

private:
    const SiteModel &m_model;
};

} // namespace demosite
