#pragma once
// The command line's table: every sub-command with its operands and
// options. The help texts and the option parser both come from it, so a
// command's help, the top-level help and what the parser takes agree.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace lk::cli {

struct OptionSpec {
    const char* name;   // "--seed"
    const char* values; // "N", "W H"; nullptr for a switch
    const char* help;
};

struct CommandSpec {
    const char* name;     // "play"
    const char* operands; // "[SCENE]"
    const char* summary;  // one line for the top-level help
    const char* details;  // more lines for the command's own help ("" for none)
    std::vector<OptionSpec> options;
};

const std::vector<CommandSpec>& command_specs();
const CommandSpec* find_command(std::string_view name);

// The number of words an option takes after its name.
int value_count(const OptionSpec& o);

std::string command_help(const CommandSpec& c);
std::string top_help();

struct ParsedArgs {
    bool help = false;
    std::vector<std::string> positional;
    std::map<std::string, std::vector<std::string>> options; // the last of a repeated option wins

    bool has(const std::string& name) const { return options.count(name) != 0; }
    const std::vector<std::string>& values(const std::string& name) const { return options.at(name); }
};

// Splits a command's arguments: "-h"/"--help", its options (with their
// values, or "--name=value" for a one-value option), and the operands;
// "--" ends the options. False with `error` for an option the command does
// not take or one without its values.
bool parse_args(const CommandSpec& c, const std::vector<std::string>& args, ParsedArgs& out, std::string& error);

// Prints "latchkey CMD: ERROR" and where the help is to stderr; returns 2.
int usage_error(const CommandSpec& c, const std::string& error);

// Parses, and deals with help and errors: returns -1 to go on, else the
// exit code (0 after the help, 2 after a usage error). Operands outside
// min..max are a usage error.
int parse_command(const CommandSpec& c, const std::vector<std::string>& args, ParsedArgs& out, std::size_t min_operands,
                  std::size_t max_operands);

} // namespace lk::cli
