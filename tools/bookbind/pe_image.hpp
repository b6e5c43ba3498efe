// A PE file held in memory, read with plain byte access so that the binder
// builds and behaves the same on the build host and on Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bookbind {

using Bytes = std::vector<std::uint8_t>;

std::uint16_t readU16(const Bytes& bytes, std::size_t offset);
std::uint32_t readU32(const Bytes& bytes, std::size_t offset);
void writeU16(Bytes& bytes, std::size_t offset, std::uint16_t value);
void writeU32(Bytes& bytes, std::size_t offset, std::uint32_t value);

// A resource type or name: a number, or a string as the directory stores it.
struct ResourceId {
    bool isName = false;
    std::uint16_t number = 0;
    std::u16string name;

    bool operator==(const ResourceId& other) const {
        return isName == other.isName && (isName ? name == other.name : number == other.number);
    }
};

// Where one language version of a resource's data lies in the file.
struct ResourceData {
    ResourceId type;
    ResourceId name;
    std::uint16_t language;
    std::uint32_t codePage;
    std::size_t offset;
    std::size_t size;
};

constexpr std::uint16_t kIconType = 3;
constexpr std::uint16_t kRcdataType = 10;
constexpr std::uint16_t kGroupIconType = 14;
constexpr std::uint16_t kVersionType = 16;

// Data directory indices.
constexpr std::uint32_t kResourceDirectory = 2;
constexpr std::uint32_t kCertificateDirectory = 4;
constexpr std::uint32_t kBaseRelocationDirectory = 5;

class PeImage {
  public:
    struct Section {
        std::size_t headerOffset;
        std::uint32_t virtualAddress;
        std::uint32_t virtualSize;
        std::uint32_t rawSize;
        std::uint32_t rawOffset;
    };

    // Checks the headers and the section table; throws BindError when the
    // bytes are not a PE file whose tables lie inside them.
    explicit PeImage(const Bytes& bytes);

    // End of the last section's raw data: where a launcher's own file ends.
    std::uint64_t rawDataEnd() const { return rawDataEnd_; }
    std::size_t checksumOffset() const { return checksumOffset_; }
    bool hasCertificateTable() const { return certificateSize_ != 0; }
    bool hasSymbolTable() const { return symbolTable_ != 0; }

    const std::vector<Section>& sections() const { return sections_; }
    std::size_t optionalHeader() const { return optionalHeader_; }
    bool isPe32Plus() const { return pe32Plus_; }
    std::uint32_t sectionAlignment() const { return readU32(bytes_, optionalHeader_ + 32); }
    std::uint32_t fileAlignment() const { return readU32(bytes_, optionalHeader_ + 36); }
    std::uint32_t directoryCount() const { return directoryCount_; }
    // File offset of data directory `index`'s address and size words; the
    // caller checks the index against directoryCount().
    std::size_t directoryEntry(std::uint32_t index) const { return directories_ + 8u * index; }
    std::uint32_t resourceRva() const { return resourceRva_; }
    std::uint32_t resourceSize() const { return resourceSize_; }

    // Every language version of every resource, in directory order. Throws
    // BindError when there are none or the resource directory is damaged.
    std::vector<ResourceData> resources() const;

  private:
    std::size_t rvaToOffset(std::uint32_t rva, std::uint32_t size) const;

    const Bytes& bytes_;
    std::vector<Section> sections_;
    std::uint64_t rawDataEnd_ = 0;
    std::size_t checksumOffset_ = 0;
    std::size_t optionalHeader_ = 0;
    std::size_t directories_ = 0;
    std::uint32_t directoryCount_ = 0;
    std::uint32_t resourceRva_ = 0;
    std::uint32_t resourceSize_ = 0;
    std::uint32_t certificateSize_ = 0;
    std::uint32_t symbolTable_ = 0;
    bool pe32Plus_ = false;
};

} // namespace bookbind
