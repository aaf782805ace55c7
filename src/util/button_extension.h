#pragma once
// ButtonExtension: binds a button's click to a callback with a fixed argument.
//
//   ButtonExtension::AddEventListener<int32_t>(button, 3, [](int32_t i) { ... });
//
// Every binding adds one listener; nothing is removed, so binding twice calls
// twice per click. A null button binds nothing.
#include <functional>
#include <memory>
#include <utility>

#include "platform/components.h"

namespace lk::ButtonExtension {

// The record one binding keeps alive inside the button's listener.
template <class T>
struct Binding {
    std::function<void(T)> OnClick;
    T param;
};

template <class T>
void AddEventListener(UIButton* button, T param, std::function<void(T)> OnClick) {
    if (!button || !OnClick) return;
    auto record = std::make_shared<Binding<T>>(Binding<T>{std::move(OnClick), std::move(param)});
    button->add_listener([record] { record->OnClick(record->param); });
}

} // namespace lk::ButtonExtension
