// The Windows calls the launcher's objects make, answered in memory for a fuzz run on this
// machine: its own path, its resources and strings, the settings file, win.ini and the registry,
// the Windows directory, short names, the code page, the l-string calls and wsprintfA, process
// creation and message boxes. The run sets what each call answers; the calls record what the
// launcher did and check, through GoogleTest's expectations, what it handed them: every text
// must end within the launcher's largest buffer for it, and every size it gives must fit one.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using WideText = std::basic_string<WCHAR>;

// The launcher's string table as booklaunch.rc gives it (launcher_strings.py writes it).
struct LauncherString {
    UINT id;
    const char* text;
};
extern const LauncherString kLauncherStrings[];
extern const size_t kLauncherStringCount;

// The code page the calls convert with: Latin-1, a single-byte page like 1252. A character
// beyond it becomes a best-fit look-alike where it has one, else '?'. A machine with a
// double-byte code page has the lead bytes of 932 (Japanese) besides; only IsDBCSLeadByte
// answers for them.
std::string AnsiOf(const WideText& wide);
bool Spellable(const WideText& wide);
// CharUpperA's upper case.
char UpperChar(char c);
// Whether c begins a double-byte character in this machine's code page.
bool LeadByte(char c);

// How a call cuts a path that does not fit: to size - 1 characters and a terminator (Windows
// Vista on), or to size characters without one (Windows XP's GetModuleFileName).
enum class Cut { kTerminated, kUnterminated };

struct Resource {
    enum State { kPresent, kMissing, kUnloadable, kUnlockable } state = kPresent;
    // Exactly its size on the heap, so that a read past its end is seen.
    std::unique_ptr<char[]> bytes{new char[0]};
    DWORD size = 0;
    void set(const std::string& data);
};

enum ResourceIndex { kFlagsResource, kSpawnResource, kAltResource, kResourceCount };

// A settings-file or win.ini value. Absent gives the caller's default; a value that does not
// fit is cut to size - 1 characters, with its terminator or without one.
struct ProfileAnswer {
    bool present = false;
    bool unterminated = false;
    std::string value;
};

struct RegistryAnswer {
    LONG openResult = ERROR_FILE_NOT_FOUND;
    LONG queryResult = ERROR_SUCCESS;
    bool terminated = true; // false: stored without its terminator
    std::string value;
};

// GetShortPathNameA's answers, for every path asked about.
enum class ShortNames { kFail, kSame, kUpperCase, kTooLong, kFixed };

struct ProfileRead {
    std::string section;
    std::string key;
    std::string file; // empty for win.ini
};

struct Process {
    std::string commandLine;
    bool started;
};

struct Message {
    std::string text;
    std::string caption;
};

struct LauncherPlatform {
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(0x400000);
    bool doubleByte = false;

    // The launcher's own path. Without Unicode calls (Windows 95) the ANSI call answers
    // ansiPath; with them ansiPath is what the code page makes of unicodePath.
    bool ansiFails = false;
    std::string ansiPath;
    Cut pathCut = Cut::kTerminated;
    bool hasModuleFileNameW = false;
    bool hasShortPathNameW = false;
    bool unicodeFails = false;
    WideText unicodePath;
    bool shortFails = false;
    bool shortTooLong = false;
    WideText shortPath;

    Resource resources[kResourceCount];
    // The string table: the launcher's own texts, some replaced or removed by the run.
    std::map<UINT, std::string> strings;

    RegistryAnswer registry;
    BYTE filesFound = 0; // bit i: the i-th OpenFile finds its file
    bool windowsFails = false;
    std::string windowsDirectory = "C:\\WINDOWS";
    ShortNames shortNames = ShortNames::kFail;
    std::string fixedShortName;
    ProfileAnswer settings[2]; // the runtime directory, then the load information
    ProfileAnswer association;
    STARTUPINFOA startup{};
    // Each CreateProcessA's error in turn, 0 for a start; past the list, ERROR_FILE_NOT_FOUND.
    std::vector<DWORD> processErrors;

    // What the launcher did.
    std::vector<ProfileRead> settingsReads;
    std::vector<ProfileRead> associationReads;
    std::vector<Process> processes;
    std::vector<Message> messages;
    std::set<HKEY> openKeys;
    UINT keysOpened = 0;
    UINT openFileCalls = 0;
    // The internal error that the last failed resource call calls for; 0 while none failed.
    UINT resourceFailure = 0;

    // The text LoadStringA gives for id with this limit; "" for an id the table lacks.
    std::string loaded(UINT id, int limit) const;
};

extern LauncherPlatform platform;

// Everything back as a fresh process finds it, with the launcher's own string table.
void ResetPlatform();
