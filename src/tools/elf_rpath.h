#pragma once
// The library search paths a 64-bit ELF program carries in its dynamic
// section: DT_RPATH and DT_RUNPATH (the loader ignores the first when the
// second is there).
#include <optional>
#include <string>
#include <string_view>

namespace lk::tools {

struct ElfSearchPaths {
    std::optional<std::string> rpath, runpath;
};

// Nullopt when `file` is no 64-bit little-endian ELF file with a dynamic
// section it can read.
std::optional<ElfSearchPaths> elf_search_paths(std::string_view file);

// The rpath a program needs to find a desktop export's lib/ beside itself.
inline constexpr std::string_view kExportRpath = "$ORIGIN/lib";

// Whether the program file carries kExportRpath as its DT_RPATH, and no
// DT_RUNPATH (which would hide it, and serves only the program's own
// dependencies). False with `error` when not.
bool finds_libraries_beside_itself(const std::string& program, std::string& error);

} // namespace lk::tools
