/*
 * Writes a set of files into a folder that must be new or empty. refuse_new_folder() is the check
 * alone, giving "" when the folder will do; write_new_folder() repeats it, makes the folder and
 * opens it. From there it works through directory descriptors, going down one path part at a time,
 * so a link in place of a subfolder is refused instead of followed. A failure partway leaves the
 * files already written.
 */
#include "tools/new_folder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lk::tools {

namespace fs = std::filesystem;

namespace {

// A descriptor closed when it goes.
class Fd {
public:
    // A negative number stands for no descriptor.
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    // The source is emptied so that the descriptor is closed once.
    Fd(Fd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    Fd& operator=(Fd&& o) noexcept {
        // The old descriptor passes to o and is closed when o goes. In write_new_folder() this is
        // how each parent folder gets closed on the way down.
        std::swap(fd_, o.fd_);
        return *this;
    }
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_;
};

std::string why() { return std::strerror(errno); }

// Counts the entries of an open folder other than "." and "..".
bool folder_empty(int fd) {
    // closedir closes the descriptor it was given, so it gets a copy and the caller's stays open.
    // The copy shares fd's read position, so an opened folder should be scanned just once, as both
    // callers do.
    int copy = ::dup(fd);
    // Failure counts as not empty, which makes the callers refuse.
    if (copy < 0) return false;
    DIR* d = ::fdopendir(copy);
    if (!d) {
        ::close(copy);
        return false;
    }
    bool empty = true;
    while (dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) empty = false;
    ::closedir(d);
    return empty;
}

// The folder as a descriptor, refusing a link in its place.
Fd open_folder(int at, const char* name) {
    // O_NOFOLLOW covers just the last part of a path, which is why subfolders are opened singly.
    // The descriptor is not passed on to programs started later.
    return Fd(::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Refusing empty parts also rules out "/a", "a//b" and "a/", which split into one.
bool plain_part(const std::string& part) { return !part.empty() && part != "." && part != ".."; }

bool write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take fewer bytes than asked, so the loop goes on from done. One interrupted
        // by a signal is retried, and a return of 0 counts as failure so the loop cannot spin.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::string refuse_new_folder(const std::string& dir) {
    if (dir.empty()) return "no folder given";
    struct stat st {};
    // lstat reports a link itself, not its target, so the link test below can work.
    if (::lstat(dir.c_str(), &st) != 0) {
        // A folder that does not exist yet is a good answer; write_new_folder() makes it.
        if (errno == ENOENT) return "";
        return dir + ": " + why();
    }
    if (S_ISLNK(st.st_mode)) return dir + " is a link; name the folder itself";
    if (!S_ISDIR(st.st_mode)) return dir + " exists and is not a folder";
    Fd fd = open_folder(AT_FDCWD, dir.c_str());
    if (!fd.ok()) return dir + ": " + why();
    if (!folder_empty(fd.get())) return dir + " is not empty; a new game goes into a new or empty folder";
    return "";
}

bool write_new_folder(const std::string& dir, const std::vector<StarterFile>& files, std::string& error) {
    if (std::string why_not = refuse_new_folder(dir); !why_not.empty()) {
        error = why_not;
        return false;
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        error = "cannot make " + dir + ": " + ec.message();
        return false;
    }
    Fd top = open_folder(AT_FDCWD, dir.c_str());
    if (!top.ok()) {
        error = dir + ": " + why();
        return false;
    }
    // Checked again through the descriptor the files are written under.
    if (!folder_empty(top.get())) {
        error = dir + " is not empty; a new game goes into a new or empty folder";
        return false;
    }
    for (const StarterFile& f : files) {
        std::vector<std::string> parts;
        // Splits at each slash: "img/a.png" gives "img" and "a.png". The list holds at least one
        // part, so parts.back() below is valid.
        for (std::size_t from = 0;;) {
            std::size_t slash = f.path.find('/', from);
            parts.push_back(f.path.substr(from, slash == std::string::npos ? std::string::npos : slash - from));
            if (slash == std::string::npos) break;
            from = slash + 1;
        }
        for (const auto& p : parts)
            if (!plain_part(p)) {
                error = "not a plain relative path: " + f.path;
                return false;
            }
        // A copy, so that at can move down the tree while top stays open for the next file.
        Fd at(::dup(top.get()));
        // Stops before the last part, which is the file's own name.
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            // An existing name is accepted, as an earlier file may have made the folder;
            // open_folder() then fails if it is no real folder.
            if (::mkdirat(at.get(), parts[i].c_str(), 0755) != 0 && errno != EEXIST) {
                error = "cannot make " + dir + "/" + parts[i] + ": " + why();
                return false;
            }
            Fd sub = open_folder(at.get(), parts[i].c_str());
            if (!sub.ok()) {
                error = dir + "/" + parts[i] + ": " + why();
                return false;
            }
            at = std::move(sub);
        }
        // O_EXCL makes an existing name fail rather than be overwritten, so a path listed twice in
        // files fails the second time.
        Fd out(::openat(at.get(), parts.back().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (!out.ok() || !write_all(out.get(), f.bytes)) {
            error = "cannot write " + dir + "/" + f.path + ": " + why();
            return false;
        }
    }
    return true;
}

} // namespace lk::tools
