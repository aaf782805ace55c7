#include "puzzles/number_lock.h"

#include "platform/registry.h"

namespace lk {

void NumberLock::register_class(BehaviourRegistry& reg) {
    reg.add<NumberLock>().summary("A lock of keys whose entry must match the answer.").op("click_fun", &NumberLock::click_fun);
}

} // namespace lk
