/*
 * Feeds untidy and oversized HTML and CSS to cleanPage and cleanStyleSheet and checks what is left
 * for the view to draw. Most tests search the cleaned text for parts that must or must not be
 * there, while style sheets are compared whole. Where size on screen matters, the cleaned page is
 * loaded into a QTextDocument, and the tests read the resulting table and fonts instead of the
 * HTML. The tests of depth, rows and rules run with default limits and compare against those same
 * objects, so most of their bounds follow a changed default.
 */
#include "scores/page_cleaner.h"
#include "scores/style_cleaner.h"
#include "support/case_names.h"
#include "support/hostile_pages.h"

#include <QAbstractTextDocumentLayout>
#include <QByteArray>
#include <QFontInfo>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace vintor {
namespace {

using testing::longTable;
using testing::nestedPage;
using testing::spanningTable;

/// The cleaned page laid out as the view lays it out, at the view's width.
std::unique_ptr<QTextDocument> laidOut(const std::string& page) {
    auto document = std::make_unique<QTextDocument>();
    // The charset has to be named because the pages hold Russian text that is written here as
    // UTF-8.
    const std::optional<QString> cleaned =
        cleanPage(QByteArray::fromStdString(page), "text/html; charset=utf-8");
    // A page that was given up becomes an empty document, so a caller sees a missing table or
    // missing text instead of reading an empty optional.
    document->setHtml(cleaned.value_or(QString()));
    // The same 801 pixels that the spanning test later takes as the widest a page may be laid out.
    document->setTextWidth(801);
    // Qt lays a document out lazily. Asking for its size makes the layout finish here, so the
    // whole cost of a large table is paid before the document is returned.
    document->documentLayout()->documentSize();
    return document;
}

/// The page's first table.
const QTextTable* firstTable(const QTextDocument& document) {
    // Looks only at frames directly under the root, so a table nested in another table's cell is
    // not found.
    for (const QTextFrame* frame : document.rootFrame()->childFrames()) {
        if (const auto* table = qobject_cast<const QTextTable*>(frame)) {
            return table;
        }
    }
    // Callers must check for null before using the result. A table that is found belongs to the
    // document, so the pointer is good only as long as the document lives.
    return nullptr;
}

// Counts a plain substring: "<table" finds start tags with or without attributes but not
// "</table", while "<tr>" finds only rows without attributes.
int occurrences(const QString& text, const QString& part) {
    return static_cast<int>(text.count(part));
}

// One page with the pieces its cleaned form is checked for. The pieces are searched for
// separately, so their order and the text between them are not tested.
struct CleaningCase {
    const char* name;
    std::string page;
    /// Texts the cleaned page must hold, and texts it must not.
    std::vector<QString> kept;
    // Searched for in the whole result, text as well as tags. A word listed here must therefore
    // not be part of the page's visible text.
    std::vector<QString> dropped;
};

// In the column span case the last row has three cells, so the table is three columns wide: 30000
// becomes 3, and 5 becomes 2 to leave a column for Ann. In the row span case the third row fills
// both columns with its own cells, so Ann's 30000 becomes 2, not 3. Font sizes end between 12 and
// 48 pixels, and nested <small> stays at 13 instead of shrinking again.
const CleaningCase cleaningCases[] = {
    {"ScriptsAndStyleSheets",
     "<head><link rel=\"stylesheet\" href=\"x.css\"><style>p{color:red}</style></head>"
     "<p>до<script>alert(1)</script>после",
     {"<p>допосле</p>", "p { color: red }"},
     {"script", "alert", "link", "x.css"}},
    {"Pictures", "<p>x<img src=\"file:///etc/passwd\">", {"<p>x</p>"}, {"img", "passwd"}},
    {"AttributesTheViewDoesNotDraw",
     "<p onclick=\"steal()\" align=\"center\" id=\"a\" style=\"color: red\">x",
     {"<p align=\"center\" style=\"color: red\">x</p>"},
     {"onclick", "steal", "id="}},
    {"LinksAndAnchors",
     "<a href=\"week.php?a=1&amp;b=2\">Неделя</a><a name=\"last\">Конец</a>",
     {"<a href=\"week.php?a=1&amp;b=2\">Неделя</a>", "<a name=\"last\">Конец</a>"},
     {}},
    {"TextThatLooksLikeTags",
     "<p>&lt;b&gt; &amp; \"x\"",
     {"<p>&lt;b&gt; &amp; &quot;x&quot;</p>"},
     {}},
    {"TableWithBodyColour",
     "<body bgcolor=\"#00c000\"><table border=\"1\"><tr><th>Имя<td colspan=\"2\">Очки<tr><td>"
     "Ann<td>500<td>7</table>",
     {"<body bgcolor=\"#00c000\">", "<table border=\"1\"><tbody><tr><th>Имя</th><td "
                                    "colspan=\"2\">Очки</td></tr><tr><td>Ann</td>"},
     {}},
    {"FormsAndFrames",
     "<form action=\"/x\"><input name=\"q\"><select><option>a</select></form><iframe "
     "src=\"/\"></iframe><p>x",
     {"<p>x</p>"},
     {"form", "input", "option", "iframe"}},
    {"ColumnSpansPastTheTablesColumns",
     "<table><tr><th colspan=30000>Неделя<tr><td colspan=5>1<td>Ann<tr><td>2<td>Bob<td "
     "colspan=99999999999>400</table>",
     {"<th colspan=\"3\">Неделя</th>", "<td colspan=\"2\">1</td><td>Ann</td>", "<td>400</td>"},
     {"30000", "99999", "colspan=\"5\""}},
    {"RowSpansPastTheTablesRows",
     "<table><tr><td rowspan=30000>Ann<td>500<tr><td>400<tr><td rowspan=0>Bob<td>300</table>",
     {"<td rowspan=\"2\">Ann</td>", "<td>Bob</td>"},
     {"30000", "rowspan=\"0\"", "rowspan=\"3\""}},
    {"SpansOutsideATable", "<td colspan=30000>x", {"x"}, {"colspan"}},
    {"WidthsPaddingsSpacingsAndBorders",
     "<table width=99999 border=500 cellpadding=9999 cellspacing=-5><tr><td width=\"250%\" "
     "style=\"width: 99999px; padding: 500px\">x<td width=abc>y</table>",
     {"<table width=\"2000\" border=\"8\" cellpadding=\"40\" cellspacing=\"0\">",
      "<td width=\"100%\" style=\"width: 2000px; padding: 40px\">x</td><td>y</td>"},
     {"99999", "500", "9999"}},
    {"ListStarts", "<ol start=2147483648><li>x</ol>", {"<ol start=\"1000000\">"}, {"2147483648"}},
    {"FontSizesOfEveryKind",
     "<font size=1>a</font><font size=-7>b</font><font size=+99 color=red>c</font><small><small>"
     "d</small></small><big>e</big><sub>f</sub><sup>g</sup><h6>h</h6>",
     {"<font style=\"font-size: 12px\">a</font><font style=\"font-size: 12px\">b</font>",
      "<font color=\"red\" style=\"font-size: 48px\">c</font>",
      "<span style=\"font-size: 13px\"><span style=\"font-size: 13px\">d</span></span>",
      "<span style=\"font-size: 18px\">e</span><span>f</span><span>g</span><h4>h</h4>"},
     {"size=", "<small", "<sub", "<sup", "<h6"}},
};

void PrintTo(const CleaningCase& test, std::ostream* out) {
    *out << test.name;
}

// Used by the parameterised test only. The plain tests of the same name further down derive from
// testing::Test and have no GetParam; the cases here run as Pages/PageCleaning, so the two do not
// clash.
class PageCleaning : public ::testing::TestWithParam<CleaningCase> {};

// Catches anything the view must not draw or read reaching it (scripts, style sheets, pictures,
// event attributes, forms), and drawn parts lost or garbled on the way.
TEST_P(PageCleaning, KeepsOnlyWhatTheViewDraws) {
    const std::optional<QString> page =
        cleanPage(QByteArray::fromStdString(GetParam().page), "text/html; charset=utf-8");
    // Has to stop the test, since both loops below dereference the page.
    ASSERT_TRUE(page.has_value());
    for (const QString& part : GetParam().kept) {
        EXPECT_TRUE(page->contains(part)) << part.toStdString() << " missing in\n"
                                          << page->toStdString();
    }
    for (const QString& part : GetParam().dropped) {
        EXPECT_FALSE(page->contains(part)) << part.toStdString() << " kept in\n"
                                           << page->toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, PageCleaning, ::testing::ValuesIn(cleaningCases),
                         [](const auto& info) { return info.param.name; });

// An element repeated to a great depth. An empty `close` leaves every level open to the end of the
// page, so the depth has to be held down without the help of end tags.
struct NestingCase {
    const char* name;
    std::string open;
    std::string close;
    // What is counted in the cleaned page. Bold is written out as "<b>" because "<b" would also
    // count "<body" and "<br".
    QString tag;
};

void PrintTo(const NestingCase& test, std::ostream* out) {
    *out << test.name;
}

class DeepNesting : public ::testing::TestWithParam<NestingCase> {};

// Catches nesting handed to the view as it came (its HTML reader runs out of stack) or to the
// parser unbounded (it takes minutes), and the text inside the nesting lost.
TEST_P(DeepNesting, IsCutAndKeepsItsText) {
    // Passed to the call and read again in the last check, so both use the same depth.
    const CleanPageLimits limits;
    const std::optional<QString> page = cleanPage(
        QByteArray::fromStdString(nestedPage(GetParam().open, "на дне", GetParam().close, 10'000)),
        "text/html; charset=utf-8", limits);
    ASSERT_TRUE(page.has_value());
    EXPECT_TRUE(page->contains(QStringLiteral("на дне")));
    // More than one must remain: nesting is to be cut at the limit, not flattened away.
    EXPECT_GT(occurrences(*page, GetParam().tag), 1);
    EXPECT_LE(occurrences(*page, GetParam().tag), limits.depth);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, DeepNesting,
    ::testing::Values(NestingCase{"Tables", "<table><tr><td>", "</td></tr></table>", "<table"},
                      NestingCase{"UnclosedTables", "<table><tr><td>", "", "<table"},
                      NestingCase{"Lists", "<ul><li>", "</li></ul>", "<ul"},
                      NestingCase{"Divisions", "<div>", "</div>", "<div"},
                      NestingCase{"Bold", "<b>", "", "<b>"}),
    [](const auto& info) { return info.param.name; });

// One style sheet and the exact text expected back. The names are free sentences, so they cannot
// serve as test names as they stand.
struct StyleCase {
    const char* name;
    std::string sheet;
    /// The rules kept, as the view is given them.
    std::string kept;
};

void PrintTo(const StyleCase& test, std::ostream* out) {
    *out << test.name;
}

// The numbers show the conversions: 15pt is 20px at 96 pixels to the inch, and 1.5em is 24px,
// which takes an em as 16px. Values out of range move to the nearest bound instead of being
// dropped, so a padding of 9999px becomes 40px and a margin of -50px becomes 0px. A rule left with
// no declaration disappears completely, which is why some cases expect an empty string.
const StyleCase styleCases[] = {
    {"colours fonts and alignment are kept",
     "th { background-color: #2f8f2f; color: #FFFFFF; font-family: Tahoma, 'DejaVu Sans', "
     "sans-serif; font-weight: bold; text-align: right }",
     "th { background-color: #2f8f2f; color: #FFFFFF; font-family: Tahoma, 'DejaVu Sans', "
     "sans-serif; font-weight: bold; text-align: right }\n"},
    {"class descendant and child selectors are kept",
     "table.scores td, tr.yours > td { border-bottom: 1px solid #f2c98f }",
     "table.scores td, tr.yours > td { border-bottom: 1px solid #f2c98f }\n"},
    {"url is dropped", "body { background: url(http://x/a.png); color: red }",
     "body { color: red }\n"},
    {"import is dropped", "@import url(x.css); @import 'y.css'; p { color: red }",
     "p { color: red }\n"},
    {"positioning is dropped",
     "div { position: absolute; top: 0; z-index: 9; float: left; display: none; padding: 4px }",
     "div { padding: 4px }\n"},
    {"at-rules with blocks are dropped whole",
     "@media screen { p { color: red } } td { text-align: right }", "td { text-align: right }\n"},
    {"tiny text is raised to 12 px", "p { font-size: 9px } td { font-size: x-small }",
     "p { font-size: 12px }\ntd { font-size: 12px }\n"},
    {"huge text is lowered to 48 px", "h1 { font-size: 500px }", "h1 { font-size: 48px }\n"},
    {"points and ems become pixels", "p { font-size: 15pt } h2 { font-size: 1.5em }",
     "p { font-size: 20px }\nh2 { font-size: 24px }\n"},
    {"huge and negative spacing is clamped", "td { padding: 3px 9999px; margin: -50px 0 }",
     "td { padding: 3px 40px; margin: 0px 0px }\n"},
    {"widths in percent stay percent", "table { width: 99%; border: 100px solid red }",
     "table { width: 99%; border: 8px solid red }\n"},
    {"font weights are clamped", "b { font-weight: 99999 } i { font-weight: 1 }",
     "b { font-weight: 900 }\ni { font-weight: 100 }\n"},
    {"alignments that shrink text are dropped",
     "td { vertical-align: middle } span { vertical-align: sub } em { vertical-align: super }",
     "td { vertical-align: middle }\n"},
    {"escapes and expressions are dropped",
     "p { color: \\72 ed; width: expression(alert(1)); font-size: calc(100px) }", ""},
    {"a comment cannot join a property's name", "p { col/**/or: red }", ""},
    {"attribute and pseudo selectors are dropped",
     "a[href^=http] { color: red } a:hover { color: red }", ""},
    {"a style sheet cut off keeps what came whole", "p { color: red } td { color: bl",
     "p { color: red }\ntd { color: bl }\n"},
};

class StyleCleaning : public ::testing::TestWithParam<StyleCase> {};

// Catches style that fetches, positions, hides or computes reaching the view, sizes that make
// the table unreadable or push it away, and the page's colours and alignment lost.
TEST_P(StyleCleaning, KeepsOnlySafeStyle) {
    // An exact comparison, so it also fixes the layout of the output: one rule a line, no
    // semicolon after the last declaration, and a newline after each rule.
    EXPECT_EQ(cleanStyleSheet(GetParam().sheet), GetParam().kept);
}

// GoogleTest does not accept spaces or hyphens in test names, so the sentences go through caseName
// first.
INSTANTIATE_TEST_SUITE_P(Sheets, StyleCleaning, ::testing::ValuesIn(styleCases),
                         [](const auto& info) { return test::caseName(info.param.name); });

// Catches a style attribute kept whole, and one emptied of everything kept as an empty one.
TEST(StyleCleaning, StyleAttributesKeepTheSafeDeclarations) {
    const std::optional<QString> page =
        cleanPage("<p style=\"position: fixed; color: red; font-size: 2px\">a</p>"
                  "<p style=\"background: url(x.png)\">b</p>",
                  "text/html; charset=utf-8");
    ASSERT_TRUE(page.has_value());
    // The font size is raised to the minimum and the position is dropped, while the remaining
    // declarations keep their order.
    EXPECT_TRUE(page->contains(QStringLiteral("<p style=\"color: red; font-size: 12px\">a</p>")))
        << page->toStdString();
    // The only declaration held a url, so the attribute itself has to go.
    EXPECT_TRUE(page->contains(QStringLiteral("<p>b</p>"))) << page->toStdString();
}

// Catches a page whose style sheet grows without bound in rules.
TEST(StyleCleaning, KeepsAtMostTheRulesAllowed) {
    std::string sheet;
    // Each rule gets its own class, so the rules cannot be taken for repeats of one another. The
    // count must stay above the default limit, or nothing would be cut.
    for (int rule = 0; rule < 1'000; ++rule) {
        sheet += "td.c" + std::to_string(rule) + " { color: red }";
    }
    const StyleLimits limits;
    // Each kept rule ends in a newline, so counting newlines counts rules. Equality also fails a
    // cleaner that throws away the whole sheet once it is too long.
    EXPECT_EQ(std::ranges::count(cleanStyleSheet(sheet, limits), '\n'), limits.rules);
}

// Catches a huge table handed to the view whole (its layout freezes the window), rows left
// out without a word, and rows said twice, once as a page too large.
TEST(PageCleaning, CapsTableRowsAndSaysSo) {
    const CleanPageLimits limits;
    const std::optional<QString> page = cleanPage(QByteArray::fromStdString(longTable(100'000)),
                                                  "text/html; charset=utf-8", limits);
    ASSERT_TRUE(page.has_value());
    // Exactly the limit, so a table cut too early fails as well as one cut too late.
    EXPECT_EQ(occurrences(*page, QStringLiteral("<tr>")), limits.rows);
    // 100000 rows less the 200 shown leave 99800. The numbers are written out here, so a new
    // default for the row limit means changing this text too.
    EXPECT_TRUE(page->contains(QStringLiteral("Показаны первые 200 строк; ещё 99800 не показано.")))
        << page->right(300).toStdString();
    // The notice is the only italic text expected, so a second <i> would mean that the cut was
    // announced twice.
    EXPECT_EQ(occurrences(*page, QStringLiteral("<i>")), 1) << page->right(300).toStdString();
}

// A table built from `rows` rows with the given cell. `rows` is both the input and the height
// expected after layout, while `columns` is only expected.
struct SpanningCase {
    const char* name;
    std::string cell;
    int rows;
    int columns;
};

void PrintTo(const SpanningCase& test, std::ostream* out) {
    *out << test.name;
}

class SpanningTables : public ::testing::TestWithParam<SpanningCase> {};

// Catches spans handed to the view as they came: it lays out every column and row they name, and
// 200 rows of colspan=30000 took 540 MB and held the window 11.8 s.
TEST_P(SpanningTables, LayOutAtTheSizeOfTheirCells) {
    const SpanningCase& test = GetParam();
    const std::unique_ptr<QTextDocument> document = laidOut(spanningTable(test.cell, test.rows));
    const QTextTable* table = firstTable(*document);
    // Stops the test before the null pointer is used, for instance when the page was given up and
    // the document is empty.
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), test.rows);
    // The spans ask for up to 100000 columns, yet the layout must have only the one that the cells
    // really need.
    EXPECT_EQ(table->columns(), test.columns);
    EXPECT_LE(document->size().width(), 801);
    // Looks for the row count as text, 200 in the larger cases, so a table of the right size that
    // lost its contents still fails.
    EXPECT_TRUE(document->toPlainText().contains(QString::number(test.rows)));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, SpanningTables,
    ::testing::Values(SpanningCase{"ThirtyThousandColumns", "td colspan=30000", 200, 1},
                      SpanningCase{"ThreeThousandColumns", "td colspan=3000", 200, 1},
                      SpanningCase{"ThirtyThousandRows", "td rowspan=30000", 200, 1},
                      SpanningCase{"AHundredThousandColumns", "td colspan=100000", 1, 1}),
    [](const auto& info) { return info.param.name; });

/// The pixels the view draws text of `format` at: sub- and superscripts at two thirds of their
/// font, as its layout does.
int drawnPixels(const QTextCharFormat& format) {
    // QFontInfo tells the size of the font really used, which can differ from the size the format
    // asks for.
    const int pixels = QFontInfo(format.font()).pixelSize();
    const bool shrunk = format.verticalAlignment() == QTextCharFormat::AlignSubScript ||
                        format.verticalAlignment() == QTextCharFormat::AlignSuperScript;
    // Whole-number division rounds down: a 16 pixel subscript counts as 10 and fails the check for
    // 12, while 18 pixels give exactly 12.
    return shrunk ? pixels * 2 / 3 : pixels;
}

// Catches a way of sizing text that draws it under the 12 pixels it can be read at: small font
// sizes, nested <small>, sub- and superscripts, the smallest headings, tiny style.
TEST(PageCleaning, EveryWayOfSizingTextKeepsItReadable) {
    // Each letter from a to l sits in a different way of sizing, so a failure names its culprit.
    // The body already starts at 12 pixels, so any step that still shrinks text relative to its
    // parent would fall below the minimum.
    const std::unique_ptr<QTextDocument> document = laidOut(
        "<body style=\"font-size: 12px\"><p>плоско<font size=1>a</font><font size=-7>b</font>"
        "<small><small><small>c</small></small></small><sub>d<sub>e</sub></sub><sup>f</sup>"
        "<span style=\"font-size: 2px\">g</span><span style=\"vertical-align: sub\">h</span>"
        "<font size=1><small>i</small></font><h6>j</h6><h5>k</h5>"
        "<table><tr><td style=\"font-size: xx-small\"><small>l</small></table>");
    QString drawn;
    // Walking the blocks from first to last also passes through those inside table cells, so the
    // letter l in the table is checked like the rest.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // A fragment is a run of text with one character format, so a single check covers all of
        // it.
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            drawn += fragment.fragment().text();
            EXPECT_GE(drawnPixels(fragment.fragment().charFormat()), 12)
                << fragment.fragment().text().toStdString();
        }
    }
    // Without this the loop would pass on an empty document. Block texts are joined with no
    // separator, so the letters must come out complete and in page order.
    EXPECT_EQ(drawn, QStringLiteral("плоскоabcdefghijkl"));
}

// Catches a page the parser may work on without end.
TEST(PageCleaning, PageThatTakesTooLongIsGivenUp) {
    CleanPageLimits limits;
    // With no time at all the outcome does not depend on how fast the machine is.
    limits.parseTime = std::chrono::milliseconds(0);
    // Expects no page at all, not the part that was parsed before time ran out.
    EXPECT_FALSE(
        cleanPage(QByteArray::fromStdString(longTable(1'000)), "text/html; charset=utf-8", limits));
}

} // namespace
} // namespace vintor
