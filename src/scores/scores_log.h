#pragma once

#include <QLoggingCategory>

namespace vintor {

/// What the high-score table has to say beside the player's view: "vintor.scores", which
/// QT_LOGGING_RULES="vintor.scores.warning=false" silences and "vintor.scores.debug=true" makes
/// tell each ticket that comes.
Q_DECLARE_LOGGING_CATEGORY(scoresLog)

} // namespace vintor
