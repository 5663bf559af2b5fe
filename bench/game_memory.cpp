// Resident memory of the whole game on its title screen, with the high-score table loaded into
// its view, with the view left empty (an address the game refuses, so nothing is fetched or
// laid out), and after each hostile page a server may serve. Run under an X server from the
// release build:
//     xvfb-run -a build/release/bench/bench_game_memory

#include "score_table.h"
#include "support/hostile_pages.h"
#include "support/loopback_http_server.h"
#include "support/x_harness.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using vintor::e2e::Program;
using vintor::e2e::Screen;
using vintor::testing::LoopbackHttpServer;

constexpr auto windowTimeout = 30s;
/// Long enough for the page to arrive, be laid out and the first frames to be drawn.
constexpr auto settleTime = 3s;
/// Long enough for the page view to give up on any page: its load limit and some.
constexpr auto hostileSettleTime = 35s;

/// VmRSS of the process, in KiB.
long residentKiB(pid_t process) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

/// Starts the game with `scoreServer` as its table's address and measures it on the title screen
/// after `settle`.
long gameResidentKiB(const std::string& scoreServer, std::chrono::seconds settle = settleTime) {
    Program game(VINTOR_PROGRAM, {"ALSOFT_DRIVERS=null", "VINTOR_SCORE_SERVER=" + scoreServer});
    Screen screen;
    if (!screen.findWindow("Vintor 3.0", windowTimeout)) {
        return -1;
    }
    std::this_thread::sleep_for(settle);
    return residentKiB(game.pid());
}

} // namespace

int main() {
    LoopbackHttpServer server;
    server.queue(LoopbackHttpServer::page(vintor::bench::scoreTable()));
    const long withTable = gameResidentKiB(server.base());
    const bool tableFetched = !server.requests().empty();
    const long emptyView = gameResidentKiB("refused:");
    std::printf("title screen, %d-row table loaded: %ld KiB%s\n", vintor::bench::tableRows,
                withTable, tableFetched ? "" : " (the table was never fetched!)");
    std::printf("title screen, table view empty:    %ld KiB\n", emptyView);
    std::printf("the table costs:                   %ld KiB\n", withTable - emptyView);
    bool measured = withTable > 0 && emptyView > 0 && tableFetched;
    for (const vintor::testing::HostilePage& hostile : vintor::testing::hostilePages()) {
        LoopbackHttpServer hostileServer;
        hostileServer.queue(hostile.reply);
        const long afterPage = gameResidentKiB(hostileServer.base(), hostileSettleTime);
        std::printf("title screen after %-24s %ld KiB (%+ld KiB against the table)\n",
                    (std::string(hostile.name) + ":").c_str(), afterPage, afterPage - withTable);
        measured = measured && afterPage > 0;
    }
    return measured ? 0 : 1;
}
