/*
 * Gives tests real registry keys and files and takes them away again. Registry values go below one
 * fixed key, which is deleted with everything under it before and after use. ScratchFiles notes
 * what it creates and undoes it backwards in its destructor, so the object must live as long as
 * the test needs its files, including the folder TempFolder makes through it.
 */
#include "scratch.h"

#include <gtest/gtest.h>

namespace {

// Children go first because RegDeleteKeyA can refuse a key that still has subkeys. A key that
// cannot be opened is skipped quietly, so clearing works when nothing was left behind.
void DeleteTree(HKEY parent, const char* name) {
    HKEY key;
    if (RegOpenKeyExA(parent, name, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    char child[256];
    // The index stays 0 because deleting a child moves the next one to the front; counting up
    // would skip keys.
    while (RegEnumKeyA(key, 0, child, sizeof child) == ERROR_SUCCESS)
        DeleteTree(key, child);
    RegCloseKey(key);
    RegDeleteKeyA(parent, name);
}

} // namespace

void ScratchRegistry::SetDefault(const std::string& subKey, const std::string& value,
                                 bool unterminated) {
    HKEY key;
    std::string path = std::string(kRoot) + "\\" + subKey;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, path.c_str(), &key), ERROR_SUCCESS);
    // "ABCD" is stored as 5 bytes, or as 4 when unterminated.
    DWORD size = static_cast<DWORD>(value.size() + (unterminated ? 0 : 1));
    EXPECT_EQ(
        RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), size),
        ERROR_SUCCESS);
    RegCloseKey(key);
}

std::string ScratchRegistry::PathText(const std::string& subKey) {
    return std::string("HKEY_CURRENT_USER\\") + kRoot + "\\" + subKey;
}

void ScratchRegistry::Remove() {
    DeleteTree(HKEY_CURRENT_USER, kRoot);
}

ScratchFiles::~ScratchFiles() {
    // Backwards, so that files leave a folder before RemoveDirectoryA, which fails on a folder
    // with contents.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
        if (it->second)
            RemoveDirectoryA(it->first.c_str());
        else
            DeleteFileA(it->first.c_str());
    }
}

void ScratchFiles::Folder(const std::string& path) {
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << path;
    // Reached only if the folder was newly created, so one that already existed is not removed
    // later.
    made_.emplace_back(path, true);
}

void ScratchFiles::File(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    CloseHandle(h);
    made_.emplace_back(path, false);
}

std::string WindowsDirectory() {
    char path[MAX_PATH];
    GetWindowsDirectoryA(path, sizeof path);
    return path;
}

std::string ModuleDirectory() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string text = path;
    return text.substr(0, text.rfind('\\'));
}

std::string TempFolder(ScratchFiles& files) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    // GetTempPathA returns a path ending in a backslash, so none is added. The process id keeps
    // parallel runs apart.
    std::string folder =
        std::string(temp) + "launcher_unit_" + std::to_string(GetCurrentProcessId());
    files.Folder(folder);
    return folder;
}
