/*
 * Names the place of each problem and answers node lookups immediately. Messages pile up in
 * errors_ rather than stopping the read, and errors joins them with "; ".
 */
#include "engine/runtime_context.h"

#include "platform/world.h"

namespace lk {

void RuntimeContext::error(const std::string& message) {
    std::string where;
    // With keys "hosts" and "0" entered, the message starts "[hosts][0]: ".
    for (auto& k : keys_) where += "[" + k + "]";
    errors_.push_back(where.empty() ? message : where + ": " + message);
}

void RuntimeContext::resolve_node(const std::string& path, const std::string& what,
                                  std::function<bool(Node*)> accept) {
    Node* n = world_.find(path);
    // The acceptor still gets a null, so it can record that there is no node.
    if (!n) { error("no node at \"" + path + "\""); accept(nullptr); return; }
    if (!accept(n)) error("node \"" + path + "\" has no " + what);
}

TextureRef RuntimeContext::load_texture(const std::string& path) {
    error("images cannot be loaded here: \"" + path + "\"");
    return nullptr;
}

std::string RuntimeContext::errors() const {
    std::string out;
    for (auto& e : errors_) out += (out.empty() ? "" : "; ") + e;
    return out;
}

} // namespace lk
