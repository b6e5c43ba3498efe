// VL60.EXE, the reference Vellora runtime: opens a book, unpacks its sounds and runs its script
// through mixdeck.dll on a window of its own. What goes wrong goes into the log and, unless the
// command line says --quiet, into one message box.
#include "book_archive.h"
#include "book_file.h"
#include "command_line.h"
#include "host_window.h"
#include "mixdeck_bind.h"
#include "project_version.h"
#include "run_log.h"
#include "script.h"
#include "script_runner.h"
#include "sound_folder.h"
#include "text_util.h"
#include "user_notice.h"

#include <windows.h>

namespace {

// Takes the code as an argument, so a caller can save GetLastError before other calls change it.
std::string errorNumber(DWORD error) {
    return " (error " + std::to_string(error) + ")";
}

// Call this straight after the failed call: a later Windows call may replace the error code.
std::string lastError() {
    return errorNumber(GetLastError());
}

std::string fullPath(const std::string& path) {
    char full[MAX_PATH + 1];
    // On success the result excludes the terminator; when the buffer is too small it is the size
    // needed, which is at least sizeof full. The test below therefore refuses both 0 and a path
    // that did not fit, and the path is returned as given.
    DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    return length && length < sizeof full ? std::string(full, length) : path;
}

std::string moduleFileName(HMODULE module) {
    char path[MAX_PATH + 1];
    // A path that does not fit is cut and the result equals sizeof path, so a cut name becomes an
    // empty string rather than a wrong path.
    DWORD length = GetModuleFileNameA(module, path, sizeof path);
    return length && length < sizeof path ? std::string(path, length) : std::string();
}

// A book wins over a script when both are set. The result refers into options, which must outlive
// it.
const std::string& sourceOf(const Options& options) {
    return options.book.empty() ? options.script : options.book;
}

// Leaves the content in bytes. Success is runCompleted, which is 0, so runBook can test the result
// as a plain condition.
RunExit openBook(const Options& options, std::string& bytes, RunLog& log) {
    std::string where, error;
    const std::string& source = sourceOf(options);
    if (!readBook(source, bytes, where, error)) {
        log.line("error: " + error);
        return runBookError;
    }
    log.line("book: " + source + " (" + where + ")");
    std::string arguments;
    for (const std::string& a : options.bookArguments)
        arguments += " [" + a + "]";
    if (!arguments.empty())
        log.line("book arguments:" + arguments);
    return runCompleted;
}

// `hint` gets what the user can do about a failure where the log's reason alone does not say.
RunExit runBook(HINSTANCE instance, int show, const Options& options, RunLog& log,
                std::string& hint) {
    std::string bytes, error;
    if (RunExit failure = openBook(options, bytes, log))
        return failure;
    Book book;
    std::vector<Command> commands;
    // The script is parsed only if the book was, so error holds the first failure. Both come
    // before the window and the library, so a faulty script plays nothing.
    if (!parseBook(bytes, book, error) || !parseScript(book.script, commands, error)) {
        log.line("error: " + error);
        return runBookError;
    }
    const std::string& source = sourceOf(options);
    // Declared before the window and the library's use, so it is destroyed last: by then
    // FreeLibrary has run and the unpacked files can be removed.
    SoundFolder files(folderPart(source));
    if (!files.unpack(bytes, book.files, error)) {
        log.line("error: " + error);
        return runBookError;
    }
    if (!files.folder().empty())
        log.line("unpacked " + std::to_string(book.files.size()) +
                 (book.files.size() == 1 ? " file to " : " files to ") + files.folder());

    // Lives until runBook returns, so the handle given to the library's init stays valid until
    // after FreeLibrary.
    HostWindow window;
    if (!window.create(instance, "Vellora - " + withoutExtension(fileNamePart(source)), show)) {
        log.line("error: cannot make the book's window" + lastError());
        return runLibraryError;
    }
    HMODULE library = LoadLibraryA("mixdeck.dll");
    if (!library) {
        log.line("error: cannot load mixdeck.dll" + lastError());
        hint = "VL60.EXE loads the mixdeck.dll in its own folder first: put mixdeck.dll beside "
               "VL60.EXE.";
        return runLibraryError;
    }
    log.line("mixdeck.dll: " + moduleFileName(library));
    MixdeckExports api;
    char missing[512];
    RunExit exit = runLibraryError;
    // A result other than 0 means failure, with the names that were not found in missing.
    if (mixdeckBind(library, &api, missing, sizeof missing)) {
        log.line(std::string("error: mixdeck.dll lacks ") + missing);
        hint = "It is not the mixdeck.dll that came with VL60.EXE: put that one beside it.";
    } else {
        exit = runScript(commands, api, files, window, log);
        if (exit == runExpectFailed)
            hint = "A call that answers 0 was refused by mixdeck.dll; its trace tells why (set "
                   "MIXDECK_TRACE to a file name, see mixdeck.md).";
    }
    // Unloading tears the library down even when the script did not call kill.
    FreeLibrary(library);
    return exit;
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    const char* commandLine = GetCommandLineA();
    std::vector<std::string> arguments =
        splitArguments(skipProgramName(commandLine, moduleFileName(nullptr)));
    Options options;
    std::string error;
    RunLog log;
    // Comes before the first line is logged, because the log does not repeat earlier lines on the
    // standard output.
    log.echoToStandardOutput();
    bool usable = parseOptions(arguments, options, error);
    // Answered before the log is opened, so asking for the version or the help leaves no log file
    // behind.
    if (usable && (options.version || options.help)) {
        tellUser("VL60", options.version ? "VL60 " PROJECT_VERSION_TEXT "\r\n" : runtimeUsage);
        return 0;
    }
    // After an unusable command line no default path is derived; a log file is then written only
    // if options.log was filled in.
    std::string logPath = options.log;
    if (logPath.empty() && usable)
        logPath = defaultLogPath(sourceOf(options));
    std::string logNote;
    if (!logPath.empty()) {
        if (log.open(logPath)) {
            logNote = "The log tells every step: " + fullPath(logPath);
        } else {
            // Saved first, because log.line makes Windows calls of its own that could replace the
            // code.
            const DWORD failure = GetLastError();
            log.line("cannot write the log " + logPath + errorNumber(failure));
            logNote = "The log could not be written: " + fullPath(logPath) + errorNumber(failure);
        }
    }
    log.line("command line: " + std::string(commandLine));
    // This value stands when the command line is unusable and runBook is not called.
    RunExit exit = runBookError;
    std::string hint;
    if (!usable) {
        log.line("error: " + error);
        hint = "VL60 --help tells what it takes.";
    } else {
        exit = runBook(instance, show, options, log, hint);
    }
    // Must be read before the exit code is logged, which would become the last line. It relies on
    // runBook logging nothing after the line that tells of a failure.
    const std::string reason = log.last();
    log.line("exit code " + std::to_string(int(exit)));
    // Closing the window early counts as runCompleted, so it brings up no box.
    if (exit != runCompleted && !options.quiet) {
        const std::string book = fileNamePart(sourceOf(options));
        showFailure(book.empty() ? "VL60" : "VL60 - " + book,
                    failureNotice(exit, reason, hint, logNote));
    }
    return exit;
}
