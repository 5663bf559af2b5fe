#pragma once

#include "page_language.h"
#include "page_query.h"
#include "replays_table.h"
#include "results_table.h"

#include <string>
#include <string_view>
#include <vector>

namespace vintor::server {

/// How many results the page lists.
constexpr int pageRows = 100;

/// The row the page marks: the result that arrived last, or the reader's own.
struct Highlight {
    long long id = 0;
    bool yours = false;
};

/// The high-score page: in `language`, UTF-8, HTML 4 tables with the CSS that the game's text view
/// draws, no scripts and nothing loaded from elsewhere. The row of `highlight` is marked when it
/// is among `results`, verified results link to their records, and the bottom line says when
/// the table was read, `madeAt`. The reader's own result, `own`, is shown whether or not it is
/// among them (below them when it is not), with why its record was refused.
std::string renderScorePage(const std::vector<StoredResult>& results, PageQuery shown,
                            Highlight highlight, UtcMicros madeAt, const OwnResult* own = nullptr,
                            PageLanguage language = PageLanguage::russian);

} // namespace vintor::server
