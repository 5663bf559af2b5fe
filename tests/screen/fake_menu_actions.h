#pragma once

#include "screen/pointer_input.h"

#include <string>
#include <vector>

namespace vintor::test {

/// Records which menu action the main window was asked for, in the same log as the platform's
/// sounds and pauses so that their order shows.
class FakeMenuActions : public MenuActions {
public:
    explicit FakeMenuActions(std::vector<std::string>& log) : log(log) {}

    void closeMainWindow() override { log.push_back("closeMainWindow"); }
    void OpenScorePage() override { log.push_back("OpenScorePage"); }
    void OpenSendForm() override { log.push_back("OpenSendForm"); }
    void ToggleSound() override { log.push_back("ToggleSound"); }

private:
    std::vector<std::string>& log;
};

} // namespace vintor::test
