#pragma once
// A zip archive written in memory: each file deflated (zlib) when that makes
// it smaller, else stored, with a fixed date so that the same files give the
// same archive.
#include <string>
#include <vector>

namespace lk::tools {

struct ZipEntry {
    std::string name;  // a path inside the archive, "/"-separated
    std::string bytes;
};

// The archive's bytes. Names must be unique; folders are implied by them.
std::string zip_archive(const std::vector<ZipEntry>& entries);

} // namespace lk::tools
