/*
 * Filters lines for standard error by area and thins out failures that repeat. The areas in force
 * are bits in one atomic, read without a lock; a LogAreas is a plain value that is edited first
 * and takes effect through setLogAreas(). logRepeated() keeps the lines it holds back in a map
 * under a mutex, and they wait there for writeRepeated(). Both write after releasing that mutex,
 * so a slow standard error does not block threads that only need the map.
 */
#include "server_log.h"

#include "key_value_pairs.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace vintor::server {

namespace {

struct AreaName {
    LogArea area;
    std::string_view name;
};

constexpr std::array<AreaName, 4> areaNames{{
    {LogArea::access, "access"},
    {LogArea::storage, "storage"},
    {LogArea::records, "records"},
    {LogArea::connections, "connections"},
}};

constexpr unsigned bitOf(LogArea area) {
    return 1U << static_cast<unsigned>(area);
}

// Four rows give 0b1111. This fits bitOf() only while the enumerators run from 0 without gaps and
// each has a row above; an area without one would be left out of "all".
constexpr unsigned allBits = (1U << areaNames.size()) - 1;

std::atomic<unsigned> areasOn{allBits};

/// How often one kind of failure is written at most.
constexpr std::chrono::seconds repeatedEvery{1};

/// A kind of failure: when its line was last written, and what came since.
struct Repeated {
    std::chrono::steady_clock::time_point written;
    LogArea area = LogArea::storage;
    std::string lastLine;
    long heldBack = 0;
};

// Guards repeatedKinds. Entries are never erased, so kinds must be few and fixed.
std::mutex repeatedLock;
std::map<std::string, Repeated, std::less<>> repeatedKinds;

/// The last line held back and how many there were, as written once their second is over.
std::string heldBackLine(const Repeated& kind) {
    return kind.lastLine + " (" + std::to_string(kind.heldBack) +
           (kind.heldBack == 1 ? " time" : " times") + " in the last second)";
}

} // namespace

LogAreas LogAreas::all() {
    LogAreas areas;
    areas.bits = allBits;
    return areas;
}

bool LogAreas::has(LogArea area) const {
    return (bits & bitOf(area)) != 0;
}

std::optional<std::string> LogAreas::change(std::string_view list) {
    // Worked on as a copy, so an unknown name halfway leaves `bits` as it was. From all areas,
    // "-all,storage" goes 0b1111, 0, 0b0010.
    unsigned changed = bits;
    while (!list.empty()) {
        std::string_view name = takeItem(list, ',');
        const bool off = name.starts_with('-');
        name.remove_prefix(off ? 1 : 0);
        const auto found = std::ranges::find(areaNames, name, &AreaName::name);
        if (name != "all" && found == areaNames.end()) {
            return "unknown log area " + std::string(name);
        }
        const unsigned named = found == areaNames.end() ? allBits : bitOf(found->area);
        changed = off ? changed & ~named : changed | named;
    }
    bits = changed;
    return std::nullopt;
}

void setLogAreas(LogAreas areas) {
    unsigned bits = 0;
    for (const AreaName& known : areaNames) {
        bits |= areas.has(known.area) ? bitOf(known.area) : 0;
    }
    areasOn.store(bits);
}

bool logging(LogArea area) {
    return (areasOn.load() & bitOf(area)) != 0;
}

void logLine(LogArea area, std::string_view line) {
    if (!logging(area)) {
        return;
    }
    std::string written(line);
    written += '\n';
    // Nothing sensible is left to do when the log cannot be written.
    [[maybe_unused]] const ssize_t result = ::write(STDERR_FILENO, written.data(), written.size());
}

void logRepeated(LogArea area, std::string_view kind, std::string_view line) {
    if (!logging(area)) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    {
        const std::lock_guard guard(repeatedLock);
        auto found = repeatedKinds.find(kind);
        // The second counts from the last line written, not from the last one held back, so a
        // steady stream cannot postpone its summary.
        if (found != repeatedKinds.end() && now - found->second.written < repeatedEvery) {
            found->second.lastLine = line;
            ++found->second.heldBack;
            return;
        }
        // The first of its kind, or the first after a quiet second: written at once.
        repeatedKinds.insert_or_assign(std::string(kind), Repeated{now, area, {}, 0});
    }
    logLine(area, line);
}

void writeRepeated(std::chrono::steady_clock::time_point now) {
    std::vector<std::pair<LogArea, std::string>> due;
    {
        const std::lock_guard guard(repeatedLock);
        for (auto& [name, kind] : repeatedKinds) {
            if (kind.heldBack > 0 && now - kind.written >= repeatedEvery) {
                due.emplace_back(kind.area, heldBackLine(kind));
                // Starts a new second at the summary. Failures at 0.0, 0.3 and 0.6 s write the
                // first at once and, on a tick at 1.0 s, the third with "(2 times in the last
                // second)"; one at 1.5 s is held back again.
                kind = Repeated{now, kind.area, {}, 0};
            }
        }
    }
    for (const auto& [area, line] : due) {
        logLine(area, line);
    }
}

} // namespace vintor::server
