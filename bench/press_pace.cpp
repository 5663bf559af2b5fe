// What the fair-play rule leaves a program over a person: at levels 5, 14 and 30 a flawless
// person, who hits every ball once 130 ms after it shows, and a program that presses as fast as
// the rule allows, reacts at its bound, takes the bonuses and spends every crowded press the rule
// forgives on a second shot at a ball in the same frame. Each shoots for as long as it can and
// still loses at that level, then either lets the balls burst or presses empty playfield at its
// pace until the game is lost, which leaves more time to shoot. The program's record is verified
// as the score server does; the table prints both scores, their ratio, and the server's score
// ceiling against the person's score.

#include "game/fair_play.h"
#include "game/replay_verifier.h"
#include "score_ceiling.h"
#include "support/played_game.h"

#include <cstdio>
#include <functional>

namespace {

using vintor::test::PlayedGame;
using vintor::test::PlayStyle;

/// A person's reaction and a quick hand's pace between two presses.
constexpr std::int64_t personReactionMs = 130;
constexpr std::int64_t personPaceMs = 60;
/// The program reacts a frame after the bound, as the record's tick times are kept spread out.
constexpr std::int64_t programReactionMs = vintor::humanReactionMs + vintor::framePeriodMs;
/// A crowded press is forgiven for every fifty hits: the program doubles one press in fifty.
constexpr int programDoublesEvery = 50;
/// The search for the longest shooting that still loses at the level, to this step.
constexpr std::int64_t searchStepMs = 250;
constexpr std::int64_t firstGuessMs = 60'000;

PlayStyle person(std::int64_t shootForMs, bool missOut) {
    return {.seed = 2024,
            .shootUntilLevel = vintor::server::ScoreCeiling::highestLevel,
            .shootForMs = shootForMs,
            .missOutWhenDone = missOut,
            .aimFrame = 2,
            .reactionFromMs = personReactionMs,
            .reactionToMs = personReactionMs,
            .pressSpacingMs = personPaceMs};
}

PlayStyle program(std::int64_t shootForMs, bool missOut) {
    return {.seed = 2024,
            .shootUntilLevel = vintor::server::ScoreCeiling::highestLevel,
            .shootForMs = shootForMs,
            .missOutWhenDone = missOut,
            .aimFrame = 2,
            .reactionFromMs = programReactionMs,
            .reactionToMs = programReactionMs,
            .pressSpacingMs = vintor::fastestPressSpacingMs,
            .repeatEveryPresses = programDoublesEvery,
            .repeatAfterMs = 0,
            .takeBonuses = true};
}

/// The game of the longest shooting that still loses at `level`.
PlayedGame bestAtLevel(int level, const std::function<PlayStyle(std::int64_t)>& style) {
    const auto play = [&](std::int64_t shootForMs) {
        return vintor::test::playGames({style(shootForMs)}).back();
    };
    std::int64_t lowMs = 0;
    std::int64_t highMs = firstGuessMs;
    while (play(highMs).level <= level) {
        lowMs = highMs;
        highMs *= 2;
    }
    while (highMs - lowMs > searchStepMs) {
        const std::int64_t middleMs = (lowMs + highMs) / 2;
        (play(middleMs).level <= level ? lowMs : highMs) = middleMs;
    }
    return play(lowMs);
}

} // namespace

int main() {
    const vintor::server::ScoreCeiling ceiling;
    std::printf("level  ending      person  program  verified  program/person  ceiling  "
                "ceiling/person\n");
    for (const int level : {5, 14, 30}) {
        for (const bool missOut : {false, true}) {
            const auto as = [&](PlayStyle (*style)(std::int64_t, bool)) {
                return bestAtLevel(level, [&](std::int64_t ms) { return style(ms, missOut); });
            };
            const PlayedGame flawless = as(person);
            const PlayedGame machine = as(program);
            const vintor::ReplayVerdict verdict =
                vintor::verifyReplay(machine.record, machine.score, machine.level);
            const std::int64_t top = ceiling.at(level);
            std::printf("%5d  %-10s  %6d  %7d  %8s  %14.3f  %7lld  %14.3f\n", level,
                        missOut ? "miss out" : "let burst", flawless.score, machine.score,
                        verdict.verified ? "yes" : verdict.reason.c_str(),
                        static_cast<double>(machine.score) / flawless.score,
                        static_cast<long long>(top), static_cast<double>(top) / flawless.score);
        }
    }
}
