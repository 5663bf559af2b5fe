/*
 * Runs limitNesting over short pages and compares the whole returned string, so a tag wrongly kept
 * and a tag wrongly removed both fail. One parameterised test takes its page, its limit and its
 * expected text from the table of cases at the end. The limit counts elements that are open at the
 * same time, including those HTML adds without a tag. Text inside a left-out element is expected
 * to stay.
 */
#include "scores/html_nesting_guard.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace vintor::test {
namespace {

struct NestingCase {
    const char* name;
    std::string html;
    // The most elements that may be open at once. With 0 no element may open, yet text and
    // comments still pass.
    int deepest;
    /// What is left of `html`; the same text when nothing is too deep.
    std::string limited;
};

// GoogleTest finds this by argument-dependent lookup and shows the name for a failed case instead
// of the bytes of the struct.
void PrintTo(const NestingCase& test, std::ostream* out) {
    *out << test.name;
}

class NestingLimit : public ::testing::TestWithParam<NestingCase> {};

// Catches a guard that lets a parser hold more open elements than allowed, or that cuts a page
// which a browser would build no deeper: elements that close others, open nothing, or are text.
TEST_P(NestingLimit, LeavesOutExactlyTheStartTagsThatOpenTooDeep) {
    EXPECT_EQ(limitNesting(GetParam().html, GetParam().deepest), GetParam().limited);
}

// In "<table><td>x" the cell implies a tbody and a tr, so it would be the fourth open element:
// left out at 3, kept at 4. In the three nested divs at limit 2, the third start tag goes and
// takes one end tag with it, so the remaining tags still pair up. The lambda uses the names as
// test names, so they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Pages, NestingLimit,
    ::testing::Values(
        NestingCase{"WithinTheLimit", "<div><p>a</p></div>", 2, "<div><p>a</p></div>"},
        NestingCase{"TooDeepWithTheirEndTags", "<div><div><div>x</div></div></div>", 2,
                    "<div><div>x</div></div>"},
        NestingCase{"FormattingElements", "<b><i><u>x", 2, "<b><i>x"},
        NestingCase{"TagNamesInAnyCase", "<DIV><Div>x</DIV></div>", 1, "<DIV>x</DIV>"},
        NestingCase{"VoidElementsOpenNothing", "<div><br><img src=a><hr>x</div>", 1,
                    "<div><br><img src=a><hr>x</div>"},
        NestingCase{"RawTextOpensNothing", "<div><script><div><div></script>x</div>", 1,
                    "<div><script><div><div></script>x</div>"},
        NestingCase{"PlainTextToTheEnd", "<plaintext><div><div>", 1, "<plaintext><div><div>"},
        NestingCase{"ParagraphsCloseTheirPredecessor", "<p>a<p>b<p>c", 1, "<p>a<p>b<p>c"},
        NestingCase{"ListItemsCloseTheirPredecessor", "<ul><li>a<li>b<li>c</ul>", 2,
                    "<ul><li>a<li>b<li>c</ul>"},
        NestingCase{"DefinitionsCloseTheirPredecessor", "<dl><dt>a<dd>b<dt>c</dl>", 2,
                    "<dl><dt>a<dd>b<dt>c</dl>"},
        NestingCase{"CellsCloseTheirPredecessor", "<table><tr><td>a<td>b<th>c</table>", 4,
                    "<table><tr><td>a<td>b<th>c</table>"},
        NestingCase{"ACellImpliesItsBodyAndRow", "<table><td>x", 3, "<table>x"},
        NestingCase{"ImpliedPartsFitTheLimit", "<table><td>x", 4, "<table><td>x"},
        NestingCase{"TableInATableEndsTheOuter", "<table><table><table>x", 1,
                    "<table><table><table>x"},
        NestingCase{"AnyHeadingEndTagClosesAHeading", "<h1>a</h2><div>b", 1, "<h1>a</h2><div>b"},
        NestingCase{"EndTagsOfNothingOpenLeftOut", "a</div>b</span>c", 3, "abc"},
        NestingCase{"EndTagsThatMakeElementsKept", "a</p>b</br>c", 3, "a</p>b</br>c"},
        NestingCase{"CommentsPassUncounted", "<!-- <div><div> -->x", 0, "<!-- <div><div> -->x"},
        NestingCase{"DoctypePasses", "<!DOCTYPE html><div>x", 1, "<!DOCTYPE html><div>x"},
        NestingCase{"QuotedAngleInAnAttribute", "<div title=\"a>b\"><div>x", 1,
                    "<div title=\"a>b\">x"},
        NestingCase{"UnfinishedTagIsKeptAsItCame", "<div>x<div", 1, "<div>x<div"},
        NestingCase{"LoneAngleInText", "1 < 2 <div>x", 1, "1 < 2 <div>x"}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace vintor::test
