#include "web/htmldocument.h"

#include "net/bounds.h"
#include "web/nestingcap.h"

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

// Bytes the serialiser must look at: the end, "&", the first byte of a no-break space, and
// the quote (attribute values) or the angle brackets (text). Everything else is copied in runs.
struct EscapeTable
{
    bool attribute[256] = {};
    bool text[256] = {};
    EscapeTable()
    {
        for (bool *table : {attribute, text}) {
            table[0] = true;
            table[static_cast<unsigned char>('&')] = true;
            table[0xC2] = true;
        }
        attribute[static_cast<unsigned char>('"')] = true;
        text[static_cast<unsigned char>('<')] = true;
        text[static_cast<unsigned char>('>')] = true;
    }
};

void appendEscaped(std::string &out, const char *text, bool attribute)
{
    static const EscapeTable tables;
    const bool *special = attribute ? tables.attribute : tables.text;
    const char *p = text;
    for (;;) {
        const char *run = p;
        while (!special[static_cast<unsigned char>(*p)])
            ++p;
        out.append(run, size_t(p - run));
        const char c = *p;
        if (c == '\0')
            return;
        if (c == '&') {
            out += "&amp;";
        } else if (c == '\xC2') {
            if (p[1] == '\xA0') {
                out += "&nbsp;";
                ++p;
            } else {
                out += c;
            }
        } else if (c == '"') {
            out += "&quot;";
        } else if (c == '<') {
            out += "&lt;";
        } else {
            out += "&gt;";
        }
        ++p;
    }
}

// Writes the element's tag name in lower case, as tagName gives it, without a copy for the
// tags gumbo knows.
void appendTagName(std::string &out, const GumboNode *node)
{
    if (node->v.element.tag != GUMBO_TAG_UNKNOWN)
        out += gumbo_normalized_tagname(node->v.element.tag);
    else
        out += tagName(node);
}

const GumboVector &childrenOf(const GumboNode *node)
{
    return node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
}

// Writes the start tag; false for a void element, which has no content and no end tag.
bool openTag(std::string &out, const GumboNode *node)
{
    const GumboElement &element = node->v.element;
    out += '<';
    appendTagName(out, node);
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
        return false;
    if (element.tag == GUMBO_TAG_PRE || element.tag == GUMBO_TAG_TEXTAREA || element.tag == GUMBO_TAG_LISTING) {
        // A leading newline is dropped by the parser, so it is written back.
        if (element.children.length > 0) {
            const auto *first = static_cast<const GumboNode *>(element.children.data[0]);
            if ((first->type == GUMBO_NODE_TEXT || first->type == GUMBO_NODE_WHITESPACE)
                && first->v.text.text[0] == '\n')
                out += '\n';
        }
    }
    return true;
}

// The inner markup of root. Walked with an explicit stack: a page of deeply nested
// elements cannot exhaust the call stack.
void serializeChildren(std::string &out, const GumboNode *root)
{
    std::vector<std::pair<const GumboNode *, unsigned>> stack;
    stack.emplace_back(root, 0);
    while (!stack.empty()) {
        const GumboNode *node = stack.back().first;
        const GumboVector &children = childrenOf(node);
        const unsigned next = stack.back().second++;
        if (next >= children.length) {
            stack.pop_back();
            if (!stack.empty()) { // the root's own tags are not part of its inner markup
                out += "</";
                appendTagName(out, node);
                out += '>';
            }
            continue;
        }
        const auto *child = static_cast<const GumboNode *>(children.data[next]);
        switch (child->type) {
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE:
            if (openTag(out, child))
                stack.emplace_back(child, 0);
            break;
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA:
            if (isRawTextParent(child->parent))
                out += child->v.text.text;
            else
                appendEscaped(out, child->v.text.text, false);
            break;
        case GUMBO_NODE_COMMENT:
            out += "<!--";
            out += child->v.text.text;
            out += "-->";
            break;
        case GUMBO_NODE_DOCUMENT:
            break;
        }
    }
}

// The first HTML element of that tag in document order (with that attribute, when one is
// named), from the document's element list; null when there is none.
const GumboNode *findFirst(const std::vector<const GumboNode *> &elements, GumboTag tag,
                           const char *attribute = nullptr)
{
    for (const GumboNode *node : elements) {
        if (node->v.element.tag == tag && node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML
            && (!attribute || findAttribute(node, attribute)))
            return node;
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

bool isPlainPathChar(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
        || c == '.' || c == '_' || c == '~' || c == '/';
}

// A path of unreserved characters and slashes without "." or ".." segments: resolving and
// encoding it as an address leaves it exactly as it is.
bool isPlainPath(const char *path)
{
    const char *segment = path;
    for (const char *p = path;; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '/' || c == '\0') {
            const size_t length = size_t(p - segment);
            if ((length == 1 && segment[0] == '.') || (length == 2 && segment[0] == '.' && segment[1] == '.'))
                return false;
            if (c == '\0')
                return true;
            segment = p + 1;
        } else if (!isPlainPathChar(c)) {
            return false;
        }
    }
}

// "http://" with a lower-case host name (no address, port, user or international label)
// and a plain path: an address that resolving and encoding leave exactly as it is.
bool isPlainAbsolute(const char *value)
{
    if (std::strncmp(value, "http://", 7) != 0)
        return false;
    const char *p = value + 7;
    const char *label = p;
    for (;; ++p) {
        const char c = *p;
        if (c == '.' || c == '/' || c == '\0') {
            const size_t length = size_t(p - label);
            if (length == 0 || length > 63 || std::strncmp(label, "xn--", 4) == 0)
                return false;
            if (c != '.') {
                // The last label begins with a letter, so the host is no IPv4 address.
                if (label[0] < 'a' || label[0] > 'z' || p - (value + 7) > 253)
                    return false;
                break;
            }
            label = p + 1;
        } else if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) {
            return false;
        }
    }
    return *p == '\0' || isPlainPath(p);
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
    // The links of a listing page are nearly all of these two plain forms; they resolve
    // without a round through QUrl, to exactly what QUrl would give.
    const char *value = attribute->value;
    if (value[0] == '/' && value[1] != '/' && isPlainPath(value)) {
        const QString &root = m_document->rootPrefix();
        if (!root.isEmpty())
            return root + QLatin1String(value);
    } else if (isPlainAbsolute(value)) {
        return QLatin1String(value);
    }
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
    : HtmlDocument(text.toStdString(), url)
{
}

HtmlDocument::HtmlDocument(std::string utf8, const QString &url)
    : m_url(url), m_base(url), m_utf8(std::move(utf8))
{
    m_all.m_document = this;
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0; // parse errors are of no use here and cost time
    options.allocator = &HtmlDocument::allocate;
    options.deallocator = &HtmlDocument::deallocate;
    options.userdata = this;
    capNesting(m_utf8, net::kMaxTreeDepth);
    m_output = gumbo_parse_with_options(&options, m_utf8.data(), m_utf8.size());
    collect();
    // As in browsers, the first <base> that has an href sets the base address.
    if (const GumboNode *base = findFirst(m_all.m_nodes, GUMBO_TAG_BASE, "href")) {
        const QUrl declared(QString::fromUtf8(findAttribute(base, "href")->value).trimmed());
        if (declared.isValid())
            m_base = m_base.resolved(declared);
    }
}

const QString &HtmlDocument::rootPrefix() const
{
    if (!m_rootDone) {
        m_rootDone = true;
        if (m_base.isValid() && !m_base.isEmpty() && !m_base.scheme().isEmpty() && !m_base.host().isEmpty()) {
            const QString root = m_base.resolved(QUrl(QStringLiteral("/"))).toString(QUrl::FullyEncoded);
            if (root.endsWith(QLatin1String("/")))
                m_root = root.chopped(1);
        }
    }
    return m_root;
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
    const GumboNode *title = findFirst(m_all.m_nodes, GUMBO_TAG_TITLE);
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
    const GumboNode *body = findFirst(m_all.m_nodes, GUMBO_TAG_BODY);
    if (!body)
        return m_body;
    std::string out;
    out.reserve(m_utf8.size() + m_utf8.size() / 8);
    serializeChildren(out, body);
    m_body = QString::fromStdString(out);
    return m_body;
}

} // namespace web
