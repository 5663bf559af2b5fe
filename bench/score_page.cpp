// From reload() to the reloaded high-score table: a 100-row table served by the loopback test
// server is fetched over a fresh connection, decoded and laid out by the page view, and, in the
// "painted" runs, drawn once as well. Run from the release build:
// build/release/bench/bench_score_page

#include "score_table.h"
#include "scores/score_page_view.h"
#include "support/loopback_http_server.h"

#include <QEventLoop>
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
    ScorePageView view;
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

} // namespace
