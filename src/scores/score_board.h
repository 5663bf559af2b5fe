#pragma once

#include "game/game_variables.h"
#include "score_client.h"

#include <QObject>

class QPushButton;
class QWidget;

namespace vintor {

class NameField;
class ScorePageView;

/// The online high-score table inside the main window: the page view over the top of the
/// playfield, and below it either the OK button (reading) or the name field with the send
/// button (sending a finished game's result).
class ScoreBoard : public QObject {
    Q_OBJECT
public:
    /// Makes the hidden page view, name field and buttons as children of `window`, above every
    /// child made before. `vars` is the game whose result is sent.
    ScoreBoard(QWidget& window, GameVariables& vars);

    /// At start-up: reads the score server's address and loads its table into the hidden view.
    /// An unusable address is reported on standard error and in the view.
    void loadScorePage();
    /// The Records item: the table with the OK button, fetched afresh.
    void openScorePage();
    /// The send item at game over: the table as last loaded, with the name field and the send
    /// button.
    void openSendForm();
    /// Sends the name, score and level, blocking until the server has answered. On success the
    /// table is fetched again and the form turns into the reading view; on failure throws with
    /// the text for the error box and changes nothing.
    void sendResult();
    /// The OK button: hides the whole panel.
    void closePanel();

    ScorePageView& scorePage() { return *page; }
    NameField& nameField() { return *name; }
    QPushButton& sendButton() { return *send; }
    QPushButton& okButton() { return *ok; }

signals:
    /// The send button was clicked or Enter typed in the name field; the window runs
    /// sendResult() under its error report.
    void sendRequested();

private:
    GameVariables& vars;
    ScorePageView* page;
    NameField* name;
    QPushButton* send;
    QPushButton* ok;
    ScoreClient scoreClient;
};

} // namespace vintor
