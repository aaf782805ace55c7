/*
 * Compresses a whole string with zlib in one pass; gzip_bytes() is deflate_bytes() with fixed
 * settings.
 */
#include "tools/gzip_bytes.h"

#include <zlib.h>

#include <stdexcept>

namespace lk::tools {

std::string deflate_bytes(const std::string& in, int window_bits, int mem_level) {
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, window_bits, mem_level, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflate");
    // deflateBound gives the largest size the result can have, so one Z_FINISH call is enough and
    // the string is cut to total_out afterwards.
    std::string out(deflateBound(&z, static_cast<uLong>(in.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int r = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    // Freed before the result is tested, so the throw below leaks nothing.
    deflateEnd(&z);
    if (r != Z_STREAM_END) throw std::runtime_error("deflate");
    return out;
}

// Window bits 15 + 16: a gzip header and trailer around the deflate stream.
std::string gzip_bytes(const std::string& in) { return deflate_bytes(in, 15 + 16, 8); }

} // namespace lk::tools
