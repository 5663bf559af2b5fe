/*
 * Packs a game's events into a compact byte record and unpacks them again, checking as it goes.
 * The writer folds ticks into the front of the event that follows them, so a long run of ticks
 * costs a few bytes; finish() then puts the header before the events and closes with a stretch of
 * its own. The reader takes the header in its constructor, after which next() hands out a
 * stretch's ticks, then its event, and reads on when both are used up. The first failure ends the
 * reading for good. Both sides must keep the same order of fields.
 */
#include "replay_format.h"

#include "game_constants.h"
#include "sprite_engine.h"

#include <algorithm>
#include <utility>

namespace vintor {

namespace {

/// The spawn timers' firings come first among the kinds.
bool isSpawner(ReplayEventKind kind) {
    return kind <= ReplayEventKind::lateSpawner;
}

/// The low three bits of an event's first byte say what it is; the last tick, with which the
/// record ends, has a code of its own.
constexpr unsigned kindBits = 3;
constexpr unsigned kindMask = (1U << kindBits) - 1;
// The same number as ReplayEventKind::tick, free as a code because add() turns ticks into counts.
// A kind put before `tick` would take this number, and the end code would have to move.
constexpr unsigned endCode = 5;
/// The other five bits count the ticks before the event, up to 30; 31 says that the rest of
/// the count follows as a number of its own.
constexpr std::int64_t ticksInline = 31;
constexpr unsigned seedBytes = 8;
/// A varint of 64 bits takes at most ten bytes.
constexpr int longestVarint = 10;
/// A shot's pixel is one number: x rows of the playfield's height, plus y.
constexpr std::uint64_t pixelCount =
    static_cast<std::uint64_t>(playfieldWidth) * static_cast<std::uint64_t>(playfieldHeight);
/// More ticks than a game of the longest length can hold.
constexpr std::int64_t mostTicks = maxGameMs / framePeriodMs + 1;
/// Quarter positions of a shot's animation: it loops over 4 positions.
constexpr int shotQuarters = 16;

// Seven bits a byte, lowest first, the top bit set while more follow: 300 becomes 0xAC 0x02.
void putVarint(std::vector<std::uint8_t>& out, std::uint64_t value) {
    constexpr std::uint64_t lowSeven = 0x7F;
    constexpr std::uint8_t more = 0x80;
    while (value > lowSeven) {
        out.push_back(static_cast<std::uint8_t>((value & lowSeven) | more));
        value >>= 7U;
    }
    out.push_back(static_cast<std::uint8_t>(value));
}

/// Small numbers of either sign in few bytes: 0, -1, 1, -2, ... become 0, 1, 2, 3, ...
std::uint64_t zigzag(std::int64_t value) {
    // The signed shift gives all ones for a negative value and zero otherwise, so the xor flips
    // the doubled bits of negatives alone: -2 becomes 3.
    return (static_cast<std::uint64_t>(value) << 1U) ^ static_cast<std::uint64_t>(value >> 63U);
}

std::int64_t unzigzag(std::uint64_t value) {
    // The low bit is the sign: 3 gives 1 ^ -1, which is -2.
    return static_cast<std::int64_t>(value >> 1U) ^ -static_cast<std::int64_t>(value & 1U);
}

std::string garbled(const std::string& what) {
    return "record garbled: " + what;
}

} // namespace

ReplayWriter::ReplayWriter(GameTicket ticket, std::vector<LeftoverShot> leftoverShots)
    : ticket(std::move(ticket)), leftoverShots(std::move(leftoverShots)) {
    // The reader refuses a whole record over a longer ticket, so the token is dropped and the seed
    // stays. `this->` matters: the parameter of the same name has been moved from.
    if (this->ticket.token.size() > maxTicketBytes) {
        this->ticket.token.clear();
    }
}

void ReplayWriter::tick(std::int64_t timeMs) {
    // add() leaves `lastTickMs` alone, so the first wait after an event counts from the tick
    // before that event. readTickTimes() adds the wait to the same point.
    longestWaitMs = std::max(longestWaitMs, timeMs - lastTickMs);
    lastTickMs = timeMs;
    ++ticks;
}

// The code and the tick count share the first byte. Three ticks before a shot (code 3) give 3 | 3
// << 3 = 27; 40 ticks give 251 and then the number 9. Exactly 31 ticks still need the extra
// number, a 0, since the reader expects one whenever it sees 31.
void ReplayWriter::putGap(std::vector<std::uint8_t>& out, unsigned code,
                          std::int64_t timeMs) const {
    const std::int64_t inlineTicks = ticks < ticksInline ? ticks : ticksInline;
    out.push_back(static_cast<std::uint8_t>(code | static_cast<unsigned>(inlineTicks) << kindBits));
    if (inlineTicks == ticksInline) {
        putVarint(out, static_cast<std::uint64_t>(ticks - ticksInline));
    }
    // The ticker ticks every frame period, so the time is mostly that many periods: what is
    // left over is small.
    putVarint(out, zigzag(timeMs - lastMs - framePeriodMs * ticks));
    // Without ticks there are no tick times to tell; readEvent() skips these two numbers on the
    // same condition.
    if (ticks > 0) {
        putVarint(out, static_cast<std::uint64_t>(timeMs - lastTickMs));
        putVarint(out, zigzag(longestWaitMs - framePeriodMs));
    }
}

void ReplayWriter::add(const ReplayEvent& event) {
    if (event.kind == ReplayEventKind::tick) {
        tick(event.timeMs);
        return;
    }
    putGap(events, static_cast<unsigned>(event.kind), event.timeMs);
    if (event.kind == ReplayEventKind::shot) {
        // The reader takes the pixel apart by division and remainder, which gives it back only
        // while y is from 0 up to, but not including, the playfield's height.
        putVarint(events, static_cast<std::uint64_t>(event.x) * playfieldHeight +
                              static_cast<std::uint64_t>(event.y));
    }
    lastMs = event.timeMs;
    ticks = 0;
    longestWaitMs = 0;
}

// The closing stretch goes into the copy, so the writer's own events stay as they were. The reader
// accepts the end only if a tick came after the last event and the last tick was at `endMs`.
std::vector<std::uint8_t> ReplayWriter::finish(std::int64_t endMs) const {
    std::vector<std::uint8_t> record{replayFormatVersion};
    putVarint(record, rulesVersion);
    // The seed has a fixed length, lowest byte first, whatever the machine's byte order.
    for (unsigned byte = 0; byte < seedBytes; ++byte) {
        record.push_back(static_cast<std::uint8_t>(ticket.seed >> (8U * byte)));
    }
    putVarint(record, ticket.token.size());
    record.insert(record.end(), ticket.token.begin(), ticket.token.end());
    putVarint(record, static_cast<std::uint64_t>(endMs));
    putVarint(record, leftoverShots.size());
    for (const LeftoverShot& shot : leftoverShots) {
        putVarint(record, static_cast<std::uint64_t>(shot.x));
        putVarint(record, static_cast<std::uint64_t>(shot.y));
        record.push_back(static_cast<std::uint8_t>(shot.quarters));
    }
    record.insert(record.end(), events.begin(), events.end());
    putGap(record, endCode, endMs);
    return record;
}

ReplayReader::ReplayReader(std::span<const std::uint8_t> record) : bytes(record) {
    if (bytes.size() > maxRecordBytes) {
        fail("record of " + std::to_string(bytes.size()) + " bytes, the limit is " +
             std::to_string(maxRecordBytes));
        return;
    }
    readHeader();
}

// Keeps the first reason and drops the event and the ticks not yet handed out, so nothing of a
// refused stretch reaches the game after the failure. It returns false so that a reading method
// can end with it.
bool ReplayReader::fail(std::string why) {
    if (reason.empty()) {
        reason = std::move(why);
    }
    pending.reset();
    gapTicks = ticksGiven;
    return false;
}

std::optional<std::uint8_t> ReplayReader::byte() {
    if (position >= bytes.size()) {
        fail("record cut short");
        return std::nullopt;
    }
    return bytes[position++];
}

std::optional<std::uint64_t> ReplayReader::varint() {
    std::uint64_t value = 0;
    for (int index = 0; index < longestVarint; ++index) {
        const auto next = byte();
        if (!next) {
            return std::nullopt;
        }
        const auto shift = static_cast<unsigned>(7 * index);
        const std::uint64_t part = *next & 0x7FU;
        // The tenth byte starts at bit 63, where a single bit is left: a part above 1 would lose
        // its upper bits.
        if (shift == 63 && part > 1) {
            break;
        }
        value |= part << shift;
        if ((*next & 0x80U) == 0) {
            return value;
        }
    }
    fail(garbled("a number too long at byte " + std::to_string(position)));
    return std::nullopt;
}

bool ReplayReader::readHeader() {
    const auto version = byte();
    if (!version) {
        return false;
    }
    if (*version != replayFormatVersion) {
        return fail("record version " + std::to_string(*version) + ", this build reads version " +
                    std::to_string(replayFormatVersion));
    }
    const auto rules = varint();
    if (!rules) {
        return false;
    }
    if (*rules != rulesVersion) {
        return fail("rules version " + std::to_string(*rules) +
                    ", this build plays rules version " + std::to_string(rulesVersion));
    }
    for (unsigned index = 0; index < seedBytes; ++index) {
        const auto part = byte();
        if (!part) {
            return false;
        }
        head.seed |= static_cast<std::uint64_t>(*part) << (8U * index);
    }
    const auto ticketBytes = varint();
    if (!ticketBytes) {
        return false;
    }
    // The count is compared with the bytes left, not added to `position` first. byte() never moves
    // `position` past the end, so the subtraction cannot wrap.
    if (*ticketBytes > maxTicketBytes || *ticketBytes > bytes.size() - position) {
        return fail(garbled("a ticket of " + std::to_string(*ticketBytes) + " bytes"));
    }
    head.ticket.assign(bytes.begin() + static_cast<std::ptrdiff_t>(position),
                       bytes.begin() + static_cast<std::ptrdiff_t>(position + *ticketBytes));
    position += *ticketBytes;
    const auto duration = varint();
    if (!duration) {
        return false;
    }
    // Compared while still unsigned: cast first, a huge number could turn negative and pass.
    if (*duration > static_cast<std::uint64_t>(maxGameMs)) {
        return fail("game of " + std::to_string(*duration) + " ms, the limit is " +
                    std::to_string(maxGameMs) + " ms");
    }
    head.durationMs = static_cast<std::int64_t>(*duration);
    const auto leftovers = varint();
    if (!leftovers) {
        return false;
    }
    if (*leftovers > static_cast<std::uint64_t>(maxLeftoverShots)) {
        return fail(garbled(std::to_string(*leftovers) +
                            " shots left from the game before, at most " +
                            std::to_string(maxLeftoverShots)));
    }
    for (std::uint64_t index = 0; index < *leftovers; ++index) {
        const auto x = varint();
        // Each part is read only if the one before it was, so the single check of `quarters`
        // covers all three.
        const auto y = x ? varint() : std::nullopt;
        const auto quarters = y ? byte() : std::nullopt;
        if (!quarters) {
            return false;
        }
        if (*x >= static_cast<std::uint64_t>(playfieldWidth) ||
            *y >= static_cast<std::uint64_t>(playfieldHeight) || *quarters >= shotQuarters) {
            return fail(garbled("a shot left from the game before is off the playfield"));
        }
        head.leftoverShots.push_back(
            {static_cast<int>(*x), static_cast<int>(*y), static_cast<int>(*quarters)});
    }
    return true;
}

// Reads one stretch and leaves it in the members for next(): the ticks as a count with their first
// and last time, the event in `pending`. `start` serves the failure messages, which name the byte
// where the stretch began.
bool ReplayReader::readEvent() {
    const std::size_t start = position;
    const auto first = byte();
    if (!first) {
        return false;
    }
    const unsigned code = *first & kindMask;
    std::int64_t ticks = *first >> kindBits;
    if (ticks == ticksInline) {
        const auto more = varint();
        if (!more) {
            return false;
        }
        // Bounding the count before the cast keeps the sum and the later product with the frame
        // period within 64 bits.
        if (*more > static_cast<std::uint64_t>(mostTicks)) {
            return fail(garbled("too many ticks at byte " + std::to_string(start)));
        }
        ticks += static_cast<std::int64_t>(*more);
    }
    // Three bits can also say 6 and 7, which stand for nothing.
    if (code > endCode) {
        return fail(
            garbled("unknown event " + std::to_string(code) + " at byte " + std::to_string(start)));
    }
    const auto residual = varint();
    if (!residual) {
        return false;
    }
    const std::int64_t rest = unzigzag(*residual);
    if (rest < -maxGameMs || rest > maxGameMs) {
        return fail(garbled("a time out of range at byte " + std::to_string(start)));
    }
    const std::int64_t gap = framePeriodMs * ticks + rest;
    const std::int64_t timeMs = eventMs + gap;
    // A gap of 0 is allowed: two events may share a millisecond.
    if (gap < 0) {
        return fail(garbled("time runs backwards at byte " + std::to_string(start)));
    }
    if (timeMs > head.durationMs) {
        return fail(garbled("an event at " + std::to_string(timeMs) + " ms, after the end at " +
                            std::to_string(head.durationMs) + " ms"));
    }
    // Comes after the check against the duration, as the tick times are measured back from
    // `timeMs`.
    if (ticks > 0 && !readTickTimes(ticks, timeMs, start)) {
        return false;
    }
    eventMs = timeMs;
    gapTicks = ticks;
    ticksGiven = 0;
    // Without a tick in the gap the count of presses runs on over the events, spawner firings
    // included.
    if (ticks > 0) {
        pressesSinceTick = 0;
    }
    if (code == endCode) {
        ended = true;
        if (ticks == 0) {
            return fail(garbled("the game ends without a tick"));
        }
        // The last tick is no later than `timeMs`, and that no later than the duration, so this
        // equality ties all three together.
        if (lastTickMs != head.durationMs) {
            return fail(garbled("the last tick at " + std::to_string(lastTickMs) +
                                " ms, the header says " + std::to_string(head.durationMs) + " ms"));
        }
        if (position != bytes.size()) {
            // Kept before failing, so that bytesPastEnd() can tell this failure from the others.
            pastEnd = bytes.size() - position;
            return fail(
                garbled(std::to_string(bytes.size() - position) + " bytes after the last tick"));
        }
        return true;
    }
    ReplayEvent event{static_cast<ReplayEventKind>(code), timeMs};
    if (event.kind == ReplayEventKind::shot || event.kind == ReplayEventKind::soundIcon) {
        if (++pressesSinceTick > maxPressesBetweenTicks) {
            return fail(std::to_string(pressesSinceTick) + " presses between two ticks, at most " +
                        std::to_string(maxPressesBetweenTicks));
        }
    }
    // Other kinds stop at the first test and are not counted. At 0 ms the bound is 6, so a seventh
    // firing there is refused.
    if (isSpawner(event.kind) && ++spawns > mostSpawnsBy(timeMs)) {
        return fail(std::to_string(spawns) + " spawner firings by " + std::to_string(timeMs) +
                    " ms, at most " + std::to_string(mostSpawnsBy(timeMs)));
    }
    if (event.kind == ReplayEventKind::shot) {
        const auto pixel = varint();
        if (!pixel) {
            return false;
        }
        // Below this bound the quotient is under the width and the remainder under the height, so
        // one check covers both.
        if (*pixel >= pixelCount) {
            return fail(garbled("a shot off the playfield at byte " + std::to_string(start)));
        }
        event.x = static_cast<int>(*pixel / playfieldHeight);
        event.y = static_cast<int>(*pixel % playfieldHeight);
    }
    pending = event;
    return true;
}

// Works out the first and last tick of a stretch from the two numbers putGap() wrote, and refuses
// times no run of `ticks` ticks could have. The members change only once all checks have passed,
// since `lastTickMs` is also the starting point.
bool ReplayReader::readTickTimes(std::int64_t ticks, std::int64_t timeMs, std::size_t start) {
    const auto beforeEvent = varint();
    const auto longestWait = beforeEvent ? varint() : std::nullopt;
    if (!longestWait) {
        return false;
    }
    const std::int64_t waitMs = framePeriodMs + unzigzag(*longestWait);
    if (*beforeEvent > static_cast<std::uint64_t>(timeMs) || waitMs < 0 || waitMs > maxGameMs) {
        return fail(garbled("tick times out of range at byte " + std::to_string(start)));
    }
    const std::int64_t lastMs = timeMs - static_cast<std::int64_t>(*beforeEvent);
    // With the previous tick at 1000 ms, a longest wait of 60 and 3 ticks, the first comes at 1060
    // and the last at 1060 + 2 * 60 = 1180 at the latest. A single tick is both first and last, so
    // the two times must agree.
    const std::int64_t firstMs = lastTickMs + waitMs;
    // The longest wait comes first; the others, spread evenly, can be no longer.
    if (firstMs > lastMs || (ticks == 1 && firstMs != lastMs) ||
        lastMs - firstMs > (ticks - 1) * waitMs) {
        return fail(
            garbled("tick times that do not fit together at byte " + std::to_string(start)));
    }
    // Ticks come at least a frame period apart, give or take a millisecond of the clock.
    if (ticks > 1 && (framePeriodMs - 1) * (ticks - 1) > lastMs - firstMs) {
        return fail(std::to_string(ticks) + " ticks in " + std::to_string(lastMs - lastTickMs) +
                    " ms, frame period " + std::to_string(framePeriodMs) + " ms");
    }
    firstTickMs = firstMs;
    lastTickMs = lastMs;
    return true;
}

// Ticks go out before the event they precede. A stretch just read goes round the loop again to be
// handed out; the end stretch leaves no event, so after its ticks `ended` stops the reading.
std::optional<ReplayEvent> ReplayReader::next() {
    while (reason.empty()) {
        if (ticksGiven < gapTicks) {
            ++ticksGiven;
            // The first tick falls on `firstTickMs` and the last exactly on `lastTickMs`, with
            // fractions cut between: 4 ticks from 1060 to 1140 come at 1060, 1086, 1113 and 1140.
            // A lone tick is set apart because it would divide by zero.
            const std::int64_t spreadMs =
                gapTicks == 1 ? 0 : (lastTickMs - firstTickMs) * (ticksGiven - 1) / (gapTicks - 1);
            return ReplayEvent{ReplayEventKind::tick, firstTickMs + spreadMs};
        }
        if (pending) {
            const ReplayEvent event = *pending;
            pending.reset();
            return event;
        }
        if (ended || !readEvent()) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace vintor
