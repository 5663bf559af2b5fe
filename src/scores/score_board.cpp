#include "score_board.h"

#include "game/replay_format.h"
#include "game_settings.h"
#include "name_encoding.h"
#include "name_field.h"
#include "protocol/score_protocol.h"
#include "score_page_view.h"
#include "scores_log.h"

#include <QPushButton>
#include <QUrl>
#include <stdexcept>
#include <utility>

namespace vintor {

namespace {

constexpr QRect pageArea{0, 0, 801, 473};
constexpr QRect nameArea{152, 488, 297, 27};
constexpr QRect sendArea{456, 488, 177, 27};
constexpr QRect okArea{332, 488, 136, 27};
/// The name field's background.
constexpr QColor silver{192, 192, 192};
constexpr int formFontPixels = 16;

QFont formFont() {
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(formFontPixels);
    font.setBold(true);
    return font;
}

QPushButton* makeButton(QWidget& window, const QString& caption, const QString& objectName,
                        const QRect& area) {
    auto* button = new QPushButton(caption, &window);
    button->setObjectName(objectName);
    button->setFont(formFont());
    button->setGeometry(area);
    button->hide();
    return button;
}

} // namespace

ScoreBoard::ScoreBoard(QWidget& window, ExchangeLimits limits)
    : client(limits), page(new ScorePageView(client, &window)), name(new NameField(&window)),
      send(makeButton(window, tr("Отправить"), QStringLiteral("sendButton"), sendArea)),
      ok(makeButton(window, tr("ОК"), QStringLiteral("okButton"), okArea)), replays(client),
      tickets(client) {
    page->setObjectName(QStringLiteral("scorePage"));
    page->setGeometry(pageArea);
    page->hide();

    name->setGeometry(nameArea);
    name->setFont(formFont());
    QPalette colours = name->palette();
    colours.setColor(QPalette::Base, silver);
    colours.setColor(QPalette::Text, colours.color(QPalette::WindowText));
    name->setPalette(colours);
    name->hide();

    QWidget::setTabOrder(page, name);
    QWidget::setTabOrder(name, send);
    QWidget::setTabOrder(send, ok);

    connect(send, &QPushButton::clicked, this, &ScoreBoard::sendRequested);
    connect(name, &QLineEdit::returnPressed, this, &ScoreBoard::sendRequested);
    connect(ok, &QPushButton::clicked, this, &ScoreBoard::closePanel);
    connect(&client, &ScoreClient::succeeded, this, &ScoreBoard::sendSucceeded);
    connect(&client, &ScoreClient::failed, this, &ScoreBoard::sendFailedWith);
    // A game watched from the send form would end on the game-over screen with the form gone:
    // until the result is sent, records on the table are not played.
    connect(page, &ScorePageView::replayLinkClicked, this, &ScoreBoard::fetchChosenReplay);
    connect(&replays, &ReplayExchange::fetched, this, &ScoreBoard::watchChosenReplay);
    // A record's trouble is the record's: the table it was chosen on stays.
    connect(&replays, &ReplayExchange::fetchFailed, page, [this](const QString& reason) {
        page->showNotice(tr("запись игры не загрузилась: %1").arg(reason));
    });
    // The player sees their result verified on the table; a record the server does not take
    // costs the player nothing, the result is stored all the same.
    connect(&replays, &ReplayExchange::handedIn, page, &ScorePageView::reload);
    connect(&replays, &ReplayExchange::handInFailed, this, [](const QString& text) {
        qCWarning(scoresLog, "the game record did not reach the score server: %s",
                  qUtf8Printable(text));
    });
}

void ScoreBoard::loadScorePage() {
    const std::string configured = configuredScoreServerBase();
    try {
        tableServer = parseScoreServerBase(configured);
        page->navigate(QUrl(
            QString::fromStdString(tableServer->base() + std::string(score_protocol::pagePath))));
    } catch (const std::invalid_argument& refused) {
        // The game plays on without its table; the same message comes back at a send.
        qCWarning(scoresLog, "%s", refused.what());
        page->showUnavailable(tr("адрес сервера «%1» не подходит: нужен вид https://хост или "
                                 "http://хост, можно с :порт")
                                  .arg(QString::fromStdString(configured)));
    }
}

void ScoreBoard::openScorePage() {
    ok->show();
    page->show();
    page->reload();
}

void ScoreBoard::openSendForm(std::int32_t score, std::int32_t level,
                              std::vector<std::uint8_t> record) {
    this->score = score;
    this->level = level;
    this->record = std::move(record);
    send->show();
    ok->hide();
    name->show();
    page->show();
}

void ScoreBoard::showUnplayedRecord(const QString& reason) {
    ok->show();
    page->show();
    page->showNotice(tr("запись игры не показана: %1").arg(reason));
}

void ScoreBoard::closePanel() {
    page->hideNotice();
    page->hide();
    name->hide();
    send->hide();
    ok->hide();
}

void ScoreBoard::sendResult() {
    const QString text = name->text();
    if (sending || text.isEmpty() || text == NameField::prompt()) {
        return;
    }
    try {
        server = parseScoreServerBase(configuredScoreServerBase());
    } catch (const std::invalid_argument& refused) {
        // Nothing is sent to an unusable address; the player reads why in the error box.
        emit sendFailed(QString::fromUtf8(refused.what()));
        return;
    }
    setSending(true);
    // The record's header names the ticket its game started from; the game wrote it, so it is
    // read here, a few bytes, and the server binds the ticket to this result.
    client.get(server, resultTarget(text, score, level), ReplayReader(record).header().ticket);
}

void ScoreBoard::fetchTicket() {
    try {
        tickets.fetch(parseScoreServerBase(configuredScoreServerBase()));
    } catch (const std::invalid_argument& refused) {
        tickets.noTicket(QString::fromUtf8(refused.what()));
    }
}

void ScoreBoard::setSending(bool sending) {
    this->sending = sending;
    if (sending) {
        nameHadFocus = name->hasFocus();
    }
    name->setEnabled(!sending);
    send->setEnabled(!sending);
}

void ScoreBoard::sendSucceeded(bool resultNamed) {
    setSending(false);
    name->hide();
    send->hide();
    ok->show();
    page->reload();
    emit resultSent();
    if (resultNamed && !record.empty() && record.size() <= score_protocol::largestReplay) {
        replays.handIn(server, record);
    }
}

void ScoreBoard::fetchChosenReplay(const QUrl& link) {
    if (name->isHidden() && tableServer) {
        // A record can take as long as the exchange's time to come: the player sees it is on
        // its way.
        page->showNotice(tr("Запись игры загружается…"));
        replays.fetch(*tableServer, link);
    }
}

void ScoreBoard::watchChosenReplay(std::vector<std::uint8_t> record, const QString& playerName) {
    // Closed while the record came: the player has moved on, perhaps into a game of their own.
    if (page->isHidden()) {
        return;
    }
    closePanel();
    emit replayChosen(std::move(record), playerName);
}

void ScoreBoard::sendFailedWith(const QString& text) {
    setSending(false);
    // Given back, not entered from another control: the name stays for the next try.
    if (nameHadFocus) {
        name->setFocus(Qt::ActiveWindowFocusReason);
    }
    emit sendFailed(text);
}

} // namespace vintor
