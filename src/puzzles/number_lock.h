#pragma once
// NumberLock: a puzzle of keys (the lock's direct children) whose entry must
// match the answer the scene gives. The settings choose one of four modes:
// press order, press count, rotating keys, face cycling. Keys reach the lock
// through their Click_fun, which calls click_fun(key) on release (the lock
// is the Keypad of its keys).
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/registry.h"
#include "rooms/keypad.h"

namespace lk {

class Global;
class Node;

// The class-wide fields of NumberLock, one set per world.
struct NumberLockState {
    lk::Global* Global = nullptr;

    void remap(const CloneMap& m);
};

class NumberLock final : public BehaviourOf<NumberLock, Keypad> {
public:
    static constexpr const char* kClassName = "NumberLock";
    static constexpr int kValues = 33; // val_arr entries: at most 33 children

    enum class Mode { PressOrder, PressCount, RotatingKeys, FaceCycling };

    // ---- scene settings
    std::string answer;
    int saw_another_hint = 0;
    bool background_available = false;
    int iobj_remove = 0;
    float rot_angle = 0;
    bool order_click = false;
    bool click_count = false;
    bool click_eff = true;

    // ---- per lock
    std::vector<int> val_arr = std::vector<int>(kValues, 0);
    std::vector<std::string> val_get_arr;

    NumberLockState& cs() const { return state<NumberLockState>(); }

    void start() override;
    void on_disable() override;

    void click_fun(Node* clk_node); // a key was released
    void key_released(Node* key) override { click_fun(key); }
    void check_fun();
    void open_fun();

    Mode mode() const;
    int first_key() const { return background_available ? 1 : 0; }
    // The entry the keys spell now (press order: the names pressed so far).
    std::string entry() const;

    static void register_class(BehaviourRegistry& reg);

private:
    lk::Global* root_global() const;
    int* value_slot(int index);
    void show_top(Node* key, bool top);
};

// What `latchkey check` reports for a lock (exposed for the tests).
void check_number_lock(const NumberLock& lock, Findings& out);

} // namespace lk
