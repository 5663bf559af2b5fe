#include "score_page.h"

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
span.current { color: #ffffff; font-weight: bold; background-color: #2f8f2f; }
table.scores { border-collapse: collapse; background-color: #fff3df; }
table.scores th { background-color: #2f8f2f; color: #ffffff; padding: 3px 8px; }
table.scores td { padding: 2px 8px; border-bottom: 1px solid #f2c98f; background-color: #fff3df; }
tr.newest td, tr.yours td { background-color: #b9f0a0; font-weight: bold; }
span.yours { color: #10521a; font-weight: normal; }
p.made { font-size: 11px; margin: 4px 0 0 0; }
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
    html += "<td>" + formatUtc(result.createdAt, minutesFormat) + "</td></tr>\n";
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
                            Highlight highlight, UtcMicros madeAt) {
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

Reply ScorePages::pageReply(const Page* page, Period period, long long yourResult) {
    if (page == nullptr) {
        return retryLaterReply(http_status::unavailable, "the table cannot be read just now",
                               retryAfterSeconds);
    }
    std::string html =
        yourResult == 0 ? page->html
                        : renderScorePage(page->results, period, {yourResult, true}, page->madeAt);
    return {http_status::ok, "OK", std::string(htmlType), std::move(html), {}};
}

ScorePages::ScorePages(const ScoreStore& store, int readerThreads)
    : store(store), readers(store.database(), readerThreads) {}

bool ScorePages::fresh(const Page& page, Clock::time_point now, long long yourResult) const {
    return page.commits == store.commits() && now - page.readAt < pageLifetime &&
           yourResult <= page.newestId;
}

void ScorePages::answer(Period period, long long yourResult, Send send) {
    const Clock::time_point now = Clock::now();
    std::shared_ptr<const Page> page;
    bool answerNow = false;
    bool startRead = false;
    {
        const std::lock_guard guard(lock);
        PeriodPages& pages = periods[static_cast<std::size_t>(period)];
        page = pages.latest;
        // A read that has run past the deadline means a stuck database: no use in waiting.
        const bool stuck = pages.reading && now - pages.readStarted >= answerDeadline;
        answerNow = stuck || (page && fresh(*page, now, yourResult));
        if (!answerNow) {
            pages.waiting.push_back({yourResult, now, std::move(send)});
            startRead = !pages.reading;
            if (startRead) {
                pages.reading = true;
                pages.readStarted = now;
            }
        }
    }
    if (answerNow) {
        send(pageReply(page.get(), period, yourResult));
    }
    if (startRead) {
        read(period);
    }
}

void ScorePages::read(Period period) {
    readers.run(
        [this, period](soci::session& session) {
            auto page = std::make_shared<Page>();
            page->readAt = Clock::now();
            page->commits = store.commits();
            page->madeAt = utcMicrosNow();
            page->results = topResultsSince(session, periodStart(period, page->madeAt), pageRows);
            page->newestId = newestResultId(session);
            page->html =
                renderScorePage(page->results, period, {page->newestId, false}, page->madeAt);
            readDone(period, std::move(page));
        },
        [this, period] { readFailed(period); });
}

void ScorePages::readDone(Period period, std::shared_ptr<const Page> page) {
    std::vector<Waiting> ready;
    bool readAgain = false;
    {
        const std::lock_guard guard(lock);
        PeriodPages& pages = periods[static_cast<std::size_t>(period)];
        pages.latest = page;
        // A read serves those who asked before it started; the others get the next one.
        ready = takeWaiting(
            pages.waiting, [&](const Waiting& waiting) { return waiting.arrived <= page->readAt; });
        readAgain = !pages.waiting.empty();
        pages.reading = readAgain;
        pages.readStarted = Clock::now();
    }
    if (readAgain) {
        read(period);
    }
    for (Waiting& waiting : ready) {
        waiting.send(pageReply(page.get(), period, waiting.yourResult));
    }
}

void ScorePages::readFailed(Period period) {
    std::vector<Waiting> failed;
    std::shared_ptr<const Page> page;
    {
        const std::lock_guard guard(lock);
        PeriodPages& pages = periods[static_cast<std::size_t>(period)];
        pages.reading = false;
        failed.swap(pages.waiting);
        page = pages.latest;
    }
    for (Waiting& waiting : failed) {
        waiting.send(pageReply(page.get(), period, waiting.yourResult));
    }
}

void ScorePages::expireOverdue(Clock::time_point now) {
    for (std::size_t index = 0; index < periods.size(); ++index) {
        std::vector<Waiting> overdue;
        std::shared_ptr<const Page> page;
        {
            const std::lock_guard guard(lock);
            PeriodPages& pages = periods[index];
            overdue = takeWaiting(pages.waiting, [now](const Waiting& waiting) {
                return now - waiting.arrived >= answerDeadline;
            });
            page = pages.latest;
        }
        for (Waiting& waiting : overdue) {
            waiting.send(pageReply(page.get(), static_cast<Period>(index), waiting.yourResult));
        }
    }
}

} // namespace vintor::server
