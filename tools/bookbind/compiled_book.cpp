#include "compiled_book.hpp"

#include "bind_error.hpp"
#include "compiled_book_reader.hpp"
#include "file_io.hpp"
#include "icon_file.hpp"
#include "launcher_resources.hpp"
#include "pe_checksum.hpp"
#include "resource_section.hpp"
#include "text_encoding.hpp"

#include <cstring>
#include <sstream>

namespace bookbind {

namespace {

[[noreturn]] void missing(const char* resource) {
    throw BindError(std::string("the launcher has no resource ") + resource);
}

std::vector<ResourceData> requireRcdata(const PeImage& image, const char* name,
                                        std::size_t minimumSize) {
    std::vector<ResourceData> found = findRcdata(image, name, minimumSize);
    if (found.empty())
        missing(name);
    return found;
}

std::uint32_t bookLocation(const Bytes& bytes, const PeImage& image) {
    const std::optional<std::uint32_t> location = readBookLocation(bytes, image);
    if (!location)
        missing(kBookLocation);
    return *location;
}

void setBookLocation(Bytes& bytes, const PeImage& image, std::uint32_t location) {
    for (const ResourceData& data : requireRcdata(image, kBookLocation, 4))
        writeU32(bytes, data.offset, location);
}

enum class Layout { Finished, CarriesBook, Unfinished };

// A book starts where the launcher's sections end and the book location says.
Layout layoutOf(const Bytes& bytes, const PeImage& image, std::uint32_t location) {
    // With sections ending at 40960 and a location of 40960, a file of 40960 bytes is finished and
    // one of 50000 carries 9040 bytes more. A location of 0 means unfinished, whatever the length.
    if (location != image.rawDataEnd() || location > bytes.size())
        return Layout::Unfinished;
    return bytes.size() > location ? Layout::CarriesBook : Layout::Finished;
}

std::uint32_t checksumOf(const Bytes& bytes) {
    PeChecksum checksum;
    checksum.add(bytes.data(), bytes.size());
    return checksum.value();
}

// The name field runs from byte 4 to the end of the resource; the launcher
// reads the name up to its NUL, which must lie inside the field, with its
// ANSI calls.
void setProgramName(Bytes& bytes, const PeImage& image, const char* resource,
                    const std::string& name) {
    if (name.empty())
        throw BindError(std::string("the program name for ") + resource + " is empty");
    const std::optional<std::string> spelled = codePageText(name);
    if (!spelled)
        throw BindError("program name \"" + name + "\" cannot be spelled in this system's ANSI " +
                        "code page, in which the launcher reads " + resource);
    for (const ResourceData& data : requireRcdata(image, resource, kProgramNameOffset + 1)) {
        const std::size_t field = data.size - kProgramNameOffset;
        if (spelled->size() + 1 > field)
            throw BindError("program name \"" + name + "\" is too long for " + resource +
                            ": it holds at most " + std::to_string(field - 1) + " characters");
        std::uint8_t* out = bytes.data() + data.offset + kProgramNameOffset;
        std::memset(out, 0, field);
        std::memcpy(out, spelled->data(), spelled->size());
    }
}

void setLauncherDrive(Bytes& bytes, const PeImage& image, bool on) {
    for (const char* resource : kPathResources)
        for (const ResourceData& data : requireRcdata(image, resource, kProgramNameOffset + 1)) {
            const std::uint32_t flags = readU32(bytes, data.offset);
            writeU32(bytes, data.offset,
                     on ? flags | kLauncherDriveBit : flags & ~kLauncherDriveBit);
        }
}

std::string programNameText(const Bytes& bytes, const ResourceData& data) {
    const std::optional<std::string> name = programName(bytes.data() + data.offset, data.size);
    return name ? "\"" + textFromCodePage(*name) + "\"" : "(no terminator inside the resource)";
}

} // namespace

void finishLauncher(const std::string& launcher) {
    Bytes bytes = readWholeFile(launcher);
    const PeImage image = aboutFile(launcher, [&] { return PeImage(bytes); });
    if (image.hasCertificateTable())
        throw BindError(launcher + " is signed; finish the launcher before signing it");
    if (image.hasSymbolTable())
        throw BindError(launcher + " has a symbol table after its sections; link it stripped");
    const std::uint64_t end = image.rawDataEnd();
    if (end > bytes.size())
        throw BindError(launcher + ": a section runs past the end of the file");
    const std::uint32_t location = aboutFile(launcher, [&] { return bookLocation(bytes, image); });
    if (layoutOf(bytes, image, location) == Layout::CarriesBook)
        throw BindError(launcher + " already carries a book; refusing to cut it off");

    bytes.resize(static_cast<std::size_t>(end));
    aboutFile(launcher, [&] { setBookLocation(bytes, image, static_cast<std::uint32_t>(end)); });
    writeU32(bytes, image.checksumOffset(), 0);
    writeU32(bytes, image.checksumOffset(), checksumOf(bytes));
    replaceFile(launcher, [&](std::ostream& out) {
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    });
}

Bytes readFinishedLauncher(const std::string& launcher) {
    Bytes original = readWholeFile(launcher);
    const PeImage image = aboutFile(launcher, [&] { return PeImage(original); });
    const std::uint32_t location =
        aboutFile(launcher, [&] { return bookLocation(original, image); });
    switch (layoutOf(original, image, location)) {
    case Layout::Finished:
        break;
    case Layout::CarriesBook:
        throw BindError(launcher + " already carries a book (" +
                        std::to_string(original.size() - location) + " bytes at offset " +
                        std::to_string(location) + ")");
    case Layout::Unfinished:
        throw BindError(launcher + " is not a finished launcher: its book location " +
                        std::to_string(location) + " does not match its length " +
                        std::to_string(original.size()) + " (run bookbind finish on it)");
    }
    return original;
}

Bytes launcherWithIdentity(const Bytes& bytes, const IdentityChanges& identity,
                           const std::string& launcherName) {
    if (!identity.any())
        return bytes;
    std::vector<IconImage> icon;
    if (identity.iconFile)
        icon = readIconFile(*identity.iconFile);
    const auto rebuilt = [&] {
        const PeImage image(bytes);
        std::vector<Resource> resources = readResources(bytes, image);
        if (identity.iconFile)
            replaceIcon(resources, icon);
        changeVersion(resources, identity.version);
        return withResourceSection(bytes, image, resources);
    };
    return launcherName.empty() ? rebuilt() : aboutFile(launcherName, rebuilt);
}

// Overwrites bytes in place and never changes a length, so the offsets in `image` hold through all
// three steps. A change that was not given leaves its resource alone.
void applyPathChanges(Bytes& bytes, const PathChanges& changes) {
    const PeImage image(bytes);
    if (changes.program)
        setProgramName(bytes, image, kSpawnPath, *changes.program);
    if (changes.altProgram)
        setProgramName(bytes, image, kAltPath, *changes.altProgram);
    if (changes.launcherDrive)
        setLauncherDrive(bytes, image, *changes.launcherDrive);
}

void writeCompiledBook(const std::string& output, Bytes launcher, const BookSource& book) {
    const PeImage image(launcher);
    setBookLocation(launcher, image, static_cast<std::uint32_t>(launcher.size()));
    writeU32(launcher, image.checksumOffset(), 0);
    replaceFile(output, [&](std::ostream& out) {
        PeChecksum checksum;
        checksum.add(launcher.data(), launcher.size());
        out.write(reinterpret_cast<const char*>(launcher.data()),
                  static_cast<std::streamsize>(launcher.size()));
        book([&](const std::uint8_t* data, std::size_t size) {
            checksum.add(data, size);
            out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        });
        std::uint8_t field[4];
        const std::uint32_t sum = checksum.value();
        for (int i = 0; i < 4; ++i)
            field[i] = static_cast<std::uint8_t>(sum >> (8 * i));
        out.seekp(static_cast<std::streamoff>(image.checksumOffset()));
        out.write(reinterpret_cast<const char*>(field), 4);
    });
}

BoundBook bindBook(const std::string& launcher, const std::string& book, const std::string& output,
                   const PathChanges& changes, const IdentityChanges& identity) {
    if (sameFile(output, launcher) || sameFile(output, book) ||
        (identity.iconFile && sameFile(output, *identity.iconFile)))
        throw BindError("the output " + output + " would overwrite an input");
    Bytes bytes = launcherWithIdentity(readFinishedLauncher(launcher), identity, launcher);
    applyPathChanges(bytes, changes);
    const std::unique_ptr<std::istream> input = openInput(book);
    std::istream& in = *input;
    BoundBook bound;
    bound.launcherSize = bytes.size();
    writeCompiledBook(output, std::move(bytes), [&](const BookSink& sink) {
        bound.bookSize = 0;
        std::vector<char> chunk(1 << 16);
        while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) ||
               in.gcount() > 0) {
            const auto got = static_cast<std::size_t>(in.gcount());
            sink(reinterpret_cast<const std::uint8_t*>(chunk.data()), got);
            bound.bookSize += got;
        }
        if (in.bad())
            throw BindError("cannot read the book " + book);
        if (bound.bookSize == 0)
            throw BindError("the book " + book + " is empty");
    });
    return bound;
}

bool isFinishedLauncher(const Bytes& bytes) {
    const PeImage image(bytes);
    return layoutOf(bytes, image, bookLocation(bytes, image)) == Layout::Finished;
}

std::string describeLayout(const Bytes& bytes) {
    const PeImage image(bytes);
    const std::uint32_t location = bookLocation(bytes, image);
    std::ostringstream text;
    text << "file length:       " << bytes.size() << "\n";
    text << "sections end at:   " << image.rawDataEnd() << "\n";
    text << "book location:     " << location << "\n";
    switch (layoutOf(bytes, image, location)) {
    case Layout::Finished:
        text << "book:              none: this is a launcher without a book (bind one to it)\n";
        break;
    case Layout::CarriesBook:
        if (const CompiledBookReading carried = readCompiledBook(bytes, Width::Any); carried.book)
            text << "book:              " << carried.book->bookSize << " bytes\n";
        else
            text << "book:              " << bytes.size() - location << " bytes\n";
        break;
    case Layout::Unfinished:
        text << "book:              none (not a finished launcher)\n";
        break;
    }
    Bytes zeroed = bytes;
    writeU32(zeroed, image.checksumOffset(), 0);
    const std::uint32_t stored = readU32(bytes, image.checksumOffset());
    const std::uint32_t computed = checksumOf(zeroed);
    text << "checksum:          0x" << std::hex << stored
         << (stored == computed ? " (correct)" : " (wrong, should be 0x") << std::dec;
    if (stored != computed)
        text << std::hex << computed << ")" << std::dec;
    text << "\n";
    for (const char* resource : kPathResources)
        for (const ResourceData& data : requireRcdata(image, resource, kProgramNameOffset + 1)) {
            const std::uint32_t flags = readU32(bytes, data.offset);
            text << resource << ": name " << programNameText(bytes, data) << " (room for "
                 << data.size - kProgramNameOffset - 1 << "), flags 0x" << std::hex << flags
                 << std::dec << ", launcher drive " << ((flags & kLauncherDriveBit) ? "on" : "off")
                 << "\n";
        }
    text << describeIdentity(readResources(bytes, image));
    return text.str();
}

} // namespace bookbind
