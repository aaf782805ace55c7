#include "ads/banner_script.h"

#include "core/global.h"
#include "platform/node.h"
#include "platform/platform.h"
#include "platform/registry.h"

namespace lk {

lk::Global* Banner_Script::Global = nullptr;

void Banner_Script::reset_class_state() { Global = nullptr; }

void Banner_Script::start() {
    Global = node()->root()->get<lk::Global>();
    if (platform().kind != PlatformKind::Android) return;
    Node* canvas = Global && Global->Canvas ? Global->Canvas : node()->root();
    if (Node* banner = canvas->find("inventory/Android_banner")) banner->set_active(false);
    node()->set_active(false);
}

void Banner_Script::close_title_banner() { node()->set_active(false); }

void Banner_Script::register_class(BehaviourRegistry& reg) {
    reg.add<Banner_Script>()
        .summary("A web-only banner: hidden, with inventory/Android_banner, when it starts on Android.")
        .op("close_title_banner", &Banner_Script::close_title_banner)
        .reset(&Banner_Script::reset_class_state);
}

} // namespace lk
