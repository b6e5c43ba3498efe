// bookexplain: every step the launcher would take for a book on this machine, and its outcome.
// It runs the launcher's own code on the book, loaded as data, with the calls that would start
// a program or show a message answered instead of made.
#include "command_tail.h"
#include "explained_run.h"
#include "launch_sequence.h"
#include "loaded_book.h"
#include "own_path.h"
#include "program_search.h"
#include "project_version.h"
#include "system_call.h"
#include "trace.h"
#include "unicode_path.h"
#include "unicode_text.h"

extern const char kProgramName[] = "bookexplain";

namespace {

const char kUsage[] =
    "usage: bookexplain BOOK.EXE [ARGUMENTS...]\r\n"
    "       bookexplain --version\r\n"
    "  Prints every step BOOK.EXE would take if it were started here with ARGUMENTS: its own\r\n"
    "  path, the resources it reads, the places searched for the settings file, the registry,\r\n"
    "  settings and win.ini values read, each command line handed to CreateProcessA and whether\r\n"
    "  that program would start, and the outcome. Nothing is started and no message is shown.\r\n";

void Print(DWORD stream, const Text& text) {
    DWORD written;
    WriteFile(GetStdHandle(stream), text.c_str(), static_cast<DWORD>(text.size()), &written,
              nullptr);
}

Text FolderOf(const Text& path) {
    size_t backslash = path.FindLast('\\');
    return backslash == Text::npos ? Text() : Text(path.c_str(), backslash);
}

Text BookText() {
    if (!explained.unicodeBookPath[0] || Spellable())
        return explained.bookPath;
    return UnicodeText(explained.unicodeBookPath);
}

// The path the book's process would be started as, whose folder the program search takes first:
// where the code page cannot spell the book's path, its short form.
Text StartedAs() {
    static WCHAR shortForm[kPathSize];
    if (!explained.unicodeBookPath[0] || Spellable() ||
        !ShortUnicodeForm(SystemOwnPathCalls(), explained.unicodeBookPath, shortForm))
        return explained.bookPath;
    return AnsiForm(shortForm);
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
    Line("exit code", exitCode < 0 ? "-" + Decimal(0UL - exitCode) : Decimal(exitCode));
}

int Explain() {
    const char* tail = CommandTail(GetCommandLineA());
    const char* arguments = CommandTail(tail);
    Token<char> token = UnquotedToken(tail);
    Text book(token.start, token.end - token.start);
    if (book.empty()) {
        Print(STD_ERROR_HANDLE, Text("bookexplain: no book given\r\n") + kUsage);
        return 2;
    }
    if (book == "--help" || book == "-h" || book == "/?") {
        Print(STD_OUTPUT_HANDLE, kUsage);
        return 0;
    }
    if (book == "--version") {
        Print(STD_OUTPUT_HANDLE, "bookexplain " PROJECT_VERSION_TEXT "\r\n");
        return 0;
    }
    explained.book = LoadBook(book);
    if (!explained.book) {
        DWORD error = GetLastError();
        Text name = BookText();
        Print(STD_ERROR_HANDLE, "bookexplain: cannot read " + name +
                                    " as a Windows program: " + ErrorText(error, name) + "\r\n");
        return 1;
    }
    explained.searchPath = ProgramSearchPath(FolderOf(StartedAs()));

    Line("bookexplain:", "nothing is started and no message is shown.");
    Line("book", Bracketed(BookText()));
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
    UnloadBook(explained.book);
    return 0;
}

} // namespace

// No C runtime: the entry point does the start-up code's share itself. The i386 loader leaves the
// stack 4-byte aligned; compiled code assumes 16.
extern "C" __attribute__((force_align_arg_pointer)) void WINAPI ExplainerEntry() {
    ExitProcess(Explain());
}
