// The launcher's reads of the machine's settings: the registry, the settings-file search, the
// settings file and win.ini. Each is made as the launcher asks and reported.
#include "explained_run.h"
#include "import_slot.h"
#include "real_call.h"
#include "registry_reader.h"
#include "trace.h"

namespace {

// Wraps six calls that read the registry, look for a file, ask for the Windows folder and read
// profile files. Each wrapper makes the real call first, writes one line about it while
// explained.watching is set, and returns the result unchanged. The two registry wrappers share
// lastKeyName: a query receives only a handle, so it is described by the name that the most recent
// watched open stored.
const char kKernel32[] = "kernel32.dll";
const char kAdvapi32[] = "advapi32.dll";

Text lastKeyName;

Text KeyName(HKEY root, LPCSTR subKey) {
    Text name;
    for (const RegistryRoot& row : kRegistryRoots) {
        if (row.key == root)
            name = row.name;
    }
    if (name.empty())
        name = "key " + Hex(reinterpret_cast<ULONG_PTR>(root), 2 * sizeof root);
    return subKey && *subKey ? name + "\\" + subKey : name;
}

// "section [S], key [K]" of a profile read.
Text EntryText(LPCSTR section, LPCSTR key) {
    return "section " + Bracketed(section) + ", key " + Bracketed(key);
}

// Length 0 covers both an empty value and a missing entry with an empty fallback. A fallback that
// is not empty is printed like a value that was read, since the profile calls do not tell them
// apart.
Text ValueText(DWORD length, LPCSTR value) {
    return length > 0 ? Bracketed(value) : "none";
}

// A settings file named without a folder is looked for in the Windows folder.
Text SettingsFileText(LPCSTR file) {
    Text text = Bracketed(file);
    bool hasFolder = false;
    for (LPCSTR p = file; *p; ++p)
        hasFolder = hasFolder || *p == '\\' || *p == ':';
    // A name without a folder is not checked, because GetFileAttributesA would look in the current
    // folder and could wrongly report the file missing.
    if (hasFolder && GetFileAttributesA(file) == INVALID_FILE_ATTRIBUTES)
        text += " (no such file)";
    return text;
}

LONG WINAPI ObservedRegOpenKeyA(HKEY root, LPCSTR subKey, PHKEY key) {
    static const auto real = RealCall(kAdvapi32, RegOpenKeyA);
    LONG status = real(root, subKey, key);
    if (explained.watching) {
        // Stored before the status is looked at, so a failed open replaces the name too.
        lastKeyName = KeyName(root, subKey);
        Line("registry key", Bracketed(lastKeyName) +
                                 (status == ERROR_SUCCESS ? ": opened" : ": " + ErrorText(status)));
    }
    return status;
}

LONG WINAPI ObservedRegQueryValueA(HKEY key, LPCSTR subKey, LPSTR value, PLONG size) {
    static const auto real = RealCall(kAdvapi32, RegQueryValueA);
    // Taken before the call, which overwrites *size with the length of the data; the scan below
    // needs both numbers.
    LONG capacity = size ? *size : 0;
    LONG status = real(key, subKey, value, size);
    if (explained.watching) {
        Text text = "default value of " + Bracketed(lastKeyName) + ": ";
        // With a null buffer a successful call gives only the size, so there is no text to show
        // and the status is printed.
        if (status != ERROR_SUCCESS || !value) {
            text += ErrorText(status);
        } else {
            // The value may be stored without its terminator.
            LONG length = 0;
            // Stops at the stored size, the buffer's capacity or a terminator, whichever comes
            // first. Five stored bytes C:\VB without a terminator, in a buffer of 260, give length
            // 5.
            while (length < *size && length < capacity && value[length])
                ++length;
            text += Bracketed(Text(value, length));
        }
        Line("registry value", text);
    }
    return status;
}

HFILE WINAPI ObservedOpenFile(LPCSTR path, LPOFSTRUCT info, UINT style) {
    static const auto real = RealCall(kKernel32, OpenFile);
    HFILE result = real(path, info, style);
    if (explained.watching)
        Line("looks for", Bracketed(path) + (result != HFILE_ERROR ? ": there" : ": not there"));
    return result;
}

UINT WINAPI ObservedGetWindowsDirectoryA(LPSTR out, UINT size) {
    static const auto real = RealCall(kKernel32, GetWindowsDirectoryA);
    // When the buffer is too small the result is the size needed, so out is printed only if the
    // length is above 0 and below size.
    UINT length = real(out, size);
    if (explained.watching)
        Line("Windows folder",
             length > 0 && length < size ? Bracketed(out) : ErrorText(GetLastError()));
    return length;
}

DWORD WINAPI ObservedGetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR fallback,
                                              LPSTR value, DWORD size, LPCSTR file) {
    static const auto real = RealCall(kKernel32, GetPrivateProfileStringA);
    DWORD length = real(section, key, fallback, value, size, file);
    if (explained.watching)
        Line("settings value", EntryText(section, key) + " of " + SettingsFileText(file) + ": " +
                                   ValueText(length, value));
    return length;
}

// Whether text begins with prefix, an upper-case ASCII text, in either case.
bool StartsWith(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix) {
        char c = *text >= 'a' && *text <= 'z' ? static_cast<char>(*text - 'a' + 'A') : *text;
        if (c != *prefix)
            return false;
    }
    return true;
}

// The registry key where Windows NT keeps a section of win.ini, as its IniFileMapping names it;
// empty where win.ini itself holds the section, as on Windows 95 and 98, which have no mapping.
// A mapped section is read from the registry alone: a line for it in win.ini has no effect.
Text MappedSection(LPCSTR section) {
    HKEY mapping;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE,
                      "Software\\Microsoft\\Windows NT\\CurrentVersion\\IniFileMapping\\win.ini", 0,
                      KEY_READ, &mapping) != ERROR_SUCCESS)
        return Text();
    char target[512];
    DWORD size = sizeof target - 1;
    DWORD type;
    LONG status =
        RegQueryValueExA(mapping, section, nullptr, &type, reinterpret_cast<BYTE*>(target), &size);
    RegCloseKey(mapping);
    if (status != ERROR_SUCCESS || type != REG_SZ)
        return Text();
    target[size] = '\0';
    // Leading !, # and @ say how writes and missing values go; USR: and SYS: name the root.
    const char* p = target;
    while (*p == '!' || *p == '#' || *p == '@')
        ++p;
    if (StartsWith(p, "USR:"))
        return Text("HKEY_CURRENT_USER\\") + (p + 4);
    if (StartsWith(p, "SYS:"))
        return Text("HKEY_LOCAL_MACHINE\\Software\\") + (p + 4);
    return Text();
}

DWORD WINAPI ObservedGetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR value,
                                       DWORD size) {
    static const auto real = RealCall(kKernel32, GetProfileStringA);
    DWORD length = real(section, key, fallback, value, size);
    if (explained.watching) {
        Text text = EntryText(section, key) + ": " + ValueText(length, value);
        Text mapped = MappedSection(section);
        if (!mapped.empty())
            text += ", read from the registry: this system keeps win.ini's " + Bracketed(section) +
                    " in " + Bracketed(mapped);
        Line("win.ini value", text);
    }
    return length;
}

} // namespace

IMPORT_SLOT(RegOpenKeyA, 12, ObservedRegOpenKeyA)
IMPORT_SLOT(RegQueryValueA, 16, ObservedRegQueryValueA)
IMPORT_SLOT(OpenFile, 12, ObservedOpenFile)
IMPORT_SLOT(GetWindowsDirectoryA, 8, ObservedGetWindowsDirectoryA)
IMPORT_SLOT(GetPrivateProfileStringA, 24, ObservedGetPrivateProfileStringA)
IMPORT_SLOT(GetProfileStringA, 20, ObservedGetProfileStringA)
