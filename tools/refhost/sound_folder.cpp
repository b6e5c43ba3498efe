/*
 * Writes a book's packed sounds to a temporary folder and maps script names to paths. unpack must
 * run before resolve for packed names to be found, because resolve searches the names that unpack
 * recorded. The destructor uses the same list to delete the files, so paths from resolve to
 * unpacked files hold only while the object lives.
 */
#include "sound_folder.h"

#include "text_util.h"

#include <windows.h>

namespace {

std::string lastError(const char* what) {
    return std::string(what) + " (error " + std::to_string(GetLastError()) + ")";
}

bool makeUniqueFolder(std::string& folder, std::string& error) {
    char temp[MAX_PATH + 1];
    DWORD length = GetTempPathA(sizeof temp, temp);
    if (length == 0 || length >= sizeof temp) {
        error = lastError("the temporary folder cannot be found");
        return false;
    }
    char name[MAX_PATH + 1];
    // Reserves a unique name as a file, which then makes way for the folder.
    if (!GetTempFileNameA(temp, "vlb", 0, name)) {
        error = lastError("no temporary name is left");
        return false;
    }
    // A folder can't be made while a file of that name exists.
    DeleteFileA(name);
    if (!CreateDirectoryA(name, nullptr)) {
        error = lastError((std::string("cannot make the folder ") + name).c_str());
        return false;
    }
    folder = std::string(name) + "\\";
    return true;
}

bool writeFile(const std::string& path, const char* data, size_t size, std::string& error) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = lastError(("cannot write " + path).c_str());
        return false;
    }
    bool ok = true;
    while (ok && size > 0) {
        // Pieces of at most 1 MiB also keep the size within a DWORD; 2.5 MiB goes out as 1, 1 and
        // 0.5.
        DWORD piece = size > 0x100000 ? 0x100000 : DWORD(size);
        DWORD written = 0;
        ok = WriteFile(file, data, piece, &written, nullptr) && written == piece;
        data += piece;
        size -= piece;
    }
    // The message is built before CloseHandle, which could replace the error code.
    if (!ok)
        error = lastError(("cannot write " + path).c_str());
    CloseHandle(file);
    return ok;
}

} // namespace

SoundFolder::~SoundFolder() {
    // Files go first, since RemoveDirectoryA removes only an empty folder.
    for (const std::string& name : unpackedNames)
        DeleteFileA((unpackFolder + name).c_str());
    if (!unpackFolder.empty())
        RemoveDirectoryA(unpackFolder.c_str());
}

bool SoundFolder::unpack(const std::string& bookBytes, const std::vector<BookEntry>& files,
                         std::string& error) {
    if (files.empty())
        return true;
    if (!makeUniqueFolder(unpackFolder, error))
        return false;
    for (const BookEntry& entry : files) {
        // Recorded before the write, so that a partly written file is deleted too.
        unpackedNames.push_back(entry.name);
        if (!writeFile(unpackFolder + entry.name, bookBytes.data() + entry.offset, entry.size,
                       error))
            return false;
    }
    return true;
}

std::string SoundFolder::resolve(const std::string& name) const {
    if (name.empty() || isAbsolutePath(name))
        return name;
    for (const std::string& packed : unpackedNames) {
        if (equalsIgnoringCase(packed, name))
            return unpackFolder + packed;
    }
    return bookFolder + name;
}
