// Fuzz target: the address check in front of every URL the game opens or
// compares as an origin (see fuzz_checks.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string why = lk::fuzz::check_web_address({reinterpret_cast<const char*>(data), size});
    if (!why.empty()) std::fprintf(stderr, "web address: %s\n", why.c_str()), std::abort();
    return 0;
}
