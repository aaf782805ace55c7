/*
 * Describes the commands in one table and derives both the argument parsing and the help texts
 * from it, so the two stay in step. parse_command is the way in for a command: it has parse_args
 * split the words into operands and options, then answers a help request, then checks the operand
 * count. An option's value pattern serves twice, as text in the help and as the rule for how many
 * words the parser takes.
 */
#include "app/cli_spec.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace lk::cli {

namespace {

// Rows shared by several commands. play writes its own --save-dir and --seed rows because its
// defaults differ from these.
const OptionSpec kAs{"--as", "desktop|android|web", "the platform kind to run as (default desktop)"};
const OptionSpec kSaveDir{"--save-dir", "DIR", "the save folder (default: a fresh one, removed afterwards)"};
const OptionSpec kSeed{"--seed", "N", "seeds the random source (default 1)"};
const OptionSpec kScreen{"--screen", "W H", "the screen size in pixels (default 800 480)"};

constexpr const char* kSceneNote = "SCENE is a scene folder (holding scene.json) or its scene.json.";

} // namespace

// The table is built on the first call and lives until the program ends, so pointers into it stay
// valid. A row holds name, operands, summary, details and options; operands and details may be
// empty but not null, as the help code reads their first character. A null value pattern marks a
// flag, and a pattern in square brackets an optional value.
const std::vector<CommandSpec>& command_specs() {
    static const std::vector<CommandSpec> specs{
        {"new", "DIR", "writes a small complete game to start from into a new or empty folder",
         "The game has a title screen, rooms with arrows between them, a cupboard\n"
         "that shows the code of a number lock, the key behind the lock, the exit it\n"
         "opens, the end pages, placeholder pictures and sounds, and walkthrough.txt.\n"
         "Then: latchkey check DIR; latchkey play DIR;\n"
         "      latchkey autoplay DIR DIR/walkthrough.txt",
         {{"--rooms", "N", "the number of rooms, 1 to 9 (default 2)"}}},
        {"play", "[SCENE]", "shows the scene in a window (default: the demo game); Escape is the back key",
         "Prints the game's warnings and errors; --verbose prints every line of its log.\n"
         "Without a display it says how to run the scene without one.",
         {kAs, {"--save-dir", "DIR", "the save folder (default: the game's data folder)"},
          {"--seed", "N", "seeds the random source (default: a new seed each run)"},
          {"--frames", "N", "quits after N frames"},
          {"--verbose", nullptr, "prints every log line of the game, not only warnings and errors"},
          {"--design", nullptr, "starts in designer mode (F2 switches it): select, move and save nodes"}}},
        {"check", "SCENE", "lists the scene's errors and warnings with their locations; exit 1 on errors",
         "Errors are faults the game meets while running (they stop play) and what keeps\n"
         "the game from being won; warnings are likely mistakes that do not stop play.\n"
         "SCENE is a scene folder (holding scene.json) or its scene.json.",
         {{"--strict", nullptr, "warnings fail too (exit 1), for CI"},
          {"--solve", nullptr, "also searches the game to its end page (as latchkey solve); exit 1 when it cannot be won"}}},
        {"map", "SCENE OUT.svg|OUT.png|OUT.dot", "draws the game's puzzle dependency chart and prints its figures",
         "Steps (collect, use, solve, open, see) are boxes grouped by room; an arrow\n"
         "runs from each step to those that need what it gives. The longest chain is\n"
         "drawn bold, steps a player can never take or that lead into a dead end red.\n"
         "SVG and PNG are laid out by Graphviz's dot program; .dot is its input.",
         {}},
        {"autoplay", "SCENE SCRIPT...", "runs a script on the headless back end; exit 1 naming the line that failed",
         "Prints the game's log as it goes (--quiet: only warnings and errors).\n"
         "--browser plays the scripts, in order on one save, on the exported web game\n"
         "in headless Chromium (exit 2 at a line the browser cannot answer).\n"
         "The script language is in docs/autoplay.md.",
         {kAs, kSaveDir, kSeed, kScreen, {"--quiet", nullptr, "prints only the log's warnings and errors"},
          {"--browser", nullptr, "plays in headless Chromium on the web build (as web; several scripts)"}}},
        {"solve", "SCENE", "searches the game from the title to the end page; writes a walkthrough, exit 1 when it cannot be won",
         "Cheapest first over clicks, drags and puzzles, on the headless back end,\n"
         "taking a step that only adds before those that use something up (--shortest\n"
         "branches on every choice). It prints the figures (length, states, the steps\n"
         "every solution passes) and, when the end cannot be reached, the furthest\n"
         "state and what blocks it.\n"
         "See docs/solve.md.",
         {kAs, kSeed, {"--out", "FILE", "writes the walkthrough there (an autoplay script)"},
          {"--prelude", "FILE", "autoplay lines played before the search (an ad ready, the portal's answers); they open the walkthrough"},
          {"--shortest", nullptr, "branches on every choice, not only those that use something up: fewest actions, slower"},
          {"--max-states", "N", "gives up after N distinct states (default 20000)"}}},
        {"shot", "SCENE OUT.png", "renders a frame (after the script, if any) to a PNG image, without a window",
         kSceneNote, {{"--script", "SCRIPT", "an autoplay script to run first"}, kAs, kSaveDir, kSeed, kScreen}},
        {"save", "show FILE | save write FILE", "prints a save file as JSON, or writes one from JSON",
         "write reads the JSON that show prints from standard input.", {}},
        {"schema", "", "prints the JSON Schema of the scene format", "", {}},
        {"export", "web|desktop SCENE OUT", "makes an upload of the game: for a web portal, or a folder for a Linux desktop",
         "web: OUT.zip or OUT/, the web runtime (built once by the web preset) with the\n"
         "scene staged beside it; needs no compiler. Prints the portal report and writes\n"
         "it to OUT.report.json; exit 1 when the game passes a limit of the --portal\n"
         "profile (built in: large, large-mobile, small).\n"
         "desktop: OUT, new or empty, gets the program, the libraries a desktop lacks,\n"
         "the scene, a launcher (OUT/play) and a desktop entry.\n"
         "docs/publishing.md walks through both.",
         {{"--runtime", "DIR", "web: the web runtime's folder (default: the web build's, build/web/runtime)"},
          {"--portal", "NAME|FILE.json", "web: checks the game against a portal's limits"},
          {"--webp", "[lossless|QUALITY]", "web: adds WebP copies of the PNG pictures where smaller (default lossless)"},
          {"--save-bar", nullptr, "web: shows the page's save export/import bar (default: the scene's game.save_bar, else off)"},
          {"--report", "FILE", "web: where the portal report goes (default OUT.report.json)"},
          {"--tar", nullptr, "desktop: also packs the folder into OUT.tar.gz"}}},
    };
    return specs;
}

// Returns null for an unknown name. The string_view makes the comparison one of text, not of
// pointers.
const CommandSpec* find_command(std::string_view name) {
    for (const auto& c : command_specs())
        if (name == c.name) return &c;
    return nullptr;
}

// Counts words by their spaces: "DIR" gives 1, "W H" gives 2, and "desktop|android|web" gives 1.
// An extra space in a pattern would therefore make the parser take one more word.
int value_count(const OptionSpec& o) {
    if (!o.values || o.values[0] == '[') return 0; // an optional value: see optional_value
    std::string_view v = o.values;
    return 1 + static_cast<int>(std::count(v.begin(), v.end(), ' '));
}

namespace {

std::string synopsis(const CommandSpec& c) {
    std::string s = std::string("latchkey ") + c.name;
    if (*c.operands) s += std::string(" ") + c.operands;
    return s;
}

std::string option_line(const OptionSpec& o) {
    std::string head = std::string("  ") + o.name + (o.values ? std::string(" ") + o.values : std::string());
    // Pads to column 28 so the help texts line up: "  --seed N" has 10 characters and gets 18
    // spaces. A longer head gets two spaces instead, so it does not run into its text.
    if (head.size() < 28) head.resize(28, ' ');
    else head += "  ";
    return head + o.help + "\n";
}

} // namespace

std::string command_help(const CommandSpec& c) {
    std::string s = "usage: " + synopsis(c) + (c.options.empty() ? "" : " [options]") + "\n\n";
    std::string summary = c.summary;
    // Changes a copy, as top_help prints the table's lower-case form. The cast matters because
    // toupper is undefined for negative char values.
    summary[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(summary[0])));
    s += summary + ".\n";
    if (*c.details) s += std::string(c.details) + "\n";
    s += "\noptions:\n";
    for (const auto& o : c.options) s += option_line(o);
    // Added by hand because parse_args handles help itself and no row lists it; this also keeps
    // the options heading from standing empty for a command without options.
    s += option_line({"-h, --help", nullptr, "prints this help"});
    return s;
}

std::string top_help() {
    // LK_VERSION is joined to its neighbours by the compiler, so it must be defined as a string
    // literal.
    std::string s = "latchkey " LK_VERSION " - point-and-click escape-room games\n\n"
                    "usage: latchkey COMMAND [ARGUMENTS] [OPTIONS]\n\n"
                    "commands and their options:\n";
    for (const auto& c : command_specs()) {
        s += "  " + synopsis(c) + "\n      " + c.summary + "\n";
        for (const auto& o : c.options) s += "    " + option_line(o);
    }
    s += "\n  latchkey COMMAND --help    one command's help (also: latchkey help COMMAND)\n"
         "  latchkey --version         the version\n\n";
    s += std::string(kSceneNote) + "\n";
    return s;
}

namespace {

// Whether `word` is the optional value of `o` ("[lossless|QUALITY]"): one of
// its lower-case words, or a whole number for an upper-case one. Anything
// else is the next operand.
bool optional_value(const OptionSpec& o, const std::string& word) {
    std::string_view alts(o.values);
    // Cuts off the brackets, leaving "lossless|QUALITY". The pattern must have both, since the
    // length is reduced by two without a test.
    alts = alts.substr(1, alts.size() - 2);
    while (!alts.empty()) {
        auto bar = alts.find('|');
        // For the last alternative there is no bar, and substr then takes all that remains.
        std::string_view alt = alts.substr(0, bar);
        bool number = !alt.empty() && std::isupper(static_cast<unsigned char>(alt[0]));
        // With "[lossless|QUALITY]" the words "lossless" and "80" match, while "scene" does not
        // and stays an operand. A number may have at most nine digits, which fits a 32-bit int.
        if (number ? !word.empty() && word.size() < 10 && word.find_first_not_of("0123456789") == std::string::npos
                   : word == alt)
            return true;
        if (bar == std::string_view::npos) break;
        alts = alts.substr(bar + 1);
    }
    return false;
}

} // namespace

// Reads the words from left to right, so options and operands may be mixed. On failure `out` keeps
// what was read before the bad word, and the caller should not use it.
bool parse_args(const CommandSpec& c, const std::vector<std::string>& args, ParsedArgs& out, std::string& error) {
    bool options_done = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" and an empty word count as operands. After "--" everything does, which lets a
        // file name begin with a dash.
        if (options_done || a.size() < 2 || a[0] != '-') {
            out.positional.push_back(a);
            continue;
        }
        if (a == "--") {
            options_done = true;
            continue;
        }
        if (a == "-h" || a == "--help") {
            // Parsing goes on, so an unknown option after --help is still reported as an error.
            out.help = true;
            continue;
        }
        std::string name = a;
        std::vector<std::string> values;
        bool inline_value = false;
        // Only a word with two dashes is split, and at its first equals sign: "--out=a=b" gives
        // the value "a=b".
        if (auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = a.substr(0, eq);
            values.push_back(a.substr(eq + 1));
            inline_value = true;
        }
        auto spec = std::find_if(c.options.begin(), c.options.end(), [&](const OptionSpec& o) { return name == o.name; });
        if (spec == c.options.end()) {
            error = "unknown option " + name;
            return false;
        }
        const int want = value_count(*spec);
        const bool optional = spec->values && spec->values[0] == '[';
        // The inline form carries a single value, so "--screen=800" is refused for needing two
        // words and "--quiet=1" for taking none. An empty value, as in "--seed=", passes here and
        // is left to the code that reads the option.
        if (inline_value && want != 1 && !optional) {
            error = name + (want ? " takes " + std::string(spec->values) + " as separate words" : " takes no value");
            return false;
        }
        // The next word is taken only when it fits the pattern; otherwise the option is stored
        // with no values, so its reader must test for one before indexing. The loop below adds
        // nothing, as value_count gives 0 for these.
        if (optional && !inline_value && i + 1 < args.size() && optional_value(*spec, args[i + 1])) values.push_back(args[++i]);
        // The words are taken whatever they look like: "--seed -1" stores "-1" and leaves its
        // refusal to run_options.
        for (int k = 0; !inline_value && k < want; ++k) {
            if (i + 1 >= args.size()) {
                error = name + " needs " + spec->values;
                return false;
            }
            values.push_back(args[++i]);
        }
        // A repeated option replaces the earlier one: "--seed 1 --seed 2" leaves only "2".
        out.options[name] = std::move(values);
    }
    return true;
}

// Writes to stderr, keeping stdout for real output, and returns the exit code so that a caller can
// pass it straight on.
int usage_error(const CommandSpec& c, const std::string& error) {
    std::fprintf(stderr, "latchkey %s: %s\nusage: %s%s\nTry 'latchkey %s --help'.\n", c.name, error.c_str(),
                 synopsis(c).c_str(), c.options.empty() ? "" : " [options]", c.name);
    return 2;
}

// Returns -1 when the command should go on; any other result is the exit code to end with, 0 after
// help and 2 after a usage error.
int parse_command(const CommandSpec& c, const std::vector<std::string>& args, ParsedArgs& out, std::size_t min_operands,
                  std::size_t max_operands) {
    std::string error;
    if (!parse_args(c, args, out, error)) return usage_error(c, error);
    // Comes before the operand count, so that help works without the operands the command
    // otherwise needs.
    if (out.help) {
        std::fputs(command_help(c).c_str(), stdout);
        return 0;
    }
    if (out.positional.size() < min_operands) return usage_error(c, "missing operand");
    // The index is the first surplus operand: with a maximum of 1 and the operands "a b", the
    // message names "b".
    if (out.positional.size() > max_operands) return usage_error(c, "unexpected operand \"" + out.positional[max_operands] + "\"");
    return -1;
}

} // namespace lk::cli
