#pragma once
// The shared libraries a program loads, as `ldd` lists them.
#include <string>
#include <string_view>
#include <vector>

namespace lk::tools {

struct LinkedLibrary {
    std::string name; // "libSDL2-2.0.so.0"
    std::string path; // where it was found; "" for the kernel's vdso or one not found
    bool found = true;
};

// Reads `ldd`'s output: "NAME => PATH (ADDR)", "PATH (ADDR)", "NAME (ADDR)",
// "NAME => not found"; other lines ("statically linked") are left out.
std::vector<LinkedLibrary> parse_ldd(std::string_view text);

// Runs `ldd` on the program. False with `error` when it cannot run or fails.
bool linked_libraries(const std::string& program, std::vector<LinkedLibrary>& out, std::string& error);

// Where the dynamic loader finds `soname` for this process, as a dlopen by
// the program would; "" with `error` when it does not.
std::string library_path(const std::string& soname, std::string& error);

// What an export copies into lib/: the libraries `ldd` lists for the
// program, and each of `opened_later` (sonames the program dlopens) with
// what `ldd` lists for it, outside the system set (system_libraries.h),
// each once. False with `error` when one of them is not found.
bool libraries_to_bundle(const std::string& program, const std::vector<std::string>& opened_later,
                         std::vector<LinkedLibrary>& out, std::string& error);

} // namespace lk::tools
