#include "server_log.h"

#include <gtest/gtest.h>
#include <string>

namespace vintor::server {
namespace {

// Catches a failure that floods the log with a line each time, or whose repeats are never said.
TEST(ServerLog, WritesRepeatedFailuresOnceASecondWithTheirCount) {
    const auto start = std::chrono::steady_clock::now();
    testing::internal::CaptureStderr();
    for (int failure = 1; failure <= 5; ++failure) {
        logRepeated(LogArea::storage, "test failure", "failed " + std::to_string(failure));
    }
    logRepeated(LogArea::storage, "other failure", "other failed");
    writeRepeated(start);
    const std::string withinTheSecond = testing::internal::GetCapturedStderr();
    EXPECT_EQ(withinTheSecond, "failed 1\nother failed\n");
    testing::internal::CaptureStderr();
    writeRepeated(start + std::chrono::seconds(2));
    writeRepeated(start + std::chrono::seconds(4));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "failed 5 (4 times in the last second)\n");
}

} // namespace
} // namespace vintor::server
