#pragma once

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
/// No whole answer within `limit`.
QString tooSlow(std::chrono::milliseconds limit);
QString networkError(int code);
/// `what` ("страница", "запись игры") brought more than `bytes`.
QString tooLarge(const QString& what, qint64 bytes);
/// `reason` cut to what the player reads at a glance, with "…" where it was cut: a server's
/// reason phrase can be as long as its header.
QString shortened(const QString& reason);

} // namespace vintor::failure_reasons
