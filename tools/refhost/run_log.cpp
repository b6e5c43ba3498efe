/*
 * Stamps each line, keeps it in memory and passes it on to whichever outputs are in use. Because
 * the whole text is kept, lines logged before open still reach the file.
 */
#include "run_log.h"

#include <cstdio>

namespace {

void writeAll(HANDLE handle, const std::string& text) {
    DWORD written;
    WriteFile(handle, text.data(), DWORD(text.size()), &written, nullptr);
}

} // namespace

RunLog::RunLog() : start(GetTickCount()) {}

RunLog::~RunLog() {
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
}

bool RunLog::open(const std::string& path) {
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // Catches up on the lines logged so far; line appends later ones.
    writeAll(file, all);
    return true;
}

void RunLog::line(const std::string& text) {
    char stamp[24];
    // Unsigned subtraction survives the tick counter's wrap; 1234 ms gives "   1.234 ".
    std::snprintf(stamp, sizeof stamp, "%8.3f ", (GetTickCount() - start) / 1000.0);
    std::string entry = stamp + text + "\r\n";
    lastText = text;
    all += entry;
    if (file != INVALID_HANDLE_VALUE)
        writeAll(file, entry);
    if (output && output != INVALID_HANDLE_VALUE)
        writeAll(output, entry);
}
