#include "pe_image.hpp"

#include "bind_error.hpp"

#include <algorithm>
#include <set>

namespace bookbind {

namespace {

constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
constexpr std::uint32_t kHighBit = 0x80000000u;

bool fits(const Bytes& bytes, std::uint64_t offset, std::uint64_t size) {
    // Subtracting instead of adding keeps a huge offset or size from wrapping past the check.
    return offset <= bytes.size() && size <= bytes.size() - offset;
}

[[noreturn]] void notPe(const std::string& why) {
    throw BindError("not a valid PE file: " + why);
}

[[noreturn]] void damagedDirectory() {
    throw BindError("the resource directory is damaged");
}

} // namespace

// The readers and writers here check no bounds; callers establish the range first, as the
// constructor does with fits() and the resource walk with need().
std::uint16_t readU16(const Bytes& bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

std::uint32_t readU32(const Bytes& bytes, std::size_t offset) {
    return bytes[offset] | (bytes[offset + 1] << 8) | (bytes[offset + 2] << 16) |
           (std::uint32_t{bytes[offset + 3]} << 24);
}

void writeU16(Bytes& bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<std::uint8_t>(value);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void writeU32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

PeImage::PeImage(const Bytes& bytes) : bytes_(bytes) {
    if (bytes.size() < 64 || bytes[0] != 'M' || bytes[1] != 'Z')
        notPe("no MZ header");
    const std::uint32_t peOffset = readU32(bytes, 0x3C);
    if (!fits(bytes, peOffset, 24) || readU32(bytes, peOffset) != 0x00004550u)
        notPe("no PE signature");
    const std::size_t coff = peOffset + 4;
    const std::uint16_t sectionCount = readU16(bytes, coff + 2);
    symbolTable_ = readU32(bytes, coff + 8);
    const std::uint16_t optionalSize = readU16(bytes, coff + 16);
    const std::size_t optional = coff + 20;
    if (!fits(bytes, optional, optionalSize) || optionalSize < 2)
        notPe("optional header runs past the end of the file");

    const std::uint16_t magic = readU16(bytes, optional);
    if (magic != kPe32Magic && magic != kPe32PlusMagic)
        notPe("unknown optional header kind");
    pe32Plus_ = magic == kPe32PlusMagic;
    const std::size_t countOffset = pe32Plus_ ? 108 : 92;
    if (optionalSize < countOffset + 4)
        notPe("optional header too short");
    checksumOffset_ = optional + 64;
    optionalHeader_ = optional;
    directories_ = optional + countOffset + 4;
    directoryCount_ = std::min<std::uint32_t>(readU32(bytes, optional + countOffset),
                                              (optionalSize - countOffset - 4) / 8);
    auto directory = [&](std::uint32_t index, std::uint32_t& address, std::uint32_t& size) {
        address = size = 0;
        if (index < directoryCount_) {
            address = readU32(bytes, directoryEntry(index));
            size = readU32(bytes, directoryEntry(index) + 4);
        }
    };
    std::uint32_t unused;
    directory(kResourceDirectory, resourceRva_, resourceSize_);
    directory(kCertificateDirectory, unused, certificateSize_);

    const std::size_t table = optional + optionalSize;
    if (!fits(bytes, table, 40ull * sectionCount))
        notPe("section table runs past the end of the file");
    rawDataEnd_ = table + 40ull * sectionCount;
    for (std::uint16_t i = 0; i < sectionCount; ++i) {
        const std::size_t s = table + 40u * i;
        Section section{s, readU32(bytes, s + 12), readU32(bytes, s + 8), readU32(bytes, s + 16),
                        readU32(bytes, s + 20)};
        if (section.rawSize != 0)
            rawDataEnd_ = std::max<std::uint64_t>(rawDataEnd_, std::uint64_t{section.rawOffset} +
                                                                   section.rawSize);
        sections_.push_back(section);
    }
}

// The whole range must lie in one section's raw data, so an address in a section's zero-filled
// tail is refused. With a section at address 0x2000 and raw data at 0x400, address 0x2010 gives
// offset 0x410.
std::size_t PeImage::rvaToOffset(std::uint32_t rva, std::uint32_t size) const {
    for (const Section& s : sections_) {
        if (rva < s.virtualAddress)
            continue;
        const std::uint64_t inSection = rva - s.virtualAddress;
        if (inSection + size > s.rawSize)
            continue;
        const std::uint64_t offset = s.rawOffset + inSection;
        if (!fits(bytes_, offset, size))
            break;
        return static_cast<std::size_t>(offset);
    }
    throw BindError("resource data lies outside the file's sections");
}

std::vector<ResourceData> PeImage::resources() const {
    if (resourceRva_ == 0 || resourceSize_ == 0)
        throw BindError("the file has no resources");
    const std::size_t base = rvaToOffset(resourceRva_, resourceSize_);
    const std::uint64_t end = std::uint64_t{base} + resourceSize_;
    // Holds tables, names and data entries to the directory's own range; the data they describe is
    // checked by rvaToOffset() instead.
    auto need = [&](std::uint64_t offset, std::uint64_t size) {
        if (offset + size > end)
            damagedDirectory();
    };
    // A directory reached twice would make the walk repeat itself without end.
    std::set<std::uint32_t> visited;
    // Visits the entries of the directory at `offset` within the resource data.
    auto entries = [&](std::uint32_t offset, auto&& visit) {
        need(base + std::uint64_t{offset}, 16);
        if (!visited.insert(offset).second)
            damagedDirectory();
        const std::size_t dir = base + offset;
        const unsigned count = readU16(bytes_, dir + 12) + readU16(bytes_, dir + 14);
        need(dir + 16, 8ull * count);
        for (unsigned i = 0; i < count; ++i)
            visit(readU32(bytes_, dir + 16 + 8 * i), readU32(bytes_, dir + 20 + 8 * i));
    };
    // With the high bit set, the field is an offset from the directory's start to a 16-bit length
    // and that many UTF-16 units, with no terminator. Otherwise its low 16 bits are the number.
    auto idOf = [&](std::uint32_t field) {
        ResourceId id;
        if (!(field & kHighBit)) {
            id.number = static_cast<std::uint16_t>(field);
            return id;
        }
        const std::uint64_t at = base + std::uint64_t{field & ~kHighBit};
        need(at, 2);
        const std::uint16_t length = readU16(bytes_, at);
        need(at + 2, 2ull * length);
        id.isName = true;
        for (std::size_t i = 0; i < length; ++i)
            id.name += static_cast<char16_t>(readU16(bytes_, at + 2 + 2 * i));
        return id;
    };
    auto subdirectory = [](std::uint32_t field) {
        if (!(field & kHighBit))
            damagedDirectory();
        return field & ~kHighBit;
    };

    std::vector<ResourceData> found;
    entries(0, [&](std::uint32_t typeField, std::uint32_t typeTarget) {
        const ResourceId type = idOf(typeField);
        entries(subdirectory(typeTarget), [&](std::uint32_t nameField, std::uint32_t nameTarget) {
            const ResourceId name = idOf(nameField);
            entries(subdirectory(nameTarget), [&](std::uint32_t language, std::uint32_t leaf) {
                // The language level must lead to data entries, so a fourth level of tables is
                // refused.
                if (leaf & kHighBit)
                    damagedDirectory();
                need(base + std::uint64_t{leaf}, 16);
                const std::uint32_t rva = readU32(bytes_, base + leaf);
                const std::uint32_t size = readU32(bytes_, base + leaf + 4);
                // Unlike the offsets in the tables, a data entry's address is relative to the
                // image base, so it has to go through the sections.
                found.push_back({type, name, static_cast<std::uint16_t>(language),
                                 readU32(bytes_, base + leaf + 8), rvaToOffset(rva, size), size});
            });
        });
    });
    return found;
}

} // namespace bookbind
