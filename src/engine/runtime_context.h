#pragma once
// Reads values outside scene loading (operation arguments from bindings,
// autoplay and the host page): node paths resolve at once against the
// world's root and problems are collected as text.
#include <string>
#include <vector>

#include "platform/codec.h"

namespace lk {

class World;

class RuntimeContext : public ReadContext {
public:
    explicit RuntimeContext(World& w) : world_(w) {}
    void error(const std::string& message) override;
    void enter(const std::string& key) override { keys_.push_back(key); }
    void leave() override { if (!keys_.empty()) keys_.pop_back(); }
    void resolve_node(const std::string& path, const std::string& what, std::function<bool(Node*)> accept) override;
    TextureRef load_texture(const std::string& path) override;
    std::string resolve_file(const std::string& path) override { return path; }

    bool ok() const { return errors_.empty(); }
    std::string errors() const;

private:
    World& world_;
    std::vector<std::string> keys_;
    std::vector<std::string> errors_;
};

} // namespace lk
