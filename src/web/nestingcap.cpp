#include "web/nestingcap.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>

namespace web {

namespace {

bool isOneOf(std::string_view name, std::initializer_list<std::string_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements that never hold content.
bool isVoid(std::string_view name)
{
    return isOneOf(name, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "image",
                          "img", "input", "keygen", "link", "meta", "param", "source", "track", "wbr"});
}

// Elements whose content is text up to their own end tag.
bool isRawText(std::string_view name)
{
    return isOneOf(name, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes"});
}

// Elements that a start tag of the same name ends when one is open just above it.
bool endsItsLike(std::string_view name)
{
    return isOneOf(name, {"p", "li", "dt", "dd", "option", "optgroup", "tr", "td", "th", "tbody", "thead", "tfoot"});
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Position of the first "</name" (any case) at or after from; npos when there is none.
size_t findEndTag(const std::string &html, size_t from, std::string_view name)
{
    for (size_t at = html.find("</", from); at != std::string::npos; at = html.find("</", at + 2)) {
        if (html.size() - at - 2 < name.size())
            return std::string::npos;
        bool same = true;
        for (size_t k = 0; k < name.size() && same; ++k)
            same = lower(html[at + 2 + k]) == name[k];
        if (same)
            return at;
    }
    return std::string::npos;
}

// Position of the ">" that ends a tag whose name ends at from; html.size() when none does.
// A quote opens a value only right after "=", as in the tokenizer.
size_t tagEnd(const std::string &html, size_t from)
{
    size_t at = from;
    while (at < html.size() && html[at] != '>') {
        if (html[at] == '=') {
            ++at;
            while (at < html.size() && isSpace(html[at]))
                ++at;
            if (at < html.size() && (html[at] == '"' || html[at] == '\'')) {
                const size_t close = html.find(html[at], at + 1);
                if (close == std::string::npos)
                    return html.size();
                at = close + 1;
            }
            continue;
        }
        ++at;
    }
    return at;
}

} // namespace

bool capNesting(std::string &html, int maxDepth)
{
    std::vector<std::string> open;         // names of the open elements, innermost last
    std::map<std::string, int, std::less<>> openCount; // how often each name is in open
    std::map<std::string, int, std::less<>> dropEnds;  // end tags owed to early closes
    std::string out;                       // built only once something changes
    size_t copied = 0;                     // html before this is in out
    bool changed = false;

    auto splice = [&](size_t from, size_t to, std::string_view insert) {
        if (!changed) {
            out.reserve(html.size() + html.size() / 8);
            changed = true;
        }
        out.append(html, copied, from - copied);
        out.append(insert);
        copied = to;
    };
    auto popTo = [&](size_t size) {
        while (open.size() > size) {
            --openCount[open.back()];
            open.pop_back();
        }
    };

    size_t at = 0;
    std::string name;
    while ((at = html.find('<', at)) != std::string::npos) {
        const size_t rest = html.size() - at;
        if (rest >= 4 && html.compare(at, 4, "<!--") == 0) {
            const size_t close = html.find("-->", at + 4);
            at = close == std::string::npos ? html.size() : close + 3;
            continue;
        }
        if (rest >= 2 && (html[at + 1] == '!' || html[at + 1] == '?')) {
            const size_t close = html.find('>', at + 2);
            at = close == std::string::npos ? html.size() : close + 1;
            continue;
        }
        const bool isEnd = rest >= 2 && html[at + 1] == '/';
        size_t nameAt = at + 1 + (isEnd ? 1 : 0);
        if (nameAt >= html.size() || !((html[nameAt] | 0x20) >= 'a' && (html[nameAt] | 0x20) <= 'z')) {
            ++at;
            continue;
        }
        name.clear();
        while (nameAt < html.size() && !isSpace(html[nameAt]) && html[nameAt] != '/' && html[nameAt] != '>')
            name += lower(html[nameAt++]);
        const size_t end = tagEnd(html, nameAt);
        const size_t next = std::min(end + 1, html.size());

        if (isEnd) {
            const auto counted = openCount.find(name);
            if (counted != openCount.end() && counted->second > 0) {
                // Amortised linear: every entry searched past is popped.
                size_t k = open.size();
                while (k > 0 && open[k - 1] != name)
                    --k;
                popTo(k - 1);
            } else if (const auto owed = dropEnds.find(name); owed != dropEnds.end() && owed->second > 0) {
                --owed->second;
                splice(at, next, {});
            }
            at = next;
            continue;
        }
        if (isVoid(name)) {
            at = next;
            continue;
        }
        if (isRawText(name)) {
            const size_t close = findEndTag(html, next, name);
            at = close == std::string::npos ? html.size() : close;
            continue;
        }
        if (name == "plaintext")
            break;
        if (endsItsLike(name)) {
            for (size_t k = open.size(), seen = 0; k > 0 && seen < 4; --k, ++seen) {
                if (open[k - 1] == name) {
                    popTo(k - 1);
                    break;
                }
            }
        }
        if (open.size() >= size_t(std::max(maxDepth, 1))) {
            const std::string deepest = open.back();
            splice(at, at, "</" + deepest + ">");
            ++dropEnds[deepest];
            popTo(open.size() - 1);
        }
        open.push_back(name);
        ++openCount[name];
        at = next;
    }
    if (changed) {
        out.append(html, copied, std::string::npos);
        html = std::move(out);
    }
    return changed;
}

} // namespace web
