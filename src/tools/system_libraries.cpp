/*
 * Decides from a file name alone whether a shared library is left to the player's machine. The
 * name is cut down to its stem, which is compared with the patterns of each group in a constant
 * table, and the first match in whichever group settles it. The same table is handed out as a
 * span, so a listing of the groups and the decision rest on one source. Nothing here changes at
 * run time, so no order of calls matters.
 */
#include "tools/system_libraries.h"

#include <array>

namespace lk::tools {

namespace {

// The counts are written out, so a new name needs its count raised too. A count too high would
// leave empty patterns at the end, and an empty pattern matches an empty stem.
constexpr std::array<std::string_view, 9> kRuntime{
    "linux-vdso", "ld-linux*", "libc", "libm", "libpthread", "libdl", "librt", "libresolv", "libutil"};
constexpr std::array<std::string_view, 1> kZlib{"libz"};
// Not bundled: the graphics driver loaded into the process links the
// system's, and two copies of the C++ runtime in one process do not mix.
constexpr std::array<std::string_view, 2> kCxxRuntime{"libstdc++", "libgcc_s"};
constexpr std::array<std::string_view, 18> kX11{
    "libX11", "libX11-xcb", "libXau", "libXdmcp", "libxcb*", "libXext", "libXcursor", "libXfixes", "libXi",
    "libXrandr", "libXrender", "libXss", "libXinerama", "libXxf86vm", "libXcomposite", "libXdamage", "libbsd", "libmd"};
constexpr std::array<std::string_view, 7> kWayland{
    "libwayland-client", "libwayland-cursor", "libwayland-egl", "libwayland-server", "libxkbcommon", "libdecor-0",
    "libffi"};
constexpr std::array<std::string_view, 12> kGraphics{
    "libGL", "libGLX", "libGLdispatch", "libEGL", "libOpenGL", "libGLESv2", "libGLESv1_CM", "libGLES_CM",
    "libgbm", "libdrm", "libvulkan", "libexpat"};
constexpr std::array<std::string_view, 3> kSound{"libasound", "libpulse", "libpulse-simple"};
// libpulse's own part and what it needs (the session bus, the journal), and
// udev, which SDL opens to find input devices.
constexpr std::array<std::string_view, 11> kSession{
    "libpulsecommon-*", "libasyncns", "libdbus-1", "libsystemd", "libudev", "libcap", "libgcrypt", "libgpg-error",
    "liblz4", "liblzma", "libzstd"};

constexpr std::array<SystemLibraryGroup, 8> kGroups{{
    {"C runtime", "glibc, the base of every system: at least as new as the build machine's", kRuntime},
    {"zlib", "required by every Debian and Ubuntu system", kZlib},
    {"C++ runtime", "GCC's runtime, which the graphics driver in the same process shares; at least as new as the build machine's", kCxxRuntime},
    {"X11", "the display's client libraries", kX11},
    {"Wayland", "the display's client libraries", kWayland},
    {"OpenGL, Vulkan, DRM", "the graphics driver's libraries, which must be the machine's own", kGraphics},
    {"ALSA, PulseAudio", "the sound server's client libraries", kSound},
    {"session services", "what the sound client and SDL's device discovery bring: PulseAudio's core, D-Bus, systemd's journal and udev, and their compression", kSession},
}};

bool matches(std::string_view pattern, std::string_view stem) {
    // "ld-linux*" takes "ld-linux-x86-64". A stem shorter than the prefix compares unequal, as
    // substr stops at its end.
    if (!pattern.empty() && pattern.back() == '*') {
        pattern.remove_suffix(1);
        return stem.substr(0, pattern.size()) == pattern;
    }
    // Without a star the whole stem must agree: "libc" does not take "libcap", which needs its own
    // entry.
    return stem == pattern;
}

} // namespace

std::span<const SystemLibraryGroup> system_library_groups() { return kGroups; }

std::string_view library_stem(std::string_view soname) {
    if (auto slash = soname.rfind('/'); slash != std::string_view::npos) soname.remove_prefix(slash + 1);
    // "/usr/lib/libX11.so.6" gives "libX11"; a name without ".so" is kept whole, since find then
    // returns npos.
    return soname.substr(0, soname.find(".so"));
}

bool is_system_library(std::string_view soname) {
    std::string_view stem = library_stem(soname);
    for (const auto& g : kGroups)
        for (auto name : g.names)
            if (matches(name, stem)) return true;
    return false;
}

} // namespace lk::tools
