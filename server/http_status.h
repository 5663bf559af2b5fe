#pragma once

#include <boost/beast/http/status.hpp>

namespace vintor::server::http_status {

/// The codes of the replies the server gives, named once from Beast's table.
constexpr unsigned code(boost::beast::http::status status) {
    return static_cast<unsigned>(status);
}

using boost::beast::http::status;
inline constexpr unsigned ok = code(status::ok);
/// A browser game's file that the browser already holds.
/// The browser game's folder asked for without its closing slash.
inline constexpr unsigned movedPermanently = code(status::moved_permanently);
inline constexpr unsigned notModified = code(status::not_modified);
inline constexpr unsigned badRequest = code(status::bad_request);
/// A result cookie whose token is not the result's.
inline constexpr unsigned forbidden = code(status::forbidden);
inline constexpr unsigned notFound = code(status::not_found);
inline constexpr unsigned methodNotAllowed = code(status::method_not_allowed);
/// A second record for a result.
inline constexpr unsigned conflict = code(status::conflict);
inline constexpr unsigned payloadTooLarge = code(status::payload_too_large);
inline constexpr unsigned uriTooLong = code(status::uri_too_long);
/// A score that no game can reach at its level.
inline constexpr unsigned unreachableScore = code(status::unprocessable_entity);
inline constexpr unsigned tooManyRequests = code(status::too_many_requests);
inline constexpr unsigned headerTooLarge = code(status::request_header_fields_too_large);
inline constexpr unsigned unavailable = code(status::service_unavailable);

} // namespace vintor::server::http_status
