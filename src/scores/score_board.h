#pragma once

#include "replay_exchange.h"
#include "score_client.h"
#include "ticket_exchange.h"

#include <QObject>
#include <cstdint>
#include <optional>
#include <vector>

class QPushButton;
class QUrl;
class QWidget;

namespace vintor {

class NameField;
class ScorePageView;

/// The online high-score table inside the main window: the page view over the top of the
/// playfield, and below it either the OK button (reading) or the name field with the send
/// button (sending a finished game's result). It announces what happened; the window decides
/// what that means for the game. It also asks the score server for the tickets games start from.
class ScoreBoard : public QObject {
    Q_OBJECT
public:
    /// Makes the hidden page view, name field and buttons as children of `window`, above every
    /// child made before; a send, its record's upload and the fetch of a record chosen on the
    /// table each keep to `limits`.
    explicit ScoreBoard(QWidget& window, ExchangeLimits limits = {});

    /// At start-up: reads the score server's address and loads its table into the hidden view.
    /// An unusable address is reported in the log and in the view.
    void loadScorePage();
    /// The Records item: the table with the OK button, fetched afresh.
    void openScorePage();
    /// The send item at game over: the table as last loaded, with the name field and the send
    /// button; `score` and `level` are the result a send will carry, `record` the game's record
    /// that follows it.
    void openSendForm(std::int32_t score, std::int32_t level, std::vector<std::uint8_t> record);
    /// Starts sending the name, score and level and returns at once; the form stays disabled
    /// until the server has answered. On success the table is fetched again, the form turns into
    /// the reading view and resultSent() follows; on failure sendFailed() follows and the form
    /// is as it was. Does nothing for the prompt, an empty name or while a send is under way.
    /// When the server's reply names the stored result, the game's record follows it to the
    /// server, and the table is fetched once more when the server has taken it; a record that
    /// does not get through is only said in the log.
    void sendResult();
    /// A record chosen on the table that is not played: a notice over the table says why, with
    /// the OK button.
    void showUnplayedRecord(const QString& reason);
    /// The OK button: hides the whole panel.
    void closePanel();
    /// Starts asking the configured score server for a game ticket and returns at once; the
    /// ticket exchange announces it when it comes. An unusable address is no ticket.
    void fetchTicket();

    ScorePageView& scorePage() { return *page; }
    ScoreClient& scoreClient() { return client; }
    NameField& nameField() { return *name; }
    QPushButton& sendButton() { return *send; }
    QPushButton& okButton() { return *ok; }
    ReplayExchange& replayExchange() { return replays; }
    TicketExchange& ticketExchange() { return tickets; }

signals:
    /// The send button was clicked or Enter typed in the name field; the window runs
    /// sendResult().
    void sendRequested();
    /// The server has stored the result: the table is on its way and the OK button shows.
    void resultSent();
    /// The send failed; `text` is what the error box shows.
    void sendFailed(const QString& text);
    /// A game record chosen on the table has arrived and the panel has closed: the window plays
    /// it back.
    void replayChosen(std::vector<std::uint8_t> record, const QString& playerName);

private:
    void setSending(bool sending);
    void sendSucceeded(bool resultNamed);
    void sendFailedWith(const QString& text);
    void fetchChosenReplay(const QUrl& link);
    void watchChosenReplay(std::vector<std::uint8_t> record, const QString& playerName);

    /// Every exchange of the board goes through it, the page's too: made first.
    ScoreClient client;
    ScorePageView* page;
    NameField* name;
    QPushButton* send;
    QPushButton* ok;
    ReplayExchange replays;
    TicketExchange tickets;
    std::int32_t score = 0;
    std::int32_t level = 0;
    std::vector<std::uint8_t> record;
    /// Where the send under way goes; its record goes there too.
    ScoreServerAddress server;
    /// Where the table was loaded from at start-up, whose records the table links to; none when
    /// the configured address was unusable.
    std::optional<ScoreServerAddress> tableServer;
    bool sending = false;
    /// Whether the name field had the focus when the send began, to give it back after a failure.
    bool nameHadFocus = false;
};

} // namespace vintor
