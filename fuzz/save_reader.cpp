// Fuzz target: the save file reader (see fuzz_checks.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string why = lk::fuzz::check_save_reader({data, size});
    if (!why.empty()) std::fprintf(stderr, "save reader: %s\n", why.c_str()), std::abort();
    return 0;
}
