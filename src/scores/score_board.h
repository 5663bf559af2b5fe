#pragma once

namespace vintor {

/// The online high-score table inside the main window: the page view and the send form.
class ScoreBoard {
public:
    /// At start-up: loads the high-score page into the hidden page view.
    void loadScorePage();
    /// The Records item: shows the high-score page.
    void openScorePage();
    /// The send item at game over: asks for the player's name and sends the result.
    void openSendForm();
};

} // namespace vintor
