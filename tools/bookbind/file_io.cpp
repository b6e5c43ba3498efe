#include "file_io.hpp"

#include "bind_error.hpp"
#include "system_files.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>

namespace bookbind {

namespace fs = std::filesystem;
using system_files::Entry;

std::unique_ptr<std::istream> openInput(const std::string& path) {
    if (system_files::entryAt(path) == Entry::Folder)
        throw BindError(path + " is a folder, not a file");
    return system_files::openForReading(path);
}

Bytes readWholeFile(const std::string& path) {
    const std::unique_ptr<std::istream> in = openInput(path);
    Bytes bytes((std::istreambuf_iterator<char>(*in)), std::istreambuf_iterator<char>());
    if (in->bad())
        throw BindError("cannot read " + path);
    return bytes;
}

Bytes fileStart(const std::string& path, std::size_t count) {
    if (system_files::entryAt(path) != Entry::File)
        return {};
    try {
        const std::unique_ptr<std::istream> in = system_files::openForReading(path);
        Bytes bytes(count);
        in->read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
        bytes.resize(*in ? count
                         : static_cast<std::size_t>(std::max<std::streamsize>(in->gcount(), 0)));
        return bytes;
    } catch (const BindError&) {
        return {};
    }
}

std::uint64_t fileSize(const std::string& path) {
    return system_files::sizeOf(path);
}

bool isFolder(const std::string& path) {
    return system_files::entryAt(path) == Entry::Folder;
}

bool isFile(const std::string& path) {
    return system_files::entryAt(path) == Entry::File;
}

std::vector<std::string> filesInFolder(const std::string& folder) {
    switch (system_files::entryAt(folder)) {
    case Entry::None:
        throw BindError("there is no folder " + folder);
    case Entry::File:
        throw BindError(folder + " is a file, not a folder");
    case Entry::Folder:
        break;
    }
    std::vector<std::string> names = system_files::filesIn(folder);
    std::sort(names.begin(), names.end());
    return names;
}

// The names are UTF-8 on both systems; u8path leaves them so on the build host and reads them
// as such on Windows, where a plain path would take them for the ANSI code page.
std::string pathInFolder(const std::string& folder, const std::string& name) {
    return (fs::u8path(folder) / fs::u8path(name)).u8string();
}

std::string parentFolder(const std::string& path) {
    return fs::u8path(path).parent_path().u8string();
}

void replaceFile(const std::string& path, const std::function<void(std::ostream&)>& write) {
    if (system_files::entryAt(path) == Entry::Folder)
        throw BindError(path + " is a folder, not a file");
    std::random_device random;
    std::string temporary;
    std::unique_ptr<std::ostream> out;
    for (int attempt = 0; attempt < 100 && !out; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".bookbind-%08x.tmp", random());
        temporary = path + suffix;
        out = system_files::createNew(temporary, path);
    }
    if (!out)
        throw BindError("cannot find a free temporary name beside " + path);
    try {
        write(*out);
        out->flush();
        if (!*out)
            throw BindError("cannot write " + path);
        out.reset();
        system_files::moveOver(temporary, path);
    } catch (...) {
        out.reset();
        system_files::removeFile(temporary);
        throw;
    }
}

bool sameFile(const std::string& a, const std::string& b) {
    return system_files::sameFile(a, b);
}

} // namespace bookbind
