// bookbind: binds a book to the launcher, puts the book of an older compiled
// book onto this launcher, and shows or extracts what a compiled book holds;
// the launcher's build runs its post-link step, finish.
#include "bind_error.hpp"
#include "book_upgrade.hpp"
#include "compiled_book.hpp"
#include "project_version.h"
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
    "  bookbind upgrade OLD.EXE OUTPUT.exe [--launcher LAUNCHER.exe] [bind's options]\n"
    "      Writes OUTPUT.exe: this launcher carrying the book of OLD.EXE, a compiled book\n"
    "      made with an older launcher, with OLD.EXE's runtime names, texts, icon and\n"
    "      version; bind's options override them. Without --launcher, the booklaunch.exe\n"
    "      beside bookbind is used.\n"
    "  bookbind extract FILE BOOK\n"
    "      Writes the book that the compiled book FILE carries to BOOK.\n"
    "  bookbind finish LAUNCHER.exe\n"
    "      Post-link step: cuts the launcher to its sections, records its length as the\n"
    "      book location and writes its header checksum.\n"
    "  bookbind show FILE [--launcher LAUNCHER.exe]\n"
    "      Prints the layout of a launcher or compiled book, and what upgrade would carry\n"
    "      over: its launcher texts that differ from this launcher's, a certificate table.\n"
    "  bookbind --version\n"
    "      Prints bookbind's own version (a book's version is bind's option --version).\n";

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

struct Invocation {
    bookbind::PathChanges changes;
    bookbind::IdentityChanges identity;
    std::optional<std::string> launcher;
    std::vector<std::string> files;
};

// Splits bind's and upgrade's arguments into options and files; an error
// message when they are malformed.
std::string parse(const std::vector<std::string>& args, bool upgrade, Invocation& invocation) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string error;
        if (upgrade && args[i] == "--launcher") {
            if (i + 1 == args.size())
                return "--launcher needs a value";
            invocation.launcher = args[++i];
        } else if (takeOption(args, i, invocation.changes, invocation.identity, error)) {
            if (!error.empty())
                return error;
        } else if (args[i].size() > 1 && args[i][0] == '-') {
            return "unknown option " + args[i];
        } else {
            invocation.files.push_back(args[i]);
        }
    }
    return {};
}

int bind(const std::vector<std::string>& args) {
    Invocation call;
    if (const std::string error = parse(args, false, call); !error.empty())
        return usageError(error);
    if (call.files.size() != 3)
        return usageError("bind needs LAUNCHER.exe, BOOK and OUTPUT.exe");
    bookbind::bindBook(call.files[0], call.files[1], call.files[2], call.changes, call.identity);
    return 0;
}

int upgrade(const std::string& program, const std::vector<std::string>& args) {
    Invocation call;
    if (const std::string error = parse(args, true, call); !error.empty())
        return usageError(error);
    if (call.files.size() != 2)
        return usageError("upgrade needs OLD.EXE and OUTPUT.exe");
    const std::string launcher = call.launcher ? *call.launcher : bookbind::launcherBeside(program);
    std::fputs(
        bookbind::upgradeBook(call.files[0], call.files[1], launcher, call.changes, call.identity)
            .c_str(),
        stdout);
    return 0;
}

int show(const std::string& program, const std::vector<std::string>& args) {
    Invocation call;
    if (const std::string error = parse(args, true, call); !error.empty())
        return usageError(error);
    if (call.files.size() != 1 || call.changes.program || call.changes.altProgram ||
        call.changes.launcherDrive || call.identity.any())
        return usageError("show needs exactly one file, and takes only --launcher");
    std::string launcher;
    if (call.launcher)
        launcher = *call.launcher;
    else
        try {
            launcher = bookbind::launcherBeside(program);
        } catch (const bookbind::BindError&) {
        }
    std::fputs(bookbind::describeLayout(call.files[0]).c_str(), stdout);
    std::fputs(bookbind::describeCarried(call.files[0], launcher).c_str(), stdout);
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
        if (command == "upgrade")
            return upgrade(argv[0], args);
        if (command == "extract") {
            if (args.size() != 2)
                return usageError("extract needs FILE and BOOK");
            bookbind::extractBook(args[0], args[1]);
            return 0;
        }
        if (command == "show")
            return show(argv[0], args);
        if (command == "finish") {
            if (args.size() != 1)
                return usageError("finish needs exactly one file");
            bookbind::finishLauncher(args[0]);
            return 0;
        }
        if (command == "--version") {
            std::fputs("bookbind " PROJECT_VERSION_TEXT "\n", stdout);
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
