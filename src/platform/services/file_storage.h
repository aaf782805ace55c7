#pragma once
// Storage in a real folder, shared by the headless and desktop back ends.
#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/services/storage.h"

namespace lk {

class WriteBehind;

class FileStorage : public Storage {
public:
    static constexpr std::size_t default_max_read = 16u * 1024u * 1024u;

    // The folder is created (with parents) on the first write, not here.
    explicit FileStorage(std::string folder, std::size_t max_read_bytes = default_max_read);
    // Writes what saves still wait for, then stops the writer thread.
    ~FileStorage() override;
    FileStorage(const FileStorage&) = delete;
    FileStorage& operator=(const FileStorage&) = delete;

    // From now on save() hands its bytes to a writer thread of this storage
    // and returns at once; without it (the web build, which has no threads)
    // saves are written before save() returns.
    void start_writer();
    // While held, saves handed to the writer wait (until the window's first
    // frame is shown); flush() and the end still write them.
    void hold_writes(bool held);

    std::string data_path() override;
    bool exists(const std::string& name) override;
    std::optional<std::vector<std::uint8_t>> read(const std::string& name, std::string* error) override;
    std::optional<std::vector<std::uint8_t>> read_no_follow(const std::string& name, std::string* error) override;
    bool write_atomic(const std::string& name, const std::vector<std::uint8_t>& bytes,
                      std::string* error) override;
    bool create_private(const std::string& name, const std::vector<std::uint8_t>& bytes, std::string* error,
                        bool* taken) override;
    // Files kept in memory from now on, never on disk (a search's many
    // short-lived games); the folder is left alone.
    void keep_in_memory() {
        if (!memory_) memory_ = std::make_unique<std::map<std::string, std::vector<std::uint8_t>>>();
    }
    bool in_memory() const { return memory_ != nullptr; }
    // For a copy of a game: the files another storage keeps in memory.
    void copy_memory(const FileStorage& from) {
        if (from.memory_) memory_ = std::make_unique<std::map<std::string, std::vector<std::uint8_t>>>(*from.memory_);
    }
    bool save(const std::string& name, std::vector<std::uint8_t> bytes, std::string* error) override;
    void flush() override;
    std::vector<std::string> take_save_failures() override;
    // Waits for the writer first, so it counts the saves that reached the disk.
    int write_count() override;
    // Files actually written (a save with the bytes the file already holds is not).
    int disk_writes() const { return disk_writes_; }
    // For a copy of a game on a folder of its own: the counts of another
    // storage, as if this one had made its writes. Both are flushed first.
    void copy_counts(const FileStorage& from);

private:
    std::string path_of(const std::string& name) const { return folder_ + name; }
    std::optional<std::vector<std::uint8_t>> read_path(const std::string& path, const std::string& name,
                                                       std::string* error);
    std::optional<std::vector<std::uint8_t>> read_memory(const std::string& name, std::string* error) const;

    // The temporary file, fsync, rename and folder fsync; on the writer
    // thread for saves.
    bool write_now(const std::string& name, const std::vector<std::uint8_t>& bytes, std::string* error);
    void remove_stale_temps(const std::string& name);
    int saves_on_disk() const; // flushes the writer first

    std::string folder_;  // always ends with '/'
    std::size_t max_read_;
    std::unique_ptr<std::map<std::string, std::vector<std::uint8_t>>> memory_;
    std::atomic<int> write_count_{0};
    std::atomic<int> disk_writes_{0};
    mutable std::mutex disk_; // the writer thread and the caller's own writes take turns
    unsigned temp_serial_ = 0;
    std::set<std::string> swept_; // names whose leftover temporary files were removed
    std::map<std::string, std::vector<std::uint8_t>> last_saved_; // without a writer thread
    std::unique_ptr<WriteBehind> writer_; // last: it writes through the members above until it stops
};

// $XDG_DATA_HOME/latchkey/<app id>/, else $HOME/.local/share/latchkey/<app id>/.
// The app id is reduced to one safe folder name first.
std::string default_data_folder(const std::string& app_id);

} // namespace lk
