// The table's view in the English game: its translation installed for the whole run.

#include "language/game_language.h"
#include "scores/score_client.h"
#include "scores/score_page_view.h"
#include "support/loopback_http_server.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vintor {
namespace {

using Server = vintor::testing::LoopbackHttpServer;

/// Long enough for a loopback fetch under the sanitizers, far below the view's own timeout.
constexpr int pageWaitMs = 10'000;

// Catches an English game that asks the server for the Russian table, or shows a failure in
// Russian: the page is asked for in English, the notice and its reason are English.
TEST(EnglishPageView, AsksForTheTableInEnglishAndSaysWhyItFailedInEnglish) {
    ASSERT_TRUE(installTranslation(QStringLiteral("en")));
    Server server;
    server.queue(Server::answer("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"
                                "Content-Length: 7\r\n\r\nscores!"));
    server.queue(Server::answer(""));
    ScoreClient client;
    ScorePageView view(client);
    view.resize(801, 473);
    view.show();
    const QUrl page(QString::fromStdString(server.base() + "/vintor3/index.php"));
    for (const char* expected : {"scores!", "The high-score table is unavailable"}) {
        QSignalSpy shown(&view, &ScorePageView::pageShown);
        view.navigate(page);
        ASSERT_TRUE(shown.wait(pageWaitMs));
        EXPECT_TRUE(view.toPlainText().contains(QLatin1String(expected)))
            << view.toPlainText().toStdString();
    }
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("connection closed")));
    const std::vector<std::string> requests = server.requests();
    // One request a load: a connection closed without an answer is not asked again.
    ASSERT_EQ(requests.size(), 2u);
    for (const std::string& request : requests) {
        EXPECT_NE(request.find("\r\nAccept-Language: en\r\n"), std::string::npos) << request;
    }
}

} // namespace
} // namespace vintor
