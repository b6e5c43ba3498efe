#include "version_probe.h"

#include <ddraw.h>

namespace {

// Kept here rather than taken from dxguid: DirectDraw is only ever loaded at
// run time, so nothing of it may be needed to link the library.
const GUID kIidDirectDraw2 = {
    0xB3A6F3E0, 0x2B43, 0x11CF, {0xA2, 0xDE, 0x00, 0xAA, 0x00, 0xB9, 0x33, 0x56}};
const GUID kIidDirectDrawSurface3 = {
    0xDA044E00, 0x69B2, 0x11D0, {0xA1, 0xD5, 0x00, 0xAA, 0x00, 0xB8, 0xDF, 0xBB}};
const GUID kIidDirectDrawSurface4 = {
    0x0B2B8630, 0xAD35, 0x11D0, {0x8E, 0xA6, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};

const DWORD kNoDirectX = 0;
const DWORD kDirectX1 = 0x100;
const DWORD kDirectX2 = 0x200;
const DWORD kDirectX3 = 0x300;
const DWORD kDirectX5 = 0x500;
const DWORD kDirectX6 = 0x600;

static_assert(sizeof(OSVERSIONINFOA) == 148, "the ANSI version record");
static_assert(sizeof(void*) != 4 || sizeof(DDSURFACEDESC) == 108, "the DirectX 1 surface record");

typedef HRESULT(WINAPI* DirectDrawCreateCall)(GUID* driver, IDirectDraw** directDraw,
                                              IUnknown* outer);

// Loads a DLL from the system folder and nowhere else: by bare name the search
// would try the application's and the current folder first, and a copy planted
// beside a book would run inside the host.
HMODULE LoadSystemLibrary(const ProbeCalls& calls, const char* name) {
    char path[MAX_PATH];
    UINT length = calls.getSystemDirectory(path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return NULL;
    }
    UINT nameLength = 0;
    while (name[nameLength] != '\0') {
        ++nameLength;
    }
    // Only a root folder ends in a backslash.
    const bool needsSeparator = path[length - 1] != '\\';
    if (length + needsSeparator + nameLength + 1 > MAX_PATH) {
        return NULL;
    }
    if (needsSeparator) {
        path[length++] = '\\';
    }
    for (UINT i = 0; i <= nameLength; ++i) {
        path[length + i] = name[i];
    }
    return calls.loadLibrary(path);
}

enum DirectInputState { kNoDirectInputLibrary, kNoDirectInputEntry, kDirectInputPresent };

// DirectInput's entry point is only looked for, never called.
DirectInputState FindDirectInput(const ProbeCalls& calls) {
    HMODULE library = LoadSystemLibrary(calls, "DINPUT.DLL");
    if (library == NULL) {
        return kNoDirectInputLibrary;
    }
    FARPROC entry = calls.getProcAddress(library, "DirectInputCreateA");
    calls.freeLibrary(library);
    return entry != NULL ? kDirectInputPresent : kNoDirectInputEntry;
}

// Windows NT 4 has no DirectDraw beyond DirectX 3, so DirectInput alone decides.
DWORD ProbeNt4(const ProbeCalls& calls) {
    return FindDirectInput(calls) == kDirectInputPresent ? kDirectX3 : kDirectX2;
}

// The DirectDraw path. Whatever it obtained is given back when it goes out of
// scope, newest first, and the DirectDraw object before the DLL that made it.
class DirectDrawProbe {
  public:
    explicit DirectDrawProbe(const ProbeCalls& calls) : calls(calls) {}
    ~DirectDrawProbe();
    DirectDrawProbe(const DirectDrawProbe&) = delete;
    DirectDrawProbe& operator=(const DirectDrawProbe&) = delete;

    DWORD run();

  private:
    DWORD probeSurfaces();

    const ProbeCalls& calls;
    HMODULE ddrawLibrary = NULL;
    IDirectDraw* directDraw = NULL;
    IDirectDrawSurface* primarySurface = NULL;
    IUnknown* surface3 = NULL;
    IUnknown* surface4 = NULL;
};

DirectDrawProbe::~DirectDrawProbe() {
    if (surface4 != NULL) {
        surface4->Release();
    }
    if (surface3 != NULL) {
        surface3->Release();
    }
    if (primarySurface != NULL) {
        primarySurface->Release();
    }
    if (directDraw != NULL) {
        directDraw->Release();
    }
    if (ddrawLibrary != NULL) {
        calls.freeLibrary(ddrawLibrary);
    }
}

DWORD DirectDrawProbe::run() {
    ddrawLibrary = LoadSystemLibrary(calls, "DDRAW.DLL");
    if (ddrawLibrary == NULL) {
        return kNoDirectX;
    }
    FARPROC entry = calls.getProcAddress(ddrawLibrary, "DirectDrawCreate");
    if (entry == NULL) {
        return kNoDirectX;
    }
    // Through void (*)() because GCC accepts that as a cast between any function types.
    DirectDrawCreateCall create =
        reinterpret_cast<DirectDrawCreateCall>(reinterpret_cast<void (*)()>(entry));
    IDirectDraw* created = NULL;
    if (FAILED(create(NULL, &created, NULL))) {
        return kNoDirectX;
    }
    directDraw = created;

    IUnknown* directDraw2 = NULL;
    if (FAILED(
            directDraw->QueryInterface(kIidDirectDraw2, reinterpret_cast<void**>(&directDraw2)))) {
        return kDirectX1;
    }
    directDraw2->Release();

    switch (FindDirectInput(calls)) {
    case kNoDirectInputLibrary:
        return kDirectX2;
    case kNoDirectInputEntry:
        calls.outputDebugString("Couldn't GetProcAddress DInputCreate\r\n");
        return kDirectX2;
    case kDirectInputPresent:
        break;
    }
    return probeSurfaces();
}

// DirectX 5 and 6 show only in the interfaces a primary surface offers. A
// DirectDraw that cannot give one counts as unusable, however new it is.
DWORD DirectDrawProbe::probeSurfaces() {
    if (FAILED(directDraw->SetCooperativeLevel(NULL, DDSCL_NORMAL))) {
        return kNoDirectX;
    }
    DDSURFACEDESC description = {};
    description.dwSize = sizeof description;
    description.dwFlags = DDSD_CAPS;
    description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    IDirectDrawSurface* surface = NULL;
    if (FAILED(directDraw->CreateSurface(&description, &surface, NULL))) {
        return kNoDirectX;
    }
    primarySurface = surface;

    IUnknown* found = NULL;
    if (FAILED(primarySurface->QueryInterface(kIidDirectDrawSurface3,
                                              reinterpret_cast<void**>(&found)))) {
        return kDirectX3;
    }
    surface3 = found;
    found = NULL;
    if (FAILED(primarySurface->QueryInterface(kIidDirectDrawSurface4,
                                              reinterpret_cast<void**>(&found)))) {
        return kDirectX5;
    }
    surface4 = found;
    return kDirectX6;
}

} // namespace

DWORD ProbeDirectXVersion(const ProbeCalls& calls) {
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    if (!calls.getVersionEx(&version)) {
        return kNoDirectX;
    }
    if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        if (version.dwMajorVersion < 4) {
            return kNoDirectX;
        }
        if (version.dwMajorVersion == 4) {
            return ProbeNt4(calls);
        }
    }
    DirectDrawProbe probe(calls);
    return probe.run();
}

// The table is filled as the call runs, from the import pointers, rather than made once from
// the import thunks: a program that substitutes one of these imports then reaches its own.
DWORD ProbeInstalledDirectX() {
    ProbeCalls calls;
    calls.getVersionEx = GetVersionExA;
    calls.getSystemDirectory = GetSystemDirectoryA;
    calls.loadLibrary = LoadLibraryA;
    calls.getProcAddress = GetProcAddress;
    calls.freeLibrary = FreeLibrary;
    calls.outputDebugString = OutputDebugStringA;
    return ProbeDirectXVersion(calls);
}
