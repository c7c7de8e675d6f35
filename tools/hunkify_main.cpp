// hunkify_main.cpp - the hunkify command: options, help and the all-or-nothing output file.
#include "hunkify.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char *const help_lines[] = {
    "Usage: hunkify [OPTIONS] INPUT -o OUTPUT",
    "       hunkify [OPTIONS] ROOT --node NODE[@LEVEL]... -o OUTPUT",
    "",
    "Turns an m68k ELF file linked with its relocations kept (ld -r, or ld --emit-relocs) into an",
    "AmigaDOS hunk executable.",
    "",
    "  -o, --output FILE    the hunk file to write",
    "  --chip[=KINDS]       mark hunks for chip memory: all of them, or the kinds listed among",
    "                       code, data and bss, separated by commas (HUNKF_CHIP, bit 30)",
    "  -s, --symbols        add a HUNK_SYMBOL block with its symbols to every hunk",
    "  --node NODE[@LEVEL]  make an overlaid program of which INPUT is the root (see below)",
    "  -h, --help           show this text",
    "",
    "Executable sections go to a code hunk, the other sections with contents to a data hunk and",
    "the sections without contents to a BSS hunk, in that order and in the file's section order",
    "inside each; empty hunks are left out. An R_68K_32 reference to a symbol in a hunk becomes a",
    "HUNK_RELOC32 entry, one to an absolute symbol is stored as it is, and PC-relative references",
    "inside one hunk are resolved. Any other relocation is refused with its type, symbol and place.",
    "",
    "Overlays: ROOT's hunks come first, then HUNK_OVERLAY with the overlay table, then every NODE",
    "as a HUNK_HEADER with its own hunks, ended by HUNK_BREAK. LEVEL (default 1) places the node in",
    "the overlay tree under the nearest node before it whose level is one less, or under the root",
    "for level 1. Hunk numbers run on across the root and the nodes in the order given, and every",
    "HUNK_HEADER declares a table large enough for all of them. A node's undefined symbols are",
    "taken from the nodes above it and then from the root; the root cannot refer to its nodes.",
    "The root's first hunk must be at least 24 bytes long with zeros at contents offsets 8-23:",
    "the loader stores the file handle, the overlay table, the hunk table and the global vector",
    "there. The overlay table, as read by the loader (its size longword is the count minus one):",
    "    M + 2, where M is the deepest level; then M + 1 zeros, one per level for the overlay",
    "    manager; then eight longwords for each global symbol of each node, in the order the nodes",
    "    are given and by name inside a node: the node's file offset, 0, 0, its level, its",
    "    ordinate (from 1, counted along its level), its first hunk number, the hunk number of the",
    "    symbol and the symbol's offset in that hunk.",
};

// Splits "FILE@LEVEL"; a FILE without "@" is at level 1.
bool parse_node(const std::string &arg, HunkifyInput &node) {
    // The last "@" splits the argument, so "a@b@2" is the file "a@b" at level 2. A path that
    // itself contains "@" must come with a level, since "a@b" alone would take "b" as the number
    // and be refused.
    size_t at = arg.rfind('@');
    // Without an "@", at is npos and substr returns the whole argument.
    node.path = arg.substr(0, at);
    node.level = 1;
    if (at == std::string::npos) return !node.path.empty();
    char *end = nullptr;
    unsigned long level = std::strtoul(arg.c_str() + at + 1, &end, 10);
    node.level = unsigned(level);
    // The digits must run to the end of the argument and give 1 to 255; level 0 belongs to the
    // root. The test uses the wide value from strtoul, so a number too large for unsigned is
    // refused too. "ovl@", "ovl@2x" and "ovl@300" all fail.
    return !node.path.empty() && end && !*end && level >= 1 && level < 256 && at + 1 < arg.size();
}

// Sets the flag of each kind in a comma-separated list and never clears one, so repeated --chip
// options add up. It stops at the first unknown name with earlier flags already set, which is
// harmless because main then exits.
bool parse_chip(const std::string &kinds, HunkifyOptions &options) {
    // The index of a name is used as its HunkifyKind, so the order must match that enum.
    static const char *const names[HUNKIFY_KINDS] = {"code", "data", "bss"};
    size_t start = 0;
    // The "<=" gives an empty name its own pass, so "", "code," and "code,,bss" are refused. For
    // "code,bss" the passes start at 0 and 5, then start becomes 9, past the size of 8, and the
    // loop ends.
    while (start <= kinds.size()) {
        size_t comma = std::min(kinds.find(',', start), kinds.size());
        std::string name = kinds.substr(start, comma - start);
        int kind = 0;
        while (kind < HUNKIFY_KINDS && name != names[kind]) ++kind;
        if (kind == HUNKIFY_KINDS) return false;
        options.chip[kind] = true;
        start = comma + 1;
    }
    return true;
}

// Returns the exit code, so that main can report a mistake and leave in one statement.
int usage(const std::string &what) { return tool_usage("hunkify", what); }

} // namespace

int main(int argc, char **argv) {
    // Slot 0 is kept for the root, at level 0 and with an empty path until INPUT is seen. Nodes
    // are appended behind it, so --node may come before INPUT on the command line.
    std::vector<HunkifyInput> inputs(1);
    HunkifyOptions options;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Tells only that another argument follows; an option that needs a value takes it even if
        // it starts with "-".
        bool has_value = i + 1 < argc;
        if (arg == "-h" || arg == "--help") {
            tool_print_help(help_lines);
            return 0;
        } else if (arg == "-o" || arg == "--output") {
            if (!has_value) return usage(arg + " needs a file name");
            output = argv[++i];
        } else if (arg == "-s" || arg == "--symbols") {
            options.symbols = true;
        } else if (arg == "--chip") {
            for (bool &chip : options.chip) chip = true;
        } else if (arg.rfind("--chip=", 0) == 0) {
            // 7 is the length of "--chip=".
            if (!parse_chip(arg.substr(7), options)) return usage("--chip takes kinds among code, data and bss: " + arg);
        } else if (arg == "--node") {
            HunkifyInput node;
            if (!has_value || !parse_node(argv[i + 1], node)) return usage("--node takes FILE or FILE@LEVEL");
            inputs.push_back(node);
            ++i;
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" doesn't get here: it is taken as an input name below.
            return usage("unknown option " + arg);
        } else if (inputs[0].path.empty()) {
            inputs[0].path = arg;
        } else {
            return usage("more than one input file (" + inputs[0].path + ", " + arg + "); overlay nodes follow --node");
        }
    }
    if (inputs[0].path.empty()) return usage("no input file");
    if (output.empty()) return usage("no output file (-o)");
    // A failed build removes the output and a good one replaces it, so either would destroy an
    // input of the same name.
    for (const HunkifyInput &input : inputs)
        if (input.path == output) return usage("the output would overwrite the input " + output);

    Bytes file;
    std::string err;
    // The whole program is built in memory before anything is written. If either step fails, an
    // output from an earlier run goes too, so it can't pass for the result of this one. Usage
    // errors return earlier and leave it alone.
    if (!hunkify_build(inputs, options, file, err) || !tool_write_file(output, file, err)) {
        tool_remove_output(output);
        std::fprintf(stderr, "hunkify: %s\n", err.c_str());
        return 1;
    }
    return 0;
}
