#pragma once
// Saves written on a thread of their own, so no frame waits for a disk.
// Only the newest bytes of a name matter: a save handed over while an older
// one of the same name still waits replaces it, and bytes the file was last
// given are not written again.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lk {

class WriteBehind {
public:
    // Runs on the writer thread; true when the bytes are on disk, else the reason in *error.
    using WriteFn = std::function<bool(const std::string& name, const std::vector<std::uint8_t>& bytes,
                                       std::string* error)>;

    explicit WriteBehind(WriteFn write);
    // Writes what still waits, then stops the thread.
    ~WriteBehind();
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    void post(const std::string& name, std::vector<std::uint8_t> bytes);
    // The file was written another way: the next post of `name` is written.
    void forget(const std::string& name);
    // A write of `name` waits or is under way.
    bool pending(const std::string& name);
    // Returns once nothing waits or is being written.
    void flush();
    // Saves that reached the disk, counting those a newer one replaced and
    // those whose bytes were there already.
    int saved();
    // Reasons of writes that failed, oldest first, each given once.
    std::vector<std::string> take_failures();
    // While held, writes wait (until the window's first frame is shown);
    // flush() and the end still write them.
    void hold(bool held);

private:
    struct Job {
        std::vector<std::uint8_t> bytes;
        int saves = 0; // the posts this write stands for
    };
    void run();

    WriteFn write_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::map<std::string, Job> waiting_;
    std::map<std::string, std::vector<std::uint8_t>> last_; // what each name was last given, unless it failed
    std::string busy_name_;                                 // being written, when busy_
    int busy_saves_ = 0;
    int saved_ = 0;
    std::vector<std::string> failures_;
    bool busy_ = false, stop_ = false, held_ = false, flushing_ = false;
    std::thread thread_; // last: starts once the rest is made
};

} // namespace lk
