"""Checks the headers and tables of the shipped deliverables.

Usage: check_pe.py launcher booklaunch.exe
       check_pe.py dll mixdeck.dll
       check_pe.py explainer bookexplain.exe
       check_pe.py soundcheck soundcheck.exe
Prints every failed check and exits with 1 when there is one.
"""

import os
import re
import sys

import pefile

import pe_layout

# Calls that both Windows 95 and Windows NT 4 provide, by module; a deliverable
# that imports anything else would not load on one of them.
WIN95_NT4_KERNEL32 = {
    "CloseHandle", "CompareStringA", "CreateFileA", "CreateProcessA", "ExitProcess",
    "FindClose", "FindFirstFileA", "FindNextFileA", "FindResourceA", "FreeResource",
    "GetACP", "GetCommandLineA", "GetEnvironmentVariableA", "GetFileAttributesA", "GetFileSize",
    "GetLastError", "GetModuleFileNameA", "GetModuleHandleA", "GetOEMCP", "GetProcAddress",
    "GetPrivateProfileStringA", "GetProcessHeap", "GetProfileStringA", "GetShortPathNameA",
    "GetStartupInfoA", "GetSystemDirectoryA", "GetTickCount", "GetVersion",
    "GetWindowsDirectoryA", "GlobalAlloc", "GlobalFree", "GlobalLock", "GlobalReAlloc",
    "GlobalSize", "GlobalUnlock", "HeapAlloc", "HeapCreate", "HeapDestroy", "HeapFree",
    "HeapReAlloc", "IsDBCSLeadByte", "LoadResource", "LocalAlloc", "LocalFree", "LockResource",
    "MultiByteToWideChar", "OpenFile", "ReadFile", "RtlFillMemory", "RtlMoveMemory",
    "RtlZeroMemory", "SetFilePointer", "SetLastError", "SizeofResource", "Sleep",
    "WaitForSingleObject", "WideCharToMultiByte", "WriteFile", "lstrcatA", "lstrcmpA",
    "lstrcmpiA", "lstrcpyA", "lstrcpynA", "lstrlenA",
}
LIBRARY_KERNEL32 = WIN95_NT4_KERNEL32 | {
    "DisableThreadLibraryCalls", "FreeLibrary", "GetCurrentProcessId", "GetVersionExA",
    "InterlockedDecrement", "InterlockedIncrement", "LoadLibraryA", "OutputDebugStringA",
    "VirtualAlloc", "VirtualFree",
}
WIN95_NT4_USER32 = {
    "CharLowerA", "CharNextA", "CharPrevA", "CharToOemA", "CharToOemBuffA", "CharUpperA",
    "GetDesktopWindow", "IsCharAlphaA", "LoadStringA", "MessageBeep", "MessageBoxA",
    "OemToCharA", "OemToCharBuffA", "wsprintfA", "wvsprintfA",
}
LIBRARY_USER32 = WIN95_NT4_USER32 | {"GetForegroundWindow", "IsWindow", "KillTimer", "SetTimer"}

LAUNCHER_IMPORTS = {
    "KERNEL32.DLL": WIN95_NT4_KERNEL32,
    "USER32.DLL": WIN95_NT4_USER32,
    "ADVAPI32.DLL": {"RegCloseKey", "RegOpenKeyA", "RegOpenKeyExA", "RegQueryValueA",
                     "RegQueryValueExA"},
}
LIBRARY_IMPORTS = {
    "KERNEL32.DLL": LIBRARY_KERNEL32,
    "USER32.DLL": LIBRARY_USER32,
    "WINMM.DLL": {
        "mmioAdvance", "mmioAscend", "mmioClose", "mmioDescend", "mmioGetInfo", "mmioOpenA",
        "mmioRead", "mmioSeek", "mmioSetInfo", "mmioStringToFOURCCA", "timeBeginPeriod",
        "timeEndPeriod", "timeGetTime", "timeKillEvent", "timeSetEvent",
    },
    "DSOUND.DLL": {"DirectSoundCreate"},
}
LIBRARY_EXPORTS = {
    "dsInit", "dsKill", "dsOverride", "dsGetVersion", "dsStaticLoad", "dsStaticPlay",
    "dsStaticStop", "dsStaticSetFrequency", "dsStaticSetVolume", "dsStaticSetPanorama",
    "dsStaticGetPosition", "dsStreamLoad", "dsStreamPlay", "dsStreamStop",
    "dsStreamSetFrequency", "dsStreamSetVolume", "dsStreamSetPanorama", "dsStreamIsPlaying",
    "dsStreamGetPosition",
}
# The launcher's calls that bookexplain answers itself, through import slots and, for
# GetModuleFileNameA, through its own table of the own-path calls. An import of one would mean
# that the launcher's code inside bookexplain reaches the system's function: a wrongly named
# substitute, which on i386 also needs the right stdcall decoration, or the launcher's table.
EXPLAINER_SUBSTITUTED = {
    "CreateProcessA", "FindResourceA", "GetModuleFileNameA", "GetPrivateProfileStringA",
    "GetProfileStringA", "GetShortPathNameA", "GetWindowsDirectoryA", "LoadStringA",
    "MessageBoxA", "OpenFile", "RegOpenKeyA", "RegQueryValueA", "SizeofResource",
}
# bookexplain runs where the books run, so it keeps to calls that both Windows 95 and NT 4
# provide for real, beyond the launcher's own: none of the substituted ones.
EXPLAINER_IMPORTS = {
    "KERNEL32.DLL": (WIN95_NT4_KERNEL32 | {
        # Reading the book as data, and the real functions behind the substitutes.
        "FreeLibrary", "GetProcAddress", "LoadLibraryA", "LoadLibraryExA",
        # The report goes to the console or a file, in the console's character set.
        "GetConsoleMode", "GetStdHandle",
        # The system's description of an error code.
        "FormatMessageA",
        # Where CreateProcessA would look for a program, and which file it would find.
        "GetCurrentDirectoryA", "GetFullPathNameA", "SearchPathA",
        # The pseudo handle for IsWow64Process, which is itself looked up at run time.
        "GetCurrentProcess",
    }) - EXPLAINER_SUBSTITUTED,
    "USER32.DLL": WIN95_NT4_USER32 - EXPLAINER_SUBSTITUTED,
    "ADVAPI32.DLL": LAUNCHER_IMPORTS["ADVAPI32.DLL"] - EXPLAINER_SUBSTITUTED,
}


def reader_winmm_calls():
    """The WinMM calls of the library's WAV reader, as its header lists them."""
    header = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "sound",
                          "wave_reader.h")
    with open(header, encoding="ascii") as f:
        text = f.read()
    listed = text[text.index("#define MIXDECK_READER_WINMM(X)"):]
    listed = listed[:listed.index("\n\n")]
    return set(re.findall(r"X\((mmio\w+), \d+\)", listed))


# soundcheck runs where the books run too: the library's own calls that both systems provide,
# and its own.
SOUNDCHECK_IMPORTS = {
    "KERNEL32.DLL": WIN95_NT4_KERNEL32 | {
        # The library's trace, version probe and real calls behind the substitutes.
        "GetCurrentProcessId", "GetVersionExA", "LoadLibraryA", "OutputDebugStringA",
        # The report goes to standard output, usage and warnings to standard error.
        "GetStdHandle",
    },
    # A hidden window of its own for DirectSound's cooperative level.
    "USER32.DLL": WIN95_NT4_USER32 | {"CreateWindowExA", "DestroyWindow"},
    "WINMM.DLL": LIBRARY_IMPORTS["WINMM.DLL"],
    "DSOUND.DLL": LIBRARY_IMPORTS["DSOUND.DLL"],
}
# The shipped library's size goal: 16 KiB until it learnt to bring lost buffers and a device
# that went away back, which took it past that.
LIBRARY_MAX_BYTES = 20 * 1024
RUNTIME_DLL_PREFIXES = ("MSVCR", "MSVCP", "UCRTBASE", "API-MS-WIN-CRT", "LIBGCC", "LIBSTDC++",
                        "LIBWINPTHREAD")


class Checker:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        self.pe = pefile.PE(data=self.data)
        self.failures = []

    def check(self, ok, message):
        if not ok:
            self.failures.append(message)

    def is_pe32(self):
        return self.pe.OPTIONAL_HEADER.Magic == 0x10B

    def check_windows_95_headers(self):
        # Windows 95 and NT 4 refuse images that ask for a newer system.
        if not self.is_pe32():
            return
        header = self.pe.OPTIONAL_HEADER
        for field in ("OperatingSystem", "Subsystem"):
            major = getattr(header, f"Major{field}Version")
            minor = getattr(header, f"Minor{field}Version")
            self.check((major, minor) <= (4, 0), f"{field} version {major}.{minor} is above 4.0")

    def check_imports(self, allowed):
        for entry in getattr(self.pe, "DIRECTORY_ENTRY_IMPORT", []):
            dll = entry.dll.decode().upper()
            self.check(not dll.startswith(RUNTIME_DLL_PREFIXES), f"imports runtime DLL {dll}")
            if dll not in allowed:
                self.failures.append(f"imports from {dll}, which is not allowed")
                continue
            for imp in entry.imports:
                if imp.name is None:
                    self.failures.append(f"imports ordinal {imp.ordinal} from {dll}")
                    continue
                name = imp.name.decode()
                self.check(name in allowed[dll],
                           f"imports {dll}!{name}, which is not on the allowed list")

    def check_launcher(self):
        header = self.pe.OPTIONAL_HEADER
        self.check(header.Subsystem == pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_GUI"],
                   f"subsystem {header.Subsystem} is not the Windows GUI")
        for field, expected in (("SizeOfStackReserve", 5120), ("SizeOfStackCommit", 4096),
                                ("SizeOfHeapReserve", 4096), ("SizeOfHeapCommit", 4096)):
            value = getattr(header, field)
            self.check(value == expected, f"{field} is {value}, not {expected}")
        self.check_windows_95_headers()
        self.check_imports(LAUNCHER_IMPORTS)
        self.check(pe_layout.sections_end(self.pe) == len(self.data),
                   f"file length {len(self.data)} is not the end of the last section "
                   f"({pe_layout.sections_end(self.pe)})")
        locations = pe_layout.rcdata(self.pe, "ZZZVLBBOOKLOC")
        self.check(len(locations) == 1, "no single ZZZVLBBOOKLOC resource")
        if len(locations) == 1:
            location = pe_layout.book_location(self.pe, self.data)
            self.check(location == len(self.data),
                       f"book location {location} is not the file length {len(self.data)}")
        self.check(pe_layout.checksum_ok(self.pe),
                   f"header checksum {self.pe.OPTIONAL_HEADER.CheckSum:#x} is not "
                   f"{pe_layout.checksum(self.data):#x}")

    def check_library(self):
        self.check(self.pe.is_dll(), "not a DLL")
        if self.is_pe32():
            self.check(len(self.data) <= LIBRARY_MAX_BYTES,
                       f"{len(self.data)} bytes, above {LIBRARY_MAX_BYTES}")
        self.check_windows_95_headers()
        self.check_imports(LIBRARY_IMPORTS)
        exports = getattr(self.pe, "DIRECTORY_ENTRY_EXPORT", None)
        names = [e.name.decode() if e.name else f"ordinal {e.ordinal}"
                 for e in (exports.symbols if exports else [])]
        self.check(len(names) == len(set(names)), f"exports a name twice: {sorted(names)}")
        extra = sorted(set(names) - LIBRARY_EXPORTS)
        missing = sorted(LIBRARY_EXPORTS - set(names))
        self.check(not extra, f"exports what it should not: {extra}")
        self.check(not missing, f"does not export {missing}")
        # The reader's list is what the fuzz platform and the differential test answer in
        # WinMM's place: it must name every WinMM call the library makes.
        winmm = {imp.name.decode() for entry in getattr(self.pe, "DIRECTORY_ENTRY_IMPORT", [])
                 if entry.dll.decode().upper() == "WINMM.DLL" for imp in entry.imports if imp.name}
        listed = reader_winmm_calls()
        self.check(winmm == listed, f"imports from WINMM.DLL {sorted(winmm)}, while the reader's "
                                    f"list in wave_reader.h names {sorted(listed)}")

    def check_substitutes_not_imported(self, substituted):
        for entry in getattr(self.pe, "DIRECTORY_ENTRY_IMPORT", []):
            for imp in entry.imports:
                name = imp.name.decode() if imp.name else ""
                self.check(name not in substituted,
                           f"imports {entry.dll.decode()}!{name}, which it must answer itself")

    def check_explainer(self):
        self.check_windows_95_headers()
        self.check_imports(EXPLAINER_IMPORTS)
        self.check_substitutes_not_imported(EXPLAINER_SUBSTITUTED)

    def check_soundcheck(self):
        self.check_windows_95_headers()
        self.check_imports(SOUNDCHECK_IMPORTS)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("launcher", "dll", "explainer", "soundcheck"):
        print(__doc__, file=sys.stderr)
        return 2
    checker = Checker(sys.argv[2])
    if sys.argv[1] == "launcher":
        checker.check_launcher()
    elif sys.argv[1] == "explainer":
        checker.check_explainer()
    elif sys.argv[1] == "soundcheck":
        checker.check_soundcheck()
    else:
        checker.check_library()
    for failure in checker.failures:
        print(f"{sys.argv[2]}: {failure}")
    if not checker.failures:
        print(f"{sys.argv[2]}: all checks passed")
    return 1 if checker.failures else 0


if __name__ == "__main__":
    sys.exit(main())
