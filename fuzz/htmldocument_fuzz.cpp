// The page reader: any bytes as a page, every element and its link, title and attributes read,
// the body serialised. Nothing may crash, read out of bounds or overflow.
#include "web/htmldocument.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const web::HtmlDocument document(std::string(reinterpret_cast<const char *>(data), size),
                                     QStringLiteral("http://site.test/Code/VB/index_2.html"));
    const web::HtmlElementCollection &all = document.All();
    for (qsizetype i = 0; i < all.Length(); ++i) {
        const web::HtmlElement element = all.Item(i);
        (void)element.TagName();
        if (element.isLink()) {
            (void)element.href();
            (void)element.Title();
        }
        (void)element.getAttribute("src");
    }
    (void)document.Title();
    (void)document.bodyHtmlText();
    return 0;
}
