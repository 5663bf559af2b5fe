// From reload() to the reloaded high-score table: a 100-row table served by the loopback test
// server is fetched over a fresh connection, plain or through a TLS front (a full handshake each
// time, as the game makes a connection per exchange), cleaned on a worker, decoded and laid out by
// the page view, and, in the "painted" runs, drawn once as well. Then a result's send, from get()
// to its answer, plain and over TLS. Then the longest stall of the window thread while the view
// deals with the normal table and with each hostile page: the worst lateness of a 10 ms timer.
// Run from the release build:
// build/release/bench/bench_score_page

#include "score_table.h"
#include "scores/score_client.h"
#include "scores/score_page_view.h"
#include "support/hostile_pages.h"
#include "support/loopback_http_server.h"
#include "support/loopback_tls_front.h"
#include "support/test_certificates.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace {

using vintor::ScorePageView;
using vintor::bench::scoreTable;
using vintor::testing::LoopbackHttpServer;

/// The loopback server, reached plain or through a TLS front whose authority the process trusts.
class ScoreServer {
public:
    explicit ScoreServer(bool overTls) {
        if (overTls) {
            trusted = std::make_unique<vintor::testing::TrustedAuthority>(authority);
            front = std::make_unique<vintor::testing::LoopbackTlsFront>(
                authority.issue({"localhost"}), plain.port());
        }
    }

    vintor::ScoreServerAddress address() const {
        if (front) {
            return {"localhost", front->port(), vintor::Scheme::https};
        }
        return {"127.0.0.1", plain.port()};
    }
    QUrl page() const {
        return QUrl(QString::fromStdString(address().base() + "/vintor3/index.php"));
    }

    LoopbackHttpServer plain;

private:
    vintor::testing::TestCertificateAuthority authority;
    std::unique_ptr<vintor::testing::TrustedAuthority> trusted;
    std::unique_ptr<vintor::testing::LoopbackTlsFront> front;
};

void reloadToPageShown(benchmark::State& state) {
    const bool painted = state.range(0) != 0;
    ScoreServer server(state.range(1) != 0);
    server.plain.queue(LoopbackHttpServer::page(scoreTable()));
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
    view.navigate(server.page());
    untilShown.exec();
    if (!view.toPlainText().contains(QStringLiteral("player_100"))) {
        state.SkipWithError("the loopback server's table did not show");
        return;
    }
    for (auto _ : state) {
        view.reload();
        untilShown.exec();
    }
    state.counters["requests"] = static_cast<double>(server.plain.requests().size());
}
BENCHMARK(reloadToPageShown)
    ->ArgNames({"painted", "tls"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

/// A result's send, from get() to the answer on the window thread, over a fresh connection.
void sendToAnswer(benchmark::State& state) {
    ScoreServer server(state.range(0) != 0);
    server.plain.queue(
        LoopbackHttpServer::answer("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nOK"));
    vintor::ScoreClient client;
    QEventLoop untilAnswered;
    bool stored = false;
    QObject::connect(&client, &vintor::ScoreClient::succeeded, &untilAnswered, [&] {
        stored = true;
        untilAnswered.quit();
    });
    QObject::connect(&client, &vintor::ScoreClient::failed, &untilAnswered, &QEventLoop::quit);
    const std::string target = "/vintor3/vintorik3.php?name=Ab&score=125&level=4";
    // The first https exchange also reads the certificate store; the game does that once a run.
    client.get(server.address(), target, {});
    untilAnswered.exec();
    if (!stored) {
        state.SkipWithError("the loopback server did not store the send");
        return;
    }
    for (auto _ : state) {
        client.get(server.address(), target, {});
        untilAnswered.exec();
    }
}
BENCHMARK(sendToAnswer)
    ->ArgName("tls")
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
