// The list of live tweens and the per-frame step. Removals during a step
// (kills from callbacks, tweens moved into sequences) only flag the tween;
// the list is compacted after the step, so callbacks may kill or create
// tweens freely.
#include <algorithm>
#include <cmath>

#include "platform/tween.h"

namespace lk {

namespace {

// Managers alive, the current one last. The engine runs on one thread. Never
// destroyed, so a manager outliving static destruction can still unregister.
std::vector<TweenManager*>& managers() {
    static auto* list = new std::vector<TweenManager*>;
    return *list;
}
TweenManager* t_advancing = nullptr;

} // namespace

TweenManager::TweenManager(Random& random) : random_(random) { managers().push_back(this); }

TweenManager::~TweenManager() {
    // Nothing fires now: the owners of the callbacks may already be gone.
    auto list = std::move(tweens_);
    for (auto& t : list) {
        t->killed_ = true;
        t->target_tracked_ = false;
        t->release();
    }
    std::erase(managers(), this);
    if (t_advancing == this) t_advancing = nullptr;
}

TweenManager* TweenManager::current() {
    if (t_advancing) return t_advancing;
    return managers().empty() ? nullptr : managers().back();
}

void TweenManager::make_current() {
    std::erase(managers(), this);
    managers().push_back(this);
}

TweenRef TweenManager::add(TweenRef t) {
    if (!t || t->killed_ || t->manager_) return t;
    t->manager_ = this;
    if (t->target_) {
        track(t->target_);
        t->target_tracked_ = true;
    }
    tweens_.push_back(t);
    return t;
}

void TweenManager::track(const void* target) { ++targets_[target]; }

void TweenManager::untrack(const void* target) {
    auto it = targets_.find(target);
    if (it != targets_.end() && --it->second <= 0) targets_.erase(it);
}

void TweenManager::advance(double dt) {
    if (tweens_.empty() || advancing_) return;
    if (!(dt > 0) || !std::isfinite(dt)) dt = 0; // a 0 step still lands new and 0 s tweens
    advancing_ = true;
    TweenManager* outer = t_advancing;
    t_advancing = this;
    // Tweens added by callbacks sit past n and wait for the next advance.
    // The list keeps each tween alive until the sweep, so raw pointers hold.
    const std::size_t n = tweens_.size();
    for (std::size_t i = 0; i < n; ++i) tweens_[i]->step(dt);
    t_advancing = outer;
    advancing_ = false;
    if (needs_sweep_) sweep();
}

void TweenManager::sweep() {
    needs_sweep_ = false;
    std::vector<TweenRef> dead;
    auto keep = std::stable_partition(tweens_.begin(), tweens_.end(),
                                      [](const TweenRef& t) { return !t->killed_ && !t->parent_; });
    for (auto it = keep; it != tweens_.end(); ++it)
        if ((*it)->killed_) dead.push_back(std::move(*it));
    tweens_.erase(keep, tweens_.end());
    // Released after the list is consistent: dropping captures may run destructors.
    for (auto& t : dead) t->release();
}

template <class Fn>
void TweenManager::for_each_of(const void* target, Fn&& fn) {
    if (!target || !targets_.count(target)) return;
    // Collected first: fn may run callbacks that add tweens to the list.
    std::vector<TweenRef> found;
    std::vector<Tween*> stack;
    for (auto& t : tweens_) {
        if (t->killed_ || t->parent_) continue;
        stack.push_back(t.get());
        while (!stack.empty()) {
            Tween* c = stack.back();
            stack.pop_back();
            if (c->killed_) continue;
            if (c->target_ == target) {
                found.push_back(c->shared_from_this());
                continue; // its children go with it
            }
            if (Sequence* s = c->as_sequence())
                for (auto& item : s->items_)
                    if (item.tween) stack.push_back(item.tween.get());
        }
    }
    for (auto& t : found) fn(*t);
}

void TweenManager::kill_target(const void* target) {
    // The list is compacted at the next advance: a tween whose callback is
    // running right now must stay alive until it returns.
    for_each_of(target, [](Tween& t) { t.mark_killed(); });
}

int TweenManager::kill_all_of(const void* target, bool complete) {
    int count = 0;
    for_each_of(target, [&](Tween& t) {
        if (t.killed_) return;
        t.kill(complete);
        ++count;
    });
    return count;
}

bool TweenManager::is_tweening(const void* target) const {
    if (!target || !targets_.count(target)) return false;
    // Depth-first without allocating: game code may ask every frame.
    struct Walk {
        const void* target;
        bool operator()(Tween& t) const {
            if (t.killed_) return false;
            if (t.target_ == target) return !t.complete_;
            if (Sequence* s = t.as_sequence())
                for (auto& item : s->items_)
                    if (item.tween && (*this)(*item.tween)) return true;
            return false;
        }
    };
    Walk walk{target};
    for (auto& t : tweens_)
        if (!t->parent_ && walk(*t)) return true;
    return false;
}

std::size_t TweenManager::active_count() const {
    return static_cast<std::size_t>(std::count_if(tweens_.begin(), tweens_.end(),
        [](const TweenRef& t) { return !t->killed_ && !t->parent_; }));
}

} // namespace lk
