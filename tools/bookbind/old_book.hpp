// Reading a compiled book made with an older launcher of the same layout,
// possibly linked by another toolchain in another shape: where its book lies
// and the resources that decide what it starts and what its users see.
// Works on bytes in memory only, so that any file can be tried on it safely.
#pragma once

#include "resource_directory.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bookbind {

// One text of the launcher's string table as the old file holds it.
struct CarriedText {
    std::uint16_t id;
    std::uint16_t language;
    std::u16string text;
};

struct OldBook {
    std::uint64_t bookOffset = 0;
    std::uint64_t bookSize = 0;
    // An Authenticode certificate table after the book, which ends the book.
    std::uint64_t signatureOffset = 0;
    std::uint64_t signatureSize = 0;
    // Bytes after the certificate table, which belong to neither.
    std::uint64_t trailingSize = 0;

    // Every language version of ZZZVLBSPAWNPATH, ZZZVLBALTPATH, ZZZVLBFLAGS.
    std::vector<Resource> pathResources;
    std::vector<Resource> flags;
    // The texts of the ids the launcher loads, in every language the old
    // file has them.
    std::vector<CarriedText> texts;
    // The languages of the old file's string table blocks, by block.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> stringBlockLanguages;
    // Every group icon and icon image, and every version resource.
    std::vector<Resource> icons;
    std::vector<Resource> versions;
    // What the old file holds that is not carried over, one line each.
    std::vector<std::string> leftBehind;
};

// Either the old book or the reason it was refused.
struct OldBookReading {
    std::optional<OldBook> book;
    std::string refusal;
};

// The ids of the launcher's string table that decide where the runtime is
// looked for and what the user is told.
bool isLauncherStringId(std::uint16_t id);

// Reads a compiled book's layout and launcher resources. Never throws for
// anything in the bytes: a file that is not a 32-bit launcher program with a
// book of this layout, or whose tables are damaged, gives a refusal.
OldBookReading readOldBook(const Bytes& bytes);

// The same for any compiled book, the 64-bit twins of this launcher
// included when `only32` is false.
OldBookReading readCompiledBook(const Bytes& bytes, bool only32);

} // namespace bookbind
