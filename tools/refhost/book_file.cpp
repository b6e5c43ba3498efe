/*
 * Loads a book into memory, either from a file of its own or from the tail of a program. readBook
 * opens the file and looks for the "MZ" signature; for a program, bookOffset maps the file a
 * second time to read the offset from its resource. The offset and the remaining size are checked
 * before readFrom allocates and fills the buffer. Failures return false with a message in error.
 */
#include "book_file.h"

#include <windows.h>

namespace {

// Call it before another system call can replace the last error.
std::string withError(const std::string& what) {
    return what + " (error " + std::to_string(GetLastError()) + ")";
}

// Owns the handle and cannot be copied, since two owners would close it twice. Sharing for reading
// lets bookOffset open the same file while this handle is still open.
class BookHandle {
  public:
    explicit BookHandle(const std::string& path)
        : handle(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~BookHandle() {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
    BookHandle(const BookHandle&) = delete;
    BookHandle& operator=(const BookHandle&) = delete;
    HANDLE handle;
};

bool readFrom(HANDLE file, unsigned long long offset, unsigned long long size, std::string& bytes) {
    LARGE_INTEGER position;
    position.QuadPart = LONGLONG(offset);
    if (!SetFilePointerEx(file, position, nullptr, FILE_BEGIN))
        return false;
    bytes.resize(size_t(size));
    size_t done = 0;
    while (done < bytes.size()) {
        size_t left = bytes.size() - done;
        // At most 1 MB per call: 2.5 MB is read as 1, 1 and 0.5 MB.
        DWORD piece = left > 0x100000 ? 0x100000 : DWORD(left);
        DWORD got = 0;
        // Success with no bytes means the end of the file; without this test the loop would never
        // finish on a file that has become shorter.
        if (!ReadFile(file, &bytes[done], piece, &got, nullptr) || got == 0)
            return false;
        done += got;
    }
    return true;
}

// The book's offset from the program's ZZZVLBBOOKLOC resource.
bool bookOffset(const std::string& path, unsigned long long& offset, std::string& error) {
    // Mapped as data only, so no code of the program runs.
    HMODULE image = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!image) {
        error = withError(path + " is a program whose resources cannot be read");
        return false;
    }
    bool ok = false;
    HRSRC found = FindResourceA(image, "ZZZVLBBOOKLOC", MAKEINTRESOURCEA(10));
    HGLOBAL loaded = found ? LoadResource(image, found) : nullptr;
    const unsigned char* data =
        loaded ? static_cast<const unsigned char*>(LockResource(loaded)) : nullptr;
    if (!found)
        error = path + " carries no book: it has no ZZZVLBBOOKLOC resource";
    else if (!data)
        error = withError("the ZZZVLBBOOKLOC resource of " + path + " cannot be read");
    else if (SizeofResource(image, found) < 4)
        error = "the ZZZVLBBOOKLOC resource of " + path + " is shorter than 4 bytes";
    else {
        // The bytes 00 20 01 00 give 0x12000, or 73728. The top byte is widened before its shift,
        // because in an int a value of 0x80 or more would reach the sign bit.
        offset = data[0] | data[1] << 8 | data[2] << 16 | (unsigned long long)data[3] << 24;
        ok = true;
    }
    FreeLibrary(image);
    return ok;
}

} // namespace

bool readBook(const std::string& path, std::string& bytes, std::string& where, std::string& error) {
    BookHandle file(path);
    if (file.handle == INVALID_HANDLE_VALUE) {
        error = withError("cannot open the book " + path);
        return false;
    }
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.handle, &size)) {
        error = withError("cannot read the size of " + path);
        return false;
    }
    unsigned long long fileSize = (unsigned long long)size.QuadPart;
    std::string magic;
    // A file of fewer than two bytes is no program. An empty one passes through here as a book of
    // 0 bytes, which parseBook then refuses.
    bool isProgram = fileSize >= 2 && readFrom(file.handle, 0, 2, magic) && magic == "MZ";
    unsigned long long offset = 0;
    if (isProgram) {
        if (!bookOffset(path, offset, error))
            return false;
        // Must come before the subtractions below, which are unsigned and would wrap to a huge
        // size.
        if (offset > fileSize) {
            error = "the book offset " + std::to_string(offset) + " of " + path +
                    " lies beyond its end (" + std::to_string(fileSize) + " bytes)";
            return false;
        }
        if (offset == fileSize) {
            error = path + " carries no book: nothing follows the launcher at offset " +
                    std::to_string(offset);
            return false;
        }
    }
    if (fileSize - offset > maxBookBytes) {
        error =
            "the book in " + path + " is larger than " + std::to_string(maxBookBytes >> 20) + " MB";
        return false;
    }
    if (!readFrom(file.handle, offset, fileSize - offset, bytes)) {
        error = withError("cannot read the book from " + path);
        return false;
    }
    where = (isProgram ? "compiled book, book at offset " + std::to_string(offset) : "book file") +
            ", " + std::to_string(bytes.size()) + " bytes";
    return true;
}
