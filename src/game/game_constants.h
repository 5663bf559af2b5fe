#pragma once

#include <cstdint>

/// The game's timing facts that the rules, the recorder, the fair-play rule and both front ends
/// share; the rules' own numbers stay beside the rules that use them.
namespace vintor {

/// The frame ticker never ticks faster than this.
inline constexpr std::int64_t framePeriodMs = 10;

/// The spawn timers' intervals when the program starts; every game start sets the main and extra
/// spawners' again, the late spawner keeps its own until the level calls for it.
inline constexpr int mainSpawnerStartMs = 1000;
inline constexpr int extraSpawnerStartMs = 2000;
inline constexpr int lateSpawnerStartMs = 1000;
/// No spawn timer is ever set to fire more often than this.
inline constexpr std::int64_t shortestSpawnIntervalMs = 400;

/// How often the fair-play watchdog looks.
inline constexpr int fairPlayWatchdogMs = 100;

/// The version of the rules, written into every record: raise it with any change to what the
/// core does with what enters it (a number, a step, an order, a draw), so that no record of
/// other rules is re-played by these.
inline constexpr std::uint32_t rulesVersion = 1;

} // namespace vintor
