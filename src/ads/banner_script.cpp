/*
 * Looks up Global on every platform, but only on Android does starting go further and hide this
 * node and inventory/Android_banner. close_title_banner hides the node on any platform.
 */
#include "ads/banner_script.h"

#include "core/global.h"
#include "platform/node.h"
#include "platform/platform.h"
#include "platform/registry.h"

namespace lk {

void Banner_Script::start() {
    cs().Global = node()->root()->get<lk::Global>();
    if (platform().kind != PlatformKind::Android) return;
    // The banner path starts at Global's Canvas, or at the root when there is none.
    Node* canvas = cs().Global && cs().Global->Canvas ? cs().Global->Canvas : node()->root();
    if (Node* banner = canvas->find("inventory/Android_banner")) banner->set_active(false);
    node()->set_active(false);
}

void Banner_Script::close_title_banner() { node()->set_active(false); }

void Banner_Script::register_class(BehaviourRegistry& reg) {
    reg.add<Banner_Script>()
        .summary("A web-only banner: hidden, with inventory/Android_banner, when it starts on Android.")
        .op("close_title_banner", &Banner_Script::close_title_banner);
}

void Banner_ScriptState::remap(const CloneMap& m) {
    Codec<lk::Global*>::remap(Global, m);
}

} // namespace lk
