/*
 * Turns the outcome of an HTTP exchange into one sentence for the player. ofExchange picks the
 * wording from the way the exchange ended and hands over to the small builders, which hold the
 * texts and fill in numbers. The functions share no state and can be called in any order. Texts
 * pass through QCoreApplication::translate, which gives back the Russian source text when no
 * translation is installed.
 */
#include "failure_reasons.h"

#include <QCoreApplication>
#include <cerrno>

namespace vintor::failure_reasons {

QString httpStatus(int status, const QString& phrase) {
    // The phrase goes in last, so a "%1" inside a server's own words stays plain text.
    return QStringLiteral("HTTP %1 %2").arg(status).arg(phrase);
}

QString refused() {
    return QCoreApplication::translate("vintor::failure_reasons", "соединение отвергнуто");
}

QString closed() {
    return QCoreApplication::translate("vintor::failure_reasons", "соединение закрыто");
}

QString hostNotFound() {
    return QCoreApplication::translate("vintor::failure_reasons", "сервер не найден");
}

QString notHttp() {
    return QCoreApplication::translate("vintor::failure_reasons", "сервер ответил не по HTTP");
}

QString tooSlow(std::chrono::milliseconds limit) {
    // Whole seconds, rounded down: a limit of 1500 ms reads as 1.
    return QCoreApplication::translate("vintor::failure_reasons", "сервер не ответил за %1 с")
        .arg(std::chrono::duration_cast<std::chrono::seconds>(limit).count());
}

// The verb is feminine, so `what` has to be a feminine noun in the nominative, as "страница" is.
QString notWholeInTime(const QString& what, std::chrono::milliseconds limit) {
    return QCoreApplication::translate("vintor::failure_reasons", "%1 не пришла целиком за %2 с")
        .arg(what)
        .arg(std::chrono::duration_cast<std::chrono::seconds>(limit).count());
}

QString networkError(int code) {
    return QCoreApplication::translate("vintor::failure_reasons", "ошибка сети (код %1)").arg(code);
}

// `bytes` is the limit that was passed, not the size received. The division drops the remainder:
// 8388608 gives 8, and a limit under 1048576 would read as 0.
QString tooLarge(const QString& what, qint64 bytes) {
    constexpr qint64 megabyte = 1024 * 1024;
    return QCoreApplication::translate("vintor::failure_reasons", "%1 больше %2 МБ")
        .arg(what)
        .arg(bytes / megabyte);
}

QString certificateRefused(ExchangeOutcome::CertificateProblem problem) {
    using Problem = ExchangeOutcome::CertificateProblem;
    QString why;
    switch (problem) {
    case Problem::untrusted:
        why = QCoreApplication::translate("vintor::failure_reasons",
                                          "сертификату сервера нет доверия");
        break;
    case Problem::outOfDate:
        why = QCoreApplication::translate("vintor::failure_reasons",
                                          "сертификат сервера просрочен или ещё не действует");
        break;
    case Problem::wrongHost:
        why = QCoreApplication::translate("vintor::failure_reasons",
                                          "сертификат сервера выдан на другое имя");
        break;
    }
    // `why` is a whole clause that stands before the colon, so each case above must read well
    // there.
    return QCoreApplication::translate("vintor::failure_reasons",
                                       "%1: соединение не защищено, ничего не отправлено")
        .arg(why);
}

QString ofExchange(const ExchangeOutcome& outcome, const ExchangeLimits& limits,
                   const QString& what, qint64 largest) {
    using End = ExchangeOutcome::End;
    switch (outcome.end) {
    case End::success:
    case End::failureReply: {
        // "HTTP/1.1 404 Not Found": the phrase after the version and the code.
        const QString line = QString::fromStdString(outcome.statusLine).simplified();
        // simplified() trims the line and joins runs of spaces, so the phrase starts at the third
        // field; without a phrase it is empty.
        return httpStatus(static_cast<int>(outcome.status), line.section(QLatin1Char(' '), 2));
    }
    case End::closedBeforeStatus:
        return closed();
    case End::replyTimedOut:
        // A server that sent its status line answered: what it sent after was too slow.
        return outcome.statusLine.empty() ? tooSlow(limits.whole)
                                          : notWholeInTime(what, limits.whole);
    case End::notHttp:
        return notHttp();
    case End::bodyTooLarge:
        return tooLarge(what, largest);
    case End::certificateRefused:
        return certificateRefused(outcome.certificateProblem);
    case End::socketFailure:
        // Tested before the error codes, so a failed name lookup is reported as such whatever
        // socketError holds.
        if (outcome.hostNotFound) {
            return hostNotFound();
        }
        if (outcome.socketError == ECONNREFUSED) {
            return refused();
        }
        // The system gave up on the socket, so the connect limit is named here, not the limit for
        // the whole exchange.
        if (outcome.socketError == ETIMEDOUT) {
            return tooSlow(limits.connect);
        }
        return networkError(outcome.socketError);
    }
    // An end that no case takes gives a null string.
    return {};
}

QString shortened(const QString& reason) {
    constexpr qsizetype longest = 120;
    if (reason.size() <= longest) {
        return reason;
    }
    // One place is kept for the ellipsis: 121 UTF-16 units become 119 plus "…", 120 in all.
    // ofExchange does not call this, so its text can be longer.
    return reason.left(longest - 1) + QStringLiteral("…");
}

} // namespace vintor::failure_reasons
