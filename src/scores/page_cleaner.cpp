#include "page_cleaner.h"

#include "html_nesting_guard.h"
#include "style_cleaner.h"
#include "text/plain_text.h"

#include <QCoreApplication>
#include <QList>
#include <QStringDecoder>
#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <gumbo.h>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

namespace vintor {

namespace {

using Clock = std::chrono::steady_clock;

/// Gumbo's arena grows by at least this much at a time.
constexpr std::size_t arenaChunk = 256 * 1024;
/// Reading the clock at every allocation would cost more than the parse.
constexpr int allocationsPerClockCheck = 256;

/// Nesting the parser is given at most: deep enough for any real page, shallow enough that its
/// per-tag walks over the open elements stay cheap.
constexpr int parserNesting = 200;

/// The charset parameter of a Content-Type value ("text/html; charset=windows-1251"), or empty.
QByteArray charsetOf(const QByteArray& contentType) {
    constexpr std::string_view key = "charset=";
    for (const QByteArray& parameter : contentType.split(';')) {
        const QByteArray trimmed = parameter.trimmed();
        if (trimmed.toLower().startsWith(QByteArrayView(key))) {
            QByteArray charset = trimmed.mid(static_cast<qsizetype>(key.size())).trimmed();
            charset.replace('"', QByteArray());
            return charset;
        }
    }
    return {};
}

/// The page's text: by the charset its header names, else by its <meta> (or byte order mark),
/// else as UTF-8.
QString decodePage(const QByteArray& body, const QByteArray& contentType) {
    const QByteArray charset = charsetOf(contentType);
    QStringDecoder decoder(charset.constData());
    if (charset.isEmpty() || !decoder.isValid()) {
        decoder = QStringDecoder::decoderForHtml(body);
    }
    if (!decoder.isValid()) {
        decoder = QStringDecoder(QStringDecoder::Utf8);
    }
    return decoder.decode(body);
}

/// Gumbo's memory: an arena that is dropped whole after the parse, with a deadline and a size
/// checked as it grows. A page that takes too long or too much is abandoned from inside the
/// parser; the arena then frees whatever it had. Gumbo's own freeing is not needed, which also
/// spares its recursive walk over a deep tree.
struct ParseBudget {
    Clock::time_point deadline;
    std::size_t bytesLeft;
    std::jmp_buf overrun;
    std::pmr::monotonic_buffer_resource arena{arenaChunk};
    /// Allocations until the clock is read again.
    int untilClockCheck = 0;
};

void* allocateWithin(void* budget, std::size_t size) {
    auto& within = *static_cast<ParseBudget*>(budget);
    if (size > within.bytesLeft) {
        std::longjmp(within.overrun, 1);
    }
    within.bytesLeft -= size;
    if (--within.untilClockCheck < 0) {
        within.untilClockCheck = allocationsPerClockCheck;
        if (Clock::now() > within.deadline) {
            std::longjmp(within.overrun, 1);
        }
    }
    return within.arena.allocate(size, alignof(std::max_align_t));
}

void leaveInArena(void* /*budget*/, void* /*block*/) {}

/// Elements the view draws, kept with their tags.
bool isDrawn(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_A:
    case GUMBO_TAG_B:
    case GUMBO_TAG_BIG:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_BR:
    case GUMBO_TAG_CAPTION:
    case GUMBO_TAG_CENTER:
    case GUMBO_TAG_CODE:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_EM:
    case GUMBO_TAG_FONT:
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_I:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_P:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_S:
    case GUMBO_TAG_SMALL:
    case GUMBO_TAG_SPAN:
    case GUMBO_TAG_STRIKE:
    case GUMBO_TAG_STRONG:
    case GUMBO_TAG_SUB:
    case GUMBO_TAG_SUP:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_TBODY:
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TFOOT:
    case GUMBO_TAG_TH:
    case GUMBO_TAG_THEAD:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_TT:
    case GUMBO_TAG_U:
    case GUMBO_TAG_UL:
        return true;
    default:
        return false;
    }
}

/// Elements whose content is no text of the page (scripts, style sheets, pictures, forms,
/// embedded documents): dropped whole.
bool isDroppedWhole(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_HEAD:
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_TEMPLATE:
    case GUMBO_TAG_NOSCRIPT:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_OBJECT:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_IMG:
    case GUMBO_TAG_SVG:
    case GUMBO_TAG_MATH:
    case GUMBO_TAG_SELECT:
    case GUMBO_TAG_TEXTAREA:
    case GUMBO_TAG_CANVAS:
    case GUMBO_TAG_VIDEO:
    case GUMBO_TAG_AUDIO:
        return true;
    default:
        return false;
    }
}

bool keepsAttribute(GumboTag tag, std::string_view name) {
    constexpr std::string_view everywhere[] = {"style", "class", "bgcolor", "align"};
    if (std::ranges::find(everywhere, name) != std::end(everywhere)) {
        return true;
    }
    switch (tag) {
    case GUMBO_TAG_A:
        return name == "href" || name == "name";
    case GUMBO_TAG_TABLE:
        return name == "border" || name == "cellpadding" || name == "cellspacing" ||
               name == "width";
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TH:
        return name == "colspan" || name == "rowspan" || name == "width" || name == "valign" ||
               name == "nowrap";
    case GUMBO_TAG_FONT:
        return name == "color" || name == "size" || name == "face";
    case GUMBO_TAG_OL:
        return name == "start" || name == "type";
    default:
        return false;
    }
}

/// The text an element such as <style> holds.
std::string textOf(const GumboNode& element) {
    std::string text;
    const GumboVector& children = element.v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE ||
            child->type == GUMBO_NODE_CDATA) {
            text += child->v.text.text;
        }
    }
    return text;
}

/// Writes the cleaned page from Gumbo's tree, walking it with a stack of its own so that no
/// depth of the tree reaches the thread's stack.
class PageWriter {
public:
    explicit PageWriter(const CleanPageLimits& limits) : limits(limits) {}

    /// The page: the style of `sheets` and of the body's own style sheets, then the body.
    std::string write(const GumboNode& body, std::string sheets) {
        this->sheets = std::move(sheets);
        out += "<body";
        writeAttributes(body.v.element);
        out += ">";
        walk(body);
        // Rows said after their table are not said again.
        if (rowsLeftOut > rowsReported || elementsLeftOut) {
            out += leftOutLine();
        }
        out += "</body></html>";
        return "<html><head><style type=\"text/css\">\n" + cleanStyleSheet(this->sheets) +
               "</style></head>" + out;
    }

private:
    /// One element on the walk: which child comes next, and whether its tags are written.
    struct Step {
        const GumboNode* node;
        unsigned nextChild;
        bool written;
    };

    void walk(const GumboNode& root) {
        std::vector<Step> path{{&root, 0, false}};
        while (!path.empty()) {
            Step& step = path.back();
            const GumboVector& children = step.node->v.element.children;
            if (step.nextChild == children.length) {
                close(step);
                path.pop_back();
                continue;
            }
            const auto* child = static_cast<const GumboNode*>(children.data[step.nextChild++]);
            if (child->type == GUMBO_NODE_ELEMENT) {
                if (const std::optional<Step> entered = enter(*child)) {
                    path.push_back(*entered);
                }
            } else if (child->type != GUMBO_NODE_COMMENT) {
                writeText(child->v.text.text);
            }
        }
    }

    /// The element's opening tag when it is drawn and fits the limits; nothing when it is
    /// skipped with all it holds.
    std::optional<Step> enter(const GumboNode& element) {
        const GumboTag tag = element.v.element.tag;
        if (tag == GUMBO_TAG_STYLE) {
            sheets += textOf(element);
        }
        if (isDroppedWhole(tag) || elementsLeftOut) {
            return std::nullopt;
        }
        if (tag == GUMBO_TAG_TR && rows == limits.rows) {
            ++rowsLeftOut;
            return std::nullopt;
        }
        if (!isDrawn(tag) || depth >= limits.depth) {
            return Step{&element, 0, false};
        }
        if (elements == limits.elements) {
            elementsLeftOut = true;
            return std::nullopt;
        }
        ++elements;
        rows += tag == GUMBO_TAG_TR ? 1 : 0;
        ++depth;
        out += '<';
        out += gumbo_normalized_tagname(tag);
        writeAttributes(element.v.element);
        out += '>';
        return Step{&element, 0, true};
    }

    void close(const Step& step) {
        if (!step.written) {
            return;
        }
        --depth;
        const GumboTag tag = step.node->v.element.tag;
        if (tag == GUMBO_TAG_BR || tag == GUMBO_TAG_HR) {
            return;
        }
        out += "</";
        out += gumbo_normalized_tagname(tag);
        out += '>';
        // The line about rows left out follows the table that lost them.
        if (tag == GUMBO_TAG_TABLE && rowsLeftOut > rowsReported) {
            out += leftOutLine();
            rowsReported = rowsLeftOut;
        }
    }

    void writeAttributes(const GumboElement& element) {
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
            if (!keepsAttribute(element.tag, attribute->name)) {
                continue;
            }
            const bool isStyle = std::string_view(attribute->name) == "style";
            const std::string value =
                isStyle ? cleanStyleAttribute(attribute->value) : std::string(attribute->value);
            if (isStyle && value.empty()) {
                continue;
            }
            out += ' ';
            out += attribute->name;
            out += "=\"";
            text::appendEscapedHtml(out, value);
            out += '"';
        }
    }

    void writeText(std::string_view text) {
        const auto room = static_cast<std::size_t>(limits.textCharacters - textCharacters);
        if (text.size() > room) {
            // Cut on a character boundary: UTF-8 continuation bytes are 10xxxxxx.
            std::size_t cut = room;
            while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
                --cut;
            }
            text = text.substr(0, cut);
            elementsLeftOut = true;
        }
        textCharacters += static_cast<int>(text.size());
        text::appendEscapedHtml(out, text);
    }

    std::string leftOutLine() const {
        std::string line = "<p align=\"center\"><i>";
        line += (rowsLeftOut > rowsReported
                     ? QCoreApplication::translate("vintor::PageCleaner",
                                                   "Показаны первые %1 строк; ещё %2 не показано.")
                           .arg(limits.rows)
                           .arg(rowsLeftOut - rowsReported)
                     : QCoreApplication::translate("vintor::PageCleaner",
                                                   "Страница слишком велика: её конец не показан."))
                    .toStdString();
        return line + "</i></p>";
    }

    const CleanPageLimits& limits;
    /// The text of the page's style sheets, cleaned when the page is written.
    std::string sheets;
    std::string out;
    int depth = 0;
    int elements = 0;
    int rows = 0;
    int textCharacters = 0;
    int rowsLeftOut = 0;
    int rowsReported = 0;
    bool elementsLeftOut = false;
};

const GumboNode* childOf(const GumboNode& parent, GumboTag tag) {
    const GumboVector& children = parent.v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == tag) {
            return child;
        }
    }
    return nullptr;
}

/// The text of the head's style sheets.
std::string headSheets(const GumboNode& root) {
    std::string sheets;
    const GumboNode* head = childOf(root, GUMBO_TAG_HEAD);
    const GumboVector& children = head ? head->v.element.children : kGumboEmptyVector;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == GUMBO_TAG_STYLE) {
            sheets += textOf(*child);
        }
    }
    return sheets;
}

/// Parses `html` within the budget and writes the cleaned page; nothing when the parse ran out
/// of time or memory.
std::optional<std::string> parseAndWrite(const std::string& html, const CleanPageLimits& limits) {
    ParseBudget budget{Clock::now() + limits.parseTime, limits.parseMemory, {}};
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = allocateWithin;
    options.deallocator = leaveInArena;
    options.userdata = &budget;
    // Errors are of no use here and only cost memory.
    options.max_errors = 0;
    if (setjmp(budget.overrun) != 0) {
        return std::nullopt;
    }
    const GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
    const GumboNode* body = childOf(*output->root, GUMBO_TAG_BODY);
    return body ? PageWriter(limits).write(*body, headSheets(*output->root)) : std::string();
}

} // namespace

std::optional<QString> cleanPage(const QByteArray& body, const QByteArray& contentType,
                                 const CleanPageLimits& limits) {
    const QByteArray utf8 = decodePage(body, contentType).toUtf8();
    const std::string guarded = limitNesting(
        std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), parserNesting);
    const std::optional<std::string> page = parseAndWrite(guarded, limits);
    if (!page) {
        return std::nullopt;
    }
    return QString::fromStdString(*page);
}

} // namespace vintor
