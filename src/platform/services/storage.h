#pragma once
// The persistent data folder (saves, settings). Names are plain file names
// inside the folder so no caller can reach outside it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lk {

class Storage {
public:
    virtual ~Storage() = default;
    // Folder the files live in, ending with a separator.
    virtual std::string data_path() = 0;
    // True when `name` is a valid name of an existing regular file, or of a
    // save still on its way to the disk.
    virtual bool exists(const std::string& name) = 0;
    // Whole file, or nullopt with a reason in *error (error may be null). A
    // link is followed only to a file inside the folder.
    virtual std::optional<std::vector<std::uint8_t>> read(const std::string& name, std::string* error) = 0;
    // Like read, but a name that is a link is refused, wherever it leads.
    virtual std::optional<std::vector<std::uint8_t>> read_no_follow(const std::string& name,
                                                                    std::string* error) = 0;
    // Replaces the file so a crash leaves either the old or the new bytes, never a mix.
    virtual bool write_atomic(const std::string& name, const std::vector<std::uint8_t>& bytes,
                              std::string* error) = 0;
    // A new file only the owner can read (0600), written whole and synced. A
    // name already in use, even by a link, is never followed or replaced: it
    // fails with *taken set (taken may be null).
    virtual bool create_private(const std::string& name, const std::vector<std::uint8_t>& bytes,
                                std::string* error, bool* taken) = 0;
    // The game's save: replaces `name` like write_atomic, but may return
    // before the bytes are on disk (a storage with a writer thread writes them
    // there, the newest save of a name first). Bytes the file was last given
    // are not written again. False with the reason when the save failed at
    // once; failures found later come from take_save_failures.
    virtual bool save(const std::string& name, std::vector<std::uint8_t> bytes, std::string* error) = 0;
    // Returns once every save handed over is on disk or has failed. Reads
    // (read, read_no_follow) do this first.
    virtual void flush() = 0;
    // Reasons of saves that failed after save() returned, each given once.
    virtual std::vector<std::string> take_save_failures() = 0;
    // Saves so far (handed over, or already on disk with the same bytes) and
    // other successful writes; lets tests see that something was saved.
    virtual int write_count() = 0;
};

// No separators, no "..", no NUL, not empty: the only names storage accepts.
inline bool is_plain_file_name(std::string_view name) {
    if (name.empty() || name == ".") return false;
    if (name.find("..") != std::string_view::npos) return false;
    for (char c : name) {
        if (c == '/' || c == '\\' || c == '\0') return false;
    }
    return true;
}

} // namespace lk
