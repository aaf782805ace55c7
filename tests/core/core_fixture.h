#pragma once
// The core test scene: title screen, sound table, effects and debug overlay.
#include "scene_fixture.h"

namespace lk::test {

class CoreScene : public SceneTest {
protected:
    CoreScene() : SceneTest("core") {}
    // The save file, once the saves handed to the writer are on disk.
    std::filesystem::path save_file() const {
        if (game) game->platform().storage().flush();
        return save_dir / "teshgame_july49.txt";
    }
};

} // namespace lk::test
