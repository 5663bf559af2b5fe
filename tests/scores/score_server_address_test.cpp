#include "scores/game_settings.h"
#include "scores/score_server_address.h"

#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>

namespace vintor {
namespace {

struct AddressCase {
    const char* name;
    const char* text;
    /// Nothing when the text must be refused.
    std::optional<ScoreServerAddress> address;
};

void PrintTo(const AddressCase& sample, std::ostream* out) {
    *out << '"' << sample.text << '"';
}

class ScoreServerBase : public testing::TestWithParam<AddressCase> {};

// Catches an address with a path, a query, another scheme, credentials or a bad port reaching
// a request, and a scheme, port or host read wrongly from a good one.
TEST_P(ScoreServerBase, AcceptsOnlyHttpsOrHttpHostAndPort) {
    const AddressCase& sample = GetParam();
    if (sample.address) {
        const ScoreServerAddress parsed = parseScoreServerBase(sample.text);
        EXPECT_EQ(parsed, *sample.address);
    } else {
        EXPECT_THROW(parseScoreServerBase(sample.text), std::invalid_argument);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScoreServerBase,
    testing::Values(
        AddressCase{"Ipv4WithPort", "http://127.0.0.1:8077", ScoreServerAddress{"127.0.0.1", 8077}},
        AddressCase{"HostWithoutPort", "http://scores.example",
                    ScoreServerAddress{"scores.example", 80}},
        AddressCase{"CapitalsAndPort80", "http://Scores.Example:80",
                    ScoreServerAddress{"scores.example", 80}},
        AddressCase{"Ipv6WithPort", "http://[::1]:9000", ScoreServerAddress{"::1", 9000}},
        AddressCase{"RootPath", "http://host/", std::nullopt},
        AddressCase{"Path", "http://host/vintor3", std::nullopt},
        AddressCase{"Query", "http://host?x=1", std::nullopt},
        AddressCase{"Fragment", "http://host#top", std::nullopt},
        AddressCase{"Https", "https://host", ScoreServerAddress{"host", 443, Scheme::https}},
        AddressCase{"HttpsWithPort", "https://scores.example:8443",
                    ScoreServerAddress{"scores.example", 8443, Scheme::https}},
        AddressCase{"HttpsPath", "https://host/vintor3", std::nullopt},
        AddressCase{"Ftp", "ftp://host", std::nullopt},
        AddressCase{"NoScheme", "host:8077", std::nullopt},
        AddressCase{"Credentials", "http://user:secret@host", std::nullopt},
        AddressCase{"PortZero", "http://host:0", std::nullopt},
        AddressCase{"PortOver65535", "http://host:70000", std::nullopt},
        AddressCase{"NoHost", "http://", std::nullopt}, AddressCase{"Empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Catches a message that does not name the refused value or what a good one looks like.
TEST(ScoreServerBaseMessage, NamesTheValueAndTheExpectedForm) {
    try {
        parseScoreServerBase("http://host/path");
        FAIL() << "a path was accepted";
    } catch (const std::invalid_argument& refused) {
        const std::string message = refused.what();
        EXPECT_NE(message.find("\"http://host/path\""), std::string::npos) << message;
        EXPECT_NE(message.find("https://host"), std::string::npos) << message;
    }
}

// Catches a base that loses the port or the scheme, or shows the scheme's own port, which the
// page address and the Host line are built from.
TEST(ScoreServerBaseText, ShowsThePortOnlyWhenItIsNotTheSchemesOwn) {
    EXPECT_EQ((ScoreServerAddress{"host", 80}).base(), "http://host");
    EXPECT_EQ((ScoreServerAddress{"host", 8077}).base(), "http://host:8077");
    EXPECT_EQ((ScoreServerAddress{"::1", 8077}).base(), "http://[::1]:8077");
    EXPECT_EQ((ScoreServerAddress{"host", 443, Scheme::https}).base(), "https://host");
    EXPECT_EQ((ScoreServerAddress{"host", 80, Scheme::https}).base(), "https://host:80");
}

// Catches the wrong order of the three places the address comes from.
// Catches a link or cookie on the table's own server taken for another's (HTTP's port written
// out, the host in capitals), or another scheme, host or port taken for ours.
TEST(SameServer, SchemeHostAndPortWithHttpPortImplied) {
    const QUrl table(QStringLiteral("http://scores.example"));
    const std::pair<const char*, bool> cases[] = {
        {"http://scores.example/vintor3/replay/7", true},
        {"http://scores.example:80/vintor3/index.php", true},
        {"http://SCORES.example/", true},
        {"https://scores.example/", false},
        {"http://scores.example:8077/", false},
        {"http://scores.example.org/", false},
        {"", false},
    };
    for (const auto& [address, same] : cases) {
        EXPECT_EQ(sameServer(QUrl(QString::fromLatin1(address)), table), same) << address;
    }
}

// Catches HTTPS's own port taken for HTTP's: a link with :443 written out would leave the table.
TEST(SameServer, HttpsPortImplied) {
    const QUrl table(QStringLiteral("https://scores.example"));
    const std::pair<const char*, bool> cases[] = {
        {"https://scores.example:443/vintor3/replay/7", true},
        {"https://scores.example:80/", false},
        {"http://scores.example/", false},
    };
    for (const auto& [address, same] : cases) {
        EXPECT_EQ(sameServer(QUrl(QString::fromLatin1(address)), table), same) << address;
    }
}

TEST(ConfiguredScoreServer, EnvironmentThenSettingsThenDefault) {
    QStandardPaths::setTestModeEnabled(true);
    QSettings settings(QStringLiteral("vintor"), QStringLiteral("vintor"));
    settings.remove(QStringLiteral("scoreServerBase"));
    settings.sync();
    qunsetenv("VINTOR_SCORE_SERVER");
    EXPECT_EQ(configuredScoreServerBase(), "http://127.0.0.1:8077");

    settings.setValue(QStringLiteral("scoreServerBase"), QStringLiteral("http://from-settings"));
    settings.sync();
    EXPECT_EQ(configuredScoreServerBase(), "http://from-settings");

    qputenv("VINTOR_SCORE_SERVER", "http://from-environment:1234");
    EXPECT_EQ(configuredScoreServerBase(), "http://from-environment:1234");

    qunsetenv("VINTOR_SCORE_SERVER");
    settings.remove(QStringLiteral("scoreServerBase"));
}

} // namespace
} // namespace vintor
