#include "page_cleaner.h"

#include "html_nesting_guard.h"
#include "style_cleaner.h"
#include "text/plain_text.h"

#include <QCoreApplication>
#include <QList>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <climits>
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
    // A cell's spans and a font's size are written from what they become.
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TH:
        return name == "width" || name == "valign" || name == "nowrap";
    case GUMBO_TAG_FONT:
        return name == "color" || name == "face";
    case GUMBO_TAG_OL:
        return name == "start" || name == "type";
    default:
        return false;
    }
}

/// The pixels of the font sizes 1 to 7 of HTML, as browsers draw them.
constexpr std::array fontSizePixels{10, 13, 16, 18, 24, 32, 48};
/// The font size a relative size ("+1", "-2") counts from.
constexpr int normalFontSize = 3;
/// What <small> and <big> draw at, as a font size of HTML.
constexpr int smallFontSize = 2;
constexpr int bigFontSize = 4;
/// A list's first number: no ranking runs longer.
constexpr int largestListStart = 1'000'000;

/// The HTML attributes with a number of pixels (or of a list), and how large it may be.
struct NumberAttribute {
    std::string_view name;
    int largest;
};

constexpr std::array numberAttributes{
    NumberAttribute{"border", page_sizes::largestBorder},
    NumberAttribute{"cellpadding", page_sizes::largestSpacing},
    NumberAttribute{"cellspacing", page_sizes::largestSpacing},
    NumberAttribute{"start", largestListStart},
};

/// The number an attribute's value starts with, as browsers read it: blanks, a sign, digits;
/// none without digits. A number too large for an int reads as the largest one of its sign.
std::optional<int> leadingNumber(std::string_view value) {
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front()))) {
        value.remove_prefix(1);
    }
    const bool negative = value.starts_with('-');
    if (value.starts_with('+')) {
        value.remove_prefix(1);
    }
    int number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error == std::errc::result_out_of_range) {
        return negative ? INT_MIN : INT_MAX;
    }
    return error == std::errc() ? std::optional(number) : std::nullopt;
}

/// "font-size: 18px" for a font size of HTML, within the bounds of text.
std::string fontSizeDeclaration(long long htmlSize) {
    const auto index = static_cast<std::size_t>(
        std::clamp<long long>(htmlSize, 1, std::ssize(fontSizePixels)) - 1);
    const int pixels =
        std::clamp(fontSizePixels[index], page_sizes::smallestText, page_sizes::largestText);
    return "font-size: " + std::to_string(pixels) + "px";
}

/// The declaration of a font tag's size ("5", "+2", "-1"); empty when it has no number.
std::string fontSizeDeclaration(std::string_view size) {
    const std::optional<int> number = leadingNumber(size);
    if (!number) {
        return {};
    }
    const std::size_t first = size.find_first_not_of(" \t\n\r\f");
    const bool relative = size[first] == '+' || size[first] == '-';
    return fontSizeDeclaration(relative ? normalFontSize + static_cast<long long>(*number)
                                        : *number);
}

/// The size an element gives its text, as a declaration of our own; empty for one that leaves it.
/// A font tag's size and <small> and <big> count from the text around them in the view, so that
/// nesting them shrinks text to nothing or swells it without end: they are written as sizes.
std::string sizeDeclaration(const GumboElement& element) {
    switch (element.tag) {
    case GUMBO_TAG_FONT: {
        const GumboAttribute* size = gumbo_get_attribute(&element.attributes, "size");
        return size ? fontSizeDeclaration(std::string_view(size->value)) : std::string();
    }
    case GUMBO_TAG_SMALL:
        return fontSizeDeclaration(smallFontSize);
    case GUMBO_TAG_BIG:
        return fontSizeDeclaration(bigFontSize);
    default:
        return {};
    }
}

/// The tag an element is written with. Sub- and superscripts are drawn at two thirds of the text
/// around them, and the smallest headings smaller than it: their text is written at its own size.
const char* writtenName(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_SMALL:
    case GUMBO_TAG_BIG:
    case GUMBO_TAG_SUB:
    case GUMBO_TAG_SUP:
        return "span";
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
        return "h4";
    default:
        return gumbo_normalized_tagname(tag);
    }
}

/// A width of pixels or of a percentage, within the bounds of widths.
std::optional<std::string> widthValue(std::string_view value) {
    const std::optional<int> number = leadingNumber(value);
    if (!number) {
        return std::nullopt;
    }
    if (value.find('%') != std::string_view::npos) {
        return std::to_string(std::clamp(*number, 0, 100)) + "%";
    }
    return std::to_string(std::clamp(*number, 0, page_sizes::largestWidth));
}

/// The value kept of attribute `name`: numbers within their bounds, anything else as it came;
/// none for a number attribute without a number.
std::optional<std::string> keptValue(std::string_view name, std::string_view value) {
    if (name == "width") {
        return widthValue(value);
    }
    const auto* bounded = std::ranges::find(numberAttributes, name, &NumberAttribute::name);
    if (bounded == numberAttributes.end()) {
        return std::string(value);
    }
    const std::optional<int> number = leadingNumber(value);
    if (!number) {
        return std::nullopt;
    }
    return std::to_string(std::clamp(*number, 0, bounded->largest));
}

bool isElement(const GumboNode& node, GumboTag tag) {
    return node.type == GUMBO_NODE_ELEMENT && node.v.element.tag == tag;
}

/// The cells of a row.
int cellsOf(const GumboNode& row) {
    const GumboVector& children = row.v.element.children;
    int cells = 0;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto& child = *static_cast<const GumboNode*>(children.data[i]);
        cells += isElement(child, GUMBO_TAG_TD) || isElement(child, GUMBO_TAG_TH) ? 1 : 0;
    }
    return cells;
}

/// The rows of `table`, its own and not those of tables inside it, in their order.
std::vector<const GumboNode*> rowsOf(const GumboNode& table) {
    std::vector<const GumboNode*> rows;
    const GumboVector& parts = table.v.element.children;
    for (unsigned i = 0; i < parts.length; ++i) {
        const auto& part = *static_cast<const GumboNode*>(parts.data[i]);
        if (isElement(part, GUMBO_TAG_TR)) {
            rows.push_back(&part);
        } else if (isElement(part, GUMBO_TAG_THEAD) || isElement(part, GUMBO_TAG_TBODY) ||
                   isElement(part, GUMBO_TAG_TFOOT)) {
            const GumboVector& partRows = part.v.element.children;
            for (unsigned j = 0; j < partRows.length; ++j) {
                const auto& row = *static_cast<const GumboNode*>(partRows.data[j]);
                if (isElement(row, GUMBO_TAG_TR)) {
                    rows.push_back(&row);
                }
            }
        }
    }
    return rows;
}

/// The grid of a table being written, so that its cells span only the columns and rows it
/// really has: the view lays out every column and row a span names, however few cells fill
/// them, and a page of a few KB could name billions.
class TableGrid {
public:
    /// The grid of `table`, of which at most `rowsShown` rows are written.
    TableGrid(const GumboNode& table, int rowsShown) {
        for (const GumboNode* row : rowsOf(table)) {
            if (std::ssize(cellsInRow) == rowsShown) {
                break;
            }
            cellsInRow.push_back(cellsOf(*row));
        }
        // Spans that interlock in rows of few cells may lose a column: the text stays all there.
        columns = cellsInRow.empty() ? 1 : std::max(std::ranges::max(cellsInRow), 1);
        covered.assign(cellsInRow.size(), 0);
    }

    void enterRow() {
        ++row;
        columnsTaken = row < std::ssize(covered) ? covered[static_cast<std::size_t>(row)] : 0;
        cellsLeft = row < std::ssize(cellsInRow) ? cellsInRow[static_cast<std::size_t>(row)] : 0;
    }

    /// The columns and rows the next cell of the row spans, of those it asks for: as many as
    /// leave a column for each cell after it in its row and in the rows it reaches down to.
    std::pair<int, int> spans(int askedColumns, int askedRows) {
        cellsLeft = std::max(cellsLeft - 1, 0);
        const int columnSpan =
            std::clamp(askedColumns, 1, std::max(columns - columnsTaken - cellsLeft, 1));
        columnsTaken += columnSpan;
        int rowSpan = 1;
        for (std::size_t below = static_cast<std::size_t>(row) + 1;
             rowSpan < askedRows && below < covered.size() &&
             covered[below] + cellsInRow[below] + columnSpan <= columns;
             ++below) {
            covered[below] += columnSpan;
            ++rowSpan;
        }
        return {columnSpan, rowSpan};
    }

private:
    std::vector<int> cellsInRow;
    /// Columns of each row that cells of the rows above reach down into.
    std::vector<int> covered;
    int columns = 1;
    int row = -1;
    int columnsTaken = 0;
    int cellsLeft = 0;
};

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
        if (tag == GUMBO_TAG_TABLE) {
            tables.emplace_back(element, limits.rows - rows);
        } else if (tag == GUMBO_TAG_TR && !tables.empty()) {
            tables.back().enterRow();
        }
        out += '<';
        out += writtenName(tag);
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
        if (tag == GUMBO_TAG_TABLE) {
            tables.pop_back();
        }
        if (tag == GUMBO_TAG_BR || tag == GUMBO_TAG_HR) {
            return;
        }
        out += "</";
        out += writtenName(tag);
        out += '>';
        // The line about rows left out follows the table that lost them.
        if (tag == GUMBO_TAG_TABLE && rowsLeftOut > rowsReported) {
            out += leftOutLine();
            rowsReported = rowsLeftOut;
        }
    }

    void writeAttributes(const GumboElement& element) {
        if (element.tag == GUMBO_TAG_TD || element.tag == GUMBO_TAG_TH) {
            writeSpans(element);
        }
        // Our size first: the page's own style, within the same bounds, may set another.
        std::string style = sizeDeclaration(element);
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
            const std::string_view name = attribute->name;
            if (!keepsAttribute(element.tag, name)) {
                continue;
            }
            if (name == "style") {
                const std::string declarations = cleanStyleAttribute(attribute->value);
                style += (style.empty() || declarations.empty() ? "" : "; ") + declarations;
            } else if (const std::optional<std::string> value = keptValue(name, attribute->value)) {
                writeAttribute(name, *value);
            }
        }
        if (!style.empty()) {
            writeAttribute("style", style);
        }
    }

    /// A cell's spans, within the grid of its table; none outside a table.
    void writeSpans(const GumboElement& cell) {
        const auto asked = [&](const char* name) {
            const GumboAttribute* span = gumbo_get_attribute(&cell.attributes, name);
            return span ? leadingNumber(span->value).value_or(1) : 1;
        };
        if (tables.empty()) {
            return;
        }
        const auto [columnSpan, rowSpan] = tables.back().spans(asked("colspan"), asked("rowspan"));
        if (columnSpan > 1) {
            writeAttribute("colspan", std::to_string(columnSpan));
        }
        if (rowSpan > 1) {
            writeAttribute("rowspan", std::to_string(rowSpan));
        }
    }

    void writeAttribute(std::string_view name, std::string_view value) {
        out += ' ';
        out += name;
        out += "=\"";
        text::appendEscapedHtml(out, value);
        out += '"';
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
    /// The grids of the tables being written, the innermost last.
    std::vector<TableGrid> tables;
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
