// What the start-up code of a Windows program hands its main function, and the token scan it
// takes that from, the same for an ANSI and a Unicode command line.
#pragma once

#include <windows.h>

// Blanks and control characters end a bare token and separate tokens.
inline bool IsTokenSeparator(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}
inline bool IsTokenSeparator(WCHAR c) {
    return c <= L' ';
}

// A trail byte may look like a quote; it belongs to its lead byte. Unicode has no such bytes.
inline bool IsLeadUnit(char c) {
    return IsDBCSLeadByte(static_cast<BYTE>(c));
}
inline bool IsLeadUnit(WCHAR) {
    return false;
}

// Past the first token of text: one in double quotes to just past its closing quote, or to the
// end where that is missing; any other to the first blank or control character.
template <typename Char> const Char* SkipToken(const Char* p) {
    if (*p == '"') {
        ++p;
        while (*p && *p != '"') {
            if (IsLeadUnit(*p) && p[1])
                ++p;
            ++p;
        }
        if (*p == '"')
            ++p;
    } else {
        while (!IsTokenSeparator(*p))
            ++p;
    }
    return p;
}

// The command line without the program name and the blanks after it.
template <typename Char> const Char* CommandTail(const Char* commandLine) {
    const Char* p = SkipToken(commandLine);
    while (*p && IsTokenSeparator(*p))
        ++p;
    return p;
}

template <typename Char> struct Token {
    const Char* start;
    const Char* end;
};

// The first token of text without its quotes; one whose closing quote is missing ends at its last
// character that is no blank.
template <typename Char> Token<Char> UnquotedToken(const Char* text) {
    Token<Char> token{text, SkipToken(text)};
    while (token.end > token.start && IsTokenSeparator(token.end[-1]))
        --token.end;
    if (token.end > token.start && *token.start == '"') {
        ++token.start;
        if (token.end > token.start && token.end[-1] == '"')
            --token.end;
    }
    return token;
}

// The show state the program was asked to start with.
int ShowValue(const STARTUPINFOA& startup);
