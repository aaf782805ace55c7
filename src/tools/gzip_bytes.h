#pragma once
// A gzip member of the given bytes, the same for the same bytes: zlib's own
// header (no name, time 0), level 9, memory level 8, the default strategy.
// The web build's staging script writes the same bytes with Python's zlib
// (src/backends/web/stage_scenes.py), so a test can compare the two.
#include <string>

namespace lk::tools {

std::string gzip_bytes(const std::string& in);

// Level 9 deflate with zlib's window bits (negative: raw, no header) and
// memory level: the one deflate the tools' archives and packages share.
std::string deflate_bytes(const std::string& in, int window_bits, int mem_level);

} // namespace lk::tools
