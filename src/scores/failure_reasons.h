#pragma once

#include "http_transport.h"

#include <QString>
#include <QtGlobal>
#include <chrono>

/// Why the table or a game record did not come, in the words the player reads in the notice.
namespace vintor::failure_reasons {

/// "HTTP 404 Not Found": a failure reply's status code and reason phrase as sent.
QString httpStatus(int status, const QString& phrase);
QString refused();
QString closed();
QString hostNotFound();
/// The reply is no HTTP.
QString notHttp();
/// No whole answer within `limit`.
QString tooSlow(std::chrono::milliseconds limit);
/// The server answered, but `what` ("страница", "запись игры") did not all come within `limit`.
QString notWholeInTime(const QString& what, std::chrono::milliseconds limit);
QString networkError(int code);
/// `what` ("страница", "запись игры") brought more than `bytes`.
QString tooLarge(const QString& what, qint64 bytes);
/// The https server's certificate was not accepted, for `problem`, and nothing was sent.
QString certificateRefused(ExchangeOutcome::CertificateProblem problem);
/// Why an exchange within `limits` that did not succeed brought nothing: the status line of a
/// failure reply as sent, else what went wrong on the way; `what` ("страница", "запись игры")
/// is what a body over `largest` bytes was.
QString ofExchange(const ExchangeOutcome& outcome, const ExchangeLimits& limits,
                   const QString& what, qint64 largest);
/// `reason` cut to what the player reads at a glance, with "…" where it was cut: a server's
/// reason phrase can be as long as its header.
QString shortened(const QString& reason);

} // namespace vintor::failure_reasons
