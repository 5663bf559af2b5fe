#include "scores_log.h"

namespace vintor {

// Its debug lines (a ticket held) are for tracing, asked for with "vintor.scores.debug=true".
Q_LOGGING_CATEGORY(scoresLog, "vintor.scores", QtInfoMsg)

} // namespace vintor
