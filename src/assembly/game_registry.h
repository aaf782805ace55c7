#pragma once
// Every behaviour class the game knows, registered once.
#include "platform/registry.h"

namespace lk {

const BehaviourRegistry& game_registry();

} // namespace lk
