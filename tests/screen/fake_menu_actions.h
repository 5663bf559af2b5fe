#pragma once

#include "frame/pointer_input.h"

#include <string>
#include <vector>

namespace vintor::test {

/// Records which menu action the main window was asked for, in the same log as the platform's
/// sounds and pauses so that their order shows.
class FakeMenuActions : public MenuActions {
public:
    explicit FakeMenuActions(std::vector<std::string>& log) : log(log) {}

    void closeMainWindow() override { log.push_back("closeMainWindow"); }
    void openScorePage() override { log.push_back("openScorePage"); }
    void openSendForm() override { log.push_back("openSendForm"); }
    void toggleSound() override { log.push_back("toggleSound"); }

private:
    std::vector<std::string>& log;
};

} // namespace vintor::test
