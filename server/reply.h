#pragma once

#include "http_status.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vintor::server {

/// An answer before it becomes HTTP: status, reason phrase, a body of `contentType`, and the
/// header fields that only some answers carry (Retry-After, Set-Cookie, Allow).
struct Reply {
    unsigned status = http_status::ok;
    std::string reason;
    std::string contentType;
    std::string body;
    std::vector<std::pair<std::string, std::string>> fields;
    /// A body kept ready for many replies (a page), sent in place of `body` without a copy.
    std::shared_ptr<const std::string> keptBody{};
    /// How caches may keep it: by default never, so that none replays a submission or keeps an
    /// old table.
    std::string cacheControl = "no-store";
};

/// Every request is answered within this of its arrival: 3 s at most, with room left for the
/// deadline watch's tick and the reply itself.
inline constexpr std::chrono::milliseconds answerDeadline{2200};

/// How long a client is asked to wait before it asks again for what a sick database kept from it.
inline constexpr int retryAfterSeconds = 5;

/// Takes a request's answer; may be called from any thread, exactly once.
using Send = std::function<void(Reply)>;

/// A plain-text reply whose body repeats the reason phrase.
Reply textReply(unsigned status, std::string reason);

/// A refusal that the client may try again after `seconds`.
Reply retryLaterReply(unsigned status, std::string reason, int seconds);

} // namespace vintor::server
