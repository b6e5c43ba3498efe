// bookexplain: every step the launcher would take for a book on this machine, and its outcome.
// It runs the launcher's own code on the book, loaded as data, with the calls that would start
// a program or show a message answered instead of made.
#include "command_tail.h"
#include "explained_run.h"
#include "launch_sequence.h"
#include "program_search.h"
#include "trace.h"

#include <stdio.h>

#include <string>

namespace {

const char kUsage[] =
    "usage: bookexplain BOOK.EXE [ARGUMENTS...]\n"
    "  Prints every step BOOK.EXE would take if it were started here with ARGUMENTS: its own\n"
    "  path, the resources it reads, the places searched for the settings file, the registry,\n"
    "  settings and win.ini values read, each command line handed to CreateProcessA and whether\n"
    "  that program would start, and the outcome. Nothing is started and no message is shown.\n";

// The first token of the command-line tail, as the launcher's tail scan delimits it, unquoted.
std::string FirstToken(const char* tail, const char* rest) {
    std::string token(tail, rest);
    while (!token.empty() && static_cast<unsigned char>(token.back()) <= ' ')
        token.pop_back();
    if (!token.empty() && token.front() == '"') {
        token.erase(0, 1);
        if (!token.empty() && token.back() == '"')
            token.pop_back();
    }
    return token;
}

std::string FullPath(const std::string& path) {
    char full[MAX_PATH];
    DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    return length > 0 && length < sizeof full ? std::string(full, length) : path;
}

std::string FolderOf(const std::string& path) {
    size_t backslash = path.rfind('\\');
    return backslash == std::string::npos ? std::string() : path.substr(0, backslash);
}

void PrintOutcome(int exitCode) {
    Heading("Outcome");
    if (explained.started) {
        Line("starts", Bracketed(explained.program));
        Line("command line", Bracketed(explained.commandLine));
    } else if (explained.messageShown) {
        Line("message box", Bracketed(explained.messageText));
        Line("caption", Bracketed(explained.messageCaption));
    } else {
        Line("nothing", "no program started and no message shown");
    }
    Line("exit code", std::to_string(exitCode));
}

} // namespace

int main() {
    const char* tail = CommandTail(GetCommandLineA());
    const char* arguments = CommandTail(tail);
    std::string book = FirstToken(tail, arguments);
    if (book.empty()) {
        fprintf(stderr, "bookexplain: no book given\n%s", kUsage);
        return 2;
    }
    if (book == "--help" || book == "-h" || book == "/?") {
        fputs(kUsage, stdout);
        return 0;
    }
    explained.bookPath = FullPath(book);
    explained.book = LoadLibraryExA(explained.bookPath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!explained.book) {
        fprintf(stderr, "bookexplain: cannot read %s as a Windows program: %s\n",
                explained.bookPath.c_str(), ErrorText(GetLastError()).c_str());
        return 1;
    }
    explained.searchPath = ProgramSearchPath(FolderOf(explained.bookPath));

    Line("bookexplain:", "nothing is started and no message is shown.");
    Line("book", Bracketed(explained.bookPath));
    Line("arguments", Bracketed(arguments));
    Line("current folder", Bracketed(CurrentFolder()));
    Line("program search", Bracketed(explained.searchPath));

    Heading("Steps");
    // The launcher's state lives in statics that start out zero, and its main function runs
    // once per process: one book per run.
    explained.watching = true;
    int exitCode = BookLaunchMain(explained.book, nullptr, arguments, SW_SHOWDEFAULT);
    explained.watching = false;
    FlushDeferred();

    PrintOutcome(exitCode);
    FreeLibrary(explained.book);
    return 0;
}
