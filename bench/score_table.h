#pragma once

#include <string>

namespace vintor::bench {

inline constexpr int tableRows = 100;

/// A high-score table as a score server renders it: a header row and `tableRows` results.
inline std::string scoreTable() {
    std::string page = "<html><head><title>Рекорды</title></head><body><h2>Рекорды</h2>"
                       "<table border=\"1\"><tr><th>Место</th><th>Имя</th><th>Очки</th>"
                       "<th>Уровень</th><th>Дата</th></tr>";
    for (int place = 1; place <= tableRows; ++place) {
        page += "<tr><td>" + std::to_string(place) + "</td><td>player_" + std::to_string(place) +
                "</td><td>" + std::to_string(5000 - place * 37) + "</td><td>" +
                std::to_string(30 - place / 4) + "</td><td>2009-03-14</td></tr>";
    }
    return page + "</table><p><a href=\"/vintor3/all.php\">Все рекорды</a></p></body></html>";
}

} // namespace vintor::bench
