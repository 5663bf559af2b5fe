#include "score_page.h"

#include "protocol/score_protocol.h"

#include <algorithm>
#include <ctime>
#include <iterator>
#include <string>

namespace vintor::server {

namespace {

/// Pages older than this are read again even without a commit of this server: results leave
/// the day and the week as time goes by, and other servers may have stored some.
constexpr std::chrono::seconds pageLifetime{1};

constexpr std::string_view htmlType = "text/html; charset=utf-8";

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

constexpr const char* minutesFormat = "%d.%m.%Y %H:%M";
constexpr const char* secondsFormat = "%d.%m.%Y %H:%M:%S";

/// "17.12.2026 14:05" (or with seconds), in UTC.
std::string formatUtc(UtcMicros micros, const char* format) {
    const std::time_t seconds = static_cast<std::time_t>(micros / 1'000'000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    std::array<char, 32> text{};
    const std::size_t length = std::strftime(text.data(), text.size(), format, &utc);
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
span.current, a.current { color: #ffffff; font-weight: bold; background-color: #2f8f2f; }
table.scores { border-collapse: collapse; background-color: #fff3df; }
table.scores th { background-color: #2f8f2f; color: #ffffff; padding: 3px 8px; }
table.scores td { padding: 2px 8px; border-bottom: 1px solid #f2c98f; background-color: #fff3df; }
tr.newest td, tr.yours td { background-color: #b9f0a0; font-weight: bold; }
span.yours { color: #10521a; font-weight: normal; }
p.made { font-size: 11px; margin: 4px 0 0 0; }
td.number { text-align: right; }
td.verified { text-align: center; }
p.empty { font-size: 15px; }
</style>
</head>
)";

/// The query of the page `shown`.
std::string pageLink(PageQuery shown) {
    return "?period=" + std::string(linkOf(shown.period).key) +
           (shown.verifiedOnly ? "&amp;verified=1" : "");
}

/// The periods, each keeping the filter, and the filter, which keeps the period; the filter's
/// item, lit while it holds, turns it off again.
void appendPeriodSwitch(std::string& html, PageQuery shown) {
    html += "<p class=\"periods\">";
    for (const PeriodLink& link : periodLinks) {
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
    html += shown.verifiedOnly ? "<a class=\"current\" href=\"" : "<a href=\"";
    html += pageLink({shown.period, !shown.verifiedOnly});
    html +=
        shown.verifiedOnly ? "\">&nbsp;только проверенные&nbsp;</a>" : "\">только проверенные</a>";
    html += "</p>\n";
}

void appendRow(std::string& html, int rank, const StoredResult& result, Highlight highlight) {
    const bool marked = result.id == highlight.id;
    if (!marked) {
        html += "<tr>";
    } else {
        html += highlight.yours ? "<tr class=\"yours\"" : "<tr class=\"newest\"";
        html += " bgcolor=\"#b9f0a0\">";
    }
    html += "<td class=\"number\">" + std::to_string(rank) + "</td>";
    html += "<td>" + escapeHtml(result.name);
    if (marked && highlight.yours) {
        html += "<span class=\"yours\"> &mdash; ваш результат</span>";
    }
    html += "</td>";
    html += "<td class=\"number\">" + std::to_string(result.score) + "</td>";
    html += "<td class=\"number\">" + std::to_string(result.level) + "</td>";
    html += "<td>" + formatUtc(result.createdAt, minutesFormat) + "</td>";
    html += "<td class=\"verified\" align=\"center\">";
    if (result.verified) {
        html += "<a href=\"" + std::string(score_protocol::replayPath) + "/" +
                std::to_string(result.id) + "\">✓</a>";
    }
    html += "</td></tr>\n";
}

} // namespace

PageQueryCheck readPageQuery(std::string_view query) {
    PageQuery page;
    bool periodGiven = false;
    bool filterGiven = false;
    while (!query.empty()) {
        const std::size_t end = std::min(query.find('&'), query.size());
        const std::string_view pair = query.substr(0, end);
        query.remove_prefix(std::min(end + 1, query.size()));
        const std::size_t equals = std::min(pair.find('='), pair.size());
        const std::string_view key = pair.substr(0, equals);
        const std::string_view value = pair.substr(std::min(equals + 1, pair.size()));
        if (key == "verified" && !filterGiven && (value == "0" || value == "1")) {
            filterGiven = true;
            page.verifiedOnly = value == "1";
            continue;
        }
        if (key == "verified") {
            return {std::nullopt, "verified is not 0 or 1"};
        }
        const auto link = std::ranges::find(periodLinks, value, &PeriodLink::key);
        if (key != "period" || periodGiven || link == periodLinks.end()) {
            return {std::nullopt, "period is not day, week or all"};
        }
        periodGiven = true;
        page.period = link->period;
    }
    return {page, {}};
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

std::string renderScorePage(const std::vector<StoredResult>& results, PageQuery shown,
                            Highlight highlight, UtcMicros madeAt) {
    std::string html(pageHead);
    html += "<body bgcolor=\"#f7a23b\">\n<h1>";
    html += linkOf(shown.period).heading;
    html += "</h1>\n";
    appendPeriodSwitch(html, shown);
    if (results.empty()) {
        html += "<p class=\"empty\">Здесь пока нет ни одного результата. Сыграйте первым!</p>\n";
    } else {
        // Widths on the header cells: the game's view takes no <col>, and the name column gets
        // the room a 36-character name needs.
        html +=
            "<table class=\"scores\" width=\"99%\" cellspacing=\"0\""
            " cellpadding=\"2\">\n"
            "<tr><th width=\"5%\" align=\"right\">№</th><th width=\"46%\" align=\"left\">Имя</th>"
            "<th width=\"12%\" align=\"right\">Очки</th>"
            "<th width=\"13%\" align=\"right\">Уровень</th>"
            "<th width=\"20%\" align=\"left\">Дата (UTC)</th>"
            "<th width=\"4%\" align=\"center\">✓</th></tr>\n";
        int rank = 0;
        for (const StoredResult& result : results) {
            appendRow(html, ++rank, result, highlight);
        }
        html += "</table>\n";
    }
    // A page kept while the database is away says how old it is.
    html += "<p class=\"made\">Таблица на " + formatUtc(madeAt, secondsFormat) + " (UTC)</p>\n";
    html += "</body></html>\n";
    return html;
}

template <class Taken>
std::vector<ScorePages::Waiting> ScorePages::takeWaiting(std::vector<Waiting>& waiting,
                                                         Taken taken) {
    const auto kept = std::stable_partition(waiting.begin(), waiting.end(),
                                            [&](const Waiting& one) { return !taken(one); });
    std::vector<Waiting> took(std::make_move_iterator(kept),
                              std::make_move_iterator(waiting.end()));
    waiting.erase(kept, waiting.end());
    return took;
}

Reply ScorePages::pageReply(const Page* page, PageQuery shown, long long yourResult) {
    if (page == nullptr) {
        return retryLaterReply(http_status::unavailable, "the table cannot be read just now",
                               retryAfterSeconds);
    }
    std::string html =
        yourResult == 0 ? page->html
                        : renderScorePage(page->results, shown, {yourResult, true}, page->madeAt);
    return {http_status::ok, "OK", std::string(htmlType), std::move(html), {}};
}

ScorePages::ScorePages(const ScoreStore& store, int readerThreads)
    : store(store), readers(store.database(), readerThreads) {}

bool ScorePages::fresh(const Page& page, Clock::time_point now, long long yourResult) const {
    return page.commits == store.commits() && now - page.readAt < pageLifetime &&
           yourResult <= page.newestId;
}

ScorePages::PageReads& ScorePages::readsOf(PageQuery shown) {
    return pages[static_cast<std::size_t>(shown.period)][shown.verifiedOnly ? 1 : 0];
}

void ScorePages::answer(PageQuery shown, long long yourResult, Send send) {
    const Clock::time_point now = Clock::now();
    std::shared_ptr<const Page> page;
    bool answerNow = false;
    bool startRead = false;
    {
        const std::lock_guard guard(lock);
        PageReads& reads = readsOf(shown);
        page = reads.latest;
        // A read that has run past the deadline means a stuck database: no use in waiting.
        const bool stuck = reads.reading && now - reads.readStarted >= answerDeadline;
        answerNow = stuck || (page && fresh(*page, now, yourResult));
        if (!answerNow) {
            reads.waiting.push_back({yourResult, now, std::move(send)});
            startRead = !reads.reading;
            if (startRead) {
                reads.reading = true;
                reads.readStarted = now;
            }
        }
    }
    if (answerNow) {
        send(pageReply(page.get(), shown, yourResult));
    }
    if (startRead) {
        read(shown);
    }
}

void ScorePages::read(PageQuery shown) {
    readers.run(
        [this, shown](soci::session& session) {
            auto page = std::make_shared<Page>();
            page->readAt = Clock::now();
            page->commits = store.commits();
            page->madeAt = utcMicrosNow();
            page->results = topResultsSince(session, periodStart(shown.period, page->madeAt),
                                            shown.verifiedOnly, pageRows);
            page->newestId = newestResultId(session);
            page->html =
                renderScorePage(page->results, shown, {page->newestId, false}, page->madeAt);
            readDone(shown, std::move(page));
        },
        [this, shown] { readFailed(shown); });
}

void ScorePages::readDone(PageQuery shown, std::shared_ptr<const Page> page) {
    std::vector<Waiting> ready;
    bool readAgain = false;
    {
        const std::lock_guard guard(lock);
        PageReads& reads = readsOf(shown);
        reads.latest = page;
        // A read serves those who asked before it started; the others get the next one.
        ready = takeWaiting(
            reads.waiting, [&](const Waiting& waiting) { return waiting.arrived <= page->readAt; });
        readAgain = !reads.waiting.empty();
        reads.reading = readAgain;
        reads.readStarted = Clock::now();
    }
    if (readAgain) {
        read(shown);
    }
    for (Waiting& waiting : ready) {
        waiting.send(pageReply(page.get(), shown, waiting.yourResult));
    }
}

void ScorePages::readFailed(PageQuery shown) {
    std::vector<Waiting> failed;
    std::shared_ptr<const Page> page;
    {
        const std::lock_guard guard(lock);
        PageReads& reads = readsOf(shown);
        reads.reading = false;
        failed.swap(reads.waiting);
        page = reads.latest;
    }
    for (Waiting& waiting : failed) {
        waiting.send(pageReply(page.get(), shown, waiting.yourResult));
    }
}

void ScorePages::expireOverdue(Clock::time_point now) {
    for (const PeriodLink& link : periodLinks) {
        for (const bool verifiedOnly : {false, true}) {
            const PageQuery shown{link.period, verifiedOnly};
            std::vector<Waiting> overdue;
            std::shared_ptr<const Page> page;
            {
                const std::lock_guard guard(lock);
                PageReads& reads = readsOf(shown);
                overdue = takeWaiting(reads.waiting, [now](const Waiting& waiting) {
                    return now - waiting.arrived >= answerDeadline;
                });
                page = reads.latest;
            }
            for (Waiting& waiting : overdue) {
                waiting.send(pageReply(page.get(), shown, waiting.yourResult));
            }
        }
    }
}

} // namespace vintor::server
