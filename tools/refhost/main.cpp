// VL60.EXE, the reference Vellora runtime: opens a book, unpacks its sounds and runs its script
// through mixdeck.dll on a window of its own.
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

#include <windows.h>

namespace {

std::string lastError() {
    return " (error " + std::to_string(GetLastError()) + ")";
}

std::string moduleFileName(HMODULE module) {
    char path[MAX_PATH + 1];
    DWORD length = GetModuleFileNameA(module, path, sizeof path);
    return length && length < sizeof path ? std::string(path, length) : std::string();
}

const std::string& sourceOf(const Options& options) {
    return options.book.empty() ? options.script : options.book;
}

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

RunExit runBook(HINSTANCE instance, int show, const Options& options, RunLog& log) {
    std::string bytes, error;
    if (RunExit failure = openBook(options, bytes, log))
        return failure;
    Book book;
    std::vector<Command> commands;
    if (!parseBook(bytes, book, error) || !parseScript(book.script, commands, error)) {
        log.line("error: " + error);
        return runBookError;
    }
    const std::string& source = sourceOf(options);
    SoundFolder files(folderPart(source));
    if (!files.unpack(bytes, book.files, error)) {
        log.line("error: " + error);
        return runBookError;
    }
    if (!files.folder().empty())
        log.line("unpacked " + std::to_string(book.files.size()) +
                 (book.files.size() == 1 ? " file to " : " files to ") + files.folder());

    HostWindow window;
    if (!window.create(instance, "Vellora - " + withoutExtension(fileNamePart(source)), show)) {
        log.line("error: cannot make the book's window" + lastError());
        return runLibraryError;
    }
    HMODULE library = LoadLibraryA("mixdeck.dll");
    if (!library) {
        log.line("error: cannot load mixdeck.dll" + lastError());
        return runLibraryError;
    }
    log.line("mixdeck.dll: " + moduleFileName(library));
    MixdeckExports api;
    char missing[512];
    RunExit exit = runLibraryError;
    if (mixdeckBind(library, &api, missing, sizeof missing))
        log.line(std::string("error: mixdeck.dll lacks ") + missing);
    else
        exit = runScript(commands, api, files, window, log);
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
    log.echoToStandardOutput();
    bool usable = parseOptions(arguments, options, error);
    if (usable && options.version) {
        const char text[] = "refhost " PROJECT_VERSION_TEXT "\r\n";
        DWORD written;
        WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, sizeof text - 1, &written, nullptr);
        return 0;
    }
    std::string logPath = options.log;
    if (logPath.empty() && usable)
        logPath = defaultLogPath(sourceOf(options));
    if (!logPath.empty() && !log.open(logPath))
        log.line("cannot write the log " + logPath + lastError());
    log.line("command line: " + std::string(commandLine));
    RunExit exit = runBookError;
    if (!usable)
        log.line("error: " + error);
    else
        exit = runBook(instance, show, options, log);
    log.line("exit code " + std::to_string(int(exit)));
    return exit;
}
