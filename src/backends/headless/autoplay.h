#pragma once
// Autoplay scripts: one command a line, run on the headless back end in
// fixed 1/60 s frames. Commands drive input and the simulated platform;
// `expect` lines check what the game did.
#include <functional>
#include <string>
#include <vector>

#include "backends/headless/autoplay_lines.h"

namespace lk {

class HeadlessGame;

struct ScriptLine {
    int number = 0;
    std::string text;                 // the command without its comment
    std::vector<std::string> words;   // quoted words unquoted
};

// Splits a script into commands; false with a message on a malformed line.
bool parse_script(const std::string& text, std::vector<ScriptLine>& out, std::string& error);
// Reads and splits a script file; the error names the file.
bool load_script(const std::string& path, std::vector<ScriptLine>& out, std::string& error);

struct AutoplayResult {
    bool ok = true;
    int line = 0;
    std::string message; // "line 12: expect state current_bg 2: found 1"
};

class Autoplay {
public:
    // `folder` is where `http` answer files are looked up (the script's folder).
    Autoplay(HeadlessGame& game, std::string folder);

    AutoplayResult run(const std::vector<ScriptLine>& lines);
    // Each log line the game writes while the script runs.
    void on_log(std::function<void(const std::string&)> fn) { echo_ = std::move(fn); }

private:
    bool exec(const ScriptLine& line, std::string& failure);
    bool expect(const ScriptLine& line, std::string& failure);
    void frames(int n);
    void flush_log();

    HeadlessGame& game_;
    std::string folder_;
    std::function<void(const std::string&)> echo_;
    size_t echoed_ = 0;
    ScriptCursors at_;
};

} // namespace lk
