#include "platform/services/file_storage.h"

#include "platform/services/write_behind.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace lk {
namespace {

void set_error(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

std::string errno_text(const std::string& what, int err) {
    return what + ": " + std::strerror(err);
}

// Closes on every path out of a function; the explicit close() reports errors.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    int close() {
        int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
};

bool write_all(int fd, const std::uint8_t* data, std::size_t size, int* err) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            *err = errno;
            return false;
        }
        if (n == 0) {
            *err = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

int fsync_retry(int fd) {
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

bool ensure_folder(const std::string& folder, std::string* error) {
    std::error_code ec;
    std::filesystem::path path(folder);
    if (std::filesystem::is_directory(path, ec)) return true;
    std::filesystem::create_directories(path, ec);
    if (ec) {
        set_error(error, "cannot create data folder " + folder + ": " + ec.message());
        return false;
    }
    if (!std::filesystem::is_directory(path, ec)) {
        set_error(error, "data folder is not a folder: " + folder);
        return false;
    }
    return true;
}

// Makes the rename itself durable. Some file systems cannot sync a folder
// (EINVAL); the data is already synced there, so that is not a failure.
bool sync_folder(const std::string& folder, std::string* error) {
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.ok()) {
        set_error(error, errno_text("cannot open data folder to sync it", errno));
        return false;
    }
    if (fsync_retry(dir.get()) != 0 && errno != EINVAL) {
        set_error(error, errno_text("cannot sync data folder", errno));
        return false;
    }
    if (dir.close() != 0) {
        set_error(error, errno_text("cannot close data folder", errno));
        return false;
    }
    return true;
}

// The canonical form of `path`, or "" with errno set.
std::string real_path(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return {};
    std::string out = resolved;
    std::free(resolved);
    return out;
}

// Both canonical: `path` lies somewhere below `folder`.
bool lies_inside(const std::string& folder, const std::string& path) {
    const std::string base = folder.back() == '/' ? folder : folder + '/';
    return path.size() > base.size() && path.compare(0, base.size(), base) == 0;
}

std::string safe_folder_name(const std::string& app_id) {
    std::string out;
    for (char c : app_id) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '-' || c == '_';
        out += keep ? c : '_';
    }
    // ".." anywhere, or a name made only of dots, could climb out of the folder.
    for (std::size_t i = out.find(".."); i != std::string::npos; i = out.find("..", i)) {
        out[i] = '_';
        out[i + 1] = '_';
    }
    if (out.empty() || out == ".") out = "app";
    return out;
}

// Writes, syncs and closes a file just created at `path`; on a failure the
// file is removed and `error` says why.
bool fill_new_file(Fd& fd, const std::string& path, const std::vector<std::uint8_t>& bytes,
                   const std::string& name, std::string* error) {
    auto fail = [&](const std::string& what, int err) {
        if (fd.ok()) fd.close();
        ::unlink(path.c_str());
        set_error(error, errno_text(what + " " + name, err));
        return false;
    };
    int err = 0;
    if (!write_all(fd.get(), bytes.data(), bytes.size(), &err)) return fail("cannot write", err);
    if (fsync_retry(fd.get()) != 0) return fail("cannot sync", errno);
    if (fd.close() != 0) return fail("cannot close", errno);
    return true;
}

} // namespace

FileStorage::FileStorage(std::string folder, std::size_t max_read_bytes)
    : folder_(std::move(folder)), max_read_(max_read_bytes) {
    if (folder_.empty()) folder_ = "./";
    if (folder_.back() != '/') folder_ += '/';
}

FileStorage::~FileStorage() = default;

void FileStorage::start_writer() {
    if (writer_) return;
    writer_ = std::make_unique<WriteBehind>(
        [this](const std::string& name, const std::vector<std::uint8_t>& bytes, std::string* error) {
            return write_now(name, bytes, error);
        });
}

void FileStorage::hold_writes(bool held) {
    if (writer_) writer_->hold(held);
}

bool FileStorage::save(const std::string& name, std::vector<std::uint8_t> bytes, std::string* error) {
    if (!is_plain_file_name(name)) {
        set_error(error, "invalid file name: " + name);
        return false;
    }
    if (memory_) {
        (*memory_)[name] = std::move(bytes);
        ++write_count_;
        return true;
    }
    if (writer_) {
        writer_->post(name, std::move(bytes));
        return true;
    }
    auto last = last_saved_.find(name);
    if (last == last_saved_.end() || last->second != bytes) {
        if (!write_now(name, bytes, error)) {
            last_saved_.erase(name);
            return false;
        }
        last_saved_[name] = std::move(bytes);
    }
    ++write_count_;
    return true;
}

void FileStorage::flush() {
    if (writer_) writer_->flush();
}

std::vector<std::string> FileStorage::take_save_failures() {
    return writer_ ? writer_->take_failures() : std::vector<std::string>{};
}

int FileStorage::write_count() { return saves_on_disk(); }

int FileStorage::saves_on_disk() const {
    if (!writer_) return write_count_;
    writer_->flush();
    return write_count_ + writer_->saved();
}

void FileStorage::copy_counts(const FileStorage& from) {
    flush();
    write_count_ = from.saves_on_disk();
    std::lock_guard<std::mutex> lock(from.disk_);
    disk_writes_ = from.disk_writes_.load();
    temp_serial_ = from.temp_serial_;
    swept_ = from.swept_;
}

std::string FileStorage::data_path() { return folder_; }

bool FileStorage::exists(const std::string& name) {
    if (!is_plain_file_name(name)) return false;
    if (memory_) return memory_->count(name) != 0;
    // A save on its way will be there: asking need not wait for the disk
    // (starting a new game asks).
    struct stat st {};
    if (::stat(path_of(name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) return true;
    return writer_ && writer_->pending(name);
}

std::optional<std::vector<std::uint8_t>> FileStorage::read_memory(const std::string& name, std::string* error) const {
    auto it = memory_->find(name);
    if (it == memory_->end()) {
        set_error(error, "cannot open " + name + ": No such file or directory");
        return std::nullopt;
    }
    return it->second;
}

std::optional<std::vector<std::uint8_t>> FileStorage::read(const std::string& name, std::string* error) {
    if (!is_plain_file_name(name)) {
        set_error(error, "invalid file name: " + name);
        return std::nullopt;
    }
    if (memory_) return read_memory(name, error);
    flush();
    const std::string path = path_of(name);
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return read_path(path, name, error);
    // A link may point at another file of the folder, never out of it.
    const std::string target = real_path(path);
    if (target.empty()) {
        set_error(error, errno_text("cannot open " + name, errno));
        return std::nullopt;
    }
    const std::string base = real_path(folder_);
    if (base.empty() || !lies_inside(base, target)) {
        set_error(error, name + " is a link that leads out of the folder " + folder_);
        return std::nullopt;
    }
    return read_path(target, name, error);
}

std::optional<std::vector<std::uint8_t>> FileStorage::read_no_follow(const std::string& name, std::string* error) {
    if (!is_plain_file_name(name)) {
        set_error(error, "invalid file name: " + name);
        return std::nullopt;
    }
    if (memory_) return read_memory(name, error);
    flush();
    return read_path(path_of(name), name, error);
}

// The last part of `path` is opened only if it is not a link (read has
// resolved any it allows), so a link swapped in meanwhile is refused.
std::optional<std::vector<std::uint8_t>> FileStorage::read_path(const std::string& path, const std::string& name,
                                                                std::string* error) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.ok()) {
        if (errno == ELOOP || errno == EMLINK)
            set_error(error, name + " is a link, which is not followed here");
        else
            set_error(error, errno_text("cannot open " + name, errno));
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        set_error(error, errno_text("cannot stat " + name, errno));
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        set_error(error, "not a regular file: " + name);
        return std::nullopt;
    }
    if (static_cast<std::uint64_t>(st.st_size) > max_read_) {
        set_error(error, "file too large: " + name);
        return std::nullopt;
    }
    // Read until end of file rather than trusting the size: the file may change under us.
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[64 * 1024];
    while (true) {
        ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            set_error(error, errno_text("cannot read " + name, errno));
            return std::nullopt;
        }
        if (n == 0) break;
        if (bytes.size() + static_cast<std::size_t>(n) > max_read_) {
            set_error(error, "file too large: " + name);
            return std::nullopt;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return bytes;
}

bool FileStorage::write_atomic(const std::string& name, const std::vector<std::uint8_t>& bytes,
                               std::string* error) {
    flush(); // a save still waiting must not land over these bytes
    if (writer_) writer_->forget(name);
    last_saved_.erase(name);
    if (!write_now(name, bytes, error)) return false;
    ++write_count_;
    return true;
}

bool FileStorage::write_now(const std::string& name, const std::vector<std::uint8_t>& bytes, std::string* error) {
    if (!is_plain_file_name(name)) {
        set_error(error, "invalid file name: " + name);
        return false;
    }
    std::lock_guard<std::mutex> lock(disk_);
    if (memory_) {
        (*memory_)[name] = bytes; // the callers count it
        return true;
    }
    if (!ensure_folder(folder_, error)) return false;

    // Same folder as the target so the rename cannot cross file systems.
    std::string temp;
    int fd_value = -1;
    for (int attempt = 0; attempt < 8 && fd_value < 0; ++attempt) {
        temp = folder_ + "." + name + ".tmp-" + std::to_string(::getpid()) + "-" +
               std::to_string(++temp_serial_);
        fd_value = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd_value < 0 && errno != EEXIST) break;
    }
    if (fd_value < 0) {
        set_error(error, errno_text("cannot create temporary file for " + name, errno));
        return false;
    }
    Fd fd(fd_value);
    if (!fill_new_file(fd, temp, bytes, name, error)) return false;
    if (::rename(temp.c_str(), path_of(name).c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        set_error(error, errno_text("cannot replace " + name, err));
        return false;
    }

    // The new bytes are in place now, but a lost folder entry could still
    // bring the old ones back after a power cut: report it as a failure.
    if (!sync_folder(folder_, error)) return false;
    ++disk_writes_;
    if (swept_.insert(name).second) remove_stale_temps(name);
    return true;
}

bool FileStorage::create_private(const std::string& name, const std::vector<std::uint8_t>& bytes,
                                 std::string* error, bool* taken) {
    if (taken) *taken = false;
    if (!is_plain_file_name(name)) {
        set_error(error, "invalid file name: " + name);
        return false;
    }
    std::lock_guard<std::mutex> lock(disk_);
    if (memory_) {
        if (memory_->count(name)) {
            if (taken) *taken = true;
            set_error(error, "cannot create " + name + ": File exists");
            return false;
        }
        (*memory_)[name] = bytes;
        ++write_count_;
        return true;
    }
    if (!ensure_folder(folder_, error)) return false;
    // O_EXCL fails on any existing name, a dangling link included, so nothing
    // is followed or replaced.
    const std::string path = path_of(name);
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.ok()) {
        const int err = errno;
        if (taken) *taken = err == EEXIST;
        set_error(error, errno_text("cannot create " + name, err));
        return false;
    }
    if (!fill_new_file(fd, path, bytes, name, error)) return false;
    if (!sync_folder(folder_, error)) return false;
    ++write_count_;
    ++disk_writes_;
    return true;
}

// A process killed between creating its temporary file and the rename leaves
// the file behind. Remove those of processes that no longer run; a live
// writer's file (another copy of the game) is left alone.
void FileStorage::remove_stale_temps(const std::string& name) {
    const std::string prefix = "." + name + ".tmp-";
    std::error_code ec;
    std::filesystem::directory_iterator it(folder_.empty() ? "." : folder_, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::string file = it->path().filename().string();
        if (file.compare(0, prefix.size(), prefix) != 0) continue;
        long pid = std::strtol(file.c_str() + prefix.size(), nullptr, 10);
        if (pid <= 0 || pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code rm;
        std::filesystem::remove(it->path(), rm);
    }
}

std::string default_data_folder(const std::string& app_id) {
    std::string leaf = "latchkey/" + safe_folder_name(app_id) + "/";
    // XDG says a relative value is invalid and must be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        std::string base = xdg;
        if (base.back() != '/') base += '/';
        return base + leaf;
    }
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') {
        std::string base = home;
        if (base.back() != '/') base += '/';
        return base + ".local/share/" + leaf;
    }
    // No home at all (some service accounts): keep saves next to the game.
    return leaf;
}

} // namespace lk
