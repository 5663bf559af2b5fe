#include "scores_log.h"

namespace vintor {

Q_LOGGING_CATEGORY(scoresLog, "vintor.scores")

} // namespace vintor
