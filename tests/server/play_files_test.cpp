// The browser game's files served by the real server on loopback.

#include "http_exchange.h"
#include "running_server.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace vintor::server::test {
namespace {

namespace fs = std::filesystem;

const std::string page = "<!DOCTYPE html><title>Vintor 3.0</title>";
const std::string wasm = std::string("\0asm\1\0\0\0", 8);

/// A folder laid out as the web build lays it out, with a file of a type never served, and a
/// page beside the folder that no request may reach.
class PlayFilesTest : public testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("vintor-play-files-" + std::to_string(::getpid()));
        fs::remove_all(root);
        const fs::path play = root / "play";
        write(play / "index.html", page);
        write(play / "vintor.0123456789.wasm", wasm);
        write(play / "vintor_page.abcdef0123.js", "'use strict';");
        write(play / "pictures" / "fon.0a1b2c3d4e.png", "\x89PNG");
        write(play / "recordings" / "hit.5f6e7d8c9b.wav", "RIFF");
        write(play / "notes.txt", "not for browsers");
        write(root / "beside.html", "outside the folder");
        server = std::make_unique<RunningServer>(freshDatabase(Backend::sqlite, root), 0,
                                                 ConnectionLimits{}, VerifierLimits{}, StoreSetup{},
                                                 PlayFiles(play));
    }
    void TearDown() override {
        server.reset();
        fs::remove_all(root);
    }

    static void write(const fs::path& file, const std::string& content) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }

    HttpAnswer get(const std::string& target, const std::string& moreFields = {}) {
        return exchange(server->port(), "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                                            moreFields + "Connection: close\r\n\r\n");
    }

    fs::path root;
    std::unique_ptr<RunningServer> server;
};

struct ServedCase {
    const char* target;
    const char* contentType;
    const char* cacheControl;
};

// Catches a file served with a type the browser refuses (a module as text/plain is not
// compiled in a stream), or a page that browsers keep and so never see the next version of.
TEST_F(PlayFilesTest, ServesEachFileWithItsTypeAndHowLongToKeepIt) {
    constexpr const char* keptForGood = "public, max-age=31536000, immutable";
    const ServedCase cases[] = {
        {"/vintor3/play/", "text/html; charset=utf-8", "no-cache"},
        {"/vintor3/play/index.html", "text/html; charset=utf-8", "no-cache"},
        {"/vintor3/play/vintor.0123456789.wasm", "application/wasm", keptForGood},
        {"/vintor3/play/vintor_page.abcdef0123.js", "application/javascript", keptForGood},
        {"/vintor3/play/pictures/fon.0a1b2c3d4e.png", "image/png", keptForGood},
        {"/vintor3/play/recordings/hit.5f6e7d8c9b.wav", "audio/wav", keptForGood},
    };
    for (const ServedCase& served : cases) {
        HttpAnswer answer = get(served.target);
        EXPECT_EQ(answer.status, 200u) << served.target;
        EXPECT_EQ(answer.headers["content-type"], served.contentType) << served.target;
        EXPECT_EQ(answer.headers["cache-control"], served.cacheControl) << served.target;
    }
    EXPECT_EQ(get("/vintor3/play/").body, page);
    EXPECT_EQ(get("/vintor3/play/vintor.0123456789.wasm").body, wasm);
}

// Catches a browser that must fetch the page again though it holds it, or one told it holds a
// page that has changed.
TEST_F(PlayFilesTest, AnswersNotModifiedToTheTagTheBrowserHolds) {
    HttpAnswer first = get("/vintor3/play/");
    const std::string tag = first.headers["etag"];
    ASSERT_EQ(tag.size(), 18u) << tag;
    const std::string held[] = {tag, "W/" + tag, "\"other\", " + tag, "*"};
    for (const std::string& ifNoneMatch : held) {
        HttpAnswer again = get("/vintor3/play/", "If-None-Match: " + ifNoneMatch + "\r\n");
        EXPECT_EQ(again.status, 304u) << ifNoneMatch;
        EXPECT_EQ(again.body, "") << ifNoneMatch;
        EXPECT_EQ(again.headers["etag"], tag) << ifNoneMatch;
        EXPECT_EQ(again.headers["cache-control"], "no-cache") << ifNoneMatch;
    }
    EXPECT_EQ(get("/vintor3/play/", "If-None-Match: \"other\"\r\n").status, 200u);
    EXPECT_NE(get("/vintor3/play/vintor.0123456789.wasm").headers["etag"], tag);
}

// Catches a path from the request reaching a file the server did not list at start: one of
// another type, one outside the folder through "..", encoded or not, or a folder.
TEST_F(PlayFilesTest, AnswersNotFoundToAnyOtherPath) {
    const char* targets[] = {
        "/vintor3/play/notes.txt",          "/vintor3/play/../beside.html",
        "/vintor3/play/%2e%2e/beside.html", "/vintor3/play/pictures/../index.html",
        "/vintor3/play/./index.html",       "/vintor3/play//index.html",
        "/vintor3/play/pictures/",          "/vintor3/play/vintor.wasm",
        "/vintor3/play/INDEX.HTML",         "/vintor3/play/index.html%00.png",
    };
    for (const char* target : targets) {
        EXPECT_EQ(get(target).status, 404u) << target;
    }
}

// Catches the folder without its slash served as the page, whose files would then be looked
// for one level up.
TEST_F(PlayFilesTest, SendsTheFolderWithoutItsSlashToTheFolder) {
    HttpAnswer answer = get("/vintor3/play");
    EXPECT_EQ(answer.status, 301u);
    EXPECT_EQ(answer.headers["location"], "/vintor3/play/");
}

// Catches the table page without its way to the game.
TEST_F(PlayFilesTest, TheTablePageLinksToTheGame) {
    EXPECT_NE(get("/vintor3/index.php").body.find("<a href=\"/vintor3/play/\">Играть</a>"),
              std::string::npos);
}

} // namespace
} // namespace vintor::server::test
