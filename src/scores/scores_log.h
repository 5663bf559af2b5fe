#pragma once

#include <QLoggingCategory>

namespace vintor {

/// What the high-score table has to say beside the player's view: "vintor.scores", which
/// QT_LOGGING_RULES="vintor.scores.warning=false" silences.
Q_DECLARE_LOGGING_CATEGORY(scoresLog)

} // namespace vintor
