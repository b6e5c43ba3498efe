/*
 * Answers the version probe's system calls from one scripted ProbeMachine, so a test decides which
 * DLLs and entry points exist and which calls fail. probe() points the shared pointer at a
 * machine, hands the table of fakes to ProbeDirectXVersion and clears the pointer again. Code that
 * uses the table without probe() must set the pointer itself, since the fakes dereference it
 * unchecked. Loads and frees keep a count per module, which expectEverythingGivenBack reads
 * afterwards.
 */
#include "probe_machine.h"

ProbeMachine* probeMachine;

namespace {

char ddrawImage;
char dinputImage;
// The addresses of two private bytes serve as handles: non-null and distinct, and only compared
// here, not dereferenced.
HMODULE const kDdraw = reinterpret_cast<HMODULE>(&ddrawImage);
HMODULE const kDinput = reinterpret_cast<HMODULE>(&dinputImage);

} // namespace

const char* probeModuleName(HMODULE module) {
    return module == kDdraw ? "DDRAW.DLL" : module == kDinput ? "DINPUT.DLL" : "unknown module";
}

namespace {

BOOL WINAPI FakeGetVersionEx(OSVERSIONINFOA* info) {
    probeMachine->log.push_back("GetVersionExA");
    // sizeof(OSVERSIONINFOA): five 4-byte fields and a 128-byte string. The caller must fill in
    // the size before the call.
    EXPECT_EQ(148u, info->dwOSVersionInfoSize);
    if (!probeMachine->versionSucceeds) {
        return FALSE;
    }
    info->dwPlatformId = probeMachine->platformId;
    info->dwMajorVersion = probeMachine->majorVersion;
    return TRUE;
}

UINT WINAPI FakeGetSystemDirectory(LPSTR buffer, UINT size) {
    const std::string& folder = probeMachine->systemDirectory;
    if (folder.empty()) {
        return 0;
    }
    if (folder.size() >= size) {
        // Follows the Windows contract: too small a buffer stays untouched and the answer includes
        // the terminator, while success answers the length without it. For the 17 characters of
        // C:\WINDOWS\SYSTEM, size 17 answers 18 and size 18 answers 17.
        return static_cast<UINT>(folder.size() + 1);
    }
    std::copy(folder.begin(), folder.end(), buffer);
    buffer[folder.size()] = '\0';
    return static_cast<UINT>(folder.size());
}

HMODULE WINAPI FakeLoadLibrary(LPCSTR path) {
    probeMachine->log.push_back(std::string("LoadLibraryA ") + path);
    HMODULE module = NULL;
    if (path == probeMachine->ddrawPath && probeMachine->ddrawPresent) {
        module = kDdraw;
    } else if (path == probeMachine->dinputPath && probeMachine->dinputPresent) {
        module = kDinput;
    }
    if (module != NULL) {
        // Failed loads are not counted, so they call for no FreeLibrary.
        ++probeMachine->loaded[module];
    }
    return module;
}

HRESULT WINAPI FakeDirectDrawCreate(GUID* driver, IDirectDraw** directDraw, IUnknown* outer) {
    probeMachine->log.push_back("DirectDrawCreate");
    EXPECT_EQ(NULL, driver);
    EXPECT_EQ(NULL, outer);
    // Leaves *directDraw as it was: a failed creation promises nothing about it.
    if (!probeMachine->directDrawCreateSucceeds) {
        return DDERR_NODIRECTDRAWHW;
    }
    return probeMachine->directDraw.give(directDraw);
}

void WINAPI NeverCalledDirectInputCreate() {
    ADD_FAILURE() << "DirectInputCreateA was called";
}

template <typename Function> FARPROC AsFarProc(Function function) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

FARPROC WINAPI FakeGetProcAddress(HMODULE module, LPCSTR name) {
    probeMachine->log.push_back(std::string("GetProcAddress ") + probeModuleName(module) + " " +
                                name);
    // operator[] gives an unseen module a count of 0, so a handle that was never loaded fails here
    // just like one already freed.
    EXPECT_GT(probeMachine->loaded[module], 0) << "looked up in a library that is not loaded";
    const std::string entry = name;
    if (module == kDdraw && entry == "DirectDrawCreate" && probeMachine->hasDirectDrawCreate) {
        return AsFarProc(&FakeDirectDrawCreate);
    }
    if (module == kDinput && entry == "DirectInputCreateA" && probeMachine->hasDirectInputCreate) {
        return AsFarProc(&NeverCalledDirectInputCreate);
    }
    return NULL;
}

BOOL WINAPI FakeFreeLibrary(HMODULE module) {
    probeMachine->log.push_back(std::string("FreeLibrary ") + probeModuleName(module));
    EXPECT_GT(probeMachine->loaded[module], 0) << "freed a library that is not loaded";
    --probeMachine->loaded[module];
    if (module == kDdraw) {
        // Objects must go before their DLL: with a real library, a later Release would run code
        // that is no longer mapped.
        EXPECT_EQ(0, probeMachine->directDraw.liveReferences())
            << "DDRAW.DLL freed while its objects are alive";
    }
    return TRUE;
}

void WINAPI FakeOutputDebugString(LPCSTR text) {
    probeMachine->log.push_back(std::string("OutputDebugStringA ") + text);
}

} // namespace

const ProbeCalls probeMachineCalls = {FakeGetVersionEx, FakeGetSystemDirectory,
                                      FakeLoadLibrary,  FakeGetProcAddress,
                                      FakeFreeLibrary,  FakeOutputDebugString};

DWORD probe(ProbeMachine& machine) {
    probeMachine = &machine;
    const DWORD answer = ProbeDirectXVersion(probeMachineCalls);
    // A fake called after the probe has returned then meets a null pointer instead of a machine
    // that may be gone.
    probeMachine = nullptr;
    return answer;
}

void expectEverythingGivenBack(const ProbeMachine& machine) {
    EXPECT_EQ(0, machine.directDraw.liveReferences()) << "an interface was not released";
    for (const auto& [module, count] : machine.loaded) {
        EXPECT_EQ(0, count) << probeModuleName(module) << " was not freed";
    }
}
