#include "html_nesting_guard.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <map>
#include <vector>

namespace vintor {

namespace {

using Names = std::initializer_list<std::string_view>;

/// Elements that never hold anything.
const Names voidElements{"area",  "base",  "basefont", "bgsound", "br",    "col",    "embed",
                         "frame", "hr",    "image",    "img",     "input", "keygen", "link",
                         "meta",  "param", "source",   "track",   "wbr"};
/// Elements whose content is text up to their own end tag.
const Names rawTextElements{"iframe", "noembed",  "noframes", "noscript", "script",
                            "style",  "textarea", "title",    "xmp"};
/// Start tags that close an open paragraph.
const Names paragraphClosers{
    "address", "article", "aside",   "blockquote", "center",   "details",    "dialog", "dir",
    "div",     "dl",      "dd",      "dt",         "fieldset", "figcaption", "figure", "footer",
    "form",    "h1",      "h2",      "h3",         "h4",       "h5",         "h6",     "header",
    "hgroup",  "li",      "listing", "main",       "menu",     "nav",        "ol",     "p",
    "pre",     "section", "summary", "ul"};
/// Elements a paragraph is not closed across.
const Names paragraphEdges{"applet", "button", "caption", "html",     "marquee",
                           "object", "table",  "td",      "template", "th"};
const Names headings{"h1", "h2", "h3", "h4", "h5", "h6"};
const Names tableSections{"tbody", "tfoot", "thead"};
const Names tableParts{"table", "tbody", "tfoot", "thead", "tr"};
const Names cells{"td", "th"};

bool isOneOf(std::string_view name, Names names) {
    return std::ranges::find(names, name) != names.end();
}

bool isLetter(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

/// The lower-case tag name that opens `text`.
std::string tagName(std::string_view text) {
    std::string name;
    for (const char c : text) {
        if (std::isspace(static_cast<unsigned char>(c)) || c == '/' || c == '>') {
            break;
        }
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return name;
}

/// Just past the '>' that ends the tag opening at `start`, quoted attribute values skipped;
/// npos when the text ends first.
std::size_t tagEnd(std::string_view html, std::size_t start) {
    for (std::size_t at = start + 1; at < html.size(); ++at) {
        if (html[at] == '>') {
            return at + 1;
        }
        if (html[at] == '=') {
            std::size_t value = at + 1;
            while (value < html.size() && std::isspace(static_cast<unsigned char>(html[value]))) {
                ++value;
            }
            if (value < html.size() && (html[value] == '"' || html[value] == '\'')) {
                at = html.find(html[value], value + 1);
                if (at == std::string_view::npos) {
                    return at;
                }
            }
        }
    }
    return std::string_view::npos;
}

/// Where the end tag of raw-text element `name` begins, from `from` on; the end of the text
/// when there is none.
std::size_t rawTextEnd(std::string_view html, std::size_t from, std::string_view name) {
    for (std::size_t at = html.find("</", from); at != std::string_view::npos;
         at = html.find("</", at + 2)) {
        if (tagName(html.substr(at + 2, name.size() + 1)) == name) {
            return at;
        }
    }
    return html.size();
}

/// The elements a parser would hold open at this point of the page, as far as we reckon.
class OpenElements {
public:
    std::size_t depth() const { return names.size(); }

    /// What a start tag of `name` closes before it opens.
    void closeBefore(const std::string& name) {
        if (isOneOf(name, paragraphClosers)) {
            closeNearest({"p"}, paragraphEdges);
        }
        if (name == "li") {
            closeNearest({"li"}, {"ol", "ul", "table", "td", "th"});
        } else if (name == "dd" || name == "dt") {
            closeNearest({"dd", "dt"}, {"dl", "table", "td", "th"});
        } else if (isOneOf(name, cells)) {
            closeNearest(cells, {"table"});
        } else if (name == "tr") {
            closeNearest({"tr"}, {"table"});
        } else if (isOneOf(name, tableSections)) {
            closeNearest(tableSections, {"table"});
        } else if (name == "table" && topIsOneOf(tableParts)) {
            // A table straight inside a table, not in a cell, ends the outer one.
            closeNearest({"table"}, {});
        } else if ((name == "option" || name == "optgroup") && topIsOneOf({"option"})) {
            closeFrom(names.size() - 1);
        }
    }

    /// How many elements a start tag of `name` opens: itself and the table parts it implies.
    std::vector<std::string> opened(const std::string& name) const {
        std::vector<std::string> parts;
        const bool inTable = topIsOneOf({"table"});
        if ((name == "tr" || isOneOf(name, cells)) && inTable) {
            parts.emplace_back("tbody");
        }
        if (isOneOf(name, cells) && (inTable || topIsOneOf(tableSections))) {
            parts.emplace_back("tr");
        }
        parts.push_back(name);
        return parts;
    }

    void open(std::vector<std::string> parts) {
        for (std::string& part : parts) {
            ++openCount[part];
            names.push_back(std::move(part));
        }
    }

    /// An end tag of `name`: closes up to its element, table parts not across a table. False
    /// when it closes nothing.
    bool close(const std::string& name) {
        if (isOneOf(name, headings)) {
            return closeNearest(headings, {});
        }
        if (isOneOf(name, cells) || name == "tr" || isOneOf(name, tableSections)) {
            return closeNearest({name}, {"table"});
        }
        return closeNearest({name}, {});
    }

private:
    bool topIsOneOf(Names wanted) const { return !names.empty() && isOneOf(names.back(), wanted); }

    /// Closes the nearest element of `wanted` and all above it, unless an element of `edges`
    /// lies nearer; false when it closes nothing.
    bool closeNearest(Names wanted, Names edges) {
        // Most closings find nothing: the walk over a deep page is spared then.
        if (std::ranges::none_of(wanted, [this](std::string_view name) {
                const auto count = openCount.find(name);
                return count != openCount.end() && count->second > 0;
            })) {
            return false;
        }
        for (std::size_t at = names.size(); at-- > 0;) {
            if (isOneOf(names[at], wanted)) {
                closeFrom(at);
                return true;
            }
            if (isOneOf(names[at], edges)) {
                return false;
            }
        }
        return false;
    }

    void closeFrom(std::size_t at) {
        for (std::size_t closed = at; closed < names.size(); ++closed) {
            --openCount.find(names[closed])->second;
        }
        names.resize(at);
    }

    std::vector<std::string> names;
    /// How many elements of each name are open.
    std::map<std::string, int, std::less<>> openCount;
};

} // namespace

std::string limitNesting(std::string_view html, int deepest) {
    std::string out;
    out.reserve(html.size());
    OpenElements open;
    std::size_t at = 0;
    while (at < html.size()) {
        const std::size_t start = html.find('<', at);
        out.append(html.substr(at, start - at));
        if (start == std::string_view::npos) {
            break;
        }
        if (html.substr(start).starts_with("<!--")) {
            const std::size_t commentEnd = html.find("-->", start + 4);
            at = commentEnd == std::string_view::npos ? html.size() : commentEnd + 3;
            out.append(html.substr(start, at - start));
            continue;
        }
        const std::size_t end = tagEnd(html, start);
        if (end == std::string_view::npos) {
            out.append(html.substr(start));
            break;
        }
        const std::string_view tag = html.substr(start, end - start);
        at = end;
        const bool endTag = tag.size() > 2 && tag[1] == '/' && isLetter(tag[2]);
        if (!endTag && !isLetter(tag[1])) {
            // A doctype, a processing instruction or a lone "<" in text.
            out.append(tag);
            continue;
        }
        const std::string name = tagName(tag.substr(endTag ? 2 : 1));
        if (endTag) {
            // An end tag of nothing open is ignored by the parser after a walk over all it holds,
            // so it is left out here, unless it makes an element of its own.
            if (open.close(name) || name == "p" || name == "br") {
                out.append(tag);
            }
            continue;
        }
        if (name == "plaintext") {
            out.append(html.substr(start));
            break;
        }
        if (isOneOf(name, rawTextElements)) {
            // Copied whole, its end tag included: it opens nothing.
            const std::size_t closing = rawTextEnd(html, end, name);
            at = closing == html.size() ? closing : std::min(tagEnd(html, closing), html.size());
            out.append(html.substr(start, at - start));
            continue;
        }
        if (isOneOf(name, voidElements)) {
            out.append(tag);
            continue;
        }
        open.closeBefore(name);
        std::vector<std::string> parts = open.opened(name);
        if (open.depth() + parts.size() > static_cast<std::size_t>(deepest)) {
            continue;
        }
        open.open(std::move(parts));
        out.append(tag);
    }
    return out;
}

} // namespace vintor
