// Lookups by a class that is not final, or by an interface, are answered by
// the components themselves (Component::as_base), since the web build has no
// run-time type information: for every class of the game they answer as a
// cast would, and an interface leads back to its component.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "assembly/game_registry.h"
#include "core/global.h"
#include "core/root_links.h"
#include "items/hit_script.h"
#include "puzzles/piece_puzzle.h"
#include "rooms/keypad.h"

namespace lk {
namespace {

template <class T>
int expect_as_a_cast(Component* c, const std::string& cls) {
    T* found = Node::as<T>(c);
    EXPECT_EQ(found, dynamic_cast<T*>(c)) << cls;
    if constexpr (std::is_base_of_v<ComponentInterface, T>) {
        if (found) {
            EXPECT_EQ(found->component(), c) << cls;
        }
    }
    return found ? 1 : 0;
}

TEST(ClassLookup, EveryClassAnswersForItsBasesAndInterfacesAsACastWould) {
    const BehaviourRegistry& reg = game_registry();
    int interfaces = 0, pieces = 0, exact = 0;
    for (const std::string& name : reg.names()) {
        std::unique_ptr<Behaviour> b = reg.find(name)->create();
        Component* c = b.get();
        interfaces += expect_as_a_cast<ZoomHotspot>(c, name) + expect_as_a_cast<InventoryPanel>(c, name) +
                      expect_as_a_cast<ScreenCapture>(c, name) + expect_as_a_cast<MobileAds>(c, name) +
                      expect_as_a_cast<Keypad>(c, name);
        pieces += expect_as_a_cast<PiecePuzzleCore>(c, name);
        exact += expect_as_a_cast<Global>(c, name) + expect_as_a_cast<HitScript>(c, name);
        EXPECT_EQ(Node::as<Behaviour>(c), b.get()) << name;
        EXPECT_EQ(Node::as<Component>(c), c) << name;
    }
    EXPECT_EQ(interfaces, 5) << "Zoom_Touch, box_add, MyScreenShot, EMP_Script and NumberLock implement one each";
    EXPECT_GE(pieces, 10) << "the piece puzzles and their presets";
    EXPECT_EQ(exact, 2);
}

} // namespace
} // namespace lk
