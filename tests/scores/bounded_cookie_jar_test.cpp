#include "scores/bounded_cookie_jar.h"
#include "support/case_names.h"

#include <QNetworkCookie>
#include <gtest/gtest.h>
#include <string>

namespace vintor {
namespace {

const QUrl server(QStringLiteral("http://127.0.0.1:8077"));
const QUrl pageOnServer(QStringLiteral("http://127.0.0.1:8077/vintor3/index.php"));

/// What a reply sets, where it came from, and which cookie names the jar then sends back.
struct ReplyCase {
    const char* name;
    QByteArray setCookieLines;
    QUrl from;
    QByteArray expectedCookieLine;
};

void PrintTo(const ReplyCase& test, std::ostream* out) {
    *out << test.name;
}

/// `count` cookies "c0=v" … in one Set-Cookie value per line.
QByteArray manyCookies(int count) {
    QByteArray lines;
    for (int i = 0; i < count; ++i) {
        lines += "c" + QByteArray::number(i) + "=v\n";
    }
    return lines;
}

/// "c<first>=v; …; c<last>=v", the Cookie line of those cookies.
QByteArray cookieLineOf(int first, int last) {
    QList<QByteArray> pairs;
    for (int i = first; i <= last; ++i) {
        pairs.append("c" + QByteArray::number(i) + "=v");
    }
    return pairs.join("; ");
}

QByteArray cookieLine(const QNetworkCookieJar& jar) {
    QList<QByteArray> pairs;
    for (const QNetworkCookie& cookie : jar.cookiesForUrl(pageOnServer)) {
        pairs.append(cookie.toRawForm(QNetworkCookie::NameAndValueOnly));
    }
    return pairs.join("; ");
}

class CookieBounds : public ::testing::TestWithParam<ReplyCase> {};

// Catches a reply whose cookies make every later request too large for a server, or that plants
// cookies for a server the game never asked.
TEST_P(CookieBounds, JarKeepsOnlyBoundedCookiesOfTheServer) {
    BoundedCookieJar jar;
    jar.setServer(server);
    // One Set-Cookie line at a time, as the replies' lines are read.
    QList<QNetworkCookie> set;
    for (const QByteArray& line : GetParam().setCookieLines.split('\n')) {
        set += QNetworkCookie::parseCookies(line);
    }
    jar.setCookiesFromUrl(set, GetParam().from);
    EXPECT_EQ(cookieLine(jar), GetParam().expectedCookieLine);
}

/// The longest value of a cookie called "big": with its name, exactly the largest cookie.
const QByteArray largestValue(BoundedCookieJar::largestCookie - 3, 'x');

INSTANTIATE_TEST_SUITE_P(
    Replies, CookieBounds,
    ::testing::Values(ReplyCase{"a plain cookie is kept", "vintor_result=42; Path=/vintor3",
                                pageOnServer, "vintor_result=42"},
                      ReplyCase{"a cookie of 4096 bytes is kept", "big=" + largestValue,
                                pageOnServer, "big=" + largestValue},
                      ReplyCase{"a cookie of 4096 bytes with its attributes is kept",
                                "big=" + largestValue + "; Path=/vintor3; HttpOnly; SameSite=Lax",
                                pageOnServer, "big=" + largestValue},
                      ReplyCase{"a cookie of 4097 bytes is dropped",
                                "big=" + largestValue + "x\nok=1", pageOnServer, "ok=1"},
                      ReplyCase{"names with a separator are dropped",
                                "a b=1\na,b=1\n(a)=1\na/b=1\na:b=1\na@b=1\n[a]=1\na?b=1\n"
                                "a{b=1\na\"b=1\na\\b=1\nok=1",
                                pageOnServer, "ok=1"},
                      ReplyCase{"names with a control byte are dropped",
                                QByteArray("a\x01"
                                           "b=1\na\x7f"
                                           "b=1\na\tb=1\n\x1b"
                                           "a=1\nok=1"),
                                pageOnServer, "ok=1"},
                      ReplyCase{"a cookie of 10 KB is dropped",
                                "big=" + QByteArray(10'000, 'x') + "\nok=1", pageOnServer, "ok=1"},
                      ReplyCase{"a binary cookie is dropped",
                                QByteArray("bin=a\x01\xff\x7f b\nok=1", 15), pageOnServer, "ok=1"},
                      ReplyCase{"300 cookies keep the newest 50", manyCookies(300), pageOnServer,
                                cookieLineOf(250, 299)},
                      ReplyCase{"cookies of another port are dropped", "other=1",
                                QUrl(QStringLiteral("http://127.0.0.1:8078/")), ""},
                      ReplyCase{"cookies of another host are dropped", "other=1",
                                QUrl(QStringLiteral("http://elsewhere.example:8077/")), ""},
                      ReplyCase{"two cookies of 4 KB keep the newer, within a request's header",
                                "one=" + largestValue + "\ntwo=" + largestValue, pageOnServer,
                                "two=" + largestValue}),
    [](const auto& info) { return test::caseName(info.param.name); });

// Catches cookies of an earlier server carried over to the next one.
TEST(CookieServer, AnotherServerStartsWithNoCookies) {
    BoundedCookieJar jar;
    jar.setServer(server);
    jar.setCookiesFromUrl(QNetworkCookie::parseCookies("a=1"), pageOnServer);
    jar.setServer(QUrl(QStringLiteral("http://127.0.0.1:8078")));
    jar.setServer(server);
    EXPECT_EQ(cookieLine(jar), "");
}

} // namespace
} // namespace vintor
