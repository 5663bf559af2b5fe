#include "scores/score_client.h"
#include "scores/score_page_view.h"
#include "support/loopback_http_server.h"
#include "support/loopback_tls_front.h"
#include "support/test_certificates.h"

#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vintor {
namespace {

using namespace std::chrono_literals;
using testing::IssuedCertificate;
using testing::LoopbackHttpServer;
using testing::LoopbackTlsFront;
using testing::TestCertificateAuthority;
using testing::TrustedAuthority;

/// Long enough for a loopback exchange under the sanitizers, far below the client's own limits.
constexpr int exchangeWaitMs = 10'000;
/// How long a request that must not arrive is given to arrive anyway.
constexpr std::chrono::milliseconds strayRequestWait{500};

const std::string pagePath = "/vintor3/index.php";
const std::string resultTarget = "/vintor3/vintorik3.php?name=Ab&score=125&level=4";
const QString tableLine = QStringLiteral("Таблица рекордов: Пётр №1");
const std::string resultCookieLine = "vintor_result=7.0123456789abcdef0123456789abcdef";

/// The score server behind TLS with `certificate`, the authority of good certificates trusted
/// as the system's store, and the game's client and page view.
class TlsExchange : public ::testing::Test {
protected:
    explicit TlsExchange(const IssuedCertificate& certificate) : front(certificate, plain.port()) {
        plain.route("GET " + pagePath,
                    LoopbackHttpServer::page("<p>" + tableLine.toStdString() + "</p>"));
        plain.route(
            "GET /vintor3/vintorik3.php",
            LoopbackHttpServer::answer("HTTP/1.1 200 OK\r\nSet-Cookie: " + resultCookieLine +
                                       "; Path=/vintor3; HttpOnly; Secure\r\n"
                                       "Content-Length: 2\r\n\r\nOK"));
    }

    ScoreServerAddress server(const std::string& host) const {
        return {host, front.port(), Scheme::https};
    }

    /// Loads the table from `host` and waits until the view shows the table or a notice.
    bool pageShown(const std::string& host) {
        QSignalSpy shown(&view, &ScorePageView::pageShown);
        view.navigate(QUrl(QString::fromStdString(server(host).base() + pagePath)));
        return shown.wait(exchangeWaitMs);
    }

    /// Sends the result to `host`: nothing when it was stored, else the error box's text.
    std::optional<QString> sendFailure(const std::string& host) {
        QSignalSpy succeeded(&client, &ScoreClient::succeeded);
        QSignalSpy failed(&client, &ScoreClient::failed);
        client.get(server(host), resultTarget, {});
        if (!QTest::qWaitFor([&] { return succeeded.count() + failed.count() > 0; },
                             exchangeWaitMs)) {
            return QStringLiteral("the send never ended");
        }
        return failed.isEmpty() ? std::nullopt : std::optional(failed.front().front().toString());
    }

    static inline const TestCertificateAuthority authority;
    TrustedAuthority trusted{authority};
    LoopbackHttpServer plain;
    LoopbackTlsFront front;
    ScoreClient client;
    ScorePageView view{client};
};

class GoodCertificate : public TlsExchange, public ::testing::WithParamInterface<const char*> {
protected:
    GoodCertificate() : TlsExchange(authority.issue({"localhost", "IP:127.0.0.1"})) {}
};

// Catches https refused or sent in the clear, a request line or Host line that differs from plain
// HTTP's, and the Secure result cookie lost, so that the table would not mark the sender's row.
TEST_P(GoodCertificate, LoadsTheTableAndSendsTheResult) {
    const std::string host = GetParam();
    ASSERT_TRUE(pageShown(host));
    EXPECT_EQ(view.toPlainText().trimmed(), tableLine);

    EXPECT_EQ(sendFailure(host), std::nullopt);
    ASSERT_EQ(plain.requests().size(), 2U);
    EXPECT_EQ(plain.requests()[1],
              "GET " + resultTarget + " HTTP/1.1\r\nHost: " + host + ":" +
                  std::to_string(front.port()) +
                  "\r\nAccept: text/html, */*\r\n"
                  "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n\r\n");

    ASSERT_TRUE(pageShown(host));
    ASSERT_EQ(plain.requests().size(), 3U);
    EXPECT_NE(plain.requests()[2].find("\r\nCookie: " + resultCookieLine + "\r\n"),
              std::string::npos)
        << plain.requests()[2];
}

INSTANTIATE_TEST_SUITE_P(Hosts, GoodCertificate, ::testing::Values("localhost", "127.0.0.1"),
                         [](const auto& info) {
                             return std::string(info.param) == "localhost" ? "Name" : "Address";
                         });

struct RefusedCase {
    const char* name;
    /// Issues the certificate the server shows.
    IssuedCertificate (*certificate)(const TestCertificateAuthority& trusted);
    const char* host;
    /// What the notice and the error box say is wrong.
    QString problem;
};

void PrintTo(const RefusedCase& refused, std::ostream* out) {
    *out << refused.name;
}

class RefusedCertificate : public TlsExchange, public ::testing::WithParamInterface<RefusedCase> {
protected:
    RefusedCertificate() : TlsExchange(GetParam().certificate(authority)) {}
};

// Catches a certificate of another host, an expired one or one of an unknown authority taken,
// a request sent before the server has proved itself, and a notice that does not say why.
TEST_P(RefusedCertificate, ShowsTheNoticeAndSendsNothing) {
    const QString notice =
        GetParam().problem + QStringLiteral(": соединение не защищено, ничего не отправлено");
    ASSERT_TRUE(pageShown(GetParam().host));
    EXPECT_TRUE(view.toPlainText().contains(notice)) << view.toPlainText().toStdString();

    EXPECT_EQ(sendFailure(GetParam().host), notice);
    EXPECT_FALSE(plain.waitForRequests(1, strayRequestWait));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedCertificate,
    ::testing::Values(
        RefusedCase{"OtherName",
                    [](const TestCertificateAuthority& trusted) {
                        return trusted.issue({"elsewhere.example"});
                    },
                    "localhost", QStringLiteral("сертификат сервера выдан на другое имя")},
        RefusedCase{
            "NameWhereAnAddressIsAsked",
            [](const TestCertificateAuthority& trusted) { return trusted.issue({"localhost"}); },
            "127.0.0.1", QStringLiteral("сертификат сервера выдан на другое имя")},
        RefusedCase{"Expired",
                    [](const TestCertificateAuthority& trusted) {
                        return trusted.issue({"localhost"}, -48h, -24h);
                    },
                    "localhost",
                    QStringLiteral("сертификат сервера просрочен или ещё не действует")},
        RefusedCase{"UnknownAuthority",
                    [](const TestCertificateAuthority&) {
                        return TestCertificateAuthority().issue({"localhost"});
                    },
                    "localhost", QStringLiteral("сертификату сервера нет доверия")}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vintor
