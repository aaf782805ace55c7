/*
 * Builds the table of behaviour classes on the first call and returns that same table afterwards.
 */
#include "core/game_registry.h"

#include "engine/probe.h"

namespace lk {

const BehaviourRegistry& game_registry() {
    static const BehaviourRegistry reg = [] {
        BehaviourRegistry r;
        Probe::register_class(r);
        return r;
    }();
    return reg;
}

} // namespace lk
