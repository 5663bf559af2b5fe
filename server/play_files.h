#pragma once

#include "protocol/score_protocol.h"
#include "reply.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace vintor::server {

/// The folder of the browser game's files when --play-files does not name one.
inline constexpr std::string_view defaultPlayFolder = "/usr/share/vintor-web";

/// The browser game's files, read once at start: the page (index.html) and the files it loads.
/// Only what was found then is ever served, by its exact name, so no request reaches any other
/// file whatever its path says. Every file but the page carries a stamp of its content in its
/// name ("vintor.1a2b3c4d5e.wasm"), which lets browsers keep it for good; the page they ask
/// about each time.
class PlayFiles {
public:
    /// Nothing to serve.
    PlayFiles() = default;
    /// Reads every file of a served type under `folder`; a missing folder serves nothing.
    /// Throws std::runtime_error when the folder holds more than a browser game would.
    explicit PlayFiles(const std::filesystem::path& folder);

    /// The answer for `name`, the request's path below score_protocol::playPath ("" for the page),
    /// to a request whose If-None-Match field is `ifNoneMatch`.
    Reply answer(std::string_view name, std::string_view ifNoneMatch) const;

    std::size_t count() const { return files.size(); }

private:
    struct File {
        std::shared_ptr<const std::string> content;
        std::string_view contentType;
        std::string entityTag;
        bool stamped = false;
    };

    std::map<std::string, File, std::less<>> files;
};

} // namespace vintor::server
