/*
 * Plain loops over NUL-terminated text and raw bytes, with no calls into a C library.
 */
#include "text.h"

char* FindChar(char* text, char c) {
    for (; *text; ++text) {
        if (*text == c)
            return text;
    }
    // The ending NUL is never compared, so a search for NUL gives null, unlike strchr.
    return nullptr;
}

const char* FindChar(const char* text, char c) {
    return FindChar(const_cast<char*>(text), c);
}

bool ContainsText(const char* haystack, const char* needle) {
    for (; *haystack; ++haystack) {
        size_t i = 0;
        while (needle[i] && haystack[i] == needle[i])
            ++i;
        if (!needle[i])
            return true;
    }
    // An empty haystack skips the loop, and an empty needle still counts as found.
    return !*needle;
}

size_t TextLength(const char* text) {
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

void CopyBytes(char* to, const char* from, size_t count) {
    for (size_t i = 0; i < count; ++i)
        to[i] = from[i];
}
