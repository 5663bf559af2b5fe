#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vintor::server {

/// What a line on standard error is about, so that an operator can keep the ones they need.
enum class LogArea {
    /// One line per request answered.
    access,
    /// The database: failed reads and writes, reconnects.
    storage,
    /// The verifiers and the reads of records.
    records,
    /// Accepting connections.
    connections,
};

/// The areas whose lines are written.
class LogAreas {
public:
    /// Every area: what the server writes unless told otherwise.
    static LogAreas all();

    bool has(LogArea area) const;

    /// Applies a list such as "-access" or "-all,storage" from left to right: a name turns its
    /// area on, a name after "-" turns it off, "all" stands for every area. The problem with the
    /// list when it names something else; the areas are unchanged then.
    std::optional<std::string> change(std::string_view list);

private:
    unsigned bits = 0;
};

/// The variable of the environment whose list applies before --log's.
inline constexpr const char* logAreasVariable = "VINTOR_SCORES_LOG";

/// The areas the whole server writes from now on.
void setLogAreas(LogAreas areas);

/// Whether lines of `area` are written, for a caller that would rather not make one for nothing.
bool logging(LogArea area);

/// Writes `line` and a line break to standard error when `area` is on, in one call, so that the
/// lines of several threads never mix.
void logLine(LogArea area, std::string_view line);

/// Writes a line about a failure of some `kind` (a short fixed name) as logLine() does, but at
/// most one a second for each kind: those that come sooner are counted, and the last of them is
/// written with their count once the second is over, so that a database that is away for a
/// while does not flood the log.
void logRepeated(LogArea area, std::string_view kind, std::string_view line);

/// Writes the lines held back by logRepeated() whose second is over; called every tick.
void writeRepeated(std::chrono::steady_clock::time_point now);

} // namespace vintor::server
