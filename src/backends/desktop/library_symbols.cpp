/*
 * Wraps dlopen and dlsym, keeping a readable reason for failure.
 */
#include "backends/desktop/library_symbols.h"

#include <dlfcn.h>

namespace lk {

bool LibrarySymbols::open(const char* soname) {
    soname_ = soname;
    handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        error_ = "cannot load ";
        error_ += soname;
        if (why) {
            error_ += ": ";
            error_ += why;
        }
    }
    return handle_ != nullptr;
}

void* LibrarySymbols::lookup(const char* name) {
    void* p = handle_ ? dlsym(handle_, name) : nullptr;
    // Only the first reason is kept: a lookup after a failed open still reports why the library
    // did not load.
    if (!p && error_.empty()) error_ = soname_ + " has no " + name;
    return p;
}

} // namespace lk
