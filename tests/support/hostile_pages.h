#pragma once

#include "loopback_http_server.h"

#include <ostream>
#include <string>
#include <vector>

namespace vintor::testing {

/// `open` repeated `count` times, then `middle`, then `close` repeated as often: a page nested
/// `count` deep.
inline std::string nestedPage(const std::string& open, const std::string& middle,
                              const std::string& close, int count) {
    std::string page;
    for (int i = 0; i < count; ++i) {
        page += open;
    }
    page += middle;
    for (int i = 0; i < count; ++i) {
        page += close;
    }
    return page;
}

/// One table of `count` numbered rows, written as tersely as HTML allows: 100,000 rows stay
/// under 2 MB.
inline std::string longTable(int count) {
    std::string page = "<table>";
    for (int row = 1; row <= count; ++row) {
        page += "<tr><td>" + std::to_string(row);
    }
    return page + "</table>";
}

/// A table of `count` numbered rows of one cell whose tag says `cell` ("td colspan=30000"): 200
/// rows take 5 KB.
inline std::string spanningTable(const std::string& cell, int count) {
    std::string page = "<table>";
    for (int row = 1; row <= count; ++row) {
        page += "<tr><" + cell + ">" + std::to_string(row);
    }
    return page + "</table>";
}

/// A page as a hostile or broken score server serves it, and a text the page view shows once it
/// has dealt with it.
struct HostilePage {
    const char* name;
    LoopbackHttpServer::Reply reply;
    std::string shown;
};

inline void PrintTo(const HostilePage& page, std::ostream* out) {
    *out << page.name;
}

/// Every way of serving a page that once froze, crashed or exhausted the game.
inline std::vector<HostilePage> hostilePages() {
    using Send = LoopbackHttpServer::Send;
    using Repeat = LoopbackHttpServer::Repeat;
    using Trickle = LoopbackHttpServer::Trickle;
    const std::string okHead = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n";
    const std::string chunk = "1000\r\n" + std::string(0x1000, 'x') + "\r\n";
    return {
        {"EndlessChunkedPage",
         {Send{okHead + "Transfer-Encoding: chunked\r\n\r\n"}, Repeat{chunk}},
         "страница больше 2 МБ"},
        {"FiftyMegabytePage",
         {Send{okHead + "Content-Length: 52428800\r\n\r\n"}, Repeat{std::string(0x1000, 'x')}},
         "страница больше 2 МБ"},
        {"HundredThousandRows", LoopbackHttpServer::page(longTable(100'000)),
         "Показаны первые 200 строк"},
        {"TenThousandNestedTables",
         LoopbackHttpServer::page(
             nestedPage("<table><tr><td>", "на дне", "</td></tr></table>", 10'000)),
         "на дне"},
        {"TenThousandNestedLists",
         LoopbackHttpServer::page(nestedPage("<ul><li>", "на дне", "</li></ul>", 10'000)),
         "на дне"},
        {"RowsSpanningThirtyThousandColumns",
         LoopbackHttpServer::page(spanningTable("td colspan=30000", 200)), "200"},
        {"RowsSpanningThreeThousandColumns",
         LoopbackHttpServer::page(spanningTable("td colspan=3000", 200)), "200"},
        {"RowsSpanningThirtyThousandRows",
         LoopbackHttpServer::page(spanningTable("td rowspan=30000", 200)), "200"},
        {"CellSpanningAHundredThousandColumns",
         LoopbackHttpServer::page(spanningTable("td colspan=100000", 1)), "1"},
        {"DrippingPage",
         {Send{okHead + "Content-Length: 100000\r\n\r\n"},
          Trickle{std::string(100'000, 'x'), std::chrono::milliseconds(100)}},
         "страница не пришла целиком за"},
    };
}

} // namespace vintor::testing
