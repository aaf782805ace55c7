#pragma once
// A library opened when first needed (dlopen) rather than linked: what it
// and its own dependencies cost at start is paid by the runs that use it.
#include <string>

namespace lk {

class LibrarySymbols {
public:
    // Opens `soname` once; false with the reason in error().
    bool open(const char* soname);
    // Looks `name` up into a typed function pointer; false (and error()) when missing.
    template <class Fn>
    bool find(const char* name, Fn& out) {
        out = reinterpret_cast<Fn>(lookup(name));
        return out != nullptr;
    }
    const std::string& error() const { return error_; }

private:
    void* lookup(const char* name);
    void* handle_ = nullptr; // never closed: callbacks and exit handlers may point into it
    std::string soname_, error_;
};

} // namespace lk
