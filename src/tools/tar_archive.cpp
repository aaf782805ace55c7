#include <filesystem>

#include "tools/desktop_export.h"
#include "tools/run_program.h"

namespace lk::tools {

namespace fs = std::filesystem;

namespace {

fs::path folder_path(const std::string& out) {
    fs::path p = fs::absolute(out).lexically_normal();
    if (!p.has_filename()) p = p.parent_path();
    return p;
}

} // namespace

std::string archive_path(const std::string& out) {
    fs::path p = folder_path(out);
    return (p.parent_path() / (p.filename().string() + ".tar.gz")).string();
}

// tar is on every system that could build this program; its gzip is the
// system's own.
bool write_tar_gz(const std::string& folder, const std::string& archive, std::string& error) {
    fs::path p = folder_path(folder);
    std::string ignored;
    return run_program({"tar", "-czf", archive, "-C", p.parent_path().string(), "--", p.filename().string()}, ignored,
                       error);
}

} // namespace lk::tools
