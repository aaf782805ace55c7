#pragma once
// The rooms test scene: three rooms, the HUD arrows, hotspots and a zoom container.
#include "scene_fixture.h"

namespace lk::test {

class RoomsScene : public SceneTest {
protected:
    RoomsScene() : SceneTest("rooms") {}
};

} // namespace lk::test
