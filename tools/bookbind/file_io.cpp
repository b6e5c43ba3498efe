/*
 * Reads whole files into memory and replaces files by way of a temporary sibling. A replacement is
 * written in full under the temporary name, closed and checked, and only then renamed over the
 * target, so the target keeps its old content until the rename.
 */
#include "file_io.hpp"

#include "bind_error.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

namespace bookbind {

namespace fs = std::filesystem;

namespace {

// A name whose existence check reports an error counts as taken, so a lasting error ends in the
// BindError after 100 tries.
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
    // On some platforms a folder opens as a stream and fails only when read, so it is refused here
    // first.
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
        // Closing flushes the last buffered bytes, so a full disk may show only now; the check
        // must stay between the close and the rename.
        out.close();
        if (!out)
            throw BindError("cannot write " + temporary);
        fs::rename(temporary, path, ec);
        if (ec)
            throw BindError("cannot replace " + path + ": " + ec.message());
    } catch (...) {
        // Unwinding has already closed the stream, which Windows needs before it can delete the
        // file. The removal's own error goes to `ec`, so the first exception is the one passed on.
        fs::remove(temporary, ec);
        throw;
    }
}

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

} // namespace bookbind
