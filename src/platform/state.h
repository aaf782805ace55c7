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
        return static_cast<Part<S>&>(part(slot<S>, &make<S>)).value;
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

    template <class S>
    static std::unique_ptr<PartBase> make() {
        return std::make_unique<Part<S>>();
    }
    // The slot's part, made by `make` when there is none yet.
    PartBase& part(std::size_t slot, std::unique_ptr<PartBase> (*make)());

    // Slot numbers are handed out once per part type when the program starts;
    // they name types and hold nothing of a game.
    static std::size_t next_slot();
    template <class S>
    static inline const std::size_t slot = next_slot();

    std::vector<std::unique_ptr<PartBase>> parts_;
};

} // namespace lk
