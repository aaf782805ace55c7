// Sequences: a playhead over items sorted by start time. Moving forward visits
// items in start order, so one big step still lands each tween before the next
// one takes its start value; moving back (Yoyo) visits them in reverse.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/tween_access.h"
#include "platform/tween.h"

namespace lk {

namespace {

// Passes one advance may play through before the rest are skipped.
constexpr int kMaxPassesPerStep = 1000;

} // namespace

// Children may outlive the sequence through references held elsewhere, so their raw parent pointer
// is cleared. The check leaves alone a child that already belongs to another parent.
Sequence::~Sequence() {
    for (auto& item : items_)
        if (item.tween && item.tween->parent_ == this) item.tween->parent_ = nullptr;
}

// Decides whether a tween may join, and takes it over if so. It turns down tweens that are dead or
// already have a parent, and any addition once the sequence has started, because the item list and
// length must stay fixed during play.
bool Sequence::accept(const TweenRef& t) {
    if (!t || killed_ || complete_ || started_ || t->killed_ || t->parent_ || t.get() == this) return false;
    // Adding an ancestor would close a loop of parents, and walks through the tree would never
    // end.
    for (Sequence* p = parent_; p; p = p->parent_)
        if (p == t.get()) return false;
    // Both must share one manager, and the tween must already have one.
    if (!t->manager_ || (manager_ && t->manager_ != manager_)) return false;
    if (!manager_) { // made where no manager was reachable: join the first tween's
        auto self = weak_from_this().lock();
        if (!self) return false;
        t->manager_->add(self);
    }
    t->parent_ = this;
    t->paused_ = false;
    // The tween is still in the manager's list; the sweep drops entries that have a parent, which
    // leaves the sequence to drive it.
    t->manager_->needs_sweep_ = true;
    return true;
}

void Sequence::add_item(Item item) {
    // upper_bound places an item after others with the same start, so items that start together
    // run in the order they were added.
    auto at = std::upper_bound(items_.begin(), items_.end(), item.at,
                               [](double a, const Item& i) { return a < i.at; });
    last_at_ = item.at;
    // The end is taken before the item is moved into the list. The length only ever grows: a 1 s
    // tween inserted at 0.5 leaves a 2 s sequence at 2 s.
    double end = item.tween ? item.at + item.tween->span() : item.at;
    duration_ = static_cast<float>(std::max<double>(duration_, end));
    items_.insert(at, std::move(item));
}

Sequence& Sequence::append(TweenRef t) {
    if (accept(t)) add_item({duration_, std::move(t), nullptr});
    return *this;
}

Sequence& Sequence::join(TweenRef t) {
    if (accept(t)) add_item({last_at_, std::move(t), nullptr});
    return *this;
}

Sequence& Sequence::insert(float at, TweenRef t) {
    if (accept(t)) add_item({sane_time(at), std::move(t), nullptr});
    return *this;
}

Sequence& Sequence::append_interval(float seconds) {
    if (started_ || killed_) return *this;
    // A join after the interval starts where the interval begins. With a length of 2 and an
    // interval of 1, join places at 2 and append at 3.
    last_at_ = duration_;
    duration_ += sane_time(seconds);
    return *this;
}

Sequence& Sequence::prepend_interval(float seconds) {
    if (started_ || killed_) return *this;
    float d = sane_time(seconds);
    // Shifting each start by the same amount keeps the list sorted.
    for (auto& item : items_) item.at += d;
    last_at_ += d;
    duration_ += d;
    return *this;
}

Sequence& Sequence::append_callback(std::function<void()> fn) {
    // A callback takes no time but does move last_at_, so a following join starts together with
    // it. An empty function is dropped.
    if (!started_ && !killed_ && fn) add_item({duration_, nullptr, std::move(fn)});
    return *this;
}

Sequence& Sequence::insert_callback(float at, std::function<void()> fn) {
    if (!started_ && !killed_ && fn) add_item({sane_time(at), nullptr, std::move(fn)});
    return *this;
}

// Settings of a tween may change after it was added; the length is fixed when
// the sequence starts.
void Sequence::fit_length() {
    // Starting from the current length keeps trailing intervals, which no item accounts for.
    double len = duration_;
    for (auto& item : items_)
        if (item.tween) len = std::max(len, item.at + item.tween->span());
    duration_ = static_cast<float>(len);
}

// Moves the playhead to pos, which includes the delay, then reports the update and, on arrival,
// the completion. The callbacks run on the way may kill the sequence or change epoch_; after each
// stage both are checked, and this call stops rather than go on with outdated state.
void Sequence::seek(double pos) {
    double old = pos_;
    pos_ = pos;
    if (pos < delay_) {
        if (started_ && old >= delay_) { // played back before the delay (nested in a Yoyo)
            loop_ = 0;
            seek_pass(0);
            complete_ = false;
        }
        return;
    }
    std::uint32_t epoch = epoch_;
    if (!started_) {
        started_ = true;
        fit_length();
    }
    bool done = move_to(pos - delay_);
    if (epoch != epoch_ || killed_) return;
    fire_callback(on_update_);
    if (epoch != epoch_ || killed_) return;
    if (!done) {
        // Leaving the end clears the flag, so arriving there again reports completion again.
        complete_ = false;
        return;
    }
    if (complete_) return;
    complete_ = true;
    fire_callback(on_complete_);
}

// Plays to t seconds after the delay, through every loop boundary on the way.
// Returns whether the last loop has ended.
bool Sequence::move_to(double t) {
    std::uint32_t epoch = epoch_;
    int loops = effective_loops();
    double len = duration_;
    if (len <= 0) {
        // With no length there are no boundaries to divide by, so the items at 0 are visited once;
        // a negative loop count never ends.
        seek_pass(0);
        return loops >= 0;
    }
    // The end is tested first because it belongs to the last pass: with length 2, 3 loops and t =
    // 6, floor(6 / 2) would name pass 3, but the last is pass 2.
    bool last = loops >= 0 && t >= len * loops - kEndSlack;
    long long target = last ? loops - 1 : static_cast<long long>(std::floor(t / len));
    // Once the cap is reached an even number of passes is skipped: with 7 left, 7 / 2 * 2 = 6 go
    // and one is still played.
    int passes = 0;
    while (loop_ < target) {
        // Finishes the pass at its own end, so remaining tweens land and remaining callbacks fire
        // before the next begins.
        seek_pass(backward_pass() ? 0 : len);
        if (epoch != epoch_ || killed_) return false;
        ++loop_;
        // Far behind: skip whole passes, keeping the direction (Yoyo parity).
        if (++passes >= kMaxPassesPerStep && target - loop_ > 1) loop_ += (target - loop_) / 2 * 2;
        begin_pass();
    }
    if (loop_ > target) loop_ = target; // nested and played back across loops
    double local = last ? len : t - static_cast<double>(target) * len;
    // A backward pass mirrors the position: with length 2 and t = 2.5, local is 0.5 and the
    // playhead stands at 1.5.
    seek_pass(backward_pass() ? len - local : local);
    return last;
}

void Sequence::begin_pass() {
    if (loop_type_ == LoopType::Restart) {
        rewind_children();
        pass_pos_ = 0;
    }
    // Callbacks are re-armed only for forward passes, since moving back never fires them.
    if (!backward_pass())
        for (auto& item : items_) item.fired = false;
}

// Latest first, so where tweens share a property the earliest start value wins.
void Sequence::rewind_children() {
    for (std::size_t i = items_.size(); i-- > 0;) {
        Tween* c = items_[i].tween.get();
        if (c && !c->killed_ && c->started_) c->rewind();
    }
}

// Moves the playhead within one pass and seeks the children it affects. An equal position counts
// as forward, so items at 0 are reached by the first seek to 0.
void Sequence::seek_pass(double p) {
    std::uint32_t epoch = epoch_;
    bool forward = p >= pass_pos_;
    pass_pos_ = p;
    if (forward) {
        for (std::size_t i = 0; i < items_.size(); ++i) {
            Item& item = items_[i];
            if (p < item.at) break;
            if (!item.tween) {
                if (item.fired) continue;
                // Marked before the call, so a seek made from inside the callback does not fire it
                // a second time.
                item.fired = true;
                fire_callback(item.call);
                if (epoch != epoch_ || killed_) return;
                continue;
            }
            Tween* c = item.tween.get();
            if (c->killed_) continue;
            // An item at 2 lasting 1 s gets min(5 - 2, 1) = 1 when p is 5, and so lands exactly on
            // its end.
            double local = std::min(p - item.at, c->span());
            // Seeking a finished tween again would overwrite what a later item has since set on
            // the same property.
            if (c->complete_ && c->pos_ >= local) continue; // parked at its end
            c->seek(local);
            if (epoch != epoch_ || killed_) return;
        }
        return;
    }
    for (std::size_t i = items_.size(); i-- > 0;) {
        Tween* c = items_[i].tween.get();
        if (!c || c->killed_ || !c->started_) continue;
        // A position before the item's start clamps to 0, which puts the start value back;
        // unstarted children have none and were skipped above.
        double local = std::clamp(p - items_[i].at, 0.0, c->span());
        if (local == c->pos_) continue;
        c->seek(local);
        if (epoch != epoch_ || killed_) return;
    }
}

// started_ stays set, so a rewound sequence still takes no new items.
void Sequence::rewind() {
    rewind_children();
    for (auto& item : items_) item.fired = false;
    loop_ = 0;
    pass_pos_ = 0;
    pos_ = 0;
    complete_ = false;
}

void Sequence::jump_to_end() {
    if (!started_) {
        started_ = true;
        fit_length();
    }
    int loops = effective_loops();
    if (loops < 0) {
        // An endless sequence has no last pass, so it only finishes the current one. With delay 1,
        // length 2 and loop_ 3, pos_ becomes 1 + 4 * 2 = 9.
        seek_pass(backward_pass() ? 0 : duration_);
        pos_ = delay_ + (static_cast<double>(loop_) + 1) * duration_;
        return;
    }
    double total = static_cast<double>(duration_) * loops;
    move_to(total);
    pos_ = delay_ + total;
}

void Sequence::release() {
    // The list is moved out first, because releasing a child can run destructors that reach back
    // into this sequence.
    auto items = std::move(items_);
    items_.clear();
    for (auto& item : items) {
        if (!item.tween) continue;
        item.tween->killed_ = true;
        item.tween->target_tracked_ = false;
        item.tween->parent_ = nullptr;
        item.tween->release();
    }
    Tween::release();
}

TweenRef Sequence::copy_for(TweenManager& into, CloneMap& map, std::string& why) const {
    if (!kWorldCopy) return TweenAccess::refused(why);
    auto s = std::make_shared<Sequence>();
    for (auto& item : items_) {
        if (item.call) {
            why = TweenAccess::describe(*this, map) + " is a sequence with a callback of the game";
            return nullptr;
        }
        Item copy{item.at, nullptr, nullptr, item.fired};
        if (item.tween) {
            copy.tween = TweenAccess::copy(*item.tween, into, map, why);
            if (!copy.tween) return nullptr;
            // The parent is set directly, since accept refuses tweens once they have started. If a
            // later item cannot be copied, the destructor of s detaches the children already made.
            copy.tween->parent_ = s.get();
        }
        s->items_.push_back(std::move(copy));
    }
    s->last_at_ = last_at_;
    s->pass_pos_ = pass_pos_;
    s->loop_ = loop_;
    return s;
}

} // namespace lk
