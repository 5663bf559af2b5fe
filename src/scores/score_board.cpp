#include "score_board.h"

namespace vintor {

// The page view and the send form come with the score server's client; until then the table
// is simply not shown and the menu items that open it do nothing.

void ScoreBoard::loadScorePage() {}

void ScoreBoard::openScorePage() {}

void ScoreBoard::openSendForm() {}

} // namespace vintor
