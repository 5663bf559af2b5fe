// From reload() to the reloaded high-score table: a 100-row table served by the loopback test
// server is fetched over a fresh connection, decoded and laid out by the page view, and, in the
// "painted" runs, drawn once as well. Run from the release build:
// build/release/bench/bench_score_page

#include "scores/loopback_http_server.h"
#include "scores/score_page_view.h"

#include <QApplication>
#include <QEventLoop>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>

namespace {

using vintor::ScorePageView;
using vintor::testing::LoopbackHttpServer;

constexpr int tableRows = 100;

/// A high-score table as a score server renders it: a header row and `tableRows` results.
std::string scoreTable() {
    std::string page = "<html><head><title>Рекорды</title></head><body><h2>Рекорды</h2>"
                       "<table border=\"1\"><tr><th>Место</th><th>Имя</th><th>Очки</th>"
                       "<th>Уровень</th><th>Дата</th></tr>";
    for (int place = 1; place <= tableRows; ++place)
        page += "<tr><td>" + std::to_string(place) + "</td><td>player_" + std::to_string(place) +
                "</td><td>" + std::to_string(5000 - place * 37) + "</td><td>" +
                std::to_string(30 - place / 4) + "</td><td>2009-03-14</td></tr>";
    return page + "</table><p><a href=\"/vintor3/all.php\">Все рекорды</a></p></body></html>";
}

void reloadToPageShown(benchmark::State& state) {
    const bool painted = state.range(0) != 0;
    LoopbackHttpServer server;
    server.queue(LoopbackHttpServer::page(scoreTable()));
    ScorePageView view;
    view.resize(801, 473);
    view.show();
    QEventLoop untilShown;
    QObject::connect(&view, &ScorePageView::pageShown, &untilShown, [&] {
        if (painted)
            view.viewport()->repaint();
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

int main(int argc, char** argv) {
    constexpr int keepCallersValue = 0;
    setenv("QT_QPA_PLATFORM", "offscreen", keepCallersValue);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
