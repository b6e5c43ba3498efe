// Text as the binder meets it: UTF-8 inside, UTF-16 in resources and in Windows' file names and
// command line, and the system's ANSI code page where the launcher reads bytes and where output
// goes to a file or pipe on Windows.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace bookbind {

// The UTF-16 form of UTF-8 text; nothing when the bytes are not UTF-8
// (overlong forms, surrogates and values above U+10FFFF included).
std::optional<std::u16string> utf16FromUtf8(const std::string& text);

// The UTF-8 form of UTF-16 text; nothing when it holds a surrogate that is not half of a pair.
std::optional<std::string> exactUtf8FromUtf16(const std::u16string& text);

// The same for showing: a lone surrogate becomes U+FFFD.
std::string utf8FromUtf16(const std::u16string& text);

// Text in the ANSI code page, as the launcher's ANSI calls read its program names: nothing where
// that code page cannot spell it exactly, so that no text is ever written as question marks or
// look-alikes. The build host's code page is UTF-8: its binder keeps the text as it is.
std::optional<std::string> codePageText(const std::string& text);

// Bytes in the ANSI code page (a program name the launcher carries, a script's text) as UTF-8.
std::string textFromCodePage(const std::string& bytes);

#ifdef _WIN32
// UTF-8 text as Windows' wide calls take it; bytes that are not UTF-8 become U+FFFD.
std::wstring wideFromUtf8(const std::string& text);
#endif

// Writes UTF-8 text to standard output or error. A Windows console gets it as Unicode; a file or
// pipe on Windows gets it in the ANSI code page, each character that code page cannot spell as
// <U+XXXX>, so that nothing is lost and what the code page spells reads as before. The build host
// writes it as it is.
void writeText(std::FILE* stream, const std::string& text);

} // namespace bookbind
