// The calls that would start a program or show a message: they are answered, never made. The
// launcher's self-start guard is seen through the short path names it takes.
#include "explained_run.h"
#include "import_slot.h"
#include "program_image.h"
#include "program_search.h"
#include "real_call.h"
#include "trace.h"

namespace {

int shortNameCalls;
Text guardedProgram;

// Names after the first are the command line up to each later blank: worth a count, not a list.
Text TriedNames(const FoundProgram& found) {
    if (found.tried == 0)
        return "no program named";
    Text text = "no file for " + Bracketed(found.firstName);
    if (found.tried > 1)
        text += ", nor for the " + Decimal(found.tried - 1) + " longer names up to later blanks";
    return text;
}

// The guard takes the short form of the program file, then of the launcher's own path; when no
// CreateProcessA follows, it refused the program.
DWORD WINAPI ObservedGetShortPathNameA(LPCSTR path, LPSTR out, DWORD size) {
    static const auto real = RealCall("kernel32.dll", GetShortPathNameA);
    DWORD length = real(path, out, size);
    if (explained.watching && ++shortNameCalls % 2 == 1)
        guardedProgram = path;
    else if (explained.watching)
        Defer("self-start guard",
              "refuses " + Bracketed(guardedProgram) + ": it could be this book's own file");
    return length;
}

BOOL Fail(DWORD error, const Text& file = "the file") {
    Line("  result", "fails: " + ErrorText(error, file));
    SetLastError(error);
    return FALSE;
}

// The launcher passes no application name: the program is the command line's first token.
BOOL WINAPI ObservedCreateProcessA(LPCSTR, LPSTR commandLine, LPSECURITY_ATTRIBUTES,
                                   LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID, LPCSTR,
                                   LPSTARTUPINFOA, LPPROCESS_INFORMATION process) {
    CancelDeferred();
    Line("CreateProcessA", Bracketed(commandLine));
    FoundProgram found = FindProgram(commandLine, explained.searchPath);
    if (!found.found) {
        Line("  program file", TriedNames(found));
        return Fail(ERROR_FILE_NOT_FOUND);
    }
    ImageVerdict verdict = JudgeProgramFile(found.file.c_str(), Windows64());
    Line("  program file", Bracketed(found.file) + ": " + verdict.kind);
    if (!verdict.starts)
        return Fail(verdict.error, found.file);
    Line("  result", "starts it");
    explained.started = true;
    explained.program = found.file;
    explained.commandLine = commandLine;
    ZeroMemory(process, sizeof *process);
    return TRUE;
}

int WINAPI ObservedMessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
    if (!explained.watching) {
        static const auto real = RealCall("user32.dll", MessageBoxA);
        return real(owner, text, caption, style);
    }
    explained.messageShown = true;
    explained.messageText = text ? text : "";
    explained.messageCaption = caption ? caption : "";
    Line("message box", "caption " + Bracketed(explained.messageCaption) + ", text " +
                            Bracketed(explained.messageText));
    return IDOK;
}

} // namespace

IMPORT_SLOT(GetShortPathNameA, 12, ObservedGetShortPathNameA)
IMPORT_SLOT(CreateProcessA, 40, ObservedCreateProcessA)
IMPORT_SLOT(MessageBoxA, 16, ObservedMessageBoxA)
