/*
 * Turns refusal codes into fixed names and into words for a reader, and names back into codes. One
 * constexpr table holds it all: code to text is a direct index through wordsOf, name to code a
 * linear search. The index works only while row order matches the enum's values, which a
 * static_assert proves at build time.
 */
#include "game/record_refusal.h"

#include <algorithm>
#include <array>

namespace vintor {

namespace {

/// A refusal's stored name and its words in each language, in TextLanguage's order.
struct RefusalWords {
    // Equals the row's own index in the table; it also gives refusalNamed its answer.
    RecordRefusal refusal;
    std::string_view name;
    std::array<std::string_view, textLanguages.size()> texts;
};

// The Russian words are those the score page has always shown.
constexpr std::array<RefusalWords, refusalCount> refusalWords{{
    {RecordRefusal::noTicket, "no-ticket", {"игра без билета", "a game without a ticket"}},
    {RecordRefusal::forgedTicket, "forged-ticket", {"билет подделан", "a forged ticket"}},
    {RecordRefusal::tooSoon,
     "too-soon",
     {"результат пришёл раньше, чем могла закончиться игра",
      "the result came before the game could have ended"}},
    {RecordRefusal::ticketExpired, "ticket-expired", {"билет просрочен", "the ticket has expired"}},
    {RecordRefusal::ticketUsed,
     "ticket-used",
     {"билет уже использован", "the ticket was used already"}},
    {RecordRefusal::unreadable, "unreadable", {"запись повреждена", "the record is damaged"}},
    {RecordRefusal::notRealTime,
     "not-real-time",
     {"игра шла не в реальном времени", "the game did not run in real time"}},
    {RecordRefusal::inhumanReaction,
     "inhuman-reaction",
     {"реакция быстрее человеческой", "reactions faster than human"}},
    {RecordRefusal::otherResult,
     "other-result",
     {"счёт или уровень не совпадают с записью", "the score or level differ from the record"}},
    {RecordRefusal::overBudget,
     "over-budget",
     {"запись слишком долго проверять", "the record takes too long to check"}},
    {RecordRefusal::inhumanPace,
     "inhuman-pace",
     {"нажатия чаще, чем может человек", "presses faster than a person can make"}},
    {RecordRefusal::ticketTaken,
     "ticket-taken",
     {"билет занят другим результатом", "the ticket belongs to another result"}},
    {RecordRefusal::pastItsGame,
     "past-its-game",
     {"запись длиннее своей игры", "the record runs past its game"}},
}};

/// Each code has its row at its own place, with a name and words in every language: a code added
/// without them leaves the last row empty, and the build stops here.
constexpr bool everyCodeWorded() {
    // Rows left out of the initializer are value-initialized. With 13 rows and a refusalCount of
    // 14, row 13 would hold refusal 0 and an empty name, so 0 != 13 stops the build. Two swapped
    // rows fail the same way.
    for (std::size_t code = 0; code < refusalCount; ++code) {
        const RefusalWords& row = refusalWords[code];
        if (static_cast<std::size_t>(row.refusal) != code || row.name.empty() ||
            std::any_of(row.texts.begin(), row.texts.end(),
                        [](std::string_view text) { return text.empty(); })) {
            return false;
        }
    }
    return true;
}
static_assert(everyCodeWorded(), "every refusal needs its row: a name and its words");

// Indexes without a bounds check, so the value must be one of the enumerators; a number from
// outside has to be checked before it is cast.
const RefusalWords& wordsOf(RecordRefusal refusal) {
    return refusalWords[static_cast<std::size_t>(refusal)];
}

} // namespace

// The view points at a string literal, so it stays valid for the whole run.
std::string_view refusalName(RecordRefusal refusal) {
    return wordsOf(refusal).name;
}

// The match is exact, letter case included. An unknown or empty name gives nullopt, since no row's
// name is empty. Names must stay distinct, because the first match wins.
std::optional<RecordRefusal> refusalNamed(std::string_view name) {
    const auto found = std::find_if(refusalWords.begin(), refusalWords.end(),
                                    [name](const RefusalWords& row) { return row.name == name; });
    return found == refusalWords.end() ? std::nullopt : std::optional(found->refusal);
}

// The language's value picks the column, so the texts in each row must keep TextLanguage's order.
std::string_view refusalText(RecordRefusal refusal, TextLanguage language) {
    return wordsOf(refusal).texts[static_cast<std::size_t>(language)];
}

} // namespace vintor
