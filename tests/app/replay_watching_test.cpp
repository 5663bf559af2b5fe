#include "app/main_window.h"
#include "app/replay_keys.h"
#include "app/replay_viewing.h"
#include "frame/overlay.h"
#include "scores/score_page_view.h"
#include "support/composed_frame.h"
#include "support/event_waiting.h"
#include "support/game_mode_printing.h"
#include "support/loopback_http_server.h"
#include "support/played_game.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace vintor {
namespace {

/// Long enough into a watched game for its first balls, shots and miss popups to show.
constexpr int intoTheGameMs = 1300;
/// The start of a watched game, before anyone ends it.
constexpr int aMomentMs = 300;
/// A watched game plays out in a few seconds; past this it never ends.
constexpr int longestWatchMs = 20000;

class ReplayWatching : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A game lost in a couple of seconds by pressing empty playfield ten times a second.
        test::PlayStyle style;
        style.seed = 7;
        style.missEveryMs = 100;
        played = test::playGames({style}).front();
    }

    /// The window shown, drawing its title screen.
    static void showTitle(MainWindow& form) {
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        QTest::qWait(50);
    }

    /// Hands the played record to the window and waits until its check has passed and it plays.
    static bool watchPlayed(MainWindow& form) {
        form.watchReplay(played.record, QStringLiteral("Тестер"));
        return QTest::qWaitFor([&] { return form.recordWatching().viewing() != nullptr; },
                               longestWatchMs);
    }

    /// What the window shows after its last frame tick.
    static QImage shown(MainWindow& form) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        return form.screen()
            ->grabWindow(form.winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    /// A watched game's frame drawn from scratch, with `caption` over it and `progress` under.
    static QImage composed(MainWindow& form, const ReplayViewing& viewing,
                           const std::string& caption,
                           const std::optional<ReplayProgress>& progress) {
        test::FrameMaker maker(form.images());
        maker.composer.update(viewing.game(), watchedVariables(viewing.game().vars, true),
                              form.frameRate(), caption, progress);
        return maker.image();
    }

    static inline test::PlayedGame played;
};

// Catches a window that draws its own game, or the watched game's sprites without its HUD,
// without the name of whose game it is or without the line of how far it has played.
TEST_F(ReplayWatching, ShowsTheReplayedGameWithItsHudTheNameAndTheLine) {
    MainWindow form;
    showTitle(form);
    const QImage title = shown(form);
    ASSERT_TRUE(watchPlayed(form));
    QTest::qWait(intoTheGameMs);

    const ReplayViewing* viewing = form.recordWatching().viewing();
    ASSERT_NE(viewing, nullptr);
    EXPECT_EQ(viewing->game().vars.gameMode, GameMode::playing);
    EXPECT_GT(viewing->game().sprites.count(), 1u);
    EXPECT_EQ(viewing->caption(), "Повтор: Тестер");
    const QImage frame = shown(form);
    const ReplayProgress progress = ReplayProgress::of(viewing->controls());
    EXPECT_NE(frame, title);
    EXPECT_EQ(frame, composed(form, *viewing, viewing->caption(), progress));
    EXPECT_NE(frame, composed(form, *viewing, {}, progress));
    EXPECT_NE(frame, composed(form, *viewing, viewing->caption(), std::nullopt));
    EXPECT_GT(progress.playedWidth, 0);
}

/// The middle of the line under a watched record.
constexpr int lineMiddleX = (ReplayProgress::lineBox.left + ReplayProgress::lineBox.right) / 2;
constexpr int lineY = (ReplayProgress::lineBox.top + ReplayProgress::lineBox.bottom) / 2;

struct ControlCase {
    const char* name;
    /// What the watcher does once the record is paused.
    void (*act)(MainWindow& form);
    /// Where the record stands then, from where it was paused, and how fast it plays on.
    std::int64_t (*positionMs)(std::int64_t pausedMs, std::int64_t durationMs);
    int speed;
};

// Catches a key or a press on the line that is not heard, does something else, or ends the
// watching, and a press on the line that lands elsewhere than under the pointer.
TEST_F(ReplayWatching, KeysAndTheLinePauseSpeedUpAndJump) {
    const auto stays = [](std::int64_t pausedMs, std::int64_t) { return pausedMs; };
    const ControlCase cases[] = {
        {"Space pauses", [](MainWindow&) {}, stays, 1},
        {"4 plays four times as fast", [](MainWindow& form) { QTest::keyClick(&form, Qt::Key_4); },
         stays, 4},
        {"+ twice then −",
         [](MainWindow& form) {
             QTest::keyClick(&form, Qt::Key_Plus);
             QTest::keyClick(&form, Qt::Key_Plus);
             QTest::keyClick(&form, Qt::Key_Minus);
         },
         stays, 2},
        {"→ jumps on", [](MainWindow& form) { QTest::keyClick(&form, Qt::Key_Right); },
         [](std::int64_t pausedMs, std::int64_t durationMs) {
             return std::min(pausedMs + ReplayKeys::jumpMs, durationMs);
         },
         1},
        {"End", [](MainWindow& form) { QTest::keyClick(&form, Qt::Key_End); },
         [](std::int64_t, std::int64_t durationMs) {
             return durationMs - ReplayKeys::lastStretchMs;
         },
         1},
        {"← after End",
         [](MainWindow& form) {
             QTest::keyClick(&form, Qt::Key_End);
             QTest::keyClick(&form, Qt::Key_Left);
         },
         [](std::int64_t, std::int64_t durationMs) {
             return std::max<std::int64_t>(
                 durationMs - ReplayKeys::lastStretchMs - ReplayKeys::jumpMs, 0);
         },
         1},
        {"Home after End",
         [](MainWindow& form) {
             QTest::keyClick(&form, Qt::Key_End);
             QTest::keyClick(&form, Qt::Key_Home);
         },
         [](std::int64_t, std::int64_t) -> std::int64_t { return 0; }, 1},
        {"a press on the line's middle",
         [](MainWindow& form) {
             QTest::mouseClick(&form.playfieldWidget(), Qt::LeftButton, {},
                               QPoint(lineMiddleX, lineY));
         },
         [](std::int64_t, std::int64_t durationMs) {
             return ReplayProgress::momentAt(lineMiddleX, durationMs);
         },
         1},
    };
    ASSERT_GT(played.durationMs, 2 * ReplayKeys::lastStretchMs);
    for (const ControlCase& c : cases) {
        MainWindow form;
        showTitle(form);
        form.watchReplay(played.record, QStringLiteral("Тестер"));
        QTest::qWait(aMomentMs);
        QTest::keyClick(&form, Qt::Key_Space);
        ASSERT_NE(form.recordWatching().viewing(), nullptr) << c.name;
        const std::int64_t pausedMs = form.recordWatching().viewing()->controls().positionMs();
        c.act(form);
        QTest::qWait(aMomentMs);

        ASSERT_NE(form.recordWatching().viewing(), nullptr) << c.name;
        const ReplayControls& controls = form.recordWatching().viewing()->controls();
        EXPECT_TRUE(controls.paused()) << c.name;
        EXPECT_EQ(controls.positionMs(), c.positionMs(pausedMs, played.durationMs)) << c.name;
        EXPECT_EQ(controls.speed(), c.speed) << c.name;
    }
}

// Catches a paused record that keeps the frame ticks running, a key that finds them asleep and
// goes unheard, and a record that plays the time it stood paused at once when it goes on.
TEST_F(ReplayWatching, APausedRecordSleepsAndGoesOnFromWhereItStood) {
    MainWindow form;
    showTitle(form);
    ASSERT_TRUE(watchPlayed(form));
    QTest::qWait(aMomentMs);
    QTest::keyClick(&form, Qt::Key_Space);
    const ReplayControls& controls = form.recordWatching().viewing()->controls();
    ASSERT_TRUE(processEventsUntil([&] { return form.ticker().sleeping(); }, longestWatchMs));
    const std::int64_t pausedMs = controls.positionMs();
    ASSERT_GT(pausedMs, 0);
    QTest::qWait(aMomentMs);
    EXPECT_EQ(controls.positionMs(), pausedMs);

    QTest::keyClick(&form, Qt::Key_Home);
    ASSERT_TRUE(processEventsUntil([&] { return form.ticker().sleeping(); }, longestWatchMs));
    EXPECT_EQ(controls.positionMs(), 0);

    QElapsedTimer sinceGoingOn;
    sinceGoingOn.start();
    QTest::keyClick(&form, Qt::Key_Space);
    ASSERT_TRUE(processEventsUntil([&] { return controls.positionMs() > 0; }, longestWatchMs));
    EXPECT_LE(controls.positionMs(), sinceGoingOn.elapsed());
    EXPECT_FALSE(form.ticker().sleeping());
}

struct EndingCase {
    const char* name;
    void (*end)(MainWindow& form);
};

// Catches a click or Esc that leaves the record playing, a click that also acts on the menu
// underneath (here "Начать игру"), and pointer moves that light up the window's own menu.
TEST_F(ReplayWatching, AClickOrEscReturnsToTheOwnGameAsItWas) {
    const EndingCase cases[] = {
        {"Esc", [](MainWindow& form) { QTest::keyClick(&form, Qt::Key_Escape); }},
        {"click on the start item",
         [](MainWindow& form) {
             QTest::mouseClick(&form.playfieldWidget(), Qt::LeftButton, {}, QPoint(400, 307));
         }},
    };
    for (const EndingCase& c : cases) {
        MainWindow form;
        showTitle(form);
        const QImage title = shown(form);
        const GameVariables before = form.runningGame().vars;
        const std::size_t spritesBefore = form.runningGame().sprites.count();
        ASSERT_TRUE(watchPlayed(form)) << c.name;
        QTest::mouseMove(&form.playfieldWidget(), QPoint(400, 307));
        QTest::qWait(aMomentMs);
        ASSERT_NE(form.recordWatching().viewing(), nullptr) << c.name;

        c.end(form);
        EXPECT_EQ(form.recordWatching().viewing(), nullptr) << c.name;
        EXPECT_EQ(form.runningGame().vars, before) << c.name;
        EXPECT_EQ(form.runningGame().sprites.count(), spritesBefore) << c.name;
        QTest::qWait(50);
        EXPECT_EQ(shown(form), title) << c.name;
    }
}

// Catches the own game's menu item that was lit before watching, such as the Records item that
// opened the table, still lit when watching ends though the pointer has long left it.
TEST_F(ReplayWatching, NoMenuItemStaysLitAfterWatching) {
    MainWindow form;
    showTitle(form);
    QTest::mouseMove(&form.playfieldWidget(), QPoint(396, 365));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.runningGame().vars.recordsColour == red; }));
    ASSERT_TRUE(watchPlayed(form));

    QTest::keyClick(&form, Qt::Key_Escape);

    ASSERT_EQ(form.recordWatching().viewing(), nullptr);
    EXPECT_EQ(form.runningGame().vars.recordsColour, black);
}

// Catches a watched game cut off before its last frame has stayed, one that never ends, and the
// window's own timers turning its about pages while another game plays.
TEST_F(ReplayWatching, EndsAfterHoldingTheLastFrameWithTheOwnGameUntouched) {
    MainWindow form;
    showTitle(form);
    QTest::mouseClick(&form.playfieldWidget(), Qt::LeftButton, {}, QPoint(400, 335));
    ASSERT_EQ(form.runningGame().vars.gameMode, GameMode::about);
    const GameVariables before = form.runningGame().vars;
    QElapsedTimer watched;
    watched.start();
    ASSERT_TRUE(watchPlayed(form));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.recordWatching().viewing() == nullptr; },
                                longestWatchMs));
    EXPECT_GE(watched.elapsed(), played.durationMs + ReplayControls::lastFrameHoldMs);
    EXPECT_EQ(form.runningGame().vars, before);
}

// Catches a record chosen on the table that is not played, played without its player's name or
// under the table's panel, or that changes anything of the window's own game.
TEST_F(ReplayWatching, ARecordChosenOnTheTableIsPlayedWithItsPlayersName) {
    using vintor::testing::LoopbackHttpServer;
    LoopbackHttpServer server;
    server.queue(LoopbackHttpServer::page("<p><a href=\"/vintor3/replay/17\">✓</a></p>"));
    qputenv("VINTOR_SCORE_SERVER", QByteArray::fromStdString(server.base()));
    MainWindow form;
    qunsetenv("VINTOR_SCORE_SERVER");
    showTitle(form);
    ScorePageView& page = form.scoreBoard().scorePage();
    QSignalSpy pageShown(&page, &ScorePageView::pageShown);
    form.scoreBoard().openScorePage();
    ASSERT_TRUE(pageShown.wait(10'000));
    const GameVariables before = form.runningGame().vars;
    server.queue(LoopbackHttpServer::page(
        std::string(played.record.begin(), played.record.end()), "application/vnd.vintor.replay",
        "Vintor-Player: %D0%A2%D0%B5%D1%81%D1%82%D0%B5%D1%80\r\n"));

    emit page.anchorClicked(QUrl(QStringLiteral("/vintor3/replay/17")));

    ASSERT_TRUE(
        QTest::qWaitFor([&] { return form.recordWatching().viewing() != nullptr; }, 10'000));
    EXPECT_EQ(form.recordWatching().viewing()->caption(), "Повтор: Тестер");
    EXPECT_TRUE(page.isHidden());
    EXPECT_TRUE(form.scoreBoard().okButton().isHidden());
    EXPECT_EQ(form.runningGame().vars, before);
}

struct RefusedCase {
    const char* name;
    std::vector<std::uint8_t> (*garble)(std::vector<std::uint8_t> record);
    /// What the table then says, after "запись игры не показана: ".
    QString reason;
};

// Catches a record that fails its check and still plays (a shot storm froze the window for
// minutes), changes the window's own game, or goes unsaid over the table and in the log.
TEST_F(ReplayWatching, ARefusedRecordPlaysNothingAndTheTableSaysWhy) {
    const RefusedCase cases[] = {
        {"another format version",
         [](std::vector<std::uint8_t> record) {
             record.front() ^= 0x7F;
             return record;
         },
         QStringLiteral("запись повреждена")},
        {"cut short in its header",
         [](std::vector<std::uint8_t> record) {
             record.resize(5);
             return record;
         },
         QStringLiteral("запись повреждена")},
        {"empty", [](std::vector<std::uint8_t>) { return std::vector<std::uint8_t>(); },
         QStringLiteral("запись повреждена")},
        {"shots storming on after the game was lost",
         [](std::vector<std::uint8_t> record) { return test::withShotStorm(record, 100'000); },
         QStringLiteral("запись повреждена")},
    };
    MainWindow form;
    showTitle(form);
    const GameVariables before = form.runningGame().vars;
    ScorePageView& page = form.scoreBoard().scorePage();
    for (const RefusedCase& c : cases) {
        form.scoreBoard().closePanel();
        ::testing::internal::CaptureStderr();
        form.watchReplay(c.garble(played.record), QStringLiteral("Тестер"));
        EXPECT_EQ(form.recordWatching().viewing(), nullptr) << c.name;
        EXPECT_TRUE(QTest::qWaitFor([&] { return page.isVisible(); }, longestWatchMs)) << c.name;
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(form.recordWatching().viewing(), nullptr) << c.name;
        EXPECT_NE(said.find("cannot be played back"), std::string::npos) << c.name << ": " << said;
        EXPECT_EQ(page.notice().text(), QStringLiteral("запись игры не показана: ") + c.reason)
            << c.name;
        EXPECT_EQ(form.runningGame().vars, before) << c.name;
    }
}

} // namespace
} // namespace vintor
