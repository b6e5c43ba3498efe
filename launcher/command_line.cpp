/*
 * Joins the parts of the runtime's command line in a buffer the caller owns. BuildCommandLine
 * measures all parts first and writes only when the whole fits. It uses the same trimmed length as
 * NeedsQuotes, so added quotes close before any trailing blanks.
 */
#include "command_line.h"

#include "text.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Trailing blanks, as the file association leaves before its caret, separate tokens; they are
// not part of the path.
size_t TrimmedLength(const char* text) {
    size_t length = TextLength(text);
    while (length > 0 && IsBlank(text[length - 1]))
        --length;
    return length;
}

char* Put(char* to, const char* text, size_t length) {
    CopyBytes(to, text, length);
    return to + length;
}

} // namespace

bool NeedsQuotes(const char* programPath) {
    if (programPath[0] == '"')
        return false;
    size_t length = TrimmedLength(programPath);
    for (size_t i = 0; i < length; ++i) {
        if (IsBlank(programPath[i]))
            return true;
    }
    return false;
}

bool BuildCommandLine(const char* programPath, const char* launcherPath, const char* tail,
                      char* out, size_t outSize) {
    size_t programLength = TextLength(programPath);
    size_t quotedLength = NeedsQuotes(programPath) ? TrimmedLength(programPath) : 0;
    size_t launcherLength = TextLength(launcherPath);
    size_t tailLength = TextLength(tail);
    // A 13-character path that needs quotes, an 8-character launcher path and a 1-character tail
    // give 13 + 2 + 2 + 8 + 2 + 1 = 28, so outSize must be at least 29 to hold the terminator too.
    size_t total = programLength + (quotedLength ? 2 : 0) + 2 + launcherLength + 2 + tailLength;
    if (total >= outSize)
        return false;
    char* p = out;
    if (quotedLength) {
        p = Put(p, "\"", 1);
        p = Put(p, programPath, quotedLength);
        p = Put(p, "\"", 1);
        p = Put(p, programPath + quotedLength, programLength - quotedLength);
    } else {
        p = Put(p, programPath, programLength);
    }
    p = Put(p, " \"", 2);
    p = Put(p, launcherPath, launcherLength);
    p = Put(p, "\" ", 2);
    p = Put(p, tail, tailLength);
    *p = '\0';
    return true;
}
