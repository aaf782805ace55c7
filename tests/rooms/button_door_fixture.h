#pragma once
// The buttons and doors test scenes; saves are counted from the end of start-up.
#include "scene_fixture.h"

namespace lk::test {

class SceneRun : public SceneTest {
protected:
    SceneRun() : SceneTest("buttons") {}

    // Starts tests/data/<folder> afresh, as a new program start would.
    HeadlessGame& start(const std::string& folder, PlatformKind kind = PlatformKind::Desktop) {
        use_scene(folder);
        run(kind);
        script("expect saves " + std::to_string(saves()));
        return *game;
    }
};

} // namespace lk::test
