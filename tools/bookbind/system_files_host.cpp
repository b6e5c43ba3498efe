// The build host's files, through std::filesystem; its names are UTF-8 bytes already.
#ifndef _WIN32

#include "system_files.hpp"

#include "bind_error.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace bookbind::system_files {

namespace fs = std::filesystem;

Entry entryAt(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status))
        return Entry::None;
    return fs::is_directory(status) ? Entry::Folder : Entry::File;
}

std::unique_ptr<std::istream> openForReading(const std::string& path) {
    auto in = std::make_unique<std::ifstream>(path, std::ios::binary);
    if (!*in)
        throw BindError("cannot open " + path + ": " + std::strerror(errno));
    return in;
}

std::unique_ptr<std::ostream> createNew(const std::string& path, const std::string& shown) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(path, ec)))
        return nullptr;
    auto out = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
    if (!*out)
        throw BindError("cannot create " + shown + ": " + std::strerror(errno));
    return out;
}

void moveOver(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec)
        throw BindError("cannot replace " + to + ": " + ec.message());
}

void removeFile(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

std::uint64_t sizeOf(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec)
        throw BindError("cannot read the size of " + path + ": " + ec.message());
    return size;
}

std::vector<std::string> filesIn(const std::string& folder) {
    std::error_code ec;
    std::vector<std::string> names;
    for (fs::directory_iterator entry(folder, ec), end; !ec && entry != end; entry.increment(ec)) {
        std::error_code unreadable; // a link that leads nowhere is no file
        if (entry->is_regular_file(unreadable))
            names.push_back(entry->path().filename().string());
    }
    if (ec)
        throw BindError("cannot read the folder " + folder + ": " + ec.message());
    return names;
}

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

} // namespace bookbind::system_files

#endif
