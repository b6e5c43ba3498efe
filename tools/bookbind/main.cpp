// bookbind: packs a folder into a book for the reference runtime, binds a book
// to the launcher, puts the book of an older compiled book onto this
// launcher, and shows or extracts what a compiled book holds; the launcher's
// build runs its post-link step, finish.
#include "bind_error.hpp"
#include "book_archive.h"
#include "book_pack.hpp"
#include "book_upgrade.hpp"
#include "compiled_book.hpp"
#include "file_io.hpp"
#include "project_version.h"
#include "text_encoding.hpp"
#include "text_util.h"
#include "version_block.hpp"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "usage:\n"
    "  bookbind pack FOLDER BOOK.VLB\n"
    "      Writes BOOK.VLB, a book for the reference runtime VL60.EXE: the script of\n"
    "      FOLDER (its one .vls file) and every file the script loads.\n"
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
    "      --copyright TEXT      the book's copyright notice in its version texts\n"
    "      --version A.B.C.D     the book's file and product version, numbers and texts\n"
    "      Any of the last six also makes OUTPUT.exe's name the book's internal and\n"
    "      original file name, in place of the runtime's.\n"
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

// What each command takes, in one line: shown after a mistake on its command
// line instead of the whole usage, which would push the mistake off the screen.
const std::pair<const char*, const char*> kSynopses[] = {
    {"pack", "bookbind pack FOLDER BOOK.VLB"},
    {"bind", "bookbind bind LAUNCHER.exe BOOK OUTPUT.exe [options]"},
    {"upgrade", "bookbind upgrade OLD.EXE OUTPUT.exe [--launcher LAUNCHER.exe] [options]"},
    {"extract", "bookbind extract FILE BOOK"},
    {"show", "bookbind show FILE [--launcher LAUNCHER.exe]"},
    {"finish", "bookbind finish LAUNCHER.exe"},
};

int usageError(const std::string& command, const std::string& why) {
    const char* synopsis = "bookbind pack|bind|upgrade|extract|show|finish ...";
    for (const auto& [name, line] : kSynopses)
        if (command == name)
            synopsis = line;
    bookbind::writeText(stderr, "bookbind: " + why + "\nusage: " + synopsis +
                                    " (bookbind --help tells more)\n");
    return 2;
}

// What a file named on the command line is, for telling a likely mistake.
enum class Kind { Absent, Folder, Program, PackedBook, Other };

Kind kindOf(const std::string& path) {
    if (bookbind::isFolder(path))
        return Kind::Folder;
    const bookbind::Bytes start = bookbind::fileStart(path, sizeof packedBookMark - 1);
    if (start.empty())
        return Kind::Absent;
    if (start[0] == 'M' && start.size() > 1 && start[1] == 'Z')
        return Kind::Program;
    const std::string mark(start.begin(), start.end());
    return mark == packedBookMark ? Kind::PackedBook : Kind::Other;
}

// The hint for a refused command whose files suggest what was meant.
std::string hintFor(const std::string& command, const std::vector<std::string>& files) {
    if (files.empty())
        return {};
    const Kind first = kindOf(files[0]);
    const Kind second = files.size() > 1 ? kindOf(files[1]) : Kind::Absent;
    if (command == "bind" && first != Kind::Program && first != Kind::Absent)
        return "the launcher comes first, then the book: bookbind bind " +
               (second == Kind::Program && files.size() == 3
                    ? files[1] + " " + files[0] + " " + files[2]
                    : "booklaunch.exe BOOK OUTPUT.exe");
    if (command == "bind" && second == Kind::Folder)
        return "make a book of the folder first: bookbind pack " + files[1] + " BOOK.VLB";
    if (command == "pack" && first != Kind::Folder && second == Kind::Folder)
        return "the folder comes first: bookbind pack " + files[1] + " " + files[0];
    if (command != "pack" && command != "bind" && first == Kind::PackedBook)
        return files[0] + " is a book that no launcher carries yet; bind it to one: " +
               "bookbind bind booklaunch.exe " + files[0] + " BOOK.EXE";
    return {};
}

int refused(const std::string& command, const std::vector<std::string>& files,
            const std::exception& e) {
    bookbind::writeText(stderr, std::string("bookbind: ") + e.what() + "\n");
    if (const std::string hint = hintFor(command, files); !hint.empty())
        bookbind::writeText(stderr, "hint: " + hint + "\n");
    return 1;
}

void wrote(const std::string& file, std::uint64_t size, const std::string& what) {
    bookbind::writeText(stdout,
                        "wrote " + file + " (" + std::to_string(size) + " bytes): " + what + "\n");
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
        {"--program", &changes.program},    {"--alt-program", &changes.altProgram},
        {"--icon", &identity.iconFile},     {"--product", &version.product},
        {"--company", &version.company},    {"--description", &version.description},
        {"--copyright", &version.copyright}};
    for (const auto& [name, target] : valued)
        if (arg == name) {
            if (i + 1 == args.size())
                error = arg + " needs a value";
            else
                *target = args[++i];
            return true;
        }
    if (arg == "--version") {
        if (i + 1 == args.size() || !(version.number = bookbind::parseVersionNumber(args[++i])))
            error = "--version needs four numbers from 0 to 65535, as in 1.0.2.7";
        return true;
    }
    return false;
}

// The parsed arguments of bind, upgrade or show. `files` keeps the plain arguments in the order
// given, and each command checks their number itself.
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
        // For bind this option falls through to the unknown-option error, since bind takes its
        // launcher as the first file. Upgrade and show both pass true for `upgrade`.
        if (upgrade && args[i] == "--launcher") {
            if (i + 1 == args.size())
                return "--launcher needs a value";
            invocation.launcher = args[++i];
        } else if (takeOption(args, i, invocation.changes, invocation.identity, error)) {
            if (!error.empty())
                return error;
        } else if (args[i].size() > 1 && args[i][0] == '-') {
            // A lone "-" does not get here; it counts as a file name.
            return "unknown option " + args[i];
        } else {
            // Files and options may be mixed in any order, as only the order among the files
            // matters.
            invocation.files.push_back(args[i]);
        }
    }
    return {};
}

// A book with its own identity names its own file, not the runtime's.
void nameOwnFile(Invocation& call, const std::string& output) {
    if (call.identity.any())
        call.identity.version.fileName = fileNamePart(output);
}

int pack(const std::vector<std::string>& args) {
    for (const std::string& arg : args)
        if (arg.size() > 1 && arg[0] == '-')
            return usageError("pack", "unknown option " + arg);
    if (args.size() != 2)
        return usageError("pack", "pack needs FOLDER and BOOK.VLB");
    const bookbind::BookPlan plan = bookbind::packBook(args[0], args[1]);
    std::string loaded;
    for (std::size_t i = 1; i < plan.files.size(); ++i)
        loaded +=
            (i == 1 ? " (" : ", ") + plan.files[i].name + (i + 1 == plan.files.size() ? ")" : "");
    const std::size_t count = plan.files.size() - 1;
    wrote(args[1], plan.size,
          "the script " + plan.files[0].name + " and " + std::to_string(count) +
              (count == 1 ? " file" : " files") + " it loads" + loaded);
    for (const std::string& name : plan.leftOut)
        bookbind::writeText(stdout, "left out: " + name + " (the script does not load it)\n");
    for (const std::string& line : plan.notPacked)
        bookbind::writeText(stdout, "not packed: " + line + " (VL60.EXE opens it where it lies)\n");
    return 0;
}

int bind(const std::vector<std::string>& args) {
    Invocation call;
    if (const std::string error = parse(args, false, call); !error.empty())
        return usageError("bind", error);
    if (call.files.size() != 3)
        return usageError("bind", "bind needs LAUNCHER.exe, BOOK and OUTPUT.exe");
    nameOwnFile(call, call.files[2]);
    try {
        const bookbind::BoundBook bound = bookbind::bindBook(
            call.files[0], call.files[1], call.files[2], call.changes, call.identity);
        wrote(call.files[2], bound.launcherSize + bound.bookSize,
              "the launcher " + call.files[0] + " and the book " + call.files[1] + " (" +
                  std::to_string(bound.bookSize) + " bytes)");
    } catch (const bookbind::BindError& e) {
        return refused("bind", call.files, e);
    }
    return 0;
}

int upgrade(const std::string& program, const std::vector<std::string>& args) {
    Invocation call;
    if (const std::string error = parse(args, true, call); !error.empty())
        return usageError("upgrade", error);
    if (call.files.size() != 2)
        return usageError("upgrade", "upgrade needs OLD.EXE and OUTPUT.exe");
    nameOwnFile(call, call.files[1]);
    try {
        const std::string launcher =
            call.launcher ? *call.launcher : bookbind::launcherBeside(program);
        bookbind::writeText(stdout, bookbind::upgradeBook(call.files[0], call.files[1], launcher,
                                                          call.changes, call.identity));
        wrote(call.files[1], bookbind::fileSize(call.files[1]),
              "the launcher " + launcher + " carrying the book of " + call.files[0]);
    } catch (const bookbind::BindError& e) {
        return refused("upgrade", call.files, e);
    }
    return 0;
}

int extract(const std::vector<std::string>& args) {
    if (args.size() != 2)
        return usageError("extract", "extract needs FILE and BOOK");
    bookbind::extractBook(args[0], args[1]);
    wrote(args[1], bookbind::fileSize(args[1]), "the book that " + args[0] + " carries");
    return 0;
}

int show(const std::string& program, const std::vector<std::string>& args) {
    Invocation call;
    if (const std::string error = parse(args, true, call); !error.empty())
        return usageError("show", error);
    if (call.files.size() != 1 || call.changes.program || call.changes.altProgram ||
        call.changes.launcherDrive || call.identity.any())
        return usageError("show", "show needs exactly one file, and takes only --launcher");
    const std::string& file = call.files[0];
    std::string launcher;
    if (call.launcher)
        launcher = *call.launcher;
    else
        try {
            launcher = bookbind::launcherBeside(program);
        } catch (const bookbind::BindError&) {
        }
    try {
        const bookbind::Bytes bytes = bookbind::readWholeFile(file);
        bookbind::writeText(
            stdout, bookbind::aboutFile(file, [&] { return bookbind::describeLayout(bytes); }));
        // What upgrade would carry: nothing of a launcher that carries no book.
        if (!bookbind::isFinishedLauncher(bytes))
            bookbind::writeText(stdout, bookbind::describeCarried(file, launcher));
    } catch (const bookbind::BindError& e) {
        return refused("show", call.files, e);
    }
    return 0;
}

bool asksForHelp(const std::vector<std::string>& args) {
    return std::find(args.begin(), args.end(), "--help") != args.end();
}

// The program's name and its arguments, in UTF-8.
int run(const std::vector<std::string>& argv) {
    if (argv.size() < 2) {
        bookbind::writeText(stderr, kUsage);
        return 2;
    }
    const std::string command = argv[1];
    const std::vector<std::string> args(argv.begin() + 2, argv.end());
    if (command == "--help" || command == "-h" || command == "help" ||
        (command != "--version" && asksForHelp(args))) {
        bookbind::writeText(stdout, kUsage);
        return 0;
    }
    try {
        if (command == "pack")
            return pack(args);
        if (command == "bind")
            return bind(args);
        if (command == "upgrade")
            return upgrade(argv[0], args);
        if (command == "extract")
            return extract(args);
        if (command == "show")
            return show(argv[0], args);
        if (command == "finish") {
            if (args.size() != 1)
                return usageError("finish", "finish needs exactly one file");
            bookbind::finishLauncher(args[0]);
            return 0;
        }
        if (command == "--version") {
            bookbind::writeText(stdout, "bookbind " PROJECT_VERSION_TEXT "\n");
            return 0;
        }
        return usageError("", "unknown command " + command);
    } catch (const std::exception& e) {
        return refused(command, args, e);
    }
}

} // namespace

#ifdef _WIN32
// Windows hands over the command line in UTF-16, in which any name and any text can be given;
// the ANSI one would have lost what the code page cannot spell.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) {
        const std::optional<std::string> arg =
            bookbind::exactUtf8FromUtf16(std::u16string(argv[i], argv[i] + wcslen(argv[i])));
        if (!arg) {
            bookbind::writeText(stderr, "bookbind: argument " + std::to_string(i) +
                                            " is not valid Unicode text\n");
            return 2;
        }
        args.push_back(*arg);
    }
    return run(args);
}
#else
int main(int argc, char** argv) {
    return run(std::vector<std::string>(argv, argv + argc));
}
#endif
