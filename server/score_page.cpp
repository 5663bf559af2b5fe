/*
 * Builds the high-score page as one string, appended from top to bottom, so the order of the calls
 * is the order of the output. renderScorePage picks the texts of the language, wraps its title in
 * the fixed head, adds the period switch and then either the empty notice or a table whose rows
 * come from appendRow. The only shared state is constant: the two text sets and the split head.
 * Names and refusal words go through text::escapedHtml, while the page's own texts and numbers are
 * inserted as they are, so new text from outside needs escaping too.
 */
#include "score_page.h"

#include "protocol/score_protocol.h"
#include "text/plain_text.h"

#include <algorithm>
#include <array>
#include <ctime>

namespace vintor::server {

namespace {

struct PeriodLink {
    Period period;
    std::string_view label;
    std::string_view heading;
};

/// Every text of the page, in one of its languages.
struct PageTexts {
    // Kept in the numeric order of Period, because linkOf uses the enumerator as the index; the
    // switch also shows the entries in this order.
    std::array<PeriodLink, 3> periods;
    std::string_view title;
    std::string_view everyResult;
    std::string_view yours;
    // A prefix: the reason follows it directly, so it ends in a space, as does `madeAt` before the
    // time.
    std::string_view refused;
    std::string_view empty;
    /// The table's header cells: name, score, level, date.
    std::array<std::string_view, 4> columns;
    std::string_view madeAt;
    /// The link to the game that plays in the browser.
    std::string_view play;
};

// Values reach the members by position, and nearly all are string views, so two swapped texts
// still compile and show only on the page.
constexpr PageTexts russianTexts{
    {{
        {Period::day, "За сутки", "Лучшие за последние 24 часа"},
        {Period::week, "За неделю", "Лучшие за последние 7 дней"},
        {Period::all, "За всё время", "Лучшие за всё время"},
    }},
    "Винтор 3.0 — рекорды",
    "все результаты",
    "ваш результат",
    "запись игры не принята: ",
    "Здесь пока нет ни одного результата. Сыграйте первым!",
    {"Имя", "Очки", "Уровень", "Дата (UTC)"},
    "Таблица на ",
    "Играть",
};

constexpr PageTexts englishTexts{
    {{
        {Period::day, "Today", "The best of the last 24 hours"},
        {Period::week, "This week", "The best of the last 7 days"},
        {Period::all, "All time", "The best of all time"},
    }},
    "Vintor 3.0 — high scores",
    "every result",
    "your result",
    "game record not accepted: ",
    "No results here yet. Be the first to play!",
    {"Name", "Score", "Level", "Date (UTC)"},
    "Table as of ",
    "Play",
};

// Every language but English falls back to Russian. The reference is to a constant, so it stays
// valid for the whole run.
const PageTexts& textsIn(PageLanguage language) {
    return language == PageLanguage::english ? englishTexts : russianTexts;
}

const PeriodLink& linkOf(const PageTexts& texts, Period period) {
    return texts.periods[static_cast<std::size_t>(period)];
}

// The rows show minutes; the line telling the table's age shows seconds.
constexpr const char* minutesFormat = "%d.%m.%Y %H:%M";
constexpr const char* secondsFormat = "%d.%m.%Y %H:%M:%S";

/// "17.12.2026 14:05" (or with seconds), in UTC.
std::string formatUtc(UtcMicros micros, const char* format) {
    // Whole seconds only: 1'500'000 microseconds become 1.
    const std::time_t seconds = static_cast<std::time_t>(micros / 1'000'000);
    std::tm utc{};
    // Fills the caller's struct rather than a shared one as gmtime does, so pages can be rendered
    // on several threads at once.
    gmtime_r(&seconds, &utc);
    std::array<char, 32> text{};
    // The longer format gives 19 characters, well within the 32. A format that did not fit would
    // return 0 and so an empty string.
    const std::size_t length = std::strftime(text.data(), text.size(), format, &utc);
    return std::string(text.data(), length);
}

// Colours of the playfield: orange ground, green balls.
constexpr std::string_view pageHead = R"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01//EN">
<html><head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title></title>
<style type="text/css">
body { background-color: #f7a23b; color: #2b1600; font-family: Tahoma, Verdana, sans-serif; font-size: 13px; margin: 0; }
h1 { font-size: 20px; color: #ffffff; margin: 0; }
p.periods { margin: 4px 0 6px 0; }
p.play { font-size: 15px; font-weight: bold; margin: 4px 0; }
a { color: #10521a; font-weight: bold; }
span.current, a.current { color: #ffffff; font-weight: bold; background-color: #2f8f2f; }
table.scores { border-collapse: collapse; background-color: #fff3df; }
table.scores th { background-color: #2f8f2f; color: #ffffff; font-weight: bold; padding: 3px 8px; }
table.scores td { padding: 2px 8px; border-bottom: 1px solid #f2c98f; background-color: #fff3df; }
tr.newest td, tr.yours td { background-color: #b9f0a0; font-weight: bold; }
span.yours { color: #10521a; font-weight: normal; }
span.refused { color: #8a1c00; font-weight: normal; }
p.made { font-size: 12px; margin: 4px 0 0 0; }
td.number { text-align: right; }
td.verified { text-align: center; }
p.empty { font-size: 15px; }
</style>
</head>
)";

/// The query of the page `shown`.
/// The head is the same in every language but for the title, which goes between these two.
constexpr std::size_t titleAt = pageHead.find("<title>") + std::string_view("<title>").size();
// Ends right after the opening title tag, and the second part starts with the closing one. The
// head must keep that tag: without it find returns npos, and adding 7 wraps round to a cut at 6.
constexpr std::string_view headBeforeTitle = pageHead.substr(0, titleAt);
constexpr std::string_view headAfterTitle = pageHead.substr(titleAt);

// A link of a query alone keeps the browser on the current path. The ampersand is written as an
// entity because the result goes into an href attribute.
std::string pageLink(PageQuery shown) {
    return "?period=" + std::string(periodKey(shown.period)) +
           (shown.verifiedOnly ? "" : "&amp;verified=0");
}

/// The periods, each keeping the filter, and the item that shows every result, which keeps the
/// period; lit while it holds, it turns back to the verified ones.
void appendPeriodSwitch(std::string& html, PageQuery shown, const PageTexts& texts) {
    html += "<p class=\"periods\">";
    for (const PeriodLink& link : texts.periods) {
        // The period on show is plain text, since a link would lead back to the same page.
        if (link.period == shown.period) {
            html += "<span class=\"current\">&nbsp;";
            html += link.label;
            html += "&nbsp;</span>";
        } else {
            html += "<a href=\"" + pageLink({link.period, shown.verifiedOnly}) + "\">";
            html += link.label;
            html += "</a>";
        }
        html += "&nbsp;&nbsp;&nbsp; ";
    }
    html += shown.verifiedOnly ? "<a href=\"" : "<a class=\"current\" href=\"";
    // The filter is negated here, so the item works as a toggle: with verified results shown it
    // leads to `verified=0`, otherwise to the link without it.
    html += pageLink({shown.period, !shown.verifiedOnly});
    html += shown.verifiedOnly ? "\">" : "\">&nbsp;";
    html += texts.everyResult;
    html += shown.verifiedOnly ? "</a>" : "&nbsp;</a>";
    html += "</p>\n";
}

/// A row of the table; `rank` is empty for the reader's own result below the others.
void appendRow(std::string& html, const std::string& rank, const StoredResult& result,
               Highlight highlight, const OwnResult* own, PageLanguage language) {
    const PageTexts& texts = textsIn(language);
    const bool marked = result.id == highlight.id;
    if (!marked) {
        html += "<tr>";
    } else {
        // The tag stays open here; the next line adds its colour and closes it.
        html += highlight.yours ? "<tr class=\"yours\"" : "<tr class=\"newest\"";
        html += " bgcolor=\"#b9f0a0\">";
    }
    // Not escaped, because the caller may pass an entity: the dash would otherwise appear as its
    // source text.
    html += "<td class=\"number\">" + rank + "</td>";
    html += "<td>" + text::escapedHtml(result.name);
    if (marked && highlight.yours) {
        html += "<span class=\"yours\"> &mdash; " + std::string(texts.yours) + "</span>";
    }
    // The row's id is not compared with that of `own`: the note goes to the marked row, so
    // `highlight` and `own` have to mean the same result when a refusal is to be shown.
    if (marked && own != nullptr && own->verdict == "refused") {
        html += "<br><span class=\"refused\">" + std::string(texts.refused) +
                text::escapedHtml(refusalWords(own->refusal, language)) + "</span>";
    }
    html += "</td>";
    html += "<td class=\"number\">" + std::to_string(result.score) + "</td>";
    html += "<td class=\"number\">" + std::to_string(result.level) + "</td>";
    html += "<td>" + formatUtc(result.createdAt, minutesFormat) + "</td>";
    html += "<td class=\"verified\" align=\"center\">";
    // An unverified result still gets its cell, only empty, so that each row has the six columns
    // of the header.
    if (result.verified) {
        html += "<a href=\"" + std::string(score_protocol::replayPath) + "/" +
                std::to_string(result.id) + "\">✓</a>";
    }
    html += "</td></tr>\n";
}

} // namespace

std::string renderScorePage(const std::vector<StoredResult>& results, PageQuery shown,
                            Highlight highlight, UtcMicros madeAt, const OwnResult* own,
                            PageLanguage language) {
    const PageTexts& texts = textsIn(language);
    std::string html(headBeforeTitle);
    html += texts.title;
    html += headAfterTitle;
    html += "<body bgcolor=\"#f7a23b\">\n<h1>";
    html += linkOf(texts, shown.period).heading;
    html += "</h1>\n";
    html += "<p class=\"play\"><a href=\"" + std::string(score_protocol::playPath) + "\">" +
            std::string(texts.play) + "</a></p>\n";
    appendPeriodSwitch(html, shown, texts);
    // The null test comes first, as the lambda reads `own`. For an empty list none_of is true, so
    // a reader's own result then makes a table of one row instead of the empty notice.
    const bool ownBelow =
        own != nullptr && std::ranges::none_of(results, [own](const StoredResult& result) {
            return result.id == own->result.id;
        });
    if (results.empty() && !ownBelow) {
        html += "<p class=\"empty\">" + std::string(texts.empty) + "</p>\n";
    } else {
        // Widths on the header cells: the game's view takes no <col>, and the name column gets
        // the room a 36-character name needs.
        html += "<table class=\"scores\" width=\"99%\" cellspacing=\"0\""
                " cellpadding=\"2\">\n"
                "<tr><th width=\"5%\" align=\"right\">№</th><th width=\"46%\" align=\"left\">" +
                std::string(texts.columns[0]) + "</th><th width=\"12%\" align=\"right\">" +
                std::string(texts.columns[1]) + "</th><th width=\"13%\" align=\"right\">" +
                std::string(texts.columns[2]) + "</th><th width=\"20%\" align=\"left\">" +
                std::string(texts.columns[3]) +
                "</th>"
                "<th width=\"4%\" align=\"center\">✓</th></tr>\n";
        // Ranks are just positions in `results`, which therefore has to arrive sorted; two equal
        // scores in front get 1 and 2.
        int rank = 0;
        for (const StoredResult& result : results) {
            appendRow(html, std::to_string(++rank), result, highlight, own, language);
        }
        // This result is outside the list and its place is not known here, hence a dash for the
        // rank.
        if (ownBelow) {
            appendRow(html, "&mdash;", own->result, highlight, own, language);
        }
        html += "</table>\n";
    }
    // A page kept while the database is away says how old it is.
    html += "<p class=\"made\">" + std::string(texts.madeAt) + formatUtc(madeAt, secondsFormat) +
            " (UTC)</p>\n";
    html += "</body></html>\n";
    return html;
}

} // namespace vintor::server
