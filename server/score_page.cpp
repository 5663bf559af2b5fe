#include "score_page.h"

#include <ctime>
#include <string>

namespace vintor::server {

namespace {

/// Pages older than this are rendered again even without a commit.
constexpr UtcMicros pageLifetimeMicros = 1'000'000;

struct PeriodLink {
    Period period;
    std::string_view key;
    std::string_view label;
    std::string_view heading;
};

constexpr std::array<PeriodLink, 3> periodLinks{{
    {Period::day, "day", "За сутки", "Лучшие за последние 24 часа"},
    {Period::week, "week", "За неделю", "Лучшие за последние 7 дней"},
    {Period::all, "all", "За всё время", "Лучшие за всё время"},
}};

const PeriodLink& linkOf(Period period) {
    return periodLinks[static_cast<std::size_t>(period)];
}

/// "17.12.2026 14:05", in UTC.
std::string formatUtc(UtcMicros micros) {
    const std::time_t seconds = static_cast<std::time_t>(micros / 1'000'000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    std::array<char, 32> text{};
    const std::size_t length = std::strftime(text.data(), text.size(), "%d.%m.%Y %H:%M", &utc);
    return std::string(text.data(), length);
}

// Colours of the playfield: orange ground, green balls.
constexpr std::string_view pageHead = R"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01//EN">
<html><head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title>Винтор 3.0 — рекорды</title>
<style type="text/css">
body { background-color: #f7a23b; color: #2b1600; font-family: Tahoma, Verdana, sans-serif; font-size: 13px; margin: 0; }
h1 { font-size: 20px; color: #ffffff; margin: 0; }
p.periods { margin: 4px 0 6px 0; }
a { color: #10521a; font-weight: bold; }
span.current { color: #ffffff; font-weight: bold; background-color: #2f8f2f; }
table.scores { border-collapse: collapse; background-color: #fff3df; }
table.scores th { background-color: #2f8f2f; color: #ffffff; padding: 3px 8px; }
table.scores td { padding: 2px 8px; border-bottom: 1px solid #f2c98f; background-color: #fff3df; }
tr.newest td { background-color: #b9f0a0; font-weight: bold; }
td.number { text-align: right; }
p.empty { font-size: 15px; }
</style>
</head>
)";

void appendPeriodSwitch(std::string& html, Period shown) {
    html += "<p class=\"periods\">";
    for (const PeriodLink& link : periodLinks) {
        if (link.period == shown) {
            html += "<span class=\"current\">&nbsp;";
            html += link.label;
            html += "&nbsp;</span>";
        } else {
            html += "<a href=\"?period=";
            html += link.key;
            html += "\">";
            html += link.label;
            html += "</a>";
        }
        html += "&nbsp;&nbsp;&nbsp; ";
    }
    html += "</p>\n";
}

void appendRow(std::string& html, int rank, const StoredResult& result, bool newest) {
    html += newest ? "<tr class=\"newest\" bgcolor=\"#b9f0a0\">" : "<tr>";
    html += "<td class=\"number\">" + std::to_string(rank) + "</td>";
    html += "<td>" + escapeHtml(result.name) + "</td>";
    html += "<td class=\"number\">" + std::to_string(result.score) + "</td>";
    html += "<td class=\"number\">" + std::to_string(result.level) + "</td>";
    html += "<td>" + formatUtc(result.createdAt) + "</td></tr>\n";
}

} // namespace

std::optional<Period> pagePeriod(std::string_view query) {
    if (query.empty()) {
        return Period::all;
    }
    constexpr std::string_view key = "period=";
    if (!query.starts_with(key)) {
        return std::nullopt;
    }
    const std::string_view value = query.substr(key.size());
    for (const PeriodLink& link : periodLinks) {
        if (value == link.key) {
            return link.period;
        }
    }
    return std::nullopt;
}

std::string escapeHtml(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string renderScorePage(const std::vector<StoredResult>& results, Period period,
                            long long newestId) {
    std::string html(pageHead);
    html += "<body bgcolor=\"#f7a23b\">\n<h1>";
    html += linkOf(period).heading;
    html += "</h1>\n";
    appendPeriodSwitch(html, period);
    if (results.empty()) {
        html += "<p class=\"empty\">Здесь пока нет ни одного результата. Сыграйте первым!</p>\n";
    } else {
        // Widths on the header cells: the game's view takes no <col>, and the name column gets
        // the room a 36-character name needs.
        html +=
            "<table class=\"scores\" width=\"99%\" cellspacing=\"0\""
            " cellpadding=\"2\">\n"
            "<tr><th width=\"5%\" align=\"right\">№</th><th width=\"50%\" align=\"left\">Имя</th>"
            "<th width=\"12%\" align=\"right\">Очки</th>"
            "<th width=\"13%\" align=\"right\">Уровень</th>"
            "<th width=\"20%\" align=\"left\">Дата (UTC)</th></tr>\n";
        int rank = 0;
        for (const StoredResult& result : results) {
            appendRow(html, ++rank, result, result.id == newestId);
        }
        html += "</table>\n";
    }
    html += "</body></html>\n";
    return html;
}

std::string ScorePageCache::page(Period period, UtcMicros now) {
    const std::lock_guard guard(lock);
    Rendered& rendered = pages[static_cast<std::size_t>(period)];
    // Read before the query: a commit that lands meanwhile makes the next call render again.
    const std::uint64_t commits = store.commits();
    const bool fresh = rendered.valid && rendered.commits == commits &&
                       now - rendered.renderedAt < pageLifetimeMicros;
    if (!fresh) {
        const std::vector<StoredResult> results = store.top(periodStart(period, now), pageRows);
        rendered = {renderScorePage(results, period, store.newestId()), commits, now, true};
    }
    return rendered.html;
}

} // namespace vintor::server
