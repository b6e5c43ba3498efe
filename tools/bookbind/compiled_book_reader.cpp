#include "compiled_book_reader.hpp"

#include "bind_error.hpp"
#include "icon_group.hpp"
#include "launcher_resources.hpp"
#include "string_table.hpp"
#include "version_block.hpp"

#include <algorithm>
#include <set>

namespace bookbind {

namespace {

constexpr std::uint16_t kI386Machine = 0x14C;
constexpr std::uint16_t kDllCharacteristic = 0x2000;

bool isRcdata(const Resource& r, const char* name) {
    return isType(r, kRcdataType) && isNamed(r.name, name);
}

// Refuses DLLs and, when only 32-bit launchers will do, what is not one.
void checkProgram(const Bytes& bytes, const PeImage& image, Width width) {
    const std::size_t coff = image.optionalHeader() - 20;
    const bool only32 = width == Width::Only32Bit;
    if (only32 && image.isPe32Plus())
        throw BindError("it is a 64-bit (PE32+) program; launchers are 32-bit");
    if (only32 && readU16(bytes, coff) != kI386Machine)
        throw BindError("it is not a program for the i386 processor family");
    if (readU16(bytes, coff + 18) & kDllCharacteristic)
        throw BindError("it is a DLL, not a launcher program");
    if (image.rawDataEnd() > bytes.size())
        throw BindError("a section runs past the end of the file");
}

// Where the book lies: from its location to the end of the file, or to an
// Authenticode certificate table after it.
void locateBook(CompiledBook& book, const Bytes& bytes, const PeImage& image) {
    const std::optional<std::uint32_t> recorded = readBookLocation(bytes, image);
    if (!recorded)
        throw BindError(std::string("it has no ") + kBookLocation +
                        " resource, so it is not a compiled book");
    const std::uint32_t location = *recorded;
    std::uint64_t end = bytes.size();
    if (image.directoryCount() > kCertificateDirectory) {
        const std::size_t entry = image.directoryEntry(kCertificateDirectory);
        const std::uint32_t offset = readU32(bytes, entry);
        const std::uint32_t size = readU32(bytes, entry + 4);
        if (size != 0) {
            if (offset < location || std::uint64_t{offset} + size > bytes.size())
                throw BindError("its certificate table (" + std::to_string(size) +
                                " bytes at offset " + std::to_string(offset) +
                                ") does not lie after the book inside the file");
            book.signatureOffset = offset;
            book.signatureSize = size;
            book.trailingSize = bytes.size() - (std::uint64_t{offset} + size);
            end = offset;
        }
    }
    if (location < image.rawDataEnd())
        throw BindError("its book location " + std::to_string(location) +
                        " lies inside the launcher, whose sections end at " +
                        std::to_string(image.rawDataEnd()));
    if (location > end)
        throw BindError("its book location " + std::to_string(location) +
                        " lies past the end of the file (" + std::to_string(end) + " bytes)");
    if (location == end)
        throw BindError("it carries no book: its book location " + std::to_string(location) +
                        " is where the file ends");
    book.bookOffset = location;
    book.bookSize = end - location;
    if (location > image.rawDataEnd())
        book.leftBehind.push_back(std::to_string(location - image.rawDataEnd()) +
                                  " bytes between the launcher's sections and the book");
}

void takePathResources(CompiledBook& book, const std::vector<Resource>& resources) {
    for (const char* name : kPathResources) {
        bool found = false;
        for (const Resource& r : resources) {
            if (!isRcdata(r, name))
                continue;
            if (!programName(r.data.data(), r.data.size()))
                throw BindError(std::string("its ") + name + " (language " +
                                std::to_string(r.language) +
                                ") holds no program name ended inside the resource");
            book.pathResources.push_back(r);
            found = true;
        }
        if (!found)
            throw BindError(std::string("it has no ") + name + " resource");
    }
    for (const Resource& r : resources)
        if (isRcdata(r, kFlags))
            book.flags.push_back(r);
    if (book.flags.empty())
        book.leftBehind.push_back(std::string(kFlags) +
                                  ": the old file has none; this launcher's is kept");
}

void takeTexts(CompiledBook& book, const std::vector<Resource>& resources) {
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
            throw BindError("its string table block " + std::to_string(block) + " (language " +
                            std::to_string(r.language) + ") is damaged");
        }
        bool used = false;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const std::uint16_t id = stringIdAt(block, i);
            if (!isCarriedStringId(id))
                continue;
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

void takeIdentity(CompiledBook& book, const std::vector<Resource>& resources) {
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
                readVersionBlock(r.data);
            } catch (const BindError&) {
                throw BindError("its version resource (language " + std::to_string(r.language) +
                                ") is damaged");
            }
            book.versions.push_back(r);
        }
    }
    if (std::none_of(book.icons.begin(), book.icons.end(),
                     [](const Resource& r) { return isType(r, kGroupIconType); })) {
        book.icons.clear();
        book.leftBehind.push_back("icon: the old file has none; this launcher's is kept");
    }
    if (book.versions.empty())
        book.leftBehind.push_back("version: the old file has none; this launcher's is kept");
}

// Resources of other kinds, by type, which stay behind.
void noteOtherResources(CompiledBook& book, const std::vector<Resource>& resources) {
    std::set<std::string> types;
    for (const Resource& r : resources) {
        if (isType(r, kStringType) || isType(r, kIconType) || isType(r, kGroupIconType) ||
            isType(r, kVersionType))
            continue;
        if (isRcdata(r, kBookLocation) || isRcdata(r, kFlags) || isRcdata(r, kSpawnPath) ||
            isRcdata(r, kAltPath))
            continue;
        types.insert("resource type " + resourceIdText(r.type) + ", " + resourceIdText(r.name) +
                     " (language " + std::to_string(r.language) + "): not used by the launcher");
    }
    book.leftBehind.insert(book.leftBehind.end(), types.begin(), types.end());
}

CompiledBook readOrThrow(const Bytes& bytes, Width width) {
    const PeImage image(bytes);
    checkProgram(bytes, image, width);
    std::vector<Resource> resources;
    try {
        resources = readResources(bytes, image);
    } catch (const BindError& e) {
        throw BindError(std::string("its resources cannot be read (a packed or damaged "
                                    "launcher?): ") +
                        e.what());
    }
    CompiledBook book;
    locateBook(book, bytes, image);
    takePathResources(book, resources);
    takeTexts(book, resources);
    takeIdentity(book, resources);
    noteOtherResources(book, resources);
    return book;
}

} // namespace

CompiledBookReading readCompiledBook(const Bytes& bytes, Width width) {
    try {
        return {readOrThrow(bytes, width), {}};
    } catch (const BindError& e) {
        return {std::nullopt, e.what()};
    } catch (const std::bad_alloc&) {
        return {std::nullopt, "it is too large to read into memory"};
    }
}

} // namespace bookbind
