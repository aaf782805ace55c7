/*
 * Hides the root's blur_mc, if it has one, frees the input lock, and offers this as an operation
 * on Global's class entry.
 */
#include "core/input_lock.h"

#include "core/global.h"
#include "platform/node.h"
#include "platform/registry.h"

namespace lk {

void InputLock::release_after_move(Global& g) {
    if (Node* blur = g.node()->find("blur_mc")) blur->set_active(false);
    InputLock(g).release();
}

void InputLock::register_ops(BehaviourRegistry& reg) {
    reg.extend<Global>().op<&InputLock::release_after_move>("mouse_enab_fun");
}

} // namespace lk
