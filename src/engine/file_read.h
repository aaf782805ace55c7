#pragma once
// Whole-file and file-head reads through C stdio. The engine reads files only
// to load a scene; iostreams would bring the standard library's stream and
// locale code into every build (a tenth of the web module) for that.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

namespace lk {

enum class FileRead { Ok, Missing, TooLarge, Failed };

// Reads at most `limit` bytes from the start of the file into `out`. With
// `whole`, a file longer than `limit` is TooLarge and `out` is left empty.
inline FileRead read_file(const std::string& path, std::string& out, std::size_t limit, bool whole = true) {
    out.clear();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return FileRead::Missing;
    char buffer[1 << 14];
    while (out.size() < limit || whole) {
        std::size_t want = whole ? sizeof buffer : std::min(sizeof buffer, limit - out.size());
        std::size_t n = std::fread(buffer, 1, want, file.get());
        if (n == 0) break;
        if (whole && out.size() + n > limit) {
            out.clear();
            return FileRead::TooLarge;
        }
        out.append(buffer, n);
    }
    if (std::ferror(file.get())) {
        out.clear();
        return FileRead::Failed;
    }
    return FileRead::Ok;
}

} // namespace lk
