#include "web/htmldocument.h"

#include <gumbo.h>

#include <cstddef>
#include <cstring>

namespace web {

namespace {

const GumboAttribute *findAttribute(const GumboNode *node, const char *name)
{
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE)
        return nullptr;
    return gumbo_get_attribute(&node->v.element.attributes, name);
}

// The element's tag name in lower case, for tags gumbo does not know taken from the source.
std::string tagName(const GumboNode *node)
{
    const GumboElement &element = node->v.element;
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return gumbo_normalized_tagname(element.tag);
    GumboStringPiece piece = element.original_tag;
    gumbo_tag_from_original_text(&piece);
    std::string name(piece.data ? piece.data : "", piece.data ? piece.length : 0);
    for (char &c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

bool isVoid(GumboTag tag)
{
    switch (tag) {
    case GUMBO_TAG_AREA: case GUMBO_TAG_BASE: case GUMBO_TAG_BASEFONT: case GUMBO_TAG_BGSOUND:
    case GUMBO_TAG_BR: case GUMBO_TAG_COL: case GUMBO_TAG_EMBED: case GUMBO_TAG_FRAME:
    case GUMBO_TAG_HR: case GUMBO_TAG_IMG: case GUMBO_TAG_INPUT: case GUMBO_TAG_KEYGEN:
    case GUMBO_TAG_LINK: case GUMBO_TAG_META: case GUMBO_TAG_PARAM: case GUMBO_TAG_SOURCE:
    case GUMBO_TAG_TRACK: case GUMBO_TAG_WBR:
        return true;
    default:
        return false;
    }
}

bool isRawTextParent(const GumboNode *parent)
{
    if (!parent || parent->type != GUMBO_NODE_ELEMENT)
        return false;
    switch (parent->v.element.tag) {
    case GUMBO_TAG_STYLE: case GUMBO_TAG_SCRIPT: case GUMBO_TAG_XMP: case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_NOEMBED: case GUMBO_TAG_NOFRAMES: case GUMBO_TAG_PLAINTEXT: case GUMBO_TAG_NOSCRIPT:
        return true;
    default:
        return false;
    }
}

void appendEscaped(std::string &out, const char *text, bool attribute)
{
    for (const char *p = text; *p; ++p) {
        const char c = *p;
        if (c == '&') {
            out += "&amp;";
        } else if (c == '\xC2' && p[1] == '\xA0') {
            out += "&nbsp;";
            ++p;
        } else if (attribute && c == '"') {
            out += "&quot;";
        } else if (!attribute && c == '<') {
            out += "&lt;";
        } else if (!attribute && c == '>') {
            out += "&gt;";
        } else {
            out += c;
        }
    }
}

void serializeChildren(std::string &out, const GumboNode *node);

void serializeNode(std::string &out, const GumboNode *node)
{
    switch (node->type) {
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: {
        const GumboElement &element = node->v.element;
        const std::string name = tagName(node);
        out += '<';
        out += name;
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto *attribute = static_cast<const GumboAttribute *>(element.attributes.data[i]);
            out += ' ';
            out += attribute->name;
            out += "=\"";
            appendEscaped(out, attribute->value, true);
            out += '"';
        }
        out += '>';
        if (element.tag_namespace == GUMBO_NAMESPACE_HTML && isVoid(element.tag))
            return;
        if (element.tag == GUMBO_TAG_PRE || element.tag == GUMBO_TAG_TEXTAREA
            || element.tag == GUMBO_TAG_LISTING) {
            // A leading newline is dropped by the parser, so it is written back.
            if (element.children.length > 0) {
                const auto *first = static_cast<const GumboNode *>(element.children.data[0]);
                if ((first->type == GUMBO_NODE_TEXT || first->type == GUMBO_NODE_WHITESPACE)
                    && first->v.text.text[0] == '\n')
                    out += '\n';
            }
        }
        serializeChildren(out, node);
        out += "</";
        out += name;
        out += '>';
        return;
    }
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_WHITESPACE:
    case GUMBO_NODE_CDATA:
        if (isRawTextParent(node->parent))
            out += node->v.text.text;
        else
            appendEscaped(out, node->v.text.text, false);
        return;
    case GUMBO_NODE_COMMENT:
        out += "<!--";
        out += node->v.text.text;
        out += "-->";
        return;
    case GUMBO_NODE_DOCUMENT:
        serializeChildren(out, node);
        return;
    }
}

void serializeChildren(std::string &out, const GumboNode *node)
{
    const GumboVector &children = node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children
                                                                     : node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        serializeNode(out, static_cast<const GumboNode *>(children.data[i]));
}

const GumboNode *findFirst(const GumboNode *node, GumboTag tag)
{
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE
        && node->type != GUMBO_NODE_DOCUMENT)
        return nullptr;
    if (node->type != GUMBO_NODE_DOCUMENT && node->v.element.tag == tag
        && node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML)
        return node;
    const GumboVector &children = node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children
                                                                     : node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        if (const GumboNode *found = findFirst(static_cast<const GumboNode *>(children.data[i]), tag))
            return found;
    }
    return nullptr;
}

void appendText(std::string &out, const GumboNode *node)
{
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE
        || node->type == GUMBO_NODE_CDATA) {
        out += node->v.text.text;
    } else if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) {
        const GumboVector &children = node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i)
            appendText(out, static_cast<const GumboNode *>(children.data[i]));
    }
}

QString upperTagName(const GumboNode *node)
{
    const GumboTag tag = node->v.element.tag;
    if (tag == GUMBO_TAG_UNKNOWN)
        return QString::fromStdString(tagName(node)).toUpper();
    // Built once per tag, then shared: a page walk builds no names.
    static QString names[GUMBO_TAG_LAST + 1];
    QString &name = names[tag];
    if (name.isNull())
        name = QString::fromLatin1(gumbo_normalized_tagname(tag)).toUpper();
    return name;
}

} // namespace

QString HtmlElement::TagName() const
{
    return upperTagName(m_node);
}

bool HtmlElement::isLink() const
{
    return m_node->v.element.tag == GUMBO_TAG_A;
}

QString HtmlElement::href() const
{
    const GumboAttribute *attribute = findAttribute(m_node, "href");
    if (!attribute)
        return {};
    const QString raw = QString::fromUtf8(attribute->value).trimmed();
    const QUrl relative(raw);
    if (!relative.isValid())
        return raw;
    const QUrl &base = m_document->baseUrl();
    if (!base.isValid() || base.isEmpty())
        return relative.toString(QUrl::FullyEncoded);
    return base.resolved(relative).toString(QUrl::FullyEncoded);
}

QString HtmlElement::Title() const
{
    return getAttribute("title");
}

QString HtmlElement::getAttribute(const char *name) const
{
    const GumboAttribute *attribute = findAttribute(m_node, name);
    return attribute ? QString::fromUtf8(attribute->value) : QString();
}

bool HtmlElement::hasAttribute(const char *name) const
{
    return findAttribute(m_node, name) != nullptr;
}

HtmlDocument::HtmlDocument()
{
    m_all.m_document = this;
}

HtmlDocument::HtmlDocument(const QString &text, const QString &url)
    : m_url(url), m_base(url), m_utf8(text.toStdString())
{
    m_all.m_document = this;
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0; // parse errors are of no use here and cost time
    options.allocator = &HtmlDocument::allocate;
    options.deallocator = &HtmlDocument::deallocate;
    options.userdata = this;
    m_output = gumbo_parse_with_options(&options, m_utf8.data(), m_utf8.size());
    collect();
    if (const GumboNode *base = findFirst(m_output->document, GUMBO_TAG_BASE)) {
        if (const GumboAttribute *href = findAttribute(base, "href")) {
            const QUrl declared(QString::fromUtf8(href->value).trimmed());
            if (declared.isValid())
                m_base = m_base.resolved(declared);
        }
    }
}

HtmlDocument::~HtmlDocument() = default; // the blocks hold the whole parse tree

void *HtmlDocument::allocate(void *document, size_t size)
{
    constexpr size_t kBlock = 256 * 1024;
    auto *self = static_cast<HtmlDocument *>(document);
    size = (size + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
    if (size > kBlock / 4) {
        self->m_large.push_back(std::make_unique_for_overwrite<char[]>(size));
        return self->m_large.back().get();
    }
    if (self->m_blocks.empty() || self->m_blockUsed + size > kBlock) {
        self->m_blocks.push_back(std::make_unique_for_overwrite<char[]>(kBlock));
        self->m_blockUsed = 0;
    }
    void *pointer = self->m_blocks.back().get() + self->m_blockUsed;
    self->m_blockUsed += size;
    return pointer;
}

void HtmlDocument::deallocate(void *, void *)
{
    // Freed with the document's blocks.
}

void HtmlDocument::collect()
{
    // Pre-order walk with an explicit stack: deep pages cannot exhaust the call stack.
    std::vector<std::pair<const GumboNode *, unsigned>> stack;
    stack.emplace_back(m_output->document, 0);
    while (!stack.empty()) {
        auto &[node, next] = stack.back();
        const GumboVector &children = node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children
                                                                         : node->v.element.children;
        if (next >= children.length) {
            stack.pop_back();
            continue;
        }
        const auto *child = static_cast<const GumboNode *>(children.data[next++]);
        if (child->type == GUMBO_NODE_ELEMENT || child->type == GUMBO_NODE_TEMPLATE) {
            m_all.m_nodes.push_back(child);
            stack.emplace_back(child, 0);
        }
    }
}

QString HtmlDocument::Title() const
{
    if (!m_output)
        return {};
    const GumboNode *title = findFirst(m_output->document, GUMBO_TAG_TITLE);
    if (!title)
        return {};
    std::string text;
    appendText(text, title);
    return QString::fromStdString(text).simplified();
}

QString HtmlDocument::bodyHtmlText() const
{
    if (m_bodyDone)
        return m_body;
    m_bodyDone = true;
    if (!m_output)
        return m_body;
    const GumboNode *body = findFirst(m_output->document, GUMBO_TAG_BODY);
    if (!body)
        return m_body;
    std::string out;
    out.reserve(m_utf8.size() + m_utf8.size() / 8);
    serializeChildren(out, body);
    m_body = QString::fromStdString(out);
    return m_body;
}

} // namespace web
