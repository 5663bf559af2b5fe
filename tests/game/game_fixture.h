#pragma once

#include "fake_platform.h"
#include "game/game.h"
#include "game/sprites.h"

#include <gtest/gtest.h>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace vintor::test {

/// A game on the fake platform, started and driven one frame tick at a time.
class GameFixture : public ::testing::Test {
protected:
    GameFixture() {
        game.createBackground();
        game.startGame();
        platform.log.clear();
    }

    void tick(int ticks = 1) {
        for (int i = 0; i < ticks; ++i) {
            game.moveSprites();
        }
    }

    /// The living sprites of one kind, oldest first.
    template <class Kind> std::vector<Kind*> all() const {
        std::vector<Kind*> found;
        for (std::size_t i = 0; i < game.sprites.count(); ++i) {
            if (auto* sprite = dynamic_cast<Kind*>(&game.sprites.at(i))) {
                found.push_back(sprite);
            }
        }
        return found;
    }

    int countOfType(std::type_index type) const {
        int found = 0;
        for (std::size_t i = 0; i < game.sprites.count(); ++i) {
            found += std::type_index(typeid(game.sprites.at(i))) == type ? 1 : 0;
        }
        return found;
    }

    GameVariables& vars() { return game.vars; }

    FakePlatform platform;
    Game game{platform};
};

} // namespace vintor::test
