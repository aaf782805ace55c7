/*
 * Passes saves to one writer thread through a map with at most one waiting job per name; a mutex
 * guards the state both sides share. Posting replaces a waiting job, merely counts a save whose
 * bytes are unchanged, or queues a new job. The writer takes a job out, writes it with the mutex
 * released, then records the outcome. wake_ signals the writer, idle_ signals a waiting flush.
 */
#include "platform/services/write_behind.h"

#include <utility>

namespace lk {

WriteBehind::WriteBehind(WriteFn write) : write_(std::move(write)), thread_([this] { run(); }) {}

WriteBehind::~WriteBehind() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    // stop_ overrides a hold, and run() returns only once the map is empty, so join() waits for
    // the remaining writes.
    wake_.notify_all();
    thread_.join();
}

void WriteBehind::post(const std::string& name, std::vector<std::uint8_t> bytes) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto waiting = waiting_.find(name);
        if (waiting != waiting_.end()) {
            // Latest wins: the older bytes never need to reach the disk.
            waiting->second.bytes = bytes;
            ++waiting->second.saves;
            last_[name] = std::move(bytes);
            return;
        }
        auto last = last_.find(name);
        if (last != last_.end() && last->second == bytes) {
            // run() reads busy_saves_ only after the write ends, so a save added here is counted
            // if that write succeeds.
            if (busy_ && busy_name_ == name) ++busy_saves_; // it stands or falls with that write
            else ++saved_;
            return;
        }
        last_[name] = bytes;
        waiting_[name] = Job{std::move(bytes), 1};
    }
    wake_.notify_all();
}

void WriteBehind::forget(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    last_.erase(name);
}

bool WriteBehind::pending(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_.count(name) != 0 || (busy_ && busy_name_ == name);
}

void WriteBehind::flush() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (waiting_.empty() && !busy_) return;
    // Lets the writer go on even while held_ is set; otherwise this wait would not end until the
    // hold was lifted.
    flushing_ = true;
    wake_.notify_all();
    idle_.wait(lock, [this] { return waiting_.empty() && !busy_; });
    flushing_ = false;
}

int WriteBehind::saved() {
    std::lock_guard<std::mutex> lock(mutex_);
    return saved_;
}

std::vector<std::string> WriteBehind::take_failures() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(failures_, {});
}

void WriteBehind::hold(bool held) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = held;
    }
    wake_.notify_all();
}

void WriteBehind::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stop_ || (!waiting_.empty() && (!held_ || flushing_)); });
        if (waiting_.empty()) return; // stopping, nothing left
        // Taking the job out lets a post made during the write queue a fresh one. Names go in map
        // order, not in order of posting.
        auto job = waiting_.extract(waiting_.begin());
        busy_ = true;
        busy_name_ = job.key();
        busy_saves_ = job.mapped().saves;
        lock.unlock();
        std::string error;
        const bool ok = write_(job.key(), job.mapped().bytes, &error);
        lock.lock();
        busy_ = false;
        if (ok) {
            saved_ += busy_saves_;
        } else {
            failures_.push_back(std::move(error));
            // The file does not hold these bytes: the same save must be tried again.
            auto last = last_.find(job.key());
            // A newer post may have changed the entry during the write; then it belongs to that
            // save and stays.
            if (last != last_.end() && last->second == job.mapped().bytes) last_.erase(last);
        }
        if (waiting_.empty()) idle_.notify_all();
    }
}

} // namespace lk
