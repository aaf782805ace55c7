#pragma once
// The shared libraries a desktop export leaves to the player's machine: the
// C and C++ runtimes and the client libraries of the display, the graphics
// driver and the sound server, which every Debian and Ubuntu desktop has and
// which must match that machine's own services. Every other library the
// program links is bundled (docs/publishing.md has the same table).
#include <span>
#include <string_view>

namespace lk::tools {

struct SystemLibraryGroup {
    std::string_view group;
    std::string_view why;
    // Names before ".so"; a trailing '*' takes any ending ("libxcb*": libxcb, libxcb-shm).
    std::span<const std::string_view> names;
};

std::span<const SystemLibraryGroup> system_library_groups();

// The name's part before ".so" ("libSDL2-2.0" of "libSDL2-2.0.so.0").
std::string_view library_stem(std::string_view soname);

// Whether a library (by file name, "libX11.so.6") is left to the system.
bool is_system_library(std::string_view soname);

} // namespace lk::tools
