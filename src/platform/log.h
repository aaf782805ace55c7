#pragma once
// The game's log: three levels, the game's own texts. The world keeps the
// lines (tests read them); a back end may also forward them as they come.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lk {

enum class LogLevel { Plain, Warning, Error };
const char* log_level_name(LogLevel level);

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    void info(std::string text) { write(LogLevel::Plain, std::move(text)); }
    void warning(std::string text) { write(LogLevel::Warning, std::move(text)); }
    void error(std::string text) { write(LogLevel::Error, std::move(text)); }
    void write(LogLevel level, std::string text);

    const std::vector<LogLine>& lines() const { return lines_; }
    void clear() { lines_.clear(); }
    // Keeps at most this many lines (oldest dropped); 0 keeps all.
    void set_limit(size_t limit) { limit_ = limit; }
    size_t dropped() const { return dropped_; }
    void set_sink(std::function<void(const LogLine&)> sink) { sink_ = std::move(sink); }

private:
    std::vector<LogLine> lines_;
    std::function<void(const LogLine&)> sink_;
    size_t limit_ = 0;
    size_t dropped_ = 0;
};

// Numbers and truth values as the game writes them in log text: up to seven
// significant digits, no exponent or trailing zeros; "True"/"False".
std::string fmt_num(double value);
std::string fmt_num(int value);
inline std::string fmt_num(float value) { return fmt_num(static_cast<double>(value)); }
inline const char* fmt_bool(bool b) { return b ? "True" : "False"; }

} // namespace lk
