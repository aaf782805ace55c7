/*
 * Reads the library search paths straight from the bytes of an ELF file and checks a program's
 * against the one an export needs. elf_search_paths() goes from the file header to the program
 * headers, from there to the dynamic section, and from its entries to the string table. Reads of
 * file structures go through read_at(), which refuses those that pass the end of the file.
 */
#include "tools/elf_rpath.h"

#include <cstring>
#include <vector>

#include <elf.h>

#include "engine/file_read.h"

namespace lk::tools {

namespace {

// Subtracting from the size, rather than adding to the offset, keeps a huge offset from wrapping
// round. memcpy is used because the bytes need not be aligned for T.
template <class T>
bool read_at(std::string_view file, std::uint64_t offset, T& out) {
    if (offset > file.size() || file.size() - offset < sizeof(T)) return false;
    std::memcpy(&out, file.data() + offset, sizeof(T));
    return true;
}

} // namespace

std::optional<ElfSearchPaths> elf_search_paths(std::string_view file) {
    Elf64_Ehdr eh;
    // The structs are copied in as they lie, so class and byte order must match them, and the
    // header size must equal the step of the loop below.
    if (!read_at(file, 0, eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
        eh.e_ident[EI_DATA] != ELFDATA2LSB || eh.e_phentsize != sizeof(Elf64_Phdr))
        return std::nullopt;
    std::vector<Elf64_Phdr> loads;
    std::optional<Elf64_Phdr> dynamic;
    for (unsigned i = 0; i < eh.e_phnum; ++i) {
        Elf64_Phdr ph;
        if (!read_at(file, eh.e_phoff + std::uint64_t{i} * sizeof ph, ph)) return std::nullopt;
        if (ph.p_type == PT_LOAD) loads.push_back(ph);
        if (ph.p_type == PT_DYNAMIC) dynamic = ph;
    }
    if (!dynamic) return std::nullopt;
    // The string table is named by its address in memory; the file offset is
    // found through the segment that loads it.
    auto offset_of = [&](std::uint64_t addr) -> std::optional<std::uint64_t> {
        // A segment at address 0x2000, file offset 0x1000, turns 0x2100 into 0x1100. The bound is
        // p_filesz, as memory beyond it has no bytes in the file.
        for (const auto& ph : loads)
            if (addr >= ph.p_vaddr && addr - ph.p_vaddr < ph.p_filesz) return ph.p_offset + (addr - ph.p_vaddr);
        return std::nullopt;
    };
    std::optional<std::uint64_t> strtab, rpath, runpath;
    for (std::uint64_t at = dynamic->p_offset; at + sizeof(Elf64_Dyn) <= dynamic->p_offset + dynamic->p_filesz;
         at += sizeof(Elf64_Dyn)) {
        Elf64_Dyn d;
        if (!read_at(file, at, d) || d.d_tag == DT_NULL) break;
        // This entry holds an address, while the two below hold offsets into the string table. The
        // entries may come in any order, so the strings are read after the loop.
        if (d.d_tag == DT_STRTAB) strtab = offset_of(d.d_un.d_ptr);
        if (d.d_tag == DT_RPATH) rpath = d.d_un.d_val;
        if (d.d_tag == DT_RUNPATH) runpath = d.d_un.d_val;
    }
    ElfSearchPaths out;
    auto text = [&](std::optional<std::uint64_t> index, std::optional<std::string>& into) {
        // A tag that is absent is fine and leaves its field empty. A tag whose string cannot be
        // located fails the whole read, which keeps "no rpath" apart from "unreadable".
        if (!index) return true;
        if (!strtab || *strtab + *index >= file.size()) return false;
        std::string_view s = file.substr(*strtab + *index);
        into = std::string(s.substr(0, s.find('\0')));
        return true;
    };
    if (!text(rpath, out.rpath) || !text(runpath, out.runpath)) return std::nullopt;
    return out;
}

bool finds_libraries_beside_itself(const std::string& program, std::string& error) {
    std::string bytes;
    // Reads at most 1 GiB (1 << 30 bytes).
    if (read_file(program, bytes, std::size_t{1} << 30) != FileRead::Ok) {
        error = "cannot read the program " + program;
        return false;
    }
    auto paths = elf_search_paths(bytes);
    // The whole string must match: "$ORIGIN/lib:/opt" is refused, and so is a program with no
    // rpath.
    if (!paths || paths->rpath != kExportRpath || paths->runpath) {
        error = "the program " + program + " was built without the rpath " + std::string(kExportRpath) +
                " (CMakeLists.txt sets it)";
        return false;
    }
    return true;
}

} // namespace lk::tools
