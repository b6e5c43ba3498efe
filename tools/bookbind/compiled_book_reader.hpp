// Reading a compiled book from its bytes: where its book lies and the
// resources that decide what it starts and what its users see. upgrade reads
// one made with an older launcher of the same layout, possibly linked by
// another toolchain in another shape; show and extract read any, this
// launcher's 64-bit twins included. Works on bytes in memory only, so that
// any file can be tried on it safely.
#pragma once

#include "resource_directory.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bookbind {

// One text of the launcher's string table as the compiled book holds it.
struct CarriedText {
    std::uint16_t id;
    std::uint16_t language;
    std::u16string text;
};

struct CompiledBook {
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
    // The texts of the ids upgrade carries, in every language the file has
    // them.
    std::vector<CarriedText> texts;
    // The languages of the file's string table blocks that hold such ids, by
    // block.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> stringBlockLanguages;
    // Every group icon and icon image, and every version resource.
    std::vector<Resource> icons;
    std::vector<Resource> versions;
    // What the file holds that upgrade does not carry over, one line each.
    std::vector<std::string> leftBehind;
};

// Either the compiled book or the reason it was refused.
struct CompiledBookReading {
    std::optional<CompiledBook> book;
    std::string refusal;
};

// The programs a reading takes: upgrade only 32-bit ones, the launchers it
// replaces; show and extract the 64-bit twins of this launcher too.
enum class Width { Only32Bit, Any };

// Reads a compiled book's layout and launcher resources. Never throws for
// anything in the bytes: a file that is not a launcher program of `width`
// with a book of this layout, or whose tables are damaged, gives a refusal.
CompiledBookReading readCompiledBook(const Bytes& bytes, Width width);

} // namespace bookbind
