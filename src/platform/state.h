#pragma once
// The game's class-wide state: the fields a behaviour class shares across its
// objects. Each class keeps them in a part of its own, a plain struct whose
// member initialisers are the values of a new game. The world owns one store
// and a new scene start gets a new one, so every game starts from those
// values and two worlds never share a field.
#include <cstddef>
#include <memory>
#include <vector>

namespace lk {

struct CloneMap;

class StateStore {
public:
    StateStore() = default;
    StateStore(StateStore&&) = default;
    StateStore& operator=(StateStore&&) = default;

    // The part of type S, made with its initial values on first use.
    template <class S>
    S& get() {
        const std::size_t i = index_of<S>();
        if (i >= parts_.size()) parts_.resize(i + 1);
        auto& p = parts_[i];
        if (!p) p = std::make_unique<Part<S>>();
        return static_cast<Part<S>&>(*p).value;
    }

    // A copy for a copied tree: references into the tree follow the map
    // (a part with references says so with `void remap(const CloneMap&)`).
    StateStore copy(const CloneMap& map) const;

private:
    struct PartBase {
        virtual ~PartBase() = default;
        virtual std::unique_ptr<PartBase> copy(const CloneMap& map) const = 0;
    };
    template <class S>
    struct Part final : PartBase {
        S value{};
        std::unique_ptr<PartBase> copy(const CloneMap& map) const override {
            auto p = std::make_unique<Part>(*this);
            if constexpr (requires(S& s) { s.remap(map); }) p->value.remap(map);
            return p;
        }
    };

    // Slot numbers are handed out once per part type for the whole program;
    // they name types, they hold no state of a game.
    static std::size_t next_index();
    template <class S>
    static std::size_t index_of() {
        static const std::size_t i = next_index();
        return i;
    }

    std::vector<std::unique_ptr<PartBase>> parts_;
};

} // namespace lk
