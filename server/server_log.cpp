#include "server_log.h"

#include "key_value_pairs.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <unistd.h>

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

constexpr unsigned allBits = (1U << areaNames.size()) - 1;

std::atomic<unsigned> areasOn{allBits};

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

} // namespace vintor::server
