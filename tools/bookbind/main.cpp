// bookbind: makes compiled books from the launcher and a book file.
#include "compiled_book.hpp"
#include "text_encoding.hpp"
#include "version_block.hpp"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "usage:\n"
    "  bookbind bind LAUNCHER.exe BOOK OUTPUT.exe [options]\n"
    "      Writes OUTPUT.exe: the launcher followed by the book.\n"
    "      --program NAME        runtime program the launcher starts first (default: as built)\n"
    "      --alt-program NAME    alternate runtime program (default: as built)\n"
    "      --launcher-drive      take both names relative to the launcher's drive\n"
    "      --no-launcher-drive   take both names relative to the runtime directory\n"
    "      --icon FILE.ico       the book's icon: every image of FILE.ico (bitmaps, not PNG)\n"
    "      --product TEXT        the book's product name in its version texts\n"
    "      --company TEXT        the book's company name in its version texts\n"
    "      --description TEXT    the book's file description in its version texts\n"
    "      --version A.B.C.D     the book's file and product version, numbers and texts\n"
    "  bookbind finish LAUNCHER.exe\n"
    "      Post-link step: cuts the launcher to its sections, records its length as the\n"
    "      book location and writes its header checksum.\n"
    "  bookbind show FILE\n"
    "      Prints the layout of a launcher or compiled book.\n";

int usageError(const std::string& why) {
    std::fprintf(stderr, "bookbind: %s\n%s", why.c_str(), kUsage);
    return 2;
}

// Takes one bind option and its value, if `args[i]` is one; false otherwise.
// Sets `error` when the option is malformed.
bool takeOption(const std::vector<std::string>& args, std::size_t& i,
                bookbind::PathChanges& changes, bookbind::IdentityChanges& identity,
                std::string& error) {
    const std::string& arg = args[i];
    if (arg == "--launcher-drive" || arg == "--no-launcher-drive") {
        changes.launcherDrive = arg == "--launcher-drive";
        return true;
    }
    bookbind::VersionChanges& version = identity.version;
    const std::pair<const char*, std::optional<std::string>*> valued[] = {
        {"--program", &changes.program}, {"--alt-program", &changes.altProgram},
        {"--icon", &identity.iconFile},  {"--product", &version.product},
        {"--company", &version.company}, {"--description", &version.description}};
    for (const auto& [name, target] : valued)
        if (arg == name) {
            if (i + 1 == args.size())
                error = arg + " needs a value";
            else if (arg == "--program" || arg == "--alt-program" || arg == "--icon")
                *target = args[++i];
            else
                *target = bookbind::textFromArgument(args[++i]);
            return true;
        }
    if (arg == "--version") {
        if (i + 1 == args.size() || !(version.number = bookbind::parseVersionNumber(args[++i])))
            error = "--version needs four numbers from 0 to 65535, as in 1.0.2.7";
        return true;
    }
    return false;
}

int bind(const std::vector<std::string>& args) {
    bookbind::PathChanges changes;
    bookbind::IdentityChanges identity;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string error;
        if (takeOption(args, i, changes, identity, error)) {
            if (!error.empty())
                return usageError(error);
        } else if (args[i].size() > 1 && args[i][0] == '-') {
            return usageError("unknown option " + args[i]);
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.size() != 3)
        return usageError("bind needs LAUNCHER.exe, BOOK and OUTPUT.exe");
    bookbind::bindBook(files[0], files[1], files[2], changes, identity);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return usageError("no command given");
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    try {
        if (command == "bind")
            return bind(args);
        if (command == "finish" || command == "show") {
            if (args.size() != 1)
                return usageError(command + " needs exactly one file");
            if (command == "finish")
                bookbind::finishLauncher(args[0]);
            else
                std::fputs(bookbind::describeLayout(args[0]).c_str(), stdout);
            return 0;
        }
        if (command == "--help" || command == "-h" || command == "help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        return usageError("unknown command " + command);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bookbind: %s\n", e.what());
    }
    return 1;
}
