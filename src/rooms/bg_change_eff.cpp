#include "core/global.h"

namespace lk {

void Global::bg_change_eff() {}

} // namespace lk
