#include "replay_viewing.h"

#include "game/replay_verifier.h"

#include <QCoreApplication>
#include <utility>

namespace vintor {

QString refusalToPlay(std::span<const std::uint8_t> record) {
    switch (checkReplay(record).refusal) {
    case Refusal::none:
        return {};
    case Refusal::unreadable:
    case Refusal::otherResult:
        return QCoreApplication::translate("vintor::ReplayViewing", "запись повреждена");
    case Refusal::notRealTime:
        return QCoreApplication::translate("vintor::ReplayViewing",
                                           "игра в записи шла не в настоящем времени");
    case Refusal::inhumanReaction:
        return QCoreApplication::translate("vintor::ReplayViewing",
                                           "попадания в записи быстрее реакции человека");
    case Refusal::inhumanPace:
        return QCoreApplication::translate("vintor::ReplayViewing",
                                           "нажатия в записи чаще, чем может человек");
    case Refusal::overBudget:
        return QCoreApplication::translate("vintor::ReplayViewing",
                                           "запись длиннее любой честной игры");
    }
    return {};
}

ReplayViewing::ReplayViewing(std::vector<std::uint8_t> record, Platform& audience, QString caption)
    : record(std::move(record)), watched(this->record, audience), shownCaption(std::move(caption)) {
    sinceStart.start();
}

bool ReplayViewing::advance() {
    const std::int64_t nowMs = sinceStart.elapsed();
    const std::int64_t passedMs = nowMs - std::exchange(lastAdvanceMs, nowMs);
    return watched.advance(passedMs);
}

} // namespace vintor
