#pragma once

#include "sitesettings.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace demosite {

// Texts are UTF-8; paths begin with "/" and are joined to the site root to make addresses.
struct SubcategoryInfo {
    std::string title; // the link's title attribute: the crawl's folder name
    std::string path;  // "/Code/PHP/Database/"
};

struct ResourceInfo {
    int index = 0;            // position in the category's listing order, from 0
    int id = 0;               // number in its addresses
    int listingPage = 1;      // the listing page (from 1) that links it
    std::string title;        // title of its text link, the second of its pair
    // The titles the crawl collects for it, in order: none when linked once, two when thrice.
    std::vector<std::string> collectedTitles;
    int subcategory = -1;     // index into the category's sub-categories; -1 under none
    std::string pagePath;     // "/Code/PHP/Database/100003.html"
    std::string packagePath;  // what the download link asks for, "&amp;" read as "&"
    std::string imagePath;    // "/UploadPic/2008-3/100003.gif"; empty when the page has no image
    std::uint64_t packageSize = 0;
    std::uint64_t imageSeed = 0; // colour and pattern of its image (SiteModel::imageBytes)
    std::string date;         // "2008-03-14"
    Fault fault = Fault::None;
};

class PreviewImages;

// The generated site: categories, sub-categories and resources, derived from the settings alone.
// A category holds at most maxResources resources; a resource's id is
// (category number from 1) * 100000 + index + 1.
class SiteModel {
public:
    static constexpr int maxResources = 99999;

    explicit SiteModel(const SiteSettings &settings = {});

    // "PHP", "VB", "Asp", "DotNet", "JSP", "Delphi", "VC", "Java", "CSharp", "game", "Book".
    static const std::vector<std::string> &categories();
    bool hasCategory(const std::string &category) const;

    // Unknown categories give empty lists and 0.
    const std::vector<SubcategoryInfo> &subcategories(const std::string &category) const;
    const std::vector<ResourceInfo> &resources(const std::string &category) const;
    int total(const std::string &category) const;
    // What follows "总数：" on the category page; empty when the page shows no total.
    std::string totalText(const std::string &category) const;
    // Listing pages the site serves (ten resources each; the category page is page 1).
    int listingPages(const std::string &category) const;

    static std::string categoryPath(const std::string &category);             // "/Code/PHP/"
    static std::string listingPath(const std::string &category, int page);    // page 1: categoryPath
    // The resource whose package is /down.asp?id=ID, with its category; null when there is none.
    const ResourceInfo *resourceById(int id, std::string *category = nullptr) const;

    // Every page and file address of a category, in the order a crawl fetches them: the listing
    // pages, then per resource its page, its package and its image.
    std::vector<std::string> addresses(const std::string &category) const;

    // The bytes the site serves at resource.imagePath: a real image in the format its ending names
    // (see PreviewImages), encoded once and then kept; empty when the resource has no image.
    // Safe from several threads.
    const std::string &imageBytes(const ResourceInfo &resource) const;

    const SiteSettings &settings() const { return m_settings; }
    // Size of the description text of each resource, in characters (pads listing pages).
    int descriptionLength() const { return m_descriptionLength; }
    // Links in each side list of a listing page.
    int sideListLength() const { return m_sideListLength; }

private:
    struct Category {
        std::vector<SubcategoryInfo> subcategories;
        std::vector<ResourceInfo> resources;
        bool showTotal = true;
    };
    void build(const std::string &name, int number, const CategorySettings &settings, bool large);
    const Category *find(const std::string &category) const;

    SiteSettings m_settings;
    std::map<std::string, Category> m_categories;
    int m_descriptionLength = 40;
    int m_sideListLength = 8;
    std::shared_ptr<PreviewImages> m_images;
};

} // namespace demosite
