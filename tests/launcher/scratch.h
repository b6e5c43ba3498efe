// Registry keys and files a test makes and removes again.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// HKEY_CURRENT_USER\Software\LauncherUnitTest and everything below it, removed on destruction.
class ScratchRegistry {
  public:
    static constexpr const char* kRoot = "Software\\LauncherUnitTest";
    ScratchRegistry() { Remove(); }
    ~ScratchRegistry() { Remove(); }
    // Sets the default value of kRoot\subKey; unterminated stores it without its NUL.
    void SetDefault(const std::string& subKey, const std::string& value, bool unterminated = false);
    // The registry path text of kRoot\subKey as the launcher takes it.
    static std::string PathText(const std::string& subKey);

  private:
    static void Remove();
};

// Files and folders, removed in reverse order of creation.
class ScratchFiles {
  public:
    ~ScratchFiles();
    void Folder(const std::string& path);
    void File(const std::string& path);

  private:
    std::vector<std::pair<std::string, bool>> made_;
};

std::string WindowsDirectory();
std::string ModuleDirectory();
// A fresh folder under the temporary folder, unique to this process.
std::string TempFolder(ScratchFiles& files);
