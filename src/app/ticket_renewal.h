#pragma once

#include "qt_platform.h"
#include "scores/score_board.h"

#include <QTimer>

namespace vintor {

/// A ticket from the score server waits for the next game until it grows too old: then it is
/// let go and a fresh one asked for.
class TicketRenewal {
public:
    /// Holds in `platform` each ticket that `scores` fetches.
    TicketRenewal(QtPlatform& platform, ScoreBoard& scores);

private:
    void hold(GameTicket ticket);

    QtPlatform& platform;
    ScoreBoard& scores;
    /// Runs while a ticket is held; at its end the ticket is too old to start a game from.
    QTimer renewal;
};

} // namespace vintor
