#include "ticket_key.h"

#include "random_bytes.h"

#include <algorithm>
#include <array>
#include <boost/algorithm/hex.hpp>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <openssl/evp.h>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace vintor::server {

namespace {

/// The key in hex, as its file holds it before the line break.
constexpr std::size_t keyDigits = 2 * std::tuple_size_v<TicketSecret>;
/// Where the database kept the key itself, before the key moved to a file of its own.
constexpr std::string_view storedKeyName = "tickets";
/// Where the database keeps the key's check value.
constexpr std::string_view checkValueName = "tickets check";
/// What the check value hashes ahead of the key: no ticket's MAC is ever the check value.
constexpr std::string_view checkValueLabel = "vintor-scores ticket key check";
/// Any access to the file by its group or by others.
constexpr mode_t othersAccess = S_IRWXG | S_IRWXO;
/// The key file's mode: its owner reads and writes it, no one else anything.
constexpr mode_t ownerOnly = S_IRUSR | S_IWUSR;

/// Closes a file descriptor as it goes.
class Descriptor {
public:
    explicit Descriptor(int number) : number(number) {}
    ~Descriptor() {
        if (number >= 0) {
            ::close(number);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return number; }

private:
    int number;
};

std::runtime_error fileProblem(const std::string& file, const std::string& what) {
    return std::runtime_error("the ticket key file " + file + " " + what);
}

std::string systemError() {
    return std::strerror(errno);
}

std::string hexOf(const TicketSecret& key) {
    std::string hex;
    boost::algorithm::hex_lower(key.begin(), key.end(), std::back_inserter(hex));
    return hex;
}

/// The key that `hex` spells in exactly 64 hex digits.
std::optional<TicketSecret> keyOfHex(std::string_view hex) {
    if (hex.size() != keyDigits || !std::ranges::all_of(hex, [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c)) != 0;
        })) {
        return std::nullopt;
    }
    TicketSecret key{};
    boost::algorithm::unhex(hex.begin(), hex.end(), key.begin());
    return key;
}

/// The key in `file`; nothing when there is no file.
std::optional<TicketSecret> readKeyFile(const std::string& file) {
    const Descriptor opened(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (opened.get() < 0) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        throw fileProblem(file, "cannot be read: " + systemError());
    }
    struct stat status {};
    if (::fstat(opened.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        throw fileProblem(file, "is not a file");
    }
    if ((status.st_mode & othersAccess) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
        throw fileProblem(file, std::string("is open to other users than its owner (mode ") + mode +
                                    "), who may mint tickets with it: chmod 600 it, and " +
                                    "if another user may have read it, make a new key");
    }
    // One byte more than a key and its line break: a longer file shows as one.
    std::array<char, keyDigits + 2> text{};
    const ssize_t length = ::read(opened.get(), text.data(), text.size());
    std::string_view read(text.data(), static_cast<std::size_t>(std::max<ssize_t>(length, 0)));
    if (read.size() == keyDigits + 1 && read.back() == '\n') {
        read.remove_suffix(1);
    }
    const std::optional<TicketSecret> key = keyOfHex(read);
    if (!key) {
        throw fileProblem(file, "does not hold a key: 64 hex digits and a line break");
    }
    return key;
}

/// Flushes the folder that holds `file` to disk, so that the file's name outlasts a power cut.
void syncFolderOf(const std::string& file) {
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    const Descriptor opened(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (opened.get() >= 0) {
        ::fsync(opened.get());
    }
}

/// Puts `key` in `file`, which must not exist: written whole under a name of its own, made
/// exclusively with the file's mode from the start, then linked to `file`, which fails when it
/// exists, so that no server ever reads a key half written. The key of a server that put its own
/// there first, when one did.
TicketSecret publishKeyFile(const std::string& file, const TicketSecret& key) {
    std::array<std::uint8_t, sizeof(std::uint64_t)> suffix{};
    fillRandom(suffix);
    std::string draft = file + ".new-";
    boost::algorithm::hex_lower(suffix.begin(), suffix.end(), std::back_inserter(draft));
    {
        const Descriptor made(
            ::open(draft.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, ownerOnly));
        if (made.get() < 0) {
            throw fileProblem(file, "cannot be made: " + draft + ": " + systemError());
        }
        const std::string text = hexOf(key) + "\n";
        if (::write(made.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
            ::fsync(made.get()) != 0) {
            const std::string problem = systemError();
            ::unlink(draft.c_str());
            throw fileProblem(file, "cannot be written: " + problem);
        }
    }
    const int linked = ::link(draft.c_str(), file.c_str());
    const int linkError = errno;
    ::unlink(draft.c_str());
    if (linked != 0 && linkError == EEXIST) {
        if (const std::optional<TicketSecret> theirs = readKeyFile(file)) {
            return *theirs;
        }
    }
    if (linked != 0) {
        throw fileProblem(file, "cannot be made: " + std::string(std::strerror(linkError)));
    }
    syncFolderOf(file);
    return key;
}

/// A hash of the key that tells keys apart and gives nothing of the key away.
std::string checkValueOf(const TicketSecret& key) {
    std::string hashed(checkValueLabel);
    hashed.append(key.begin(), key.end());
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(hashed.data(), hashed.size(), digest.data(), &length, EVP_sha256(), nullptr) !=
        1) {
        throw std::runtime_error("SHA-256 failed");
    }
    std::string hex;
    boost::algorithm::hex_lower(digest.begin(), digest.begin() + length, std::back_inserter(hex));
    return hex;
}

/// The row `name` of server_secrets; nothing when there is none.
std::optional<std::string> storedSecret(soci::session& session, std::string_view name) {
    const std::string key(name);
    std::string value;
    session << "SELECT secret FROM server_secrets WHERE name = :name", soci::into(value),
        soci::use(key);
    return session.got_data() ? std::optional(value) : std::nullopt;
}

/// The key the database held itself, as older servers kept it; nothing when it holds none.
std::optional<TicketSecret> keyInDatabase(soci::session& session) {
    const std::optional<std::string> stored = storedSecret(session, storedKeyName);
    if (!stored) {
        return std::nullopt;
    }
    const std::optional<TicketSecret> key = keyOfHex(*stored);
    if (!key) {
        throw std::runtime_error("the ticket key in the database is not 32 bytes in hex");
    }
    return key;
}

/// Makes the database agree to `key`: the first server on it stores its check value, every
/// other one must hold the key that matches it. Takes out the key the database held itself,
/// which `key` must be.
void settleKey(soci::session& session, const TicketSecret& key, const std::string& file) {
    soci::transaction transaction(session);
    const std::string name(checkValueName);
    const std::string check = checkValueOf(key);
    session << "INSERT INTO server_secrets (name, secret) VALUES (:name, :check)"
               " ON CONFLICT (name) DO NOTHING",
        soci::use(name), soci::use(check);
    if (storedSecret(session, checkValueName) != check) {
        throw fileProblem(file, "holds another key than the other servers on this database: "
                                "copy theirs over it");
    }
    if (const std::optional<TicketSecret> stored = keyInDatabase(session)) {
        if (*stored != key) {
            throw fileProblem(file, "holds another key than the one in the database, which "
                                    "signed the tickets out now: remove the file to have that "
                                    "key moved into it");
        }
        const std::string oldName(storedKeyName);
        session << "DELETE FROM server_secrets WHERE name = :name", soci::use(oldName);
    }
    transaction.commit();
}

} // namespace

TicketSecret loadTicketKey(soci::session& session, const std::string& file) {
    std::optional<TicketSecret> key = readKeyFile(file);
    if (!key) {
        const std::optional<TicketSecret> stored = keyInDatabase(session);
        const bool keyElsewhere = !stored && storedSecret(session, checkValueName).has_value();
        // A server on this file puts its key there before the database hears of it: one that
        // started with us may have done so since the file was looked for.
        key = keyElsewhere ? readKeyFile(file)
                           : publishKeyFile(file, stored.value_or(newTicketSecret()));
        if (!key) {
            throw fileProblem(file, "is missing, and the other servers on this database sign "
                                    "tickets with a key of theirs: copy their key file here, "
                                    "mode 0600");
        }
    }
    settleKey(session, *key, file);
    return *key;
}

} // namespace vintor::server
