/*
 * Hands each log line to an optional sink, then keeps it in a bounded store that sheds its older
 * part when full and counts what went. Numbers become short text with about seven significant
 * digits and no trailing zeros.
 */
#include "platform/log.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace lk {

const char* log_level_name(LogLevel level) {
    switch (level) {
    case LogLevel::Plain: return "log";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "log";
}

void Log::write(LogLevel level, std::string text) {
    LogLine line{level, std::move(text)};
    if (sink_) sink_(line);
    // A limit of 0 turns trimming off. With a limit of 100, a full store loses 51 lines and holds
    // 50 once this one is added.
    if (limit_ && lines_.size() >= limit_) {
        // Drop the older half at once so trimming stays cheap.
        size_t drop = lines_.size() / 2 + 1;
        lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(drop));
        dropped_ += drop;
    }
    lines_.push_back(std::move(line));
}

std::string fmt_num(int value) { return std::to_string(value); }

std::string fmt_num(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return "0";
    char buf[64];
    double mag = std::fabs(value);
    if (mag >= 1e15 || mag < 1e-5) {
        std::snprintf(buf, sizeof buf, "%.7G", value);
        return buf;
    }
    int int_digits = mag >= 1 ? static_cast<int>(std::floor(std::log10(mag))) + 1 : 0;
    // 123.456 has 3 integer digits and gets 4 decimals; 0.05 takes the branch below and gets 7 + 2
    // - 1 = 8.
    int decimals = 7 - int_digits;
    if (mag < 1) {
        // Leading zeros after the point do not count as significant.
        decimals = 7 + static_cast<int>(-std::floor(std::log10(mag))) - 1;
    }
    if (decimals < 0) decimals = 0;
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    std::string s = buf;
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

} // namespace lk
