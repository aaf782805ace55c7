#pragma once
// A callable for the registry's tables: a plain function and a few bytes of
// its target (a member pointer, a method, a lambda with a small trivially
// copyable capture). std::function makes a class with a virtual table and a
// type name for every target; the tables hold thousands of targets, and that
// was about a quarter of the web module's code. Here each target costs one
// small function, which the optimiser merges with its identical twins.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace lk {

template <class Sig>
class TableFn;

template <class R, class... A>
class TableFn<R(A...)> {
public:
    // Room for a method pointer, or a data member pointer and an index.
    static constexpr std::size_t kCapacity = 2 * sizeof(void*);

    TableFn() = default;
    TableFn(std::nullptr_t) {}

    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, TableFn> && std::is_invocable_r_v<R, const F&, A...>)
    TableFn(F f) {
        static_assert(std::is_trivially_copyable_v<F>, "a table entry keeps only trivially copyable targets");
        static_assert(sizeof(F) <= kCapacity && alignof(F) <= alignof(void*), "the target's capture is too large");
        ::new (static_cast<void*>(data_)) F(f);
        call_ = [](const void* d, A... a) -> R {
            return (*std::launder(static_cast<const F*>(d)))(std::forward<A>(a)...);
        };
    }

    R operator()(A... a) const { return call_(data_, std::forward<A>(a)...); }
    explicit operator bool() const { return call_ != nullptr; }

private:
    R (*call_)(const void*, A...) = nullptr;
    alignas(void*) unsigned char data_[kCapacity] = {};
};

} // namespace lk
