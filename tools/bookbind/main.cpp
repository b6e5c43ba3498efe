// bookbind: makes compiled books from the launcher and a book file.
#include "compiled_book.hpp"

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
    "  bookbind finish LAUNCHER.exe\n"
    "      Post-link step: cuts the launcher to its sections, records its length as the\n"
    "      book location and writes its header checksum.\n"
    "  bookbind show FILE\n"
    "      Prints the layout of a launcher or compiled book.\n";

int usageError(const std::string& why) {
    std::fprintf(stderr, "bookbind: %s\n%s", why.c_str(), kUsage);
    return 2;
}

int bind(const std::vector<std::string>& args) {
    bookbind::PathChanges changes;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--program" || arg == "--alt-program") {
            if (i + 1 == args.size())
                return usageError(arg + " needs a program name");
            (arg == "--program" ? changes.program : changes.altProgram) = args[++i];
        } else if (arg == "--launcher-drive" || arg == "--no-launcher-drive") {
            changes.launcherDrive = arg == "--launcher-drive";
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usageError("unknown option " + arg);
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 3)
        return usageError("bind needs LAUNCHER.exe, BOOK and OUTPUT.exe");
    bookbind::bindBook(files[0], files[1], files[2], changes);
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
