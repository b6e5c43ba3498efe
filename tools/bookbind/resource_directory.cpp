#include "resource_directory.hpp"

#include "bind_error.hpp"
#include "text_encoding.hpp"

#include <algorithm>

namespace bookbind {

namespace {

// The order the loader's binary search expects: names first, by their
// UTF-16 code units, then numbers, ascending.
bool idBefore(const ResourceId& a, const ResourceId& b) {
    if (a.isName != b.isName)
        return a.isName;
    return a.isName ? a.name < b.name : a.number < b.number;
}

std::size_t alignUp(std::size_t value, std::size_t alignment) {
    // Rounds up to the next multiple: 13 with alignment 8 gives 20 / 8 * 8 = 16.
    return (value + alignment - 1) / alignment * alignment;
}

// One directory table being laid out: its entries' ids and where each points.
struct Table {
    std::vector<ResourceId> ids;
    std::vector<std::uint32_t> targets;
};

// Writes into a buffer that already has zeroed room for the tables and data entries. Names are
// appended behind that room as tables are written, so placeNamesAt() must come before the first
// table().
class DirectoryWriter {
  public:
    explicit DirectoryWriter(Bytes& out) : out_(out) {}

    void table(std::size_t at, const Table& table) {
        // The header counts named and numbered entries separately, which works only if the ids
        // arrive with names first, as the sort leaves them.
        std::uint16_t named = 0;
        for (const ResourceId& id : table.ids)
            named += id.isName;
        writeU16(out_, at + 12, named);
        writeU16(out_, at + 14, static_cast<std::uint16_t>(table.ids.size() - named));
        for (std::size_t i = 0; i < table.ids.size(); ++i) {
            writeU32(out_, at + 16 + 8 * i, nameField(table.ids[i]));
            writeU32(out_, at + 20 + 8 * i, table.targets[i]);
        }
    }

    // Names go after everything else that is fixed in size.
    void placeNamesAt(std::size_t offset) { names_ = offset; }
    std::size_t namesEnd() const { return names_; }

  private:
    std::uint32_t nameField(const ResourceId& id) {
        if (!id.isName)
            return id.number;
        // Each use of a name stores its own copy, so a name found under two types is written
        // twice. The returned offset counts from the directory's start.
        const std::size_t at = names_;
        out_.resize(std::max(out_.size(), at + 2 + 2 * id.name.size()));
        writeU16(out_, at, static_cast<std::uint16_t>(id.name.size()));
        for (std::size_t i = 0; i < id.name.size(); ++i)
            writeU16(out_, at + 2 + 2 * i, id.name[i]);
        names_ = at + 2 + 2 * id.name.size();
        return 0x80000000u | static_cast<std::uint32_t>(at);
    }

    Bytes& out_;
    std::size_t names_ = 0;
};

std::size_t tableSize(const Table& t) {
    return 16 + 8 * t.ids.size();
}

// The directory's tables, level by level, in the order they are written.
struct Tables {
    Table root;
    std::vector<Table> types;
    std::vector<Table> names;
};

Tables tablesOf(const std::vector<Resource>& sorted) {
    Tables tables;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const Resource& r = sorted[i];
        // Only the previous resource is compared, so the input must be sorted or a type would get
        // several tables.
        const bool newType = i == 0 || !(r.type == sorted[i - 1].type);
        if (newType) {
            tables.root.ids.push_back(r.type);
            tables.types.emplace_back();
        }
        // A new type needs a new name entry even when the name repeats: icon 1 followed by version
        // 1 makes two language tables.
        if (newType || !(r.name == sorted[i - 1].name)) {
            tables.types.back().ids.push_back(r.name);
            tables.names.emplace_back();
        }
        tables.names.back().ids.push_back({false, r.language, {}});
    }
    return tables;
}

// Points every entry at the table, or the data entry, that follows it in
// writing order; returns the end of the data entries.
std::size_t linkTables(Tables& tables) {
    constexpr std::uint32_t kSubdirectory = 0x80000000u;
    // For a single resource each table takes 16 + 8 = 24 bytes: the root lies at 0, its type table
    // at 24, the name's table at 48 and the data entry at 72, and 88 is returned.
    std::size_t offset = tableSize(tables.root);
    for (const Table& t : tables.types) {
        tables.root.targets.push_back(kSubdirectory | static_cast<std::uint32_t>(offset));
        offset += tableSize(t);
    }
    // The language tables form one flat list over all types, so this index runs on from type to
    // type.
    std::size_t nameTable = 0;
    for (Table& t : tables.types)
        for (std::size_t i = 0; i < t.ids.size(); ++i) {
            t.targets.push_back(kSubdirectory | static_cast<std::uint32_t>(offset));
            offset += tableSize(tables.names[nameTable++]);
        }
    for (Table& t : tables.names)
        for (std::size_t i = 0; i < t.ids.size(); ++i) {
            t.targets.push_back(static_cast<std::uint32_t>(offset));
            offset += 16;
        }
    return offset;
}

} // namespace

std::string resourceIdText(const ResourceId& id) {
    return id.isName ? utf8FromUtf16(id.name) : std::to_string(id.number);
}

std::vector<Resource> readResources(const Bytes& bytes, const PeImage& image) {
    const std::vector<ResourceData> entries = image.resources();
    // Entries may share their data; copies of it could far outgrow the file.
    std::uint64_t total = 0;
    for (const ResourceData& found : entries)
        total += found.size;
    if (total > bytes.size())
        throw BindError("the resource directory is damaged: its data entries claim " +
                        std::to_string(total) + " bytes of a " + std::to_string(bytes.size()) +
                        "-byte file");
    std::vector<Resource> resources;
    for (const ResourceData& found : entries) {
        const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(found.offset);
        resources.push_back({found.type, found.name, found.language, found.codePage,
                             Bytes(begin, begin + static_cast<std::ptrdiff_t>(found.size))});
    }
    return resources;
}

bool resourceBefore(const Resource& a, const Resource& b) {
    if (!(a.type == b.type))
        return idBefore(a.type, b.type);
    if (!(a.name == b.name))
        return idBefore(a.name, b.name);
    return a.language < b.language;
}

Bytes layOutResourceDirectory(std::vector<Resource> resources, std::uint32_t rva) {
    // The directory is sorted in its own copy, and entries with equal keys keep the order they
    // came in.
    std::stable_sort(resources.begin(), resources.end(), resourceBefore);
    Tables tables = tablesOf(resources);
    Bytes out(linkTables(tables));
    DirectoryWriter writer(out);
    writer.placeNamesAt(out.size());
    std::size_t at = 0;
    writer.table(at, tables.root);
    at += tableSize(tables.root);
    // Follows the order in which linkTables() counted offsets, which leaves `at` on the first data
    // entry.
    for (const std::vector<Table>* level : {&tables.types, &tables.names})
        for (const Table& t : *level) {
            writer.table(at, t);
            at += tableSize(t);
        }

    std::uint64_t dataAt = alignUp(writer.namesEnd(), 8);
    for (const Resource& r : resources) {
        // Checked before narrowing, so that neither the address nor the end of the data can wrap
        // past 32 bits.
        if (dataAt + r.data.size() > 0xFFFFFFFFu - rva)
            throw BindError("the resources would be too large for a Windows program");
        // This is an address for the given `rva`, not an offset in the directory, so the result
        // cannot simply be moved elsewhere.
        writeU32(out, at, rva + static_cast<std::uint32_t>(dataAt));
        writeU32(out, at + 4, static_cast<std::uint32_t>(r.data.size()));
        writeU32(out, at + 8, r.codePage);
        at += 16;
        // Pads with zeros up to the boundary before appending: names ending at 100 put the first
        // data at 104. Nothing is padded after the last piece.
        out.resize(static_cast<std::size_t>(dataAt));
        out.insert(out.end(), r.data.begin(), r.data.end());
        dataAt = alignUp(out.size(), 8);
    }
    return out;
}

} // namespace bookbind
