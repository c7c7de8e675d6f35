// mkadf_main.cpp - the mkadf command: builds an 880 KB OFS or FFS floppy image from host files,
// or lists or extracts one.
#include "adf.h"

#include <cstdio>
#include <filesystem>

namespace {

// Goes through adf_parse_date just like a --date value, so it must keep to the same format.
const char *const default_date = "1993-01-01 00:00:00";

const char *const help_lines[] = {
    "Usage: mkadf [OPTIONS] -o IMAGE [FOLDER]",
    "       mkadf --list IMAGE",
    "       mkadf --extract IMAGE FOLDER",
    "",
    "Builds an 880 KB double-density disk image (901,120 bytes) holding an OFS or FFS volume with",
    "the contents of FOLDER and of the --file and --dir options, or reads one back. Reading checks",
    "every checksum, link, hash slot and the bitmap, and fails on the first fault.",
    "",
    "  -o, --output IMAGE   the image to write",
    "  -n, --volume NAME    the volume name (default: FOLDER's name, or Empty)",
    "  --ofs, --ffs         the file system (default: OFS)",
    "  --date DATE          the date of the volume and of every entry, as YYYY-MM-DD[ HH:MM[:SS]]",
    "                       (default: 1993-01-01 00:00:00, so that builds are reproducible)",
    "  --bootblock FILE     a whole 1024-byte boot block starting with DOS and the file system's",
    "                       number, or up to 1012 bytes of code to follow the DOS header; the",
    "                       checksum is filled in (default: code that starts dos.library)",
    "  --file DEST=SRC      add the host file SRC at DEST, a path on the volume such as",
    "                       S/Startup-Sequence; missing folders on the way are created",
    "  --dir DEST           add an empty folder at DEST",
    "  --list IMAGE         print the volume and every entry with its size",
    "  --extract IMAGE DIR  write every entry of the volume below the host folder DIR",
    "  -h, --help           show this text",
    "",
    "Names have 1 to 30 printable ASCII characters other than ':' and '/', and AmigaDOS ignores",
    "their case, so two names differing only in case are refused.",
};

int usage(const std::string &what) { return tool_usage("mkadf", what); }

// Prints an error that already names its file and returns exit code 1, which keeps it apart from
// the 2 of a usage error.
int failure(const std::string &what) {
    std::fprintf(stderr, "mkadf: %s\n", what.c_str());
    return 1;
}

// Loads and decodes an image for both list and extract. tool_read_file puts the path in its error
// itself; adf_read sees only the bytes, so its error gets the path here.
bool read_image(const std::string &path, AdfListing &listing, std::string &err) {
    Bytes image;
    if (!tool_read_file(path, image, err)) return false;
    if (adf_read(image, listing, err)) return true;
    err = path + ": " + err;
    return false;
}

int list(const std::string &path) {
    AdfListing listing;
    std::string err;
    if (!read_image(path, listing, err)) return failure(err);
    // 901,120 bytes are 1760 blocks of 512, and the 1024-byte boot block takes two of them, which
    // leaves 1758.
    std::printf("Volume %s (%s), %u of 1758 blocks used\n", listing.volume.c_str(), listing.ffs ? "FFS" : "OFS",
                listing.used_blocks);
    // "(dir)" with its leading spaces fills the same ten columns as a size, so the paths line up.
    for (const AdfEntry &e : listing.entries)
        if (e.dir)
            std::printf("     (dir)  %s\n", e.path.c_str());
        else
            std::printf("%10zu  %s\n", e.data.size(), e.path.c_str());
    return 0;
}

// The image is read and checked in full before the host is touched, so a bad one creates nothing.
// A later failure stops at that entry and leaves the ones already written.
int extract(const std::string &path, const std::string &folder) {
    AdfListing listing;
    std::string err;
    if (!read_image(path, listing, err)) return failure(err);
    namespace fs = std::filesystem;
    std::error_code ec;
    // A folder that already exists is no error here.
    fs::create_directories(folder, ec);
    if (ec) return failure(folder + ": " + ec.message());
    // tool_write_file makes no folders, so a folder's entry has to come before the entries inside
    // it.
    for (const AdfEntry &e : listing.entries) {
        fs::path target = fs::path(folder) / e.path;
        if (e.dir) fs::create_directories(target, ec);
        // For a file this sees the result of an earlier call, which is clear because any error has
        // already returned.
        if (ec) return failure(target.string() + ": " + ec.message());
        if (!e.dir && !tool_write_file(target.string(), e.data, err)) return failure(err);
    }
    return 0;
}

// Everything that goes on the disk, gathered from the command line before any of it is read.
struct Contents {
    // Empty when no FOLDER was given; the volume then holds just the --file and --dir entries.
    std::string folder;
    std::vector<std::string> files; // DEST=SRC
    std::vector<std::string> dirs;
};

// Fills the volume in a fixed order, whatever the order of the options: boot block, FOLDER, files,
// then empty folders. So --file and --dir work on a tree that already has FOLDER's contents. The
// first failure ends it, with err set by the call that failed.
bool gather(const Contents &contents, AdfVolume &volume, std::string &err) {
    if (!volume.bootblock_path.empty() && !tool_read_file(volume.bootblock_path, volume.bootblock, err)) return false;
    if (!contents.folder.empty() && !adf_add_folder(volume.root, contents.folder, err)) return false;
    for (const std::string &entry : contents.files) {
        // The first "=" splits, so SRC may contain one but DEST may not: "S/x=a=b" copies "a=b" to
        // "S/x". main has made sure there is one; without it eq + 1 would wrap to 0 and both
        // halves would be the whole entry.
        size_t eq = entry.find('=');
        if (!adf_add_file(volume.root, entry.substr(0, eq), entry.substr(eq + 1), err)) return false;
    }
    for (const std::string &dir : contents.dirs)
        if (!adf_add_dir(volume.root, dir, err)) return false;
    return true;
}

// Takes the last part of the path as the volume name. Trailing slashes go first because filename()
// is empty after one: "disks/work//" gives "work". "/" keeps its only character, has no file name
// and gives "Empty".
std::string folder_name(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::string name = std::filesystem::path(folder).filename().string();
    return name.empty() ? "Empty" : name;
}

} // namespace

int main(int argc, char **argv) {
    AdfVolume volume;
    Contents contents;
    std::string output, date = default_date;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool has_value = i + 1 < argc;
        if (arg == "-h" || arg == "--help") {
            tool_print_help(help_lines);
            return 0;
        } else if (arg == "--list") {
            if (argc != 3) return usage("--list takes just the image");
            return list(argv[2]);
        } else if (arg == "--extract") {
            // With --extract first and exactly two arguments after it, argv[2] and argv[3] are
            // sure to be the image and the folder.
            if (argc != 4 || i != 1) return usage("--extract takes the image and a folder");
            return extract(argv[2], argv[3]);
        } else if (!has_value && (arg == "-o" || arg == "--output" || arg == "-n" || arg == "--volume" ||
                                  arg == "--date" || arg == "--bootblock" || arg == "--file" || arg == "--dir")) {
            // One test covers every option with a value, so the branches below can use argv[++i]
            // unchecked. A new option of that kind must be added to the condition too.
            return usage(arg + " needs a value");
        } else if (arg == "-o" || arg == "--output") {
            output = argv[++i];
        } else if (arg == "-n" || arg == "--volume") {
            volume.name = argv[++i];
        } else if (arg == "--ofs" || arg == "--ffs") {
            // The last of --ofs and --ffs wins.
            volume.ffs = arg == "--ffs";
        } else if (arg == "--date") {
            date = argv[++i];
        } else if (arg == "--bootblock") {
            volume.bootblock_path = argv[++i];
        } else if (arg == "--file") {
            // Stored before it is checked, but an entry without "=" ends the run at once and never
            // reaches gather.
            contents.files.push_back(argv[++i]);
            if (contents.files.back().find('=') == std::string::npos)
                return usage("--file takes DEST=SRC: " + contents.files.back());
        } else if (arg == "--dir") {
            contents.dirs.push_back(argv[++i]);
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usage("unknown option " + arg);
        } else if (contents.folder.empty()) {
            contents.folder = arg;
        } else {
            return usage("more than one folder (" + contents.folder + ", " + arg + ")");
        }
    }
    if (output.empty()) return usage("no output image (-o)");
    // An explicit name wins, and an empty one counts as not given.
    if (volume.name.empty()) volume.name = contents.folder.empty() ? "Empty" : folder_name(contents.folder);
    Bytes image;
    std::string err;
    // Parsed after the loop, so only the last --date counts. From here each step runs only if ok
    // still holds, which keeps the first error in err.
    bool ok = adf_parse_date(date, volume.date);
    if (!ok) err = "--date takes YYYY-MM-DD[ HH:MM[:SS]] from 1978 on, not " + date;
    ok = ok && gather(contents, volume, err);
    if (ok && !adf_build(volume, image, err)) {
        // adf_build's error gets the image path added here, while those from gather are passed on
        // as they are.
        err = output + ": " + err;
        ok = false;
    }
    if (ok && tool_write_file(output, image, err)) return 0;
    // Reached by every failure after the options were accepted, so an image from an earlier run
    // doesn't outlive a failed one.
    tool_remove_output(output);
    return failure(err);
}
