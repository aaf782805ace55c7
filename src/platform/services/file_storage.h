#pragma once
// Storage in a real folder, shared by the headless and desktop back ends.
#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/services/storage.h"

namespace lk {

class FileStorage : public Storage {
public:
    static constexpr std::size_t default_max_read = 16u * 1024u * 1024u;

    // The folder is created (with parents) on the first write, not here.
    explicit FileStorage(std::string folder, std::size_t max_read_bytes = default_max_read);

    std::string data_path() override;
    bool exists(const std::string& name) override;
    std::optional<std::vector<std::uint8_t>> read(const std::string& name, std::string* error) override;
    std::optional<std::vector<std::uint8_t>> read_no_follow(const std::string& name, std::string* error) override;
    bool write_atomic(const std::string& name, const std::vector<std::uint8_t>& bytes,
                      std::string* error) override;
    bool create_private(const std::string& name, const std::vector<std::uint8_t>& bytes, std::string* error,
                        bool* taken) override;
    int write_count() override { return write_count_; }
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
    // For a copy of a game on a folder of its own: the counts of another
    // storage, as if this one had made its writes.
    void copy_counts(const FileStorage& from) {
        write_count_ = from.write_count_;
        temp_serial_ = from.temp_serial_;
        swept_ = from.swept_;
    }

private:
    std::string path_of(const std::string& name) const { return folder_ + name; }
    std::optional<std::vector<std::uint8_t>> read_path(const std::string& path, const std::string& name,
                                                       std::string* error);

    std::string folder_;  // always ends with '/'
    std::size_t max_read_;
    int write_count_ = 0;
    std::unique_ptr<std::map<std::string, std::vector<std::uint8_t>>> memory_;
    unsigned temp_serial_ = 0;
    std::set<std::string> swept_; // names whose leftover temporary files were removed
    void remove_stale_temps(const std::string& name);
};

// $XDG_DATA_HOME/latchkey/<app id>/, else $HOME/.local/share/latchkey/<app id>/.
// The app id is reduced to one safe folder name first.
std::string default_data_folder(const std::string& app_id);

} // namespace lk
