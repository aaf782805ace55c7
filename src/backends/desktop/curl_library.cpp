/*
 * Opens libcurl by soname at run time and fills the function pointers that callers use in place of
 * linked symbols. The first load settles the outcome: its result and message are kept for later
 * calls, so a failure is not tried again.
 */
#include "backends/desktop/curl_library.h"

#include <dlfcn.h>

namespace lk {

namespace {

template <class Fn>
bool find(void* lib, const char* name, Fn& out, std::string& error) {
    out = reinterpret_cast<Fn>(dlsym(lib, name));
    if (!out) {
        error = kCurlSoname;
        error += " has no ";
        error += name;
    }
    return out != nullptr;
}

} // namespace

// A failed start can leave global_cleanup_ found, so ok_ is asked as well.
CurlLibrary::~CurlLibrary() {
    if (ok_ && global_cleanup_) global_cleanup_();
}

bool CurlLibrary::load(std::string& error) {
    if (tried_) {
        error = error_;
        return ok_;
    }
    tried_ = true;
    void* lib = dlopen(kCurlSoname, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char* why = dlerror();
        error_ = "cannot load ";
        error_ += kCurlSoname;
        if (why) {
            error_ += ": ";
            error_ += why;
        }
        error = error_;
        return false;
    }
    CURLcode (*global_init)(long) = nullptr;
    // The chain stops at the first symbol not found, so error_ names that one and global_init is
    // called only when all were found.
    ok_ = find(lib, "curl_global_init", global_init, error_) && find(lib, "curl_global_cleanup", global_cleanup_, error_) &&
          find(lib, "curl_easy_init", easy_init, error_) && find(lib, "curl_easy_setopt", easy_setopt, error_) &&
          find(lib, "curl_easy_perform", easy_perform, error_) && find(lib, "curl_easy_getinfo", easy_getinfo, error_) &&
          find(lib, "curl_easy_cleanup", easy_cleanup, error_) && find(lib, "curl_easy_strerror", easy_strerror, error_);
    if (ok_ && global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        ok_ = false;
        error_ = "cannot start ";
        error_ += kCurlSoname;
    }
    error = error_;
    return ok_;
}

} // namespace lk
