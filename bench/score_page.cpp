// From reload() to the reloaded high-score table: a 100-row table served by the loopback test
// server is fetched over a fresh connection, cleaned on a worker, decoded and laid out by the
// page view, and, in the "painted" runs, drawn once as well. Then the longest stall of the window
// thread while the view deals with the normal table and with each hostile page: the worst
// lateness of a 10 ms timer. Run from the release build:
// build/release/bench/bench_score_page

#include "score_table.h"
#include "scores/score_client.h"
#include "scores/score_page_view.h"
#include "support/hostile_pages.h"
#include "support/loopback_http_server.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <string>

namespace {

using vintor::ScorePageView;
using vintor::bench::scoreTable;
using vintor::testing::LoopbackHttpServer;

void reloadToPageShown(benchmark::State& state) {
    const bool painted = state.range(0) != 0;
    LoopbackHttpServer server;
    server.queue(LoopbackHttpServer::page(scoreTable()));
    vintor::ScoreClient client;
    ScorePageView view(client);
    view.resize(801, 473);
    view.show();
    QEventLoop untilShown;
    QObject::connect(&view, &ScorePageView::pageShown, &untilShown, [&] {
        if (painted) {
            view.viewport()->repaint();
        }
        untilShown.quit();
    });
    view.navigate(QUrl(QString::fromStdString(server.base() + "/vintor3/index.php")));
    untilShown.exec();
    if (!view.toPlainText().contains(QStringLiteral("player_100"))) {
        state.SkipWithError("the loopback server's table did not show");
        return;
    }
    for (auto _ : state) {
        view.reload();
        untilShown.exec();
    }
    state.counters["requests"] = static_cast<double>(server.requests().size());
}
BENCHMARK(reloadToPageShown)
    ->ArgName("painted")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

/// The timer whose lateness measures the window thread's stalls.
constexpr int tickMs = 10;

/// Navigates `view` to `address` and runs the event loop until the page or a notice is on show,
/// and a little after for its paint; gives the worst lateness of a 10 ms timer meanwhile, in
/// milliseconds.
double worstLatenessMs(ScorePageView& view, const QUrl& address) {
    QEventLoop untilDone;
    QObject::connect(&view, &ScorePageView::pageShown, &untilDone, &QEventLoop::quit);
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QElapsedTimer sinceTick;
    qint64 worstNs = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        worstNs = std::max(worstNs, sinceTick.nsecsElapsed() - tickMs * 1'000'000LL);
        sinceTick.restart();
    });
    ticker.start(tickMs);
    sinceTick.start();
    view.navigate(address);
    untilDone.exec();
    // The lateness of the paint that follows counts too.
    QTimer::singleShot(tickMs * 3, &untilDone, &QEventLoop::quit);
    untilDone.exec();
    return static_cast<double>(worstNs) / 1e6;
}

/// One page served on cue: the view, shown at its size in the game, loads it from the start.
void windowStall(benchmark::State& state, const LoopbackHttpServer::Reply& reply) {
    for (auto _ : state) {
        LoopbackHttpServer server;
        server.queue(reply);
        vintor::ScoreClient client;
        ScorePageView view(client);
        view.resize(801, 473);
        view.show();
        state.counters["worst_lateness_ms"] = worstLatenessMs(
            view, QUrl(QString::fromStdString(server.base() + "/vintor3/index.php")));
    }
}

void registerStalls() {
    benchmark::RegisterBenchmark("windowStall/NormalTable", windowStall,
                                 LoopbackHttpServer::page(scoreTable()))
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    for (const vintor::testing::HostilePage& page : vintor::testing::hostilePages()) {
        benchmark::RegisterBenchmark(("windowStall/" + std::string(page.name)).c_str(), windowStall,
                                     page.reply)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
}

/// Registered before the benchmark main reads its arguments.
const bool stallsRegistered = (registerStalls(), true);

} // namespace
