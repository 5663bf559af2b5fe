#include "scores/page_cleaner.h"
#include "scores/style_cleaner.h"
#include "support/case_names.h"
#include "support/hostile_pages.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace vintor {
namespace {

using testing::longTable;
using testing::nestedPage;

int occurrences(const QString& text, const QString& part) {
    return static_cast<int>(text.count(part));
}

struct CleaningCase {
    const char* name;
    std::string page;
    /// Texts the cleaned page must hold, and texts it must not.
    std::vector<QString> kept;
    std::vector<QString> dropped;
};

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
     "<body bgcolor=\"#00c000\"><table border=\"1\"><tr><th>Имя<td colspan=\"2\">Очки</table>",
     {"<body bgcolor=\"#00c000\">", "<table border=\"1\"><tbody><tr><th>Имя</th><td "
                                    "colspan=\"2\">Очки</td></tr></tbody></table>"},
     {}},
    {"FormsAndFrames",
     "<form action=\"/x\"><input name=\"q\"><select><option>a</select></form><iframe "
     "src=\"/\"></iframe><p>x",
     {"<p>x</p>"},
     {"form", "input", "option", "iframe"}},
};

void PrintTo(const CleaningCase& test, std::ostream* out) {
    *out << test.name;
}

class PageCleaning : public ::testing::TestWithParam<CleaningCase> {};

// Catches anything the view must not draw or read reaching it (scripts, style sheets, pictures,
// event attributes, forms), and drawn parts lost or garbled on the way.
TEST_P(PageCleaning, KeepsOnlyWhatTheViewDraws) {
    const std::optional<QString> page =
        cleanPage(QByteArray::fromStdString(GetParam().page), "text/html; charset=utf-8");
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

struct NestingCase {
    const char* name;
    std::string open;
    std::string close;
    QString tag;
};

void PrintTo(const NestingCase& test, std::ostream* out) {
    *out << test.name;
}

class DeepNesting : public ::testing::TestWithParam<NestingCase> {};

// Catches nesting handed to the view as it came (its HTML reader runs out of stack) or to the
// parser unbounded (it takes minutes), and the text inside the nesting lost.
TEST_P(DeepNesting, IsCutAndKeepsItsText) {
    const CleanPageLimits limits;
    const std::optional<QString> page = cleanPage(
        QByteArray::fromStdString(nestedPage(GetParam().open, "на дне", GetParam().close, 10'000)),
        "text/html; charset=utf-8", limits);
    ASSERT_TRUE(page.has_value());
    EXPECT_TRUE(page->contains(QStringLiteral("на дне")));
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

struct StyleCase {
    const char* name;
    std::string sheet;
    /// The rules kept, as the view is given them.
    std::string kept;
};

void PrintTo(const StyleCase& test, std::ostream* out) {
    *out << test.name;
}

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
    EXPECT_EQ(cleanStyleSheet(GetParam().sheet), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Sheets, StyleCleaning, ::testing::ValuesIn(styleCases),
                         [](const auto& info) { return test::caseName(info.param.name); });

// Catches a style attribute kept whole, and one emptied of everything kept as an empty one.
TEST(StyleCleaning, StyleAttributesKeepTheSafeDeclarations) {
    const std::optional<QString> page =
        cleanPage("<p style=\"position: fixed; color: red; font-size: 2px\">a</p>"
                  "<p style=\"background: url(x.png)\">b</p>",
                  "text/html; charset=utf-8");
    ASSERT_TRUE(page.has_value());
    EXPECT_TRUE(page->contains(QStringLiteral("<p style=\"color: red; font-size: 12px\">a</p>")))
        << page->toStdString();
    EXPECT_TRUE(page->contains(QStringLiteral("<p>b</p>"))) << page->toStdString();
}

// Catches a page whose style sheet grows without bound in rules.
TEST(StyleCleaning, KeepsAtMostTheRulesAllowed) {
    std::string sheet;
    for (int rule = 0; rule < 1'000; ++rule) {
        sheet += "td.c" + std::to_string(rule) + " { color: red }";
    }
    const StyleLimits limits;
    EXPECT_EQ(std::ranges::count(cleanStyleSheet(sheet, limits), '\n'), limits.rules);
}

// Catches a huge table handed to the view whole (its layout freezes the window), rows left
// out without a word, and rows said twice, once as a page too large.
TEST(PageCleaning, CapsTableRowsAndSaysSo) {
    const CleanPageLimits limits;
    const std::optional<QString> page = cleanPage(QByteArray::fromStdString(longTable(100'000)),
                                                  "text/html; charset=utf-8", limits);
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(occurrences(*page, QStringLiteral("<tr>")), limits.rows);
    EXPECT_TRUE(page->contains(QStringLiteral("Показаны первые 200 строк; ещё 99800 не показано.")))
        << page->right(300).toStdString();
    EXPECT_EQ(occurrences(*page, QStringLiteral("<i>")), 1) << page->right(300).toStdString();
}

// Catches a page the parser may work on without end.
TEST(PageCleaning, PageThatTakesTooLongIsGivenUp) {
    CleanPageLimits limits;
    limits.parseTime = std::chrono::milliseconds(0);
    EXPECT_FALSE(
        cleanPage(QByteArray::fromStdString(longTable(1'000)), "text/html; charset=utf-8", limits));
}

} // namespace
} // namespace vintor
