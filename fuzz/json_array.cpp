// Fuzz target: JsonHelper::GetArray, the reader of fetched JSON bodies (see
// fuzz_checks.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string why = lk::fuzz::check_json_array({reinterpret_cast<const char*>(data), size});
    if (!why.empty()) std::fprintf(stderr, "json array: %s\n", why.c_str()), std::abort();
    return 0;
}
