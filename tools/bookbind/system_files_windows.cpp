// bookbind.exe's files, through Windows' wide calls: a name in any script reaches its file, and a
// path past MAX_PATH goes behind the long-path prefix. Refusals carry Windows' own reason.
#ifdef _WIN32

#include "system_files.hpp"

#include "bind_error.hpp"
#include "system_path.hpp"
#include "text_encoding.hpp"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <streambuf>

namespace bookbind::system_files {

namespace {

std::wstring wide(const std::string& path) {
    return systemPath(wideFromUtf8(path));
}

// Windows' text for an error, without its final full stop, and its number: "Access is denied
// (error 5)".
std::string reason(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::u16string message(text, text + length);
    LocalFree(text);
    while (!message.empty() && (message.back() == u'\r' || message.back() == u'\n' ||
                                message.back() == u' ' || message.back() == u'.'))
        message.pop_back();
    const std::string number = "error " + std::to_string(error);
    return message.empty() ? number : utf8FromUtf16(message) + " (" + number + ")";
}

[[noreturn]] void refuse(const std::string& what, const std::string& path) {
    throw BindError(what + " " + path + ": " + reason(GetLastError()));
}

// A file handle as a stream buffer: reads fill a buffer of its own, writes go straight to the
// file. Failures throw, naming the file; the stream that owns the buffer rethrows them.
class HandleBuffer final : public std::streambuf {
  public:
    HandleBuffer(HANDLE handle, std::string shown) : handle_(handle), shown_(std::move(shown)) {}
    ~HandleBuffer() override { CloseHandle(handle_); }
    HandleBuffer(const HandleBuffer&) = delete;
    HandleBuffer& operator=(const HandleBuffer&) = delete;

  protected:
    int_type underflow() override {
        DWORD got = 0;
        if (!ReadFile(handle_, buffer_, sizeof buffer_, &got, nullptr))
            refuse("cannot read", shown_);
        if (got == 0)
            return traits_type::eof();
        setg(buffer_, buffer_, buffer_ + got);
        return traits_type::to_int_type(buffer_[0]);
    }

    std::streamsize xsputn(const char* data, std::streamsize size) override {
        for (std::streamsize done = 0; done < size;) {
            const DWORD piece = static_cast<DWORD>(std::min<std::streamsize>(size - done, 1 << 20));
            DWORD written = 0;
            if (!WriteFile(handle_, data + done, piece, &written, nullptr) || written == 0)
                refuse("cannot write", shown_);
            done += written;
        }
        return size;
    }

    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const char byte = traits_type::to_char_type(c);
        xsputn(&byte, 1);
        return c;
    }

    pos_type seekoff(off_type offset, std::ios_base::seekdir direction,
                     std::ios_base::openmode) override {
        LARGE_INTEGER distance;
        // What the read buffer holds is ahead of the file's position.
        distance.QuadPart = direction == std::ios_base::cur ? offset - (egptr() - gptr()) : offset;
        const DWORD method = direction == std::ios_base::beg   ? FILE_BEGIN
                             : direction == std::ios_base::cur ? FILE_CURRENT
                                                               : FILE_END;
        LARGE_INTEGER position;
        if (!SetFilePointerEx(handle_, distance, &position, method))
            return pos_type(off_type(-1));
        setg(buffer_, buffer_, buffer_);
        return pos_type(position.QuadPart);
    }

    pos_type seekpos(pos_type position, std::ios_base::openmode which) override {
        return seekoff(off_type(position), std::ios_base::beg, which);
    }

  private:
    HANDLE handle_;
    std::string shown_;
    char buffer_[1 << 16];
};

class HandleStream final : public std::iostream {
  public:
    HandleStream(HANDLE handle, const std::string& shown)
        : std::iostream(nullptr), buffer_(handle, shown) {
        rdbuf(&buffer_);
        exceptions(std::ios::badbit);
    }

  private:
    HandleBuffer buffer_;
};

bool attributes(const std::string& path, WIN32_FILE_ATTRIBUTE_DATA& data) {
    return GetFileAttributesExW(wide(path).c_str(), GetFileExInfoStandard, &data);
}

} // namespace

Entry entryAt(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!attributes(path, data))
        return Entry::None;
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? Entry::Folder : Entry::File;
}

std::unique_ptr<std::istream> openForReading(const std::string& path) {
    const HANDLE handle =
        CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        refuse("cannot open", path);
    return std::make_unique<HandleStream>(handle, path);
}

std::unique_ptr<std::ostream> createNew(const std::string& path, const std::string& shown) {
    const HANDLE handle = CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
            return nullptr;
        SetLastError(error);
        refuse("cannot create", shown);
    }
    return std::make_unique<HandleStream>(handle, shown);
}

void moveOver(const std::string& from, const std::string& to) {
    if (!MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING))
        refuse("cannot replace", to);
}

void removeFile(const std::string& path) {
    DeleteFileW(wide(path).c_str());
}

std::uint64_t sizeOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!attributes(path, data))
        refuse("cannot read the size of", path);
    return static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    std::wstring pattern = wideFromUtf8(folder);
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/' &&
        pattern.back() != L':')
        pattern += L'\\';
    pattern = systemPath(pattern + L'*');
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_FILE_NOT_FOUND)
            return names;
        refuse("cannot read the folder", folder);
    }
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(utf8FromUtf16(
                std::u16string(found.cFileName, found.cFileName + wcslen(found.cFileName))));
    } while (FindNextFileW(search, &found));
    const DWORD error = GetLastError();
    FindClose(search);
    if (error != ERROR_NO_MORE_FILES) {
        SetLastError(error);
        refuse("cannot read the folder", folder);
    }
    return names;
}

bool sameFile(const std::string& a, const std::string& b) {
    BY_HANDLE_FILE_INFORMATION info[2];
    const std::string* paths[] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        const HANDLE handle = CreateFileW(
            wide(*paths[i]).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return false;
        const BOOL known = GetFileInformationByHandle(handle, &info[i]);
        CloseHandle(handle);
        if (!known)
            return false;
    }
    return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
           info[0].nFileIndexHigh == info[1].nFileIndexHigh &&
           info[0].nFileIndexLow == info[1].nFileIndexLow;
}

} // namespace bookbind::system_files

#endif
