#include "file_io.hpp"

#include "bind_error.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

namespace bookbind {

namespace fs = std::filesystem;

namespace {

std::string temporaryNameBeside(const std::string& path) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".bookbind-%08x.tmp", random());
        std::string candidate = path + suffix;
        std::error_code ec;
        if (!fs::exists(candidate, ec) && !ec)
            return candidate;
    }
    throw BindError("cannot find a free temporary name beside " + path);
}

} // namespace

std::ifstream openInput(const std::string& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec))
        throw BindError(path + " is a folder, not a file");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw BindError("cannot open " + path + ": " + std::strerror(errno));
    return in;
}

Bytes readWholeFile(const std::string& path) {
    std::ifstream in = openInput(path);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw BindError("cannot read " + path);
    return bytes;
}

Bytes fileStart(const std::string& path, std::size_t count) {
    std::error_code ec;
    if (fs::is_directory(path, ec))
        return {};
    std::ifstream in(path, std::ios::binary);
    Bytes bytes(count);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
    bytes.resize(in ? count : static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
}

std::uint64_t fileSize(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec)
        throw BindError("cannot read the size of " + path + ": " + ec.message());
    return size;
}

bool isFolder(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

std::vector<std::string> filesInFolder(const std::string& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        throw BindError(fs::exists(folder, ec) ? folder + " is a file, not a folder"
                                               : "there is no folder " + folder);
    std::vector<std::string> names;
    for (fs::directory_iterator entry(folder, ec), end; !ec && entry != end; entry.increment(ec)) {
        std::error_code unreadable; // a link that leads nowhere is no file
        if (entry->is_regular_file(unreadable))
            names.push_back(entry->path().filename().string());
    }
    if (ec)
        throw BindError("cannot read the folder " + folder + ": " + ec.message());
    std::sort(names.begin(), names.end());
    return names;
}

std::string pathInFolder(const std::string& folder, const std::string& name) {
    return (fs::path(folder) / name).string();
}

void replaceFile(const std::string& path, const std::function<void(std::ofstream&)>& write) {
    std::error_code ec;
    if (fs::is_directory(path, ec))
        throw BindError(path + " is a folder, not a file");
    const std::string temporary = temporaryNameBeside(path);
    try {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            throw BindError("cannot create " + temporary + ": " + std::strerror(errno));
        write(out);
        out.close();
        if (!out)
            throw BindError("cannot write " + temporary);
        fs::rename(temporary, path, ec);
        if (ec)
            throw BindError("cannot replace " + path + ": " + ec.message());
    } catch (...) {
        fs::remove(temporary, ec);
        throw;
    }
}

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

} // namespace bookbind
