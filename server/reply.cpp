/*
 * Builds plain-text replies; the retry variant extends the plain one with a Retry-After field in
 * seconds.
 */
#include "reply.h"

#include <string>
#include <utility>

namespace vintor::server {

Reply textReply(unsigned status, std::string reason) {
    // Copied before `reason` is moved away below.
    std::string body = reason + "\n";
    return {status, std::move(reason), "text/plain; charset=utf-8", std::move(body), {}};
}

Reply retryLaterReply(unsigned status, std::string reason, int seconds) {
    Reply reply = textReply(status, std::move(reason));
    reply.fields.emplace_back("Retry-After", std::to_string(seconds));
    return reply;
}

} // namespace vintor::server
