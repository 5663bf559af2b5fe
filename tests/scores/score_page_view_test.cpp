#include "scores/bounded_cookie_jar.h"
#include "scores/score_client.h"
#include "scores/score_page_view.h"
#include "support/hostile_pages.h"
#include "support/loopback_http_server.h"

#include <QFile>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vintor::test {
namespace {

using Server = vintor::testing::LoopbackHttpServer;

/// Long enough for a loopback fetch under the sanitizers, far below the view's own timeout.
constexpr int pageWaitMs = 10'000;
/// How long a fetch that must not happen is given to show up anyway.
constexpr std::chrono::milliseconds strayRequestWait{500};

/// The line every test page carries, in Russian so that a wrong decoding shows.
const QString tableLine = QStringLiteral("Таблица рекордов: Пётр №1");
const std::string tableLineUtf8 = "Таблица рекордов: Пётр №1";
const std::string tableLineWindows1251 =
    "\xD2\xE0\xE1\xEB\xE8\xF6\xE0 \xF0\xE5\xEA\xEE\xF0\xE4\xEE\xE2: \xCF\xB8\xF2\xF0 \xB9"
    "1";

/// A page view on show at the size it has in the game, against its own loopback server.
class PageView : public ::testing::Test {
protected:
    void SetUp() override {
        view.resize(801, 473);
        view.show();
    }

    QUrl address(const std::string& path) const {
        return QUrl(QString::fromStdString(server.base() + path));
    }

    /// Runs `action` and waits until the view has put a page on show.
    bool shown(const std::function<void()>& action) {
        QSignalSpy spy(&view, &ScorePageView::pageShown);
        action();
        return spy.wait(pageWaitMs);
    }

    bool open(const std::string& path) {
        return shown([&] { view.navigate(address(path)); });
    }

    std::vector<std::string> requestLines() const { return server.requestLines(); }

    /// Presses and releases the mouse on the middle of `text`, as the player clicks a link.
    void click(const QString& text) {
        const QTextCursor found = view.document()->find(text);
        ASSERT_FALSE(found.isNull()) << text.toStdString();
        QTextCursor middle(view.document());
        middle.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.cursorRect(middle).center());
    }

    Server server;
    ScoreClient client;
    ScorePageView view{client};
};

struct DecodingCase {
    const char* name;
    std::string contentType;
    std::string body;
};

void PrintTo(const DecodingCase& test, std::ostream* out) {
    *out << test.name;
}

class PageDecoding : public PageView, public ::testing::WithParamInterface<DecodingCase> {};

// Catches pages read in the wrong charset: mojibake instead of the Russian table.
TEST_P(PageDecoding, ShowsRussianTextOfThePageRight) {
    server.queue(Server::page(GetParam().body, GetParam().contentType));
    ASSERT_TRUE(open("/vintor3/index.php"));
    EXPECT_EQ(view.toPlainText().trimmed(), tableLine);
}

INSTANTIATE_TEST_SUITE_P(
    Charsets, PageDecoding,
    ::testing::Values(
        DecodingCase{"Utf8ByHeader", "text/html; charset=utf-8", "<p>" + tableLineUtf8},
        DecodingCase{"Utf8WhenNothingSays", "text/html", "<p>" + tableLineUtf8},
        DecodingCase{"Windows1251ByHeader", "text/html; charset=windows-1251",
                     "<p>" + tableLineWindows1251},
        DecodingCase{"Windows1251ByQuotedHeader", "text/html; Charset=\"Windows-1251\"",
                     "<p>" + tableLineWindows1251},
        DecodingCase{"Windows1251ByMetaCharset", "text/html",
                     "<html><head><meta charset=\"windows-1251\"></head><body><p>" +
                         tableLineWindows1251},
        DecodingCase{"Windows1251ByMetaHttpEquiv", "text/html",
                     "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                     "charset=windows-1251\"></head><body><p>" +
                         tableLineWindows1251},
        DecodingCase{"HeaderOverMeta", "text/html; charset=windows-1251",
                     "<html><head><meta charset=\"utf-8\"></head><body><p>" +
                         tableLineWindows1251}),
    [](const auto& info) { return info.param.name; });

struct LinkCase {
    const char* name;
    /// The link as written in the page; "{base}" stands for the server's own address.
    std::string href;
    std::string linkedRequestLine;
};

void PrintTo(const LinkCase& test, std::ostream* out) {
    *out << test.name;
}

class FollowedLink : public PageView, public ::testing::WithParamInterface<LinkCase> {};

// Catches links left unfollowed or resolved against the wrong base, and a reload that goes
// back to the first page instead of refreshing the linked one.
TEST_P(FollowedLink, IsFetchedAndThenReloaded) {
    std::string href = GetParam().href;
    if (const auto at = href.find("{base}"); at != std::string::npos) {
        href.replace(at, 6, server.base());
    }
    server.queue(Server::page("<p><a href=\"" + href + "\">Все рекорды</a>"));
    server.queue(Server::page("<p>" + tableLineUtf8));
    ASSERT_TRUE(open("/vintor3/index.php"));

    ASSERT_TRUE(shown([&] { click(QStringLiteral("Все рекорды")); }));
    EXPECT_EQ(view.toPlainText().trimmed(), tableLine);
    ASSERT_TRUE(shown([&] { view.reload(); }));

    const std::string linked = GetParam().linkedRequestLine;
    EXPECT_EQ(requestLines(),
              (std::vector<std::string>{"GET /vintor3/index.php HTTP/1.1", linked, linked}));
    EXPECT_EQ(view.address(), address(linked.substr(4, linked.rfind(' ') - 4)));
}

INSTANTIATE_TEST_SUITE_P(
    Links, FollowedLink,
    ::testing::Values(LinkCase{"Absolute", "{base}/vintor3/all.php?page=2",
                               "GET /vintor3/all.php?page=2 HTTP/1.1"},
                      LinkCase{"FromRoot", "/top/week.php", "GET /top/week.php HTTP/1.1"},
                      LinkCase{"Relative", "week.php", "GET /vintor3/week.php HTTP/1.1"},
                      LinkCase{"RelativeUp", "../archive/2009.php?sort=level",
                               "GET /archive/2009.php?sort=level HTTP/1.1"}),
    [](const auto& info) { return info.param.name; });

struct IgnoredLinkCase {
    const char* name;
    std::string href;
};

void PrintTo(const IgnoredLinkCase& test, std::ostream* out) {
    *out << test.name;
}

class IgnoredLink : public PageView, public ::testing::WithParamInterface<IgnoredLinkCase> {};

// Catches a page that makes the game open local files, run scripts, hand links to other
// programs or make another server's page the table.
TEST_P(IgnoredLink, FetchesNothingAndKeepsThePage) {
    server.queue(
        Server::page("<p>" + tableLineUtf8 + "<p><a href=\"" + GetParam().href + "\">Ссылка</a>"));
    ASSERT_TRUE(open("/vintor3/index.php"));
    QSignalSpy clicked(&view, &QTextBrowser::anchorClicked);
    QSignalSpy spy(&view, &ScorePageView::pageShown);

    click(QStringLiteral("Ссылка"));

    EXPECT_EQ(clicked.count(), 1);
    EXPECT_FALSE(server.waitForRequests(2, strayRequestWait));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(view.toPlainText().startsWith(tableLine));
    EXPECT_EQ(view.address(), address("/vintor3/index.php"));
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, IgnoredLink,
    ::testing::Values(IgnoredLinkCase{"LocalFile", "file:///etc/passwd"},
                      IgnoredLinkCase{"Script", "javascript:alert(1)"},
                      IgnoredLinkCase{"Mail", "mailto:admin@example.org"},
                      IgnoredLinkCase{"Ftp", "ftp://127.0.0.1/scores"},
                      IgnoredLinkCase{"DataUrl", "data:text/html,<p>x"},
                      IgnoredLinkCase{"OtherServer", "http://scores.example/vintor3/"},
                      IgnoredLinkCase{"OtherPort", "http://127.0.0.1:9/vintor3/"},
                      IgnoredLinkCase{"BrowserGame", "play/"}),
    [](const auto& info) { return info.param.name; });

// Catches a link to an anchor of the same page being fetched again instead of scrolled to.
TEST_F(PageView, AnchorLinkScrollsWithoutFetching) {
    std::string body = "<p><a href=\"#last\">Вниз</a>";
    for (int row = 1; row <= 100; ++row) {
        body += "<p>" + std::to_string(row);
    }
    server.queue(Server::page(body + "<p><a name=\"last\">Конец</a>"));
    ASSERT_TRUE(open("/vintor3/index.php"));
    ASSERT_EQ(view.verticalScrollBar()->value(), 0);

    click(QStringLiteral("Вниз"));

    EXPECT_GT(view.verticalScrollBar()->value(), 0);
    EXPECT_FALSE(server.waitForRequests(2, strayRequestWait));
}

struct RecordLinkCase {
    const char* name;
    std::string href;
    /// The address the link is taken for as a record's; empty for a link that is followed.
    std::string recordPath;
};

void PrintTo(const RecordLinkCase& test, std::ostream* out) {
    *out << test.name;
}

class RecordLink : public PageView, public ::testing::WithParamInterface<RecordLinkCase> {};

// Catches a record link on the table's own server that is fetched and shown as a page, and a
// link elsewhere, or to no record, that is taken for one.
TEST_P(RecordLink, IsHandedOnUnfetchedOnlyOnTheTablesOwnServer) {
    Server elsewhere;
    std::string href = GetParam().href;
    if (const auto at = href.find("{elsewhere}"); at != std::string::npos) {
        href.replace(at, 11, elsewhere.base());
    }
    server.queue(Server::page("<p><a href=\"" + href + "\">✓ 17</a>"));
    ASSERT_TRUE(open("/vintor3/index.php"));
    QSignalSpy chosen(&view, &ScorePageView::replayLinkClicked);

    click(QStringLiteral("✓ 17"));

    if (GetParam().recordPath.empty()) {
        EXPECT_EQ(chosen.count(), 0);
        EXPECT_FALSE(elsewhere.waitForRequests(1, strayRequestWait));
        return;
    }
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.front().front().toUrl(), address(GetParam().recordPath));
    EXPECT_FALSE(server.waitForRequests(2, strayRequestWait));
    EXPECT_EQ(view.toPlainText().trimmed(), QStringLiteral("✓ 17"));
}

INSTANTIATE_TEST_SUITE_P(
    Links, RecordLink,
    ::testing::Values(RecordLinkCase{"FromRoot", "/vintor3/replay/17", "/vintor3/replay/17"},
                      RecordLinkCase{"Relative", "replay/17", "/vintor3/replay/17"},
                      RecordLinkCase{"OtherServer", "{elsewhere}/vintor3/replay/17", ""},
                      RecordLinkCase{"NoRecordNamed", "/vintor3/replay/", ""}),
    [](const auto& info) { return info.param.name; });

struct FailureCase {
    const char* name;
    /// The server's reply; none for a port where nothing listens any more.
    std::optional<Server::Reply> reply;
    QString reason;
};

void PrintTo(const FailureCase& test, std::ostream* out) {
    *out << test.name;
}

class FailurePage : public PageView, public ::testing::WithParamInterface<FailureCase> {};

// Catches a failed fetch that leaves the view empty, silent or without a reason.
TEST_P(FailurePage, ShowsTheNoticeWithTheReason) {
    QUrl page = address("/vintor3/index.php");
    if (GetParam().reply) {
        server.queue(*GetParam().reply);
    } else {
        auto closed = std::make_unique<Server>();
        page.setPort(closed->port());
    }

    ASSERT_TRUE(shown([&] { view.navigate(page); }));

    const QString text = view.toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Таблица рекордов недоступна"))) << text.toStdString();
    EXPECT_TRUE(text.contains(GetParam().reason)) << text.toStdString();
    EXPECT_EQ(view.address(), page);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailurePage,
    ::testing::Values(
        FailureCase{"RefusedPort", std::nullopt, QStringLiteral("соединение отвергнуто")},
        FailureCase{"NotFound",
                    Server::answer("HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nno!"),
                    QStringLiteral("HTTP 404 Not Found")},
        FailureCase{"ServerError",
                    Server::answer("HTTP/1.1 500 Internal Server Error\r\nContent-Length: "
                                   "0\r\n\r\n"),
                    QStringLiteral("HTTP 500 Internal Server Error")},
        FailureCase{"ClosedBeforeStatusLine", Server::answer(""),
                    QStringLiteral("соединение закрыто")},
        FailureCase{"FailureWithAnEndlessBody",
                    Server::answer("HTTP/1.1 500 Internal Server Error\r\nContent-Length: "
                                   "1000000000\r\n\r\n"),
                    QStringLiteral("HTTP 500 Internal Server Error")},
        FailureCase{"CompressedUnasked",
                    Server::answer("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"
                                   "Content-Encoding: gzip\r\nContent-Length: 7\r\n\r\ngzipped"),
                    QStringLiteral("сжатой, хотя сжатие не запрашивалось")}),
    [](const auto& info) { return info.param.name; });

// Catches a reload that shows an earlier copy, or that a cache on the way may answer.
TEST_F(PageView, EveryReloadFetchesThePageAnew) {
    for (const char* version : {"1", "2", "3"}) {
        server.queue(Server::answer(std::string("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"
                                                "Cache-Control: max-age=3600\r\n"
                                                "Content-Length: 1\r\n\r\n") +
                                    version));
    }
    ASSERT_TRUE(open("/vintor3/index.php"));
    EXPECT_EQ(view.toPlainText(), QStringLiteral("1"));

    for (const char* version : {"2", "3"}) {
        ASSERT_TRUE(shown([&] { view.reload(); }));
        EXPECT_EQ(view.toPlainText(), QString::fromLatin1(version));
    }
    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    for (const std::string& line : server.requestLines()) {
        EXPECT_EQ(line, "GET /vintor3/index.php HTTP/1.1");
    }
    for (const std::string& request : requests) {
        EXPECT_NE(request.find("\r\nCache-Control: no-cache\r\n"), std::string::npos) << request;
        // The game speaks Russian here, and asks for the table in it.
        EXPECT_NE(request.find("\r\nAccept-Language: ru\r\n"), std::string::npos) << request;
    }
}

// Catches a view that stays on its failure notice: a server that was down at start-up must
// be asked again for the page on the next reload.
TEST_F(PageView, ReloadAfterAFailureFetchesThePage) {
    server.queue(Server::answer("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n"));
    server.queue(Server::page("<p>" + tableLineUtf8));
    ASSERT_TRUE(open("/vintor3/index.php"));

    ASSERT_TRUE(shown([&] { view.reload(); }));

    EXPECT_EQ(view.toPlainText().trimmed(), tableLine);
    EXPECT_EQ(requestLines().back(), "GET /vintor3/index.php HTTP/1.1");
}

// Catches a redirect that is followed, so that the table and every reload after it come from
// wherever the redirect points.
TEST_F(PageView, RedirectIsNotFollowedAndTheReloadAsksTheTableAgain) {
    Server elsewhere;
    server.queue(Server::answer("HTTP/1.1 302 Found\r\nLocation: " + elsewhere.base() +
                                "/vintor3/index.php\r\nContent-Length: 0\r\n\r\n"));
    server.queue(Server::page("<p>" + tableLineUtf8));
    ASSERT_TRUE(open("/vintor3/index.php"));
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("переадресации не выполняются")))
        << view.toPlainText().toStdString();

    ASSERT_TRUE(shown([&] { view.reload(); }));

    EXPECT_EQ(view.toPlainText().trimmed(), tableLine);
    EXPECT_EQ(requestLines(), (std::vector<std::string>{"GET /vintor3/index.php HTTP/1.1",
                                                        "GET /vintor3/index.php HTTP/1.1"}));
    EXPECT_FALSE(elsewhere.waitForRequests(1, strayRequestWait));
}

// Catches cookies of the table's page kept without bound or kept when malformed (every later
// request would carry more Cookie than a server takes in its header), and a valid page refused
// when its head, 21 KB of cookies, comes in more than one read.
TEST_F(PageView, CookiesOfThePageStayWithinTheJarsBounds) {
    std::string setCookies =
        "Set-Cookie: big=" + std::string(10'000, 'x') + "\r\nSet-Cookie: bin=\xff\xfe\r\n";
    std::string newest;
    for (int i = 0; i < 300; ++i) {
        const std::string pair = "c" + std::to_string(i) + "=" + std::string(20, 'v');
        setCookies += "Set-Cookie: " + pair + "\r\n";
        if (i >= 300 - BoundedCookieJar::mostCookies) {
            newest += (newest.empty() ? "" : "; ") + pair;
        }
    }
    server.queue(Server::page("<p>" + tableLineUtf8, "text/html; charset=utf-8", setCookies));
    ASSERT_TRUE(open("/vintor3/index.php"));
    EXPECT_EQ(view.toPlainText().trimmed(), tableLine);

    ASSERT_TRUE(shown([&] { view.reload(); }));

    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_NE(server.requests()[1].find("\r\nCookie: " + newest + "\r\n"), std::string::npos)
        << server.requests()[1].substr(0, 400);
}

// Catches a page asked for compressed, whose inflated size no byte limit bounds.
TEST_F(PageView, AsksForThePageUncompressed) {
    server.queue(Server::page("<p>" + tableLineUtf8));
    ASSERT_TRUE(open("/vintor3/index.php"));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_NE(server.requests().front().find("\r\nAccept-Encoding: identity\r\n"),
              std::string::npos)
        << server.requests().front();
}

// Catches an earlier fetch that arrives late and replaces the page navigated to since.
TEST_F(PageView, NavigatingAbandonsTheFetchUnderWay) {
    server.queue({Server::Pause{std::chrono::milliseconds(300)},
                  Server::Send{"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nstale"}});
    server.queue(Server::page("<p>" + tableLineUtf8));
    view.navigate(address("/vintor3/slow.php"));
    ASSERT_TRUE(server.waitForRequests(1, std::chrono::milliseconds(pageWaitMs)));

    QSignalSpy spy(&view, &ScorePageView::pageShown);
    view.navigate(address("/vintor3/index.php"));

    ASSERT_TRUE(spy.wait(pageWaitMs));
    EXPECT_FALSE(spy.wait(600));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(view.toPlainText().trimmed(), tableLine);
    EXPECT_EQ(view.address(), address("/vintor3/index.php"));
}

struct LocalResourceCase {
    const char* name;
    QTextDocument::ResourceType type;
    const char* fileName;
    /// Whether the page names the file by a file: URL or by a bare path.
    bool asFileUrl;
};

void PrintTo(const LocalResourceCase& test, std::ostream* out) {
    *out << test.name;
}

class LocalResource : public PageView, public ::testing::WithParamInterface<LocalResourceCase> {};

// Catches a page that makes the view read pictures or style sheets from the player's disk.
TEST_P(LocalResource, IsNeverReadFromDisk) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QString::fromLatin1(GetParam().fileName));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_GT(file.write("p { color: red } 0123456789"), 0);
    file.close();
    const QUrl name = GetParam().asFileUrl ? QUrl::fromLocalFile(path) : QUrl(path);

    const QVariant resource = view.document()->resource(GetParam().type, name);

    EXPECT_TRUE(resource.toByteArray().isEmpty()) << resource.toByteArray().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Resources, LocalResource,
    ::testing::Values(
        LocalResourceCase{"PictureByFileUrl", QTextDocument::ImageResource, "secret.png", true},
        LocalResourceCase{"PictureByPath", QTextDocument::ImageResource, "secret.png", false},
        LocalResourceCase{"StyleSheetByFileUrl", QTextDocument::StyleSheetResource, "secret.css",
                          true},
        LocalResourceCase{"StyleSheetByPath", QTextDocument::StyleSheetResource, "secret.css",
                          false}),
    [](const auto& info) { return info.param.name; });

/// Limits of a view that gives up on a stalled load in two seconds.
constexpr PageLoadLimits quickLimits{.whole = std::chrono::milliseconds(2'000)};
/// Cleaning a page of 2 MB takes some seconds under the sanitizers.
constexpr int hostilePageWaitMs = 60'000;

class HostilePageView : public ::testing::TestWithParam<testing::HostilePage> {
protected:
    Server server;
    ScoreClient client;
    ScorePageView view{client, nullptr, quickLimits};
};

// Catches a page that the view reads without bound (memory), waits for without end (a blank
// panel), or hands to the text view whole (a frozen window or a crash in its layout).
TEST_P(HostilePageView, EndsInAPageOrANoticeWithinBounds) {
    server.queue(GetParam().reply);
    view.resize(801, 473);
    view.show();
    QSignalSpy shown(&view, &ScorePageView::pageShown);
    view.navigate(QUrl(QString::fromStdString(server.base() + "/vintor3/index.php")));

    ASSERT_TRUE(shown.wait(hostilePageWaitMs));
    const QString text = view.toPlainText();
    EXPECT_TRUE(text.contains(QString::fromStdString(GetParam().shown))) << text.toStdString();
    view.viewport()->repaint();
}

INSTANTIATE_TEST_SUITE_P(Pages, HostilePageView, ::testing::ValuesIn(testing::hostilePages()),
                         [](const auto& info) { return std::string(info.param.name); });

// Catches a blank panel while a page loads, and a load that ends without the notice.
TEST(PageViewLoading, ShowsTheLoadingNoticeUntilThePageCanBeShown) {
    Server server;
    server.queue({Server::Send{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n"},
                  Server::Trickle{"0123456789", std::chrono::milliseconds(400)}});
    ScoreClient client;
    ScorePageView view(client, nullptr, quickLimits);
    QSignalSpy shown(&view, &ScorePageView::pageShown);
    view.navigate(QUrl(QString::fromStdString(server.base() + "/vintor3/index.php")));
    EXPECT_EQ(view.toPlainText().trimmed(), QStringLiteral("Загрузка…"));
    // The heading at its own size, which the view would drop for a heading element.
    EXPECT_EQ(view.document()->find(QStringLiteral("Загрузка…")).charFormat().font().pixelSize(),
              24);
    ASSERT_TRUE(server.waitForRequests(1, std::chrono::milliseconds(pageWaitMs)));
    QTest::qWait(500);
    EXPECT_EQ(view.toPlainText().trimmed(), QStringLiteral("Загрузка…"));

    ASSERT_TRUE(shown.wait(pageWaitMs));
    const QString text = view.toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Таблица рекордов недоступна"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("страница не пришла целиком за 2 с")))
        << text.toStdString();
}

// Catches a failure notice that leaves the player without a way to point the game at a server.
TEST_F(PageView, FailureNoticeNamesTheAddressAndHowToChangeIt) {
    server.queue(Server::answer("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"));
    ASSERT_TRUE(open("/vintor3/index.php"));
    const QString text = view.toPlainText();
    for (const QString& part :
         {address("/vintor3/index.php").toString(), QStringLiteral("VINTOR_SCORE_SERVER"),
          QStringLiteral("scoreServerBase"), QStringLiteral("vintor.conf")}) {
        EXPECT_TRUE(text.contains(part))
            << part.toStdString() << " missing in " << text.toStdString();
    }
}

} // namespace
} // namespace vintor::test
