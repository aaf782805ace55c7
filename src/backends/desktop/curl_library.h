#pragma once
// libcurl, opened at the first request rather than linked: it and the TLS,
// protocol and name-service libraries it brings are a quarter of what the
// program would load at start, and most runs never ask the network.
#include <string>

#include <curl/curl.h>

namespace lk {

// The soname opened, and what an export bundles for it (tools/linked_libraries).
inline constexpr const char* kCurlSoname = "libcurl.so.4";

class CurlLibrary {
public:
    CurlLibrary() = default;
    // curl_global_cleanup when it was started; the library stays loaded
    // (its TLS library may keep exit handlers into it).
    ~CurlLibrary();
    CurlLibrary(const CurlLibrary&) = delete;
    CurlLibrary& operator=(const CurlLibrary&) = delete;

    // Opens the library and starts it once; false with the reason, the same
    // each later call.
    bool load(std::string& error);

    CURL* (*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_perform)(CURL*) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;

private:
    bool tried_ = false, ok_ = false;
    std::string error_;
    void (*global_cleanup_)() = nullptr;
};

} // namespace lk
