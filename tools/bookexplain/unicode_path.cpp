#include "unicode_path.h"

#include "command_tail.h"
#include "own_path.h"
#include "system_call.h"

bool UnicodeFirstArgument(WCHAR* out) {
    static const auto commandLine = SYSTEM_CALL(GetCommandLineW);
    static const auto fullPath = SYSTEM_CALL(GetFullPathNameW);
    const WCHAR* line = commandLine ? commandLine() : nullptr;
    if (!line || !fullPath)
        return false;
    Token<WCHAR> token = UnquotedToken(CommandTail(line));
    static WCHAR argument[kLongPathSize];
    if (token.end <= token.start || token.end - token.start >= static_cast<int>(kLongPathSize))
        return false;
    for (int i = 0; i < token.end - token.start; ++i)
        argument[i] = token.start[i];
    argument[token.end - token.start] = L'\0';
    DWORD length = fullPath(argument, kLongPathSize, out, nullptr);
    return length > 0 && length < kLongPathSize;
}
