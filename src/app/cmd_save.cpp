/*
 * Turns a save file into JSON on stdout, or JSON from stdin into a save file. Both directions pass
 * through SaveData: showing decodes the bytes and dumps them, while writing parses and converts
 * the whole input before it touches the storage, so bad input leaves the old file alone. The path
 * is split into folder and name first, and each failing step ends in the same one-line report with
 * exit code 1.
 */
#include "app/cmd_save.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include <nlohmann/json.hpp>

#include "app/cli_spec.h"
#include "core/nrbf_reader.h"
#include "core/nrbf_writer.h"
#include "core/save_json.h"
#include "platform/services/file_storage.h"

namespace lk::cli {
namespace {

// FileStorage takes a folder and a plain name; it keeps the temporary file
// beside the target, so the final rename stays on one file system.
struct Place {
    std::string folder;
    std::string name;
};

// Cuts at the last separator: "saves/a.dat" gives folder "saves" and name "a.dat", and a bare
// "a.dat" gets the folder ".". error is set only when nullopt is returned.
std::optional<Place> split(const std::string& file, std::string& error) {
    std::filesystem::path p(file);
    Place place{p.parent_path().string(), p.filename().string()};
    if (place.folder.empty()) place.folder = std::string(".");
    if (!is_plain_file_name(place.name)) {
        error = std::string("not a file name");
        return std::nullopt;
    }
    return place;
}

int fail(const std::string& file, const std::string& error) {
    std::fprintf(stderr, "latchkey save: %s: %s\n", file.c_str(), error.c_str());
    return 1;
}

int show(const std::string& file) {
    std::string error;
    // The file named on the command line is the one meant, even through a link.
    std::error_code ec;
    // canonical() fails for a path that does not exist; the path then goes on as typed and the
    // steps below report the error.
    const std::filesystem::path real = std::filesystem::canonical(file, ec);
    auto place = split(ec ? file : real.string(), error);
    if (!place) return fail(file, error);
    // One byte over the limit lets the decoder give its own message.
    FileStorage storage(place->folder, max_save_bytes + 1);
    auto bytes = storage.read(place->name, &error);
    if (!bytes) return fail(file, error);
    SaveData save;
    if (!decode_save(*bytes, save, error)) return fail(file, error);
    std::printf("%s\n", save_to_json(save).dump(2).c_str());
    // stdout is buffered, so a full disk may show only at this flush, and the exit code has to
    // tell.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

bool read_stdin(std::string& text, std::string& error) {
    constexpr std::size_t kMaxInput = 16u * 1024u * 1024u;
    char chunk[64 * 1024];
    while (std::size_t n = std::fread(chunk, 1, sizeof chunk, stdin)) {
        // Tested before the append, so text never passes the limit: 16,777,216 bytes are accepted,
        // one more is not.
        if (text.size() + n > kMaxInput) {
            error = "standard input is larger than 16 MiB";
            return false;
        }
        text.append(chunk, n);
    }
    // fread returns 0 at the end of input and on an error alike; without this test a broken read
    // would pass for a complete document.
    if (std::ferror(stdin)) {
        error = "cannot read standard input";
        return false;
    }
    return true;
}

int write(const std::string& file) {
    std::string error;
    // Split before stdin is read, so a bad name fails without waiting for input.
    auto place = split(file, error);
    if (!place) return fail(file, error);
    std::string text;
    if (!read_stdin(text, error)) return fail(file, error);
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        return fail(file, std::string("the JSON on stdin is invalid: ") + e.what());
    }
    SaveData save;
    if (!save_from_json(j, save, error)) return fail(file, error);
    FileStorage storage(place->folder);
    if (!storage.write_atomic(place->name, encode_save(save), &error)) return fail(file, error);
    return 0;
}

} // namespace

int cmd_save(const std::vector<std::string>& args) {
    const CommandSpec& spec = *find_command("save");
    ParsedArgs parsed;
    // A negative result means go on; anything else is the exit code. The bounds 2, 2 ask for two
    // operands, which the pos[0] and pos[1] below rely on.
    if (int rc = parse_command(spec, args, parsed, 2, 2); rc >= 0) return rc;
    const auto& pos = parsed.positional;
    if (pos[0] == "show") return show(pos[1]);
    if (pos[0] == "write") return write(pos[1]);
    return usage_error(spec, "the first operand is show or write, not \"" + pos[0] + "\"");
}

} // namespace lk::cli
