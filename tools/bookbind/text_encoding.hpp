// Text as the binder meets it: UTF-8 inside, UTF-16 in resources, and the
// system's ANSI code page on a Windows command line and console.
#pragma once

#include <optional>
#include <string>

namespace bookbind {

// The UTF-16 form of UTF-8 text; nothing when the bytes are not UTF-8
// (overlong forms, surrogates and values above U+10FFFF included).
std::optional<std::u16string> utf16FromUtf8(const std::string& text);

// The UTF-8 form of UTF-16 text; a lone surrogate becomes U+FFFD.
std::string utf8FromUtf16(const std::u16string& text);

// Command-line text as UTF-8 (textFromArgument), and UTF-8 text as the
// console expects it (textForConsole). Windows hands programs their arguments
// in the ANSI code page, the build host in UTF-8 already; both binders then
// write the same bytes for the same text.
std::string textFromArgument(const std::string& argument);
std::string textForConsole(const std::string& text);

} // namespace bookbind
