#include "play_files.h"

#include "http_status.h"

#include <array>
#include <fstream>
#include <iterator>
#include <openssl/evp.h>
#include <regex>
#include <stdexcept>

namespace vintor::server {

namespace {

/// Far more than the page's files: a folder past these is not the game's.
constexpr std::size_t mostFiles = 256;
constexpr std::uintmax_t mostBytes = 64 * 1024 * 1024;

/// The name the page is served by, and the name it is asked for by.
constexpr std::string_view pageName = "index.html";

/// A browser keeps a stamped file a year, and never asks about it again.
constexpr std::string_view keptForGood = "public, max-age=31536000, immutable";
/// The page it asks about every time: it names the stamped files of the current version.
constexpr std::string_view askedEachTime = "no-cache";

/// Hex digits of the content's hash in an entity tag: as many as the stamp.
constexpr std::size_t tagDigits = 16;

struct ServedType {
    std::string_view extension;
    std::string_view contentType;
};

/// The only kinds of file served; any other is left out at start.
constexpr std::array servedTypes{
    ServedType{".html", "text/html; charset=utf-8"},
    ServedType{".js", "application/javascript"},
    ServedType{".wasm", "application/wasm"},
    ServedType{".png", "image/png"},
    ServedType{".wav", "audio/wav"},
};

std::string_view contentTypeOf(const std::filesystem::path& path) {
    const std::string extension = path.extension().string();
    for (const ServedType& type : servedTypes) {
        if (extension == type.extension) {
            return type.contentType;
        }
    }
    return {};
}

/// The web build stamps names with ten hex digits of the content's hash.
bool isStamped(const std::string& name) {
    static const std::regex stamp(R"(.*\.[0-9a-f]{10}\.[a-z0-9]+)");
    return std::regex_match(name, stamp);
}

std::string entityTag(const std::string& content) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(content.data(), content.size(), digest.data(), &length, EVP_sha256(), nullptr) !=
        1) {
        throw std::runtime_error("SHA-256 failed");
    }
    constexpr std::string_view hexDigits = "0123456789abcdef";
    std::string tag = "\"";
    for (std::size_t i = 0; i < tagDigits / 2; ++i) {
        tag += hexDigits[digest[i] >> 4];
        tag += hexDigits[digest[i] & 0xf];
    }
    return tag + "\"";
}

std::string contentOf(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file.good() && !file.eof()) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return content;
}

/// Whether an If-None-Match field names `tag`: one of its comma-separated tags, weak or strong,
/// or "*".
bool namesTag(std::string_view field, std::string_view tag) {
    while (!field.empty()) {
        const std::size_t comma = field.find(',');
        std::string_view item = field.substr(0, comma);
        field = comma == std::string_view::npos ? std::string_view() : field.substr(comma + 1);
        item.remove_prefix(std::min(item.find_first_not_of(" \t"), item.size()));
        item = item.substr(0, item.find_last_not_of(" \t") + 1);
        if (item.starts_with("W/")) {
            item.remove_prefix(2);
        }
        if (item == "*" || item == tag) {
            return true;
        }
    }
    return false;
}

} // namespace

PlayFiles::PlayFiles(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::error_code missing;
    if (!fs::is_directory(folder, missing)) {
        return;
    }
    std::uintmax_t bytes = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string_view contentType = contentTypeOf(entry.path());
        if (!entry.is_regular_file() || contentType.empty()) {
            continue;
        }
        bytes += entry.file_size();
        if (files.size() == mostFiles || bytes > mostBytes) {
            throw std::runtime_error(folder.string() + " holds more than a browser game");
        }
        const std::string name = entry.path().lexically_relative(folder).generic_string();
        auto content = std::make_shared<const std::string>(contentOf(entry.path()));
        std::string tag = entityTag(*content);
        files.emplace(name, File{std::move(content), contentType, std::move(tag), isStamped(name)});
    }
}

Reply PlayFiles::answer(std::string_view name, std::string_view ifNoneMatch) const {
    const auto found = files.find(name.empty() ? pageName : name);
    if (found == files.end()) {
        return textReply(http_status::notFound, "Not Found");
    }
    const File& file = found->second;
    Reply reply;
    reply.cacheControl = file.stamped ? keptForGood : askedEachTime;
    reply.fields.emplace_back("ETag", file.entityTag);
    if (namesTag(ifNoneMatch, file.entityTag)) {
        reply.status = http_status::notModified;
        reply.reason = "Not Modified";
        return reply;
    }
    reply.reason = "OK";
    reply.contentType = file.contentType;
    reply.keptBody = file.content;
    return reply;
}

} // namespace vintor::server
