#pragma once
// The core test scene: title screen, sound table, effects and debug overlay.
#include "scene_fixture.h"

namespace lk::test {

class CoreScene : public SceneTest {
protected:
    CoreScene() : SceneTest("core") {}
    std::filesystem::path save_file() const { return save_dir / "teshgame_july49.txt"; }
};

} // namespace lk::test
