// Fuzz target: the scene loader and the scene checker (see fuzz_checks.h).
// Files the scene names are looked up in fuzz/assets.
#include <cstdio>
#include <cstdlib>

#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string why = lk::fuzz::check_scene_loader({reinterpret_cast<const char*>(data), size}, LK_FUZZ_ASSETS);
    if (!why.empty()) std::fprintf(stderr, "scene loader: %s\n", why.c_str()), std::abort();
    return 0;
}
