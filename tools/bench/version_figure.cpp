/*
 * Compares the first dsGetVersion call of a process with the platform calls behind it made
 * directly. Since a first call can be had only once per process, the parent starts this program
 * again for each sample, alternating between the library and the floor. The child times its one
 * call and leaves the seconds and the version found as a line of text in a file, which the parent
 * reads, checks and deletes. A figure is reported only if all children succeed and the versions
 * stay the same from sample to sample.
 */
#include "bench_clock.h"
#include "figures.h"
#include "wave_image.h"

#include <ddraw.h>

#include <cstdio>
#include <cstring>

namespace {

// A child still running after this minute counts as failed.
constexpr DWORD kChildLimitMs = 60000;

// The entry point is looked up at run time, so its type is spelled out here. WINAPI has to be part
// of it: on 32-bit x86 a wrong calling convention would unbalance the stack.
typedef HRESULT(WINAPI* DirectDrawCreateCall)(GUID*, IDirectDraw**, IUnknown*);

// The full path keeps the loader from picking up a DLL of the same name from the program's folder
// or elsewhere on the search path. Returns null on failure.
HMODULE loadSystemLibrary(const char* name) {
    char path[MAX_PATH];
    UINT length = GetSystemDirectoryA(path, MAX_PATH);
    // Zero means failure, and a value of MAX_PATH or more is the size that would have been needed,
    // in which case path holds no usable text.
    if (!length || length >= MAX_PATH)
        return nullptr;
    return LoadLibraryA((std::string(path, length) + "\\" + name).c_str());
}

// The floor: the platform's calls that tell DirectX 6 on Windows 95 or 98 and later, made
// directly, each once: the version query, DirectDraw loaded and created, IDirectDraw2,
// DirectInput's entry point looked for, a primary surface and its newest interfaces.
DWORD probeDirectly() {
    // The size field has to be filled in before the call, which fails without it. The answer is
    // not looked at: the query is here for its share of the time.
    OSVERSIONINFOA os = {};
    os.dwOSVersionInfoSize = sizeof os;
    GetVersionExA(&os);
    HMODULE ddraw = loadSystemLibrary("DDRAW.DLL");
    FARPROC entry = ddraw ? GetProcAddress(ddraw, "DirectDrawCreate") : nullptr;
    // A missing DLL and a missing entry point both end as a null pointer here, so the one test of
    // create below covers both.
    DirectDrawCreateCall create =
        reinterpret_cast<DirectDrawCreateCall>(reinterpret_cast<void (*)()>(entry));
    IDirectDraw* directDraw = nullptr;
    DWORD version = 0;
    if (create && SUCCEEDED(create(nullptr, &directDraw, nullptr))) {
        // From here on version stands for the last step that succeeded, each step overwriting the
        // one before. A system that offers IDirectDrawSurface3 but not IDirectDrawSurface4, for
        // example, passes through 0x100, 0x200 and 0x300 and ends at 0x500.
        version = 0x100;
        IUnknown* found = nullptr;
        if (SUCCEEDED(
                directDraw->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&found)))) {
            // Only the interface's presence counts, so the reference is given back at once.
            found->Release();
            version = 0x200;
        }
        HMODULE dinput = loadSystemLibrary("DINPUT.DLL");
        // The entry point is looked up but not called, so the DLL can be unloaded straight away.
        const bool input = dinput && GetProcAddress(dinput, "DirectInputCreateA");
        if (dinput)
            FreeLibrary(dinput);
        DDSURFACEDESC description = {};
        description.dwSize = sizeof description;
        description.dwFlags = DDSD_CAPS;
        description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        IDirectDrawSurface* surface = nullptr;
        // The tests run from left to right and stop at the first failure, so without IDirectDraw2
        // or DirectInput no surface is created and version stays where it is. The cooperative
        // level has to be set before DirectDraw will create a surface.
        if (version == 0x200 && input &&
            SUCCEEDED(directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL)) &&
            SUCCEEDED(directDraw->CreateSurface(&description, &surface, nullptr))) {
            IUnknown* surface3 = nullptr;
            IUnknown* surface4 = nullptr;
            version = 0x300;
            if (SUCCEEDED(surface->QueryInterface(IID_IDirectDrawSurface3,
                                                  reinterpret_cast<void**>(&surface3)))) {
                version = 0x500;
                if (SUCCEEDED(surface->QueryInterface(IID_IDirectDrawSurface4,
                                                      reinterpret_cast<void**>(&surface4)))) {
                    version = 0x600;
                    surface4->Release();
                }
                surface3->Release();
            }
            surface->Release();
        }
        directDraw->Release();
    }
    // This comes last because the code of the interfaces released above lives in this DLL.
    if (ddraw)
        FreeLibrary(ddraw);
    return version;
}

// A negative time marks a child that gave no usable answer. measureVersion tests for that and
// needs no separate flag.
struct ChildAnswer {
    double seconds = -1;
    unsigned long version = 0;
};

// Runs this program again as a child that times one first call in a fresh process and writes
// what it measured to a file, read back here.
ChildAnswer runChild(const BenchContext& context, const char* kind) {
    ChildAnswer answer;
    const std::string result = context.folder + "version-child.txt";
    // A result left by an earlier child must not be taken for this one's if this child writes
    // nothing.
    DeleteFileA(result.c_str());
    char self[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
    // A path that does not fit is cut off and reported with the buffer's full size, so that value
    // is refused as well.
    if (!length || length >= sizeof self)
        return answer;
    // The quotes keep paths with blanks together as single arguments.
    std::string commandLine =
        "\"" + std::string(self) + "\" " + kChildArgument + " " + kind + " \"" + result + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return answer;
    // Starts as a failure, so a wait that times out leaves the result unread.
    DWORD exitCode = 1;
    if (WaitForSingleObject(process.hProcess, kChildLimitMs) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // One byte less than the array is read into zeroed memory, so the text is terminated whatever
    // the file holds.
    char text[64] = {};
    // sscanf may have stored the seconds before failing on the version, hence the reset to -1 when
    // it does not find both.
    if (exitCode == 0 && readWholeFile(result, text, sizeof text - 1) &&
        std::sscanf(text, "%lf %lx", &answer.seconds, &answer.version) != 2)
        answer.seconds = -1;
    DeleteFileA(result.c_str());
    return answer;
}

} // namespace

// The child's side of runChild. Any kind other than "library" times the direct calls, and the
// return value is 0 only when the whole answer has reached the file.
int runVersionChild(const char* kind, const char* resultPath) {
    double seconds = -1;
    DWORD version = 0;
    if (std::string(kind) == "library") {
        MixdeckLibrary mixdeck;
        std::string error;
        if (!loadMixdeck(mixdeck, error))
            return 1;
        // The clock starts after the library has been loaded, so the sample holds the version call
        // and what that call loads, but not the loading of the library itself.
        long long start = clockTicks();
        version = mixdeck.getVersion();
        seconds = secondsSince(start);
        freeMixdeck(mixdeck);
    } else {
        long long start = clockTicks();
        version = probeDirectly();
        seconds = secondsSince(start);
    }
    char text[64];
    // Nine decimals keep nanoseconds. A call of 12.5 ms that found 0x600 is written as
    // "0.012500000 600", and the parent reads the second number as hex again.
    std::snprintf(text, sizeof text, "%.9f %lx", seconds, static_cast<unsigned long>(version));
    HANDLE file = CreateFileA(resultPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    const bool ok =
        file != INVALID_HANDLE_VALUE &&
        WriteFile(file, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr) &&
        written == std::strlen(text);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return ok ? 0 : 1;
}

// A host calls dsGetVersion once, and that first call also pays for loading DDRAW.DLL and
// DINPUT.DLL: each sample is the first call in a process of its own, and so is each sample of
// the floor.
void measureVersion(BenchContext& context) {
    std::vector<double> library, floor;
    unsigned long libraryVersion = 0, floorVersion = 0;
    bool ok = true;
    for (int rep = 0; rep < kRepetitions && ok; ++rep) {
        const ChildAnswer l = runChild(context, "library");
        const ChildAnswer f = runChild(context, "floor");
        // The first pair has nothing to be compared with. Each later pair must repeat the versions
        // of the pair before it, so one differing answer ends the loop and drops the figure.
        ok = l.seconds >= 0 && f.seconds >= 0 &&
             (rep == 0 || (l.version == libraryVersion && f.version == floorVersion));
        libraryVersion = l.version;
        floorVersion = f.version;
        library.push_back(l.seconds);
        floor.push_back(f.seconds);
    }
    if (!ok) {
        context.report.note("dsGetVersion: a child process failed or answered otherwise than "
                            "before; no figure.");
        return;
    }
    const double call = median(library), direct = median(floor);
    context.report.add(
        {"dsGetVersion, first call in a fresh process", formatMilliseconds(call),
         "its DirectDraw and DirectInput calls made directly " + formatMilliseconds(direct),
         timesItsTime(call, direct), "none", "-", "called once per host; no time goal", "-"});
    context.report.note("dsGetVersion answered " + formatHex(libraryVersion) +
                        ", the direct calls found " + formatHex(floorVersion) + " (" +
                        std::to_string(library.size()) + " processes each).");
}
