/*
 * Takes a compiled book apart into an OldBook: where the book lies, and the path names, flags,
 * texts, icons and versions of its launcher. readCompiledBook wraps the work and turns a BindError
 * or lack of memory into a message, so callers get either a book or a reason. Inside, readOrThrow
 * checks the program, reads its resources once and passes them through a fixed row of steps that
 * each add to the same OldBook. A step throws when something required is missing or damaged, and
 * adds a line to `leftBehind` for things that will not be carried over.
 */
#include "old_book.hpp"

#include "bind_error.hpp"
#include "icon_group.hpp"
#include "string_table.hpp"
#include "text_encoding.hpp"
#include "version_block.hpp"

#include <algorithm>
#include <set>

namespace bookbind {

namespace {

constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kI386Machine = 0x14C;
constexpr std::uint16_t kDllCharacteristic = 0x2000;
// A path resource has four bytes in front of its zero-ended program name.
constexpr std::size_t kPathNameOffset = 4;

// Written in upper case because isNamed folds only the resource's side of the comparison.
const char* const kPathNames[] = {"ZZZVLBSPAWNPATH", "ZZZVLBALTPATH"};

// Matches without regard to the case of a to z in the resource's name, so `name` must be given in
// upper case: a resource called ZZZVLBFlags matches "ZZZVLBFLAGS". A numbered resource never
// matches.
bool isNamed(const Resource& r, const char* name) {
    if (!r.name.isName || r.name.name.size() != std::char_traits<char>::length(name))
        return false;
    for (std::size_t i = 0; i < r.name.name.size(); ++i) {
        const char16_t c = r.name.name[i];
        if ((c >= u'a' && c <= u'z' ? c - 32 : c) != static_cast<unsigned char>(name[i]))
            return false;
    }
    return true;
}

std::string languageText(std::uint16_t language) {
    return std::to_string(language);
}

// Refuses DLLs and, for an old launcher, what is not a 32-bit program.
void checkProgram(const Bytes& bytes, const PeImage& image, bool only32) {
    const std::size_t optional = image.optionalHeader();
    // The 20-byte COFF header ends where the optional header begins. Its first field is the
    // machine, and the characteristics are at offset 18.
    const std::size_t coff = optional - 20;
    if (only32 && readU16(bytes, optional) != kPe32Magic)
        throw BindError("it is a 64-bit (PE32+) program; launchers are 32-bit");
    if (only32 && readU16(bytes, coff) != kI386Machine)
        throw BindError("it is not a program for the i386 processor family");
    if (readU16(bytes, coff + 18) & kDllCharacteristic)
        throw BindError("it is a DLL, not a launcher program");
    if (image.rawDataEnd() > bytes.size())
        throw BindError("a section runs past the end of the file");
}

// Several language versions are accepted as long as they hold the same value; otherwise there
// would be no telling which location is meant.
std::uint32_t bookLocationOf(const std::vector<Resource>& resources) {
    std::optional<std::uint32_t> location;
    for (const Resource& r : resources)
        if (isType(r, kRcdataType) && isNamed(r, "ZZZVLBBOOKLOC")) {
            if (r.data.size() < 4)
                throw BindError("its ZZZVLBBOOKLOC resource is too small");
            const std::uint32_t value = readU32(r.data, 0);
            if (location && *location != value)
                throw BindError("the language versions of its ZZZVLBBOOKLOC disagree");
            location = value;
        }
    if (!location)
        throw BindError("it has no ZZZVLBBOOKLOC resource, so it is not a compiled book");
    return *location;
}

// Where the book lies: from its location to the end of the file, or to an
// Authenticode certificate table after it.
void locateBook(OldBook& book, const Bytes& bytes, const PeImage& image, std::uint32_t location) {
    std::uint64_t end = bytes.size();
    // An image may list fewer directories than the standard sixteen, so the certificate entry is
    // read only if it is there.
    if (image.directoryCount() > kCertificateDirectory) {
        const std::size_t entry = image.directoryEntry(kCertificateDirectory);
        // Unlike the other directories, this one holds a plain file offset and not an address in
        // the loaded image.
        const std::uint32_t offset = readU32(bytes, entry);
        const std::uint32_t size = readU32(bytes, entry + 4);
        if (size != 0) {
            // The sum is made in 64 bits: 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits and
            // pass. Requiring the table to start at or after the book location also keeps `end`
            // from falling before it.
            if (offset < location || std::uint64_t{offset} + size > bytes.size())
                throw BindError("its certificate table (" + std::to_string(size) +
                                " bytes at offset " + std::to_string(offset) +
                                ") does not lie after the book inside the file");
            book.signatureOffset = offset;
            book.signatureSize = size;
            // In a 1000-byte file with 80 bytes of certificates at 900, the book ends at 900 and
            // 20 trailing bytes are recorded.
            book.trailingSize = bytes.size() - (std::uint64_t{offset} + size);
            end = offset;
        }
    }
    if (location < image.rawDataEnd())
        throw BindError("its book location " + std::to_string(location) +
                        " lies inside the launcher, whose sections end at " +
                        std::to_string(image.rawDataEnd()));
    // This can happen only without a certificate table, since a table starting before the location
    // was refused above.
    if (location > end)
        throw BindError("its book location " + std::to_string(location) +
                        " lies past the end of the file (" + std::to_string(end) + " bytes)");
    if (location == end)
        throw BindError("it carries no book: its book location " + std::to_string(location) +
                        " is where the file ends");
    book.bookOffset = location;
    // Always above zero, because a location at or past `end` has been refused by now.
    book.bookSize = end - location;
    // If the sections end at 4096 and the book starts at 4608, the 512 bytes between them are
    // noted as left behind.
    if (location > image.rawDataEnd())
        book.leftBehind.push_back(std::to_string(location - image.rawDataEnd()) +
                                  " bytes between the launcher's sections and the book");
}

// Both path names must be present, and every language version of them is kept. Missing flags are
// only noted, because the new launcher's own can stand in for them.
void takePathResources(OldBook& book, const std::vector<Resource>& resources) {
    for (const char* name : kPathNames) {
        bool found = false;
        for (const Resource& r : resources) {
            if (!isType(r, kRcdataType) || !isNamed(r, name))
                continue;
            // The iterator is formed before the size is tested, so min keeps it inside a resource
            // shorter than four bytes. The search for a zero then makes sure that the name ends
            // within the resource.
            const auto field = r.data.begin() + std::min(r.data.size(), kPathNameOffset);
            if (r.data.size() <= kPathNameOffset ||
                std::find(field, r.data.end(), 0) == r.data.end())
                throw BindError(std::string("its ") + name + " (language " +
                                languageText(r.language) +
                                ") holds no program name ended inside the resource");
            book.pathResources.push_back(r);
            found = true;
        }
        if (!found)
            throw BindError(std::string("it has no ") + name + " resource");
    }
    for (const Resource& r : resources)
        if (isType(r, kRcdataType) && isNamed(r, "ZZZVLBFLAGS"))
            book.flags.push_back(r);
    if (book.flags.empty())
        book.leftBehind.push_back("ZZZVLBFlags: the old file has none; this launcher's is kept");
}

void takeTexts(OldBook& book, const std::vector<Resource>& resources) {
    // A set, so that a block present in several languages is listed once, in ascending order.
    std::set<std::uint16_t> otherBlocks;
    for (const Resource& r : resources) {
        if (!isType(r, kStringType))
            continue;
        if (r.name.isName || r.name.number == 0)
            throw BindError("its string table has a block without a number");
        const std::uint16_t block = r.name.number;
        StringBlock texts;
        try {
            texts = readStringBlock(r.data);
        } catch (const BindError&) {
            // Replaces the reader's message with one that says which block and language is at
            // fault.
            throw BindError("its string table block " + std::to_string(block) + " (language " +
                            languageText(r.language) + ") is damaged");
        }
        bool used = false;
        for (std::uint16_t i = 0; i < 16; ++i) {
            // Block numbers count from 1 and each holds 16 strings, so block 7 covers ids 96 to
            // 111, of which the launcher uses 101 to 111.
            const auto id = static_cast<std::uint16_t>((block - 1) * 16 + i);
            if (!isLauncherStringId(id))
                continue;
            // Set before the test for an empty text, so a block whose launcher strings are all
            // empty still has its language recorded and is not listed as unused.
            used = true;
            if (!texts[i].empty())
                book.texts.push_back({id, r.language, texts[i]});
        }
        if (used)
            book.stringBlockLanguages.emplace_back(block, r.language);
        else
            otherBlocks.insert(block);
    }
    if (!otherBlocks.empty()) {
        std::string line = "string table blocks the launcher does not use:";
        for (std::uint16_t block : otherBlocks)
            line += " " + std::to_string(block);
        book.leftBehind.push_back(line);
    }
}

void takeIdentity(OldBook& book, const std::vector<Resource>& resources) {
    // The image numbers are collected in a pass of their own, because a group may come before its
    // images in the list. Languages are not compared.
    std::set<std::uint16_t> iconIds;
    for (const Resource& r : resources)
        if (isType(r, kIconType) && !r.name.isName)
            iconIds.insert(r.name.number);
    for (const Resource& r : resources) {
        if (isType(r, kIconType) || isType(r, kGroupIconType))
            book.icons.push_back(r);
        if (isType(r, kGroupIconType))
            for (const IconGroupEntry& e : readIconGroup(r.data))
                if (!iconIds.count(e.id))
                    book.leftBehind.push_back("icon image " + std::to_string(e.id) +
                                              ": listed by a group icon, missing from the file");
        if (isType(r, kVersionType)) {
            try {
                // The result is dropped: the call only proves that the block can be read, and the
                // resource itself is carried over unchanged.
                readVersionBlock(r.data);
            } catch (const BindError&) {
                throw BindError("its version resource (language " + languageText(r.language) +
                                ") is damaged");
            }
            book.versions.push_back(r);
        }
    }
    // Windows finds icon images through a group, so images without one are dropped and the old
    // file is treated as having no icon.
    if (std::none_of(book.icons.begin(), book.icons.end(),
                     [](const Resource& r) { return isType(r, kGroupIconType); })) {
        book.icons.clear();
        book.leftBehind.push_back("icon: the old file has none; this launcher's is kept");
    }
    if (book.versions.empty())
        book.leftBehind.push_back("version: the old file has none; this launcher's is kept");
}

// Resources of other kinds, by type, which stay behind.
void noteOtherResources(OldBook& book, const std::vector<Resource>& resources) {
    // The lines are sorted as text and equal ones merged before they join `leftBehind`.
    std::set<std::string> types;
    for (const Resource& r : resources) {
        if (isType(r, kStringType) || isType(r, kIconType) || isType(r, kGroupIconType) ||
            isType(r, kVersionType))
            continue;
        if (isType(r, kRcdataType) && (isNamed(r, "ZZZVLBBOOKLOC") || isNamed(r, "ZZZVLBFLAGS") ||
                                       isNamed(r, kPathNames[0]) || isNamed(r, kPathNames[1])))
            continue;
        std::string type = r.type.isName ? textForConsole(utf8FromUtf16(r.type.name))
                                         : std::to_string(r.type.number);
        std::string name = r.name.isName ? textForConsole(utf8FromUtf16(r.name.name))
                                         : std::to_string(r.name.number);
        types.insert("resource type " + type + ", " + name + " (language " +
                     languageText(r.language) + "): not used by the launcher");
    }
    book.leftBehind.insert(book.leftBehind.end(), types.begin(), types.end());
}

// The order matters: checkProgram makes sure that the sections end inside the file before
// locateBook measures the book location against that end.
OldBook readOrThrow(const Bytes& bytes, bool only32) {
    const PeImage image(bytes);
    checkProgram(bytes, image, only32);
    std::vector<Resource> resources;
    try {
        resources = readResources(bytes, image);
    } catch (const BindError& e) {
        throw BindError(std::string("its resources cannot be read (a packed or damaged "
                                    "launcher?): ") +
                        e.what());
    }
    OldBook book;
    locateBook(book, bytes, image, bookLocationOf(resources));
    takePathResources(book, resources);
    takeTexts(book, resources);
    takeIdentity(book, resources);
    noteOtherResources(book, resources);
    return book;
}

} // namespace

// These ranges fall in string table blocks 1, 7, 8 and 13; takeTexts reports the other blocks as
// unused.
bool isLauncherStringId(std::uint16_t id) {
    return (id >= 1 && id <= 7) || (id >= 101 && id <= 117) || (id >= 200 && id <= 203);
}

OldBookReading readOldBook(const Bytes& bytes) {
    return readCompiledBook(bytes, true);
}

// With `only32` false, 64-bit programs and other processors are let through, but DLLs are still
// refused. On failure the book is empty and the message says why.
OldBookReading readCompiledBook(const Bytes& bytes, bool only32) {
    try {
        return {readOrThrow(bytes, only32), {}};
    } catch (const BindError& e) {
        return {std::nullopt, e.what()};
    } catch (const std::bad_alloc&) {
        // Running out of memory is reported as a refusal like the others, so the caller needs no
        // handler for it.
        return {std::nullopt, "it is too large to read into memory"};
    }
}

} // namespace bookbind
