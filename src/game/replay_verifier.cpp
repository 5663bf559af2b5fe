/*
 * Decides whether a record proves a result by running it through the game core and stopping at the
 * first rule it breaks. Both entry points build a fresh player and hand it to one shared walk,
 * which looks at an event, lets the game take it and then asks the game's fairness watch for a
 * breach. The walk leaves the game as it ended, so score and level are compared only after it has
 * succeeded.
 */
#include "replay_verifier.h"

#include "hot_box.h"
#include "replay_player.h"

namespace vintor {

namespace {

/// The loudspeaker answers the press that fell on it, nothing else.
bool pressOnSoundIcon(const ReplayEvent& press, const ReplayEvent& soundIcon) {
    // The caller passes the event taken just before the icon's, so the press must directly precede
    // it and carry the same millisecond.
    return press.kind == ReplayEventKind::shot && press.timeMs == soundIcon.timeMs &&
           soundIconPress.contains(press.x, press.y);
}

std::string afterTheEnd(const ReplayEvent& event, std::int64_t lostMs) {
    const std::string lost = "the game was lost at " + std::to_string(lostMs) + " ms";
    if (event.kind == ReplayEventKind::shot) {
        return "shot at " + std::to_string(event.timeMs) + " ms, after " + lost;
    }
    return "the record goes on after " + lost;
}

ReplayVerdict refused(RecordRefusal refusal, std::string reason) {
    return {false, refusal, std::move(reason)};
}

// Every breach other than inhumanReaction comes out as notRealTime, so a new kind of unfairness
// would land there too.
RecordRefusal refusalFor(Unfairness unfairness) {
    return unfairness == Unfairness::inhumanReaction ? RecordRefusal::inhumanReaction
                                                     : RecordRefusal::notRealTime;
}

/// Plays the record through by every rule but the result, leaving the game as it ended.
ReplayVerdict playThrough(ReplayPlayer& player) {
    const Game& game = player.game();
    ReplayEvent previous;
    std::int64_t lastPlayedMs = 0;
    std::int64_t spriteSteps = 0;
    while (const auto event = player.next()) {
        // Tested before the event is applied: the event that loses the game is accepted, and
        // whatever follows it is refused. At that point lastPlayedMs still holds the time of the
        // losing event.
        if (game.vars.gameMode != GameMode::playing) {
            return refused(RecordRefusal::unreadable, afterTheEnd(*event, lastPlayedMs));
        }
        if (event->kind == ReplayEventKind::soundIcon && !pressOnSoundIcon(previous, *event)) {
            return refused(RecordRefusal::unreadable, "sound icon at " +
                                                          std::to_string(event->timeMs) +
                                                          " ms without a press on it");
        }
        if (event->kind == ReplayEventKind::tick) {
            // Added up before the game takes the tick, so the tick that breaks the budget is never
            // run. With a steady 100 sprites, tick 400,000 reaches 40,000,000 and still passes;
            // the next one is refused.
            spriteSteps += static_cast<std::int64_t>(game.sprites.count());
            if (spriteSteps > mostSpriteSteps) {
                return refused(RecordRefusal::overBudget,
                               "more than " + std::to_string(mostSpriteSteps) +
                                   " sprite steps by " + std::to_string(event->timeMs) + " ms");
            }
        }
        player.apply(*event);
        // Asked after each event, because taking the event is what can cause the breach, as when a
        // tick lets a ball meet a shot.
        if (const auto unfairness = game.fairPlay.breach()) {
            return refused(refusalFor(*unfairness), game.fairPlay.detail());
        }
        previous = *event;
        lastPlayedMs = event->timeMs;
    }
    // The loop ends alike at the end of the record and on a failure. This test comes first, or a
    // record that breaks off would be reported as a game still running.
    if (!player.failure().empty()) {
        return refused(RecordRefusal::unreadable, player.failure());
    }
    if (game.vars.gameMode == GameMode::playing) {
        return refused(RecordRefusal::unreadable, "the record ends at " +
                                                      std::to_string(player.durationMs()) +
                                                      " ms with the game still running");
    }
    return {true, std::nullopt, {}};
}

} // namespace

ReplayVerdict checkReplay(std::span<const std::uint8_t> record) {
    ReplayPlayer player(record);
    return playThrough(player);
}

ReplayVerdict verifyReplay(std::span<const std::uint8_t> record, int sentScore, int sentLevel) {
    ReplayPlayer player(record);
    if (ReplayVerdict played = playThrough(player); !played.verified) {
        return played;
    }
    const Game& game = player.game();
    // When score and level both differ, only the score is reported.
    if (game.vars.score != sentScore) {
        return refused(RecordRefusal::otherResult, "score " + std::to_string(sentScore) +
                                                       " sent, " + std::to_string(game.vars.score) +
                                                       " re-played");
    }
    if (game.vars.level != sentLevel) {
        return refused(RecordRefusal::otherResult, "level " + std::to_string(sentLevel) +
                                                       " sent, " + std::to_string(game.vars.level) +
                                                       " re-played");
    }
    return {true, std::nullopt, {}};
}

} // namespace vintor
