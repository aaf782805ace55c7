#pragma once
// Results that the platform produces off the game's thread (http answers,
// kit events, web view messages) are posted here and run on the game's
// thread during the frame's completion step.
#include <functional>
#include <mutex>
#include <vector>

namespace lk {

class CompletionQueue {
public:
    void post(std::function<void()> fn) {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.push_back(std::move(fn));
    }

    // Runs what was posted before the call; work posted while draining waits
    // for the next frame so one completion cannot starve the frame.
    void drain() {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            batch.swap(pending_);
        }
        for (auto& fn : batch) fn();
    }

    bool empty() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return pending_.empty();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
};

} // namespace lk
