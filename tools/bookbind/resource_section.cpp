/*
 * Rebuilds a program file around a new resource directory in one pass over its sections.
 * withResourceSection finds the resource section and has checkMovable refuse layouts the later
 * steps cannot handle. Only then does it copy the file up to that section, append the new
 * directory padded to the file alignment, and append what follows at new places. Headers are
 * patched in the output at offsets taken from the input image, which hold because the bytes before
 * the resource section keep their places.
 */
#include "resource_section.hpp"

#include "bind_error.hpp"

#include <algorithm>
#include <cstdint>

namespace bookbind {

namespace {

constexpr std::size_t kSizeOfInitializedDataAt = 8;
constexpr std::size_t kSizeOfImageAt = 56;

bool isPowerOfTwo(std::uint32_t value) {
    return value != 0 && (value & (value - 1)) == 0;
}

// The first address past the section in memory, in 64 bits so that a section near the top of the
// address range cannot wrap to a small number. A virtual size of zero falls back to the raw size.
std::uint64_t virtualEnd(const PeImage::Section& s) {
    return std::uint64_t{s.virtualAddress} + (s.virtualSize ? s.virtualSize : s.rawSize);
}

bool holds(const PeImage::Section& s, std::uint32_t rva) {
    return rva >= s.virtualAddress && rva < virtualEnd(s);
}

// The index of the section the resource directory begins.
std::size_t resourceSection(const PeImage& image) {
    const std::vector<PeImage::Section>& sections = image.sections();
    for (std::size_t i = 0; i < sections.size(); ++i)
        if (sections[i].virtualAddress == image.resourceRva() && image.resourceRva() != 0)
            return i;
    throw BindError("the launcher's resources do not begin a section of their own");
}

// Checks that the sections come in address order and lie inside the file,
// that every one but the resource section lies wholly before or after it, in
// memory and in the file, and that those after it hold the base relocations
// and nothing else.
void checkMovable(const Bytes& bytes, const PeImage& image, std::size_t resources) {
    const std::vector<PeImage::Section>& sections = image.sections();
    const PeImage::Section& r = sections[resources];
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const PeImage::Section& s = sections[i];
        if (i > 0 && s.virtualAddress < virtualEnd(sections[i - 1]))
            throw BindError("the launcher's sections are not in address order");
        // A section without raw data needs no valid file offset and is let through, but the
        // resource section's offset is checked even then, because the output is cut from the input
        // there.
        if ((s.rawSize != 0 || i == resources) &&
            std::uint64_t{s.rawOffset} + s.rawSize > bytes.size())
            throw BindError("the launcher's section " + std::to_string(i + 1) +
                            " runs past the end of the file");
        if (i == resources)
            continue;
        const std::uint64_t rawEnd = std::uint64_t{s.rawOffset} + s.rawSize;
        const bool apart = s.rawSize == 0 ||
                           (i < resources ? rawEnd <= r.rawOffset
                                          : s.rawOffset >= r.rawOffset + std::uint64_t{r.rawSize});
        if (!apart)
            throw BindError("the launcher's sections overlap its resource section in the file");
        if (i < resources)
            continue;
        // An address of zero marks an absent directory. The certificate entry is left out because
        // it holds a file offset, not an address. As the sections do not overlap and each later
        // one must hold the start of the relocations, at most one can follow the resources.
        bool relocations = false, others = false;
        for (std::uint32_t d = 0; d < image.directoryCount(); ++d) {
            const std::uint32_t rva = readU32(bytes, image.directoryEntry(d));
            const bool inside = rva != 0 && holds(s, rva);
            if (d == kBaseRelocationDirectory)
                relocations = inside;
            else if (d != kCertificateDirectory)
                others = others || inside;
        }
        if (!relocations || others)
            throw BindError("section " + std::to_string(i + 1) +
                            " follows the launcher's resources and cannot move");
    }
}

// Rounds up to a multiple of a nonzero alignment: 0x1234 at 0x200 gives 0x1400. The sum is 64-bit,
// so a result past 32 bits is caught here instead of wrapping.
std::uint32_t alignUp32(std::uint64_t value, std::uint32_t alignment) {
    const std::uint64_t aligned = (value + alignment - 1) / alignment * alignment;
    if (aligned > 0xFFFFFFFFu)
        throw BindError("the resources would be too large for a Windows program");
    return static_cast<std::uint32_t>(aligned);
}

// Writes the resource section's new sizes into the headers in `out`: its own,
// the resource directory entry's and the size of initialized data.
void resizeResourceSection(Bytes& out, const PeImage& image, const PeImage::Section& old,
                           std::uint32_t size, std::uint32_t rawSize) {
    writeU32(out, old.headerOffset + 8, size);
    writeU32(out, old.headerOffset + 16, rawSize);
    writeU32(out, image.directoryEntry(kResourceDirectory) + 4, size);
    const std::size_t initializedData = image.optionalHeader() + kSizeOfInitializedDataAt;
    // Unsigned arithmetic wraps, so a shrinking section also gives the right total: 0x3000 + 0x200
    // - 0x600 is 0x2C00.
    writeU32(out, initializedData, readU32(out, initializedData) + rawSize - old.rawSize);
}

// Appends section `s` of `bytes` to `out` as loaded at `address`, and points
// its header and the data directory entries inside it there.
void appendMovedSection(Bytes& out, const Bytes& bytes, const PeImage& image,
                        const PeImage::Section& s, std::uint32_t address) {
    // The entries are read from `bytes`, where the old addresses still stand, and keep their
    // distance from the section's start.
    for (std::uint32_t d = 0; d < image.directoryCount(); ++d) {
        const std::size_t entry = image.directoryEntry(d);
        const std::uint32_t rva = readU32(bytes, entry);
        if (d != kCertificateDirectory && rva != 0 && holds(s, rva))
            writeU32(out, entry, rva - s.virtualAddress + address);
    }
    writeU32(out, s.headerOffset + 12, address);
    if (s.rawSize != 0) {
        writeU32(out, s.headerOffset + 20, static_cast<std::uint32_t>(out.size()));
        out.insert(out.end(), bytes.begin() + s.rawOffset, bytes.begin() + s.rawOffset + s.rawSize);
    }
}

} // namespace

Bytes withResourceSection(const Bytes& bytes, const PeImage& image,
                          const std::vector<Resource>& resources) {
    const std::uint32_t fileAlignment = image.fileAlignment();
    const std::uint32_t sectionAlignment = image.sectionAlignment();
    // alignUp32 divides by these, so zero must be ruled out before any size is computed.
    if (!isPowerOfTwo(fileAlignment) || !isPowerOfTwo(sectionAlignment))
        throw BindError("the launcher's section alignment is damaged");
    const std::size_t index = resourceSection(image);
    checkMovable(bytes, image, index);
    const PeImage::Section& old = image.sections()[index];
    const Bytes directory = layOutResourceDirectory(resources, old.virtualAddress);
    const std::uint32_t rawSize = alignUp32(directory.size(), fileAlignment);

    // checkMovable has shown that the raw data of earlier sections ends by this offset, so the
    // prefix carries them whole.
    Bytes out(bytes.begin(), bytes.begin() + old.rawOffset);
    out.insert(out.end(), directory.begin(), directory.end());
    out.resize(out.size() + (rawSize - directory.size()));
    resizeResourceSection(out, image, old, static_cast<std::uint32_t>(directory.size()), rawSize);

    std::uint64_t imageEnd = 0;
    std::uint64_t nextAddress = std::uint64_t{old.virtualAddress} + directory.size();
    for (std::size_t i = 0; i < image.sections().size(); ++i) {
        const PeImage::Section& s = image.sections()[i];
        if (i <= index) {
            imageEnd = std::max(imageEnd, i == index ? nextAddress : virtualEnd(s));
            continue;
        }
        // With the resources at 0x5000 and 0x1234 bytes long, nextAddress is 0x6234; at a section
        // alignment of 0x1000 the next section loads at 0x7000. If it spans 0x800 bytes,
        // nextAddress becomes 0x7800 and the image size 0x8000.
        const std::uint32_t address = alignUp32(nextAddress, sectionAlignment);
        appendMovedSection(out, bytes, image, s, address);
        nextAddress = address + (virtualEnd(s) - s.virtualAddress);
        imageEnd = std::max(imageEnd, nextAddress);
    }
    writeU32(out, image.optionalHeader() + kSizeOfImageAt, alignUp32(imageEnd, sectionAlignment));
    return out;
}

} // namespace bookbind
