/*
 * Builds a whole zip archive in one string. Each entry is written as a local header followed by
 * its data, while a matching central header is collected in a second string. That directory is
 * appended after the last entry, and the end record then says where it starts and how long it is.
 * An empty entry list still gives a valid archive that holds just the end record.
 */
#include "tools/zip_writer.h"

#include "tools/gzip_bytes.h"

#include <zlib.h>

#include <cstdint>
#include <stdexcept>

namespace lk::tools {

namespace {

// Zip fields are little-endian, so the low byte goes first whatever the host's byte order; le32
// builds on this, writing 0x04034b50 as 50 4b 03 04.
void le16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
}

void le32(std::string& out, std::uint32_t v) {
    le16(out, v & 0xffff);
    le16(out, v >> 16);
}

// Raw deflate (no zlib header), as a zip entry holds it.
std::string deflate_raw(const std::string& in) { return deflate_bytes(in, -15, 9); }

constexpr std::uint32_t kDosDate = (0 << 9) | (1 << 5) | 1; // 1980-01-01, the format's first day
// Flag bit 11 tells readers that the entry names are UTF-8.
constexpr std::uint32_t kUtf8Names = 1u << 11;

} // namespace

std::string zip_archive(const std::vector<ZipEntry>& entries) {
    std::string out, directory;
    for (const auto& e : entries) {
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(e.bytes.data()), static_cast<uInt>(e.bytes.size())));
        std::string packed = deflate_raw(e.bytes);
        // Equal size counts as no gain. An empty file is stored too, since even its deflate stream
        // takes some bytes.
        const bool stored = packed.size() >= e.bytes.size();
        if (stored) packed = e.bytes;
        // Taken before the local header is written, because the directory must point at that
        // header's first byte.
        const auto offset = static_cast<std::uint32_t>(out.size());
        // One lambda writes both headers, so the fields they share cannot disagree.
        auto header = [&](std::string& h, bool central) {
            le32(h, central ? 0x02014b50 : 0x04034b50);
            if (central) le16(h, 20); // made by: version 2.0
            le16(h, 20);              // needed to extract
            le16(h, kUtf8Names);
            le16(h, stored ? 0 : 8);
            le16(h, 0); // time
            le16(h, kDosDate);
            le32(h, crc);
            le32(h, static_cast<std::uint32_t>(packed.size()));
            le32(h, static_cast<std::uint32_t>(e.bytes.size()));
            le16(h, static_cast<std::uint32_t>(e.name.size()));
            le16(h, 0); // extra field
            if (central) {
                le16(h, 0); // comment
                le16(h, 0); // disk
                le16(h, 0); // internal attributes
                le32(h, 0644u << 16); // a plain file, rw-r--r--
                le32(h, offset);
            }
            h += e.name;
        };
        // Sizes and offsets are 32-bit fields and the entry count is a 16-bit one. The test runs
        // before the entry is appended: 65535 entries pass, 65536 throw.
        if (out.size() + packed.size() > 0xffffffffu - 0x10000 || entries.size() > 0xffff)
            throw std::runtime_error("the game is too large for a zip file without its 64-bit extension");
        header(out, false);
        out += packed;
        header(directory, true);
    }
    const auto start = static_cast<std::uint32_t>(out.size());
    out += directory;
    le32(out, 0x06054b50);
    le16(out, 0);
    le16(out, 0);
    // The count appears twice, for this disk and for the whole archive, which are the same with a
    // single disk.
    le16(out, static_cast<std::uint32_t>(entries.size()));
    le16(out, static_cast<std::uint32_t>(entries.size()));
    le32(out, static_cast<std::uint32_t>(directory.size()));
    le32(out, start);
    le16(out, 0);
    return out;
}

} // namespace lk::tools
