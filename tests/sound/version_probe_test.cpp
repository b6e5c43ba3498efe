#include "version_probe.h"

#include "fake_direct_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

const char kDebugText[] = "Couldn't GetProcAddress DInputCreate\r\n";

// A scripted machine behind the probe's system calls. Libraries load only from
// the exact paths given here, so a load by bare name finds nothing.
struct Machine {
    BOOL versionSucceeds = TRUE;
    DWORD platformId = VER_PLATFORM_WIN32_WINDOWS;
    DWORD majorVersion = 4;
    std::string systemDirectory = "C:\\WINDOWS\\SYSTEM";
    std::string ddrawPath = "C:\\WINDOWS\\SYSTEM\\DDRAW.DLL";
    std::string dinputPath = "C:\\WINDOWS\\SYSTEM\\DINPUT.DLL";
    bool ddrawPresent = true;
    bool hasDirectDrawCreate = true;
    bool directDrawCreateSucceeds = true;
    bool dinputPresent = true;
    bool hasDirectInputCreate = true;

    CallLog log;
    FakeDirectDraw directDraw{log};
    std::map<HMODULE, int> loaded;
};

Machine* machine;

char ddrawImage;
char dinputImage;
HMODULE const kDdraw = reinterpret_cast<HMODULE>(&ddrawImage);
HMODULE const kDinput = reinterpret_cast<HMODULE>(&dinputImage);

const char* ModuleName(HMODULE module) {
    return module == kDdraw ? "DDRAW.DLL" : module == kDinput ? "DINPUT.DLL" : "unknown module";
}

BOOL WINAPI FakeGetVersionEx(OSVERSIONINFOA* info) {
    machine->log.push_back("GetVersionExA");
    EXPECT_EQ(148u, info->dwOSVersionInfoSize);
    if (!machine->versionSucceeds) {
        return FALSE;
    }
    info->dwPlatformId = machine->platformId;
    info->dwMajorVersion = machine->majorVersion;
    return TRUE;
}

UINT WINAPI FakeGetSystemDirectory(LPSTR buffer, UINT size) {
    const std::string& folder = machine->systemDirectory;
    if (folder.empty()) {
        return 0;
    }
    if (folder.size() >= size) {
        return static_cast<UINT>(folder.size() + 1);
    }
    std::copy(folder.begin(), folder.end(), buffer);
    buffer[folder.size()] = '\0';
    return static_cast<UINT>(folder.size());
}

HMODULE WINAPI FakeLoadLibrary(LPCSTR path) {
    machine->log.push_back(std::string("LoadLibraryA ") + path);
    HMODULE module = NULL;
    if (path == machine->ddrawPath && machine->ddrawPresent) {
        module = kDdraw;
    } else if (path == machine->dinputPath && machine->dinputPresent) {
        module = kDinput;
    }
    if (module != NULL) {
        ++machine->loaded[module];
    }
    return module;
}

HRESULT WINAPI FakeDirectDrawCreate(GUID* driver, IDirectDraw** directDraw, IUnknown* outer) {
    machine->log.push_back("DirectDrawCreate");
    EXPECT_EQ(NULL, driver);
    EXPECT_EQ(NULL, outer);
    // Leaves *directDraw as it was: a failed creation promises nothing about it.
    if (!machine->directDrawCreateSucceeds) {
        return DDERR_NODIRECTDRAWHW;
    }
    return machine->directDraw.give(directDraw);
}

void WINAPI NeverCalledDirectInputCreate() {
    ADD_FAILURE() << "DirectInputCreateA was called";
}

template <typename Function> FARPROC AsFarProc(Function function) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

FARPROC WINAPI FakeGetProcAddress(HMODULE module, LPCSTR name) {
    machine->log.push_back(std::string("GetProcAddress ") + ModuleName(module) + " " + name);
    EXPECT_GT(machine->loaded[module], 0) << "looked up in a library that is not loaded";
    const std::string entry = name;
    if (module == kDdraw && entry == "DirectDrawCreate" && machine->hasDirectDrawCreate) {
        return AsFarProc(&FakeDirectDrawCreate);
    }
    if (module == kDinput && entry == "DirectInputCreateA" && machine->hasDirectInputCreate) {
        return AsFarProc(&NeverCalledDirectInputCreate);
    }
    return NULL;
}

BOOL WINAPI FakeFreeLibrary(HMODULE module) {
    machine->log.push_back(std::string("FreeLibrary ") + ModuleName(module));
    EXPECT_GT(machine->loaded[module], 0) << "freed a library that is not loaded";
    --machine->loaded[module];
    if (module == kDdraw) {
        EXPECT_EQ(0, machine->directDraw.liveReferences())
            << "DDRAW.DLL freed while its objects are alive";
    }
    return TRUE;
}

void WINAPI FakeOutputDebugString(LPCSTR text) {
    machine->log.push_back(std::string("OutputDebugStringA ") + text);
}

const ProbeCalls kFakeCalls = {FakeGetVersionEx,   FakeGetSystemDirectory, FakeLoadLibrary,
                               FakeGetProcAddress, FakeFreeLibrary,        FakeOutputDebugString};

DWORD Probe(Machine& m) {
    machine = &m;
    const DWORD answer = ProbeDirectXVersion(kFakeCalls);
    machine = nullptr;
    return answer;
}

int Count(const Machine& m, const std::string& prefix) {
    return static_cast<int>(std::count_if(m.log.begin(), m.log.end(), [&](const std::string& e) {
        return e.compare(0, prefix.size(), prefix) == 0;
    }));
}

// Attempts to load a library whose path ends in pathEnd.
int CountLoads(const Machine& m, const std::string& pathEnd) {
    const std::string load = "LoadLibraryA ";
    return static_cast<int>(std::count_if(m.log.begin(), m.log.end(), [&](const std::string& e) {
        return e.compare(0, load.size(), load) == 0 && e.size() >= load.size() + pathEnd.size() &&
               e.compare(e.size() - pathEnd.size(), pathEnd.size(), pathEnd) == 0;
    }));
}

// Whatever path the probe took, it leaves nothing behind.
void ExpectEverythingGivenBack(const Machine& m) {
    EXPECT_EQ(0, m.directDraw.liveReferences()) << "an interface was not released";
    for (const auto& [module, count] : m.loaded) {
        EXPECT_EQ(0, count) << ModuleName(module) << " was not freed";
    }
}

std::string LongFolder(size_t length) {
    return "C:\\" + std::string(length - 3, 'D');
}

struct Case {
    const char* name;
    void (*edit)(Machine& m);
    DWORD expected;
    int debugTexts;
    bool loadsDdraw;
};

const Case kCases[] = {
    {"GetVersionExA fails", [](Machine& m) { m.versionSucceeds = FALSE; }, 0, 0, false},
    {"Windows NT 3.51",
     [](Machine& m) {
         m.platformId = VER_PLATFORM_WIN32_NT;
         m.majorVersion = 3;
     },
     0, 0, false},
    {"Windows NT 4 without DINPUT.DLL",
     [](Machine& m) {
         m.platformId = VER_PLATFORM_WIN32_NT;
         m.dinputPresent = false;
     },
     0x200, 0, false},
    {"Windows NT 4, DINPUT.DLL without its entry point",
     [](Machine& m) {
         m.platformId = VER_PLATFORM_WIN32_NT;
         m.hasDirectInputCreate = false;
     },
     0x200, 0, false},
    {"Windows NT 4 with DirectInput", [](Machine& m) { m.platformId = VER_PLATFORM_WIN32_NT; },
     0x300, 0, false},
    {"Windows NT 4 without a system folder",
     [](Machine& m) {
         m.platformId = VER_PLATFORM_WIN32_NT;
         m.systemDirectory = "";
     },
     0x200, 0, false},
    {"Windows 95 without DDRAW.DLL", [](Machine& m) { m.ddrawPresent = false; }, 0, 0, true},
    {"DDRAW.DLL without DirectDrawCreate", [](Machine& m) { m.hasDirectDrawCreate = false; }, 0, 0,
     true},
    {"DirectDrawCreate fails", [](Machine& m) { m.directDrawCreateSucceeds = false; }, 0, 0, true},
    {"no IDirectDraw2", [](Machine& m) { m.directDraw.hasDirectDraw2 = false; }, 0x100, 0, true},
    {"IDirectDraw2 without DINPUT.DLL", [](Machine& m) { m.dinputPresent = false; }, 0x200, 0,
     true},
    {"DINPUT.DLL without its entry point", [](Machine& m) { m.hasDirectInputCreate = false; },
     0x200, 1, true},
    {"cooperative level refused", [](Machine& m) { m.directDraw.cooperativeLevelSucceeds = false; },
     0, 0, true},
    {"no primary surface", [](Machine& m) { m.directDraw.createSurfaceSucceeds = false; }, 0, 0,
     true},
    {"primary surface without IDirectDrawSurface3",
     [](Machine& m) { m.directDraw.primarySurface.hasSurface3 = false; }, 0x300, 0, true},
    {"IDirectDrawSurface3 without IDirectDrawSurface4",
     [](Machine& m) { m.directDraw.primarySurface.hasSurface4 = false; }, 0x500, 0, true},
    {"Windows 98 with DirectX 6", [](Machine&) {}, 0x600, 0, true},
    {"Windows 2000 takes the DirectDraw path",
     [](Machine& m) {
         m.platformId = VER_PLATFORM_WIN32_NT;
         m.majorVersion = 5;
     },
     0x600, 0, true},
    {"Win32s takes the DirectDraw path", [](Machine& m) { m.platformId = VER_PLATFORM_WIN32s; },
     0x600, 0, true},
    {"system folder at the root",
     [](Machine& m) {
         m.systemDirectory = "C:\\";
         m.ddrawPath = "C:\\DDRAW.DLL";
         m.dinputPath = "C:\\DINPUT.DLL";
     },
     0x600, 0, true},
    {"no system folder", [](Machine& m) { m.systemDirectory = ""; }, 0, 0, false},
    {"system folder longer than a path may be",
     [](Machine& m) { m.systemDirectory = LongFolder(MAX_PATH + 20); }, 0, 0, false},
    // A full path, NUL included, has MAX_PATH characters at most.
    {"both paths just fit",
     [](Machine& m) {
         m.systemDirectory = LongFolder(MAX_PATH - 12);
         m.ddrawPath = m.systemDirectory + "\\DDRAW.DLL";
         m.dinputPath = m.systemDirectory + "\\DINPUT.DLL";
     },
     0x600, 0, true},
    {"DINPUT.DLL's path one character too long",
     [](Machine& m) {
         m.systemDirectory = LongFolder(MAX_PATH - 11);
         m.ddrawPath = m.systemDirectory + "\\DDRAW.DLL";
     },
     0x200, 0, true},
    {"DDRAW.DLL's path one character too long",
     [](Machine& m) { m.systemDirectory = LongFolder(MAX_PATH - 10); }, 0, 0, false},
};

TEST(VersionProbe, AnswersEachMachineAndGivesEverythingBack) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Machine m;
        c.edit(m);

        EXPECT_EQ(c.expected, Probe(m));

        EXPECT_EQ(c.debugTexts, Count(m, "OutputDebugStringA"));
        if (c.debugTexts > 0) {
            EXPECT_EQ(1, Count(m, std::string("OutputDebugStringA ") + kDebugText));
        }
        EXPECT_EQ(c.loadsDdraw ? 1 : 0, CountLoads(m, "\\DDRAW.DLL"));
        EXPECT_EQ(0, Count(m, "LoadLibraryA DDRAW.DLL") + Count(m, "LoadLibraryA DINPUT.DLL"))
            << "loaded by bare name";
        ExpectEverythingGivenBack(m);
    }
}

TEST(VersionProbe, ReleasesNewestFirstAndFreesDdrawLast) {
    Machine m;
    EXPECT_EQ(0x600u, Probe(m));

    const CallLog expected = {
        "GetVersionExA",
        "LoadLibraryA C:\\WINDOWS\\SYSTEM\\DDRAW.DLL",
        "GetProcAddress DDRAW.DLL DirectDrawCreate",
        "DirectDrawCreate",
        "DirectDraw.QueryInterface IDirectDraw2",
        "DirectDraw2.Release",
        "LoadLibraryA C:\\WINDOWS\\SYSTEM\\DINPUT.DLL",
        "GetProcAddress DINPUT.DLL DirectInputCreateA",
        "FreeLibrary DINPUT.DLL",
        "DirectDraw.SetCooperativeLevel",
        "DirectDraw.CreateSurface",
        "Surface.QueryInterface IDirectDrawSurface3",
        "Surface.QueryInterface IDirectDrawSurface4",
        "Surface4.Release",
        "Surface3.Release",
        "Surface.Release",
        "DirectDraw.Release",
        "FreeLibrary DDRAW.DLL",
    };
    EXPECT_EQ(expected, m.log);
}

TEST(VersionProbe, WritesTheDebugTextAfterFreeingDinput) {
    Machine m;
    m.hasDirectInputCreate = false;
    EXPECT_EQ(0x200u, Probe(m));

    const CallLog expectedTail = {
        "GetProcAddress DINPUT.DLL DirectInputCreateA",
        "FreeLibrary DINPUT.DLL",
        std::string("OutputDebugStringA ") + kDebugText,
        "DirectDraw.Release",
        "FreeLibrary DDRAW.DLL",
    };
    ASSERT_GE(m.log.size(), expectedTail.size());
    EXPECT_EQ(expectedTail, CallLog(m.log.end() - expectedTail.size(), m.log.end()));
}

} // namespace
