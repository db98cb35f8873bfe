#pragma once

#include <QString>
#include <QUrl>

#include <memory>
#include <string>
#include <vector>

struct GumboInternalNode;
struct GumboInternalOutput;

namespace web {

class HtmlDocument;

// One element of a document: a view onto the parsed tree, valid as long as its document.
// Cheap to copy; nothing of the document is copied.
class HtmlElement
{
public:
    HtmlElement(const HtmlDocument *document, const GumboInternalNode *node)
        : m_document(document), m_node(node) {}

    // The tag name in upper case ("A" for a link, "DIV", "BODY", ...).
    QString TagName() const;
    // True for an "A" element, without building the tag name.
    bool isLink() const;
    // The link's absolute address: its href attribute resolved against the document's
    // base address (the page address, or a <base href> in the page). Empty when the
    // element has no href attribute.
    QString href() const;
    // The title attribute; empty when the element has none.
    QString Title() const;
    // Any attribute's value as the page gives it (entities decoded); empty when missing.
    QString getAttribute(const char *name) const;
    bool hasAttribute(const char *name) const;

private:
    const HtmlDocument *m_document;
    const GumboInternalNode *m_node;
};

// Every element of a document in document order (Document.All).
class HtmlElementCollection
{
public:
    qsizetype Length() const { return qsizetype(m_nodes.size()); }
    // Element number i, from 0; i must be below Length().
    HtmlElement Item(qsizetype i) const { return HtmlElement(m_document, m_nodes[size_t(i)]); }

private:
    friend class HtmlDocument;
    const HtmlDocument *m_document = nullptr;
    std::vector<const GumboInternalNode *> m_nodes;
};

// A page parsed as HTML5 (gumbo), read-only. The element collection is built once when the
// page is parsed; the body markup is serialised on first request and kept.
class HtmlDocument
{
public:
    // An empty document (no elements, no title), as before any page was loaded.
    HtmlDocument();
    // Parses text; url is the page's address, the base of relative links.
    HtmlDocument(const QString &text, const QString &url);
    // The same from text already in UTF-8, the parser's own encoding.
    HtmlDocument(std::string utf8, const QString &url);
    ~HtmlDocument();
    HtmlDocument(const HtmlDocument &) = delete;
    HtmlDocument &operator=(const HtmlDocument &) = delete;

    const HtmlElementCollection &All() const { return m_all; }

    // The document's title, whitespace stripped and collapsed as browsers do.
    QString Title() const;

    // The body's inner markup (body.createTextRange().htmlText): every attribute value in
    // double quotes, "&" written "&amp;" in attribute values and text, so that the page's
    // markers are found as the site writes them. Empty when there is no body.
    QString bodyHtmlText() const;

    // The page address and the base address links are resolved against.
    QString url() const { return m_url; }
    const QUrl &baseUrl() const { return m_base; }

private:
    friend class HtmlElement;
    // The base address's scheme and authority ("http://host:port"), the part a link that
    // begins with a single "/" resolves onto; empty when the base has none.
    const QString &rootPrefix() const;

    // Gumbo's many small allocations come from blocks owned by the document and are freed
    // with it at once: parsing a page is markedly faster than with one malloc per node.
    static void *allocate(void *document, size_t size);
    static void deallocate(void *document, void *pointer);
    void collect();

    std::vector<std::unique_ptr<char[]>> m_blocks; // filled one after the other
    size_t m_blockUsed = 0;                        // bytes used of the last block
    std::vector<std::unique_ptr<char[]>> m_large;  // one per large buffer

    QString m_url;
    QUrl m_base;
    std::string m_utf8;
    GumboInternalOutput *m_output = nullptr;
    HtmlElementCollection m_all;
    mutable bool m_bodyDone = false;
    mutable QString m_body;
    mutable bool m_rootDone = false;
    mutable QString m_root;
};

} // namespace web
