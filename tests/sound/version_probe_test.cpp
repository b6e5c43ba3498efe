/*
 * Runs probe against a simulated machine and checks both its answer and the calls it made. Each
 * test starts from a default ProbeMachine, changes what the case needs, calls probe once and then
 * reads the machine's log, where calls stand as text in the order they happened. A table covers
 * the answers over many machines, while two further tests pin the order of the calls, one for the
 * full default run and one for the end of a run that writes the debug text. Checks on the log only
 * make sense after probe has returned.
 */
#include "version_probe.h"

#include "probe_machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

const char kDebugText[] = "Couldn't GetProcAddress DInputCreate\r\n";

// Counts log entries that begin with the prefix. An entry shorter than the prefix is compared as
// it is and simply does not match.
int Count(const ProbeMachine& m, const std::string& prefix) {
    return static_cast<int>(std::count_if(m.log.begin(), m.log.end(), [&](const std::string& e) {
        return e.compare(0, prefix.size(), prefix) == 0;
    }));
}

// Attempts to load a library whose path ends in pathEnd.
int CountLoads(const ProbeMachine& m, const std::string& pathEnd) {
    const std::string load = "LoadLibraryA ";
    return static_cast<int>(std::count_if(m.log.begin(), m.log.end(), [&](const std::string& e) {
        // The length test has to come before the second compare: for a shorter entry the
        // subtraction would wrap and compare would throw out_of_range.
        return e.compare(0, load.size(), load) == 0 && e.size() >= load.size() + pathEnd.size() &&
               e.compare(e.size() - pathEnd.size(), pathEnd.size(), pathEnd) == 0;
    }));
}

// The length counts the three characters of the drive and root, so it must be at least 3:
// LongFolder(248) is "C:\" and 245 letters.
std::string LongFolder(size_t length) {
    return "C:\\" + std::string(length - 3, 'D');
}

// One machine and what probe should do on it. The edit is applied to a default ProbeMachine, so a
// row names only its differences; loadsDdraw tells whether a load of DDRAW.DLL by its full path
// must be attempted, even one that fails.
struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*edit)(ProbeMachine& m);
    DWORD expected;
    int debugTexts;
    bool loadsDdraw;
};

const Case kCases[] = {
    {"GetVersionExA fails", [](ProbeMachine& m) { m.versionSucceeds = FALSE; }, 0, 0, false},
    {"Windows NT 3.51",
     [](ProbeMachine& m) {
         m.platformId = VER_PLATFORM_WIN32_NT;
         m.majorVersion = 3;
     },
     0, 0, false},
    {"Windows NT 4 without DINPUT.DLL",
     [](ProbeMachine& m) {
         m.platformId = VER_PLATFORM_WIN32_NT;
         m.dinputPresent = false;
     },
     0x200, 0, false},
    {"Windows NT 4, DINPUT.DLL without its entry point",
     [](ProbeMachine& m) {
         m.platformId = VER_PLATFORM_WIN32_NT;
         m.hasDirectInputCreate = false;
     },
     0x200, 0, false},
    {"Windows NT 4 with DirectInput", [](ProbeMachine& m) { m.platformId = VER_PLATFORM_WIN32_NT; },
     0x300, 0, false},
    {"Windows NT 4 without a system folder",
     [](ProbeMachine& m) {
         m.platformId = VER_PLATFORM_WIN32_NT;
         m.systemDirectory = "";
     },
     0x200, 0, false},
    {"Windows 95 without DDRAW.DLL", [](ProbeMachine& m) { m.ddrawPresent = false; }, 0, 0, true},
    {"DDRAW.DLL without DirectDrawCreate", [](ProbeMachine& m) { m.hasDirectDrawCreate = false; },
     0, 0, true},
    {"DirectDrawCreate fails", [](ProbeMachine& m) { m.directDrawCreateSucceeds = false; }, 0, 0,
     true},
    {"no IDirectDraw2", [](ProbeMachine& m) { m.directDraw.hasDirectDraw2 = false; }, 0x100, 0,
     true},
    {"IDirectDraw2 without DINPUT.DLL", [](ProbeMachine& m) { m.dinputPresent = false; }, 0x200, 0,
     true},
    {"DINPUT.DLL without its entry point", [](ProbeMachine& m) { m.hasDirectInputCreate = false; },
     0x200, 1, true},
    {"cooperative level refused",
     [](ProbeMachine& m) { m.directDraw.cooperativeLevelSucceeds = false; }, 0, 0, true},
    {"no primary surface", [](ProbeMachine& m) { m.directDraw.createSurfaceSucceeds = false; }, 0,
     0, true},
    {"primary surface without IDirectDrawSurface3",
     [](ProbeMachine& m) { m.directDraw.primarySurface.hasSurface3 = false; }, 0x300, 0, true},
    {"IDirectDrawSurface3 without IDirectDrawSurface4",
     [](ProbeMachine& m) { m.directDraw.primarySurface.hasSurface4 = false; }, 0x500, 0, true},
    {"Windows 98 with DirectX 6", [](ProbeMachine&) {}, 0x600, 0, true},
    {"Windows 2000 takes the DirectDraw path",
     [](ProbeMachine& m) {
         m.platformId = VER_PLATFORM_WIN32_NT;
         m.majorVersion = 5;
     },
     0x600, 0, true},
    {"Win32s takes the DirectDraw path",
     [](ProbeMachine& m) { m.platformId = VER_PLATFORM_WIN32s; }, 0x600, 0, true},
    {"system folder at the root",
     [](ProbeMachine& m) {
         // This folder already ends in a backslash, so the expected paths hold just one, unlike
         // those built from the long folders below.
         m.systemDirectory = "C:\\";
         m.ddrawPath = "C:\\DDRAW.DLL";
         m.dinputPath = "C:\\DINPUT.DLL";
     },
     0x600, 0, true},
    {"no system folder", [](ProbeMachine& m) { m.systemDirectory = ""; }, 0, 0, false},
    {"system folder longer than a path may be",
     [](ProbeMachine& m) { m.systemDirectory = LongFolder(MAX_PATH + 20); }, 0, 0, false},
    // A full path, NUL included, has MAX_PATH characters at most.
    {"both paths just fit",
     [](ProbeMachine& m) {
         // With MAX_PATH at 260 the folder has 248 characters. "\DINPUT.DLL" adds 11 and the NUL
         // one more, which makes exactly 260; the DDRAW.DLL path needs 259.
         m.systemDirectory = LongFolder(MAX_PATH - 12);
         m.ddrawPath = m.systemDirectory + "\\DDRAW.DLL";
         m.dinputPath = m.systemDirectory + "\\DINPUT.DLL";
     },
     0x600, 0, true},
    {"DINPUT.DLL's path one character too long",
     [](ProbeMachine& m) {
         // One more folder character, 249: DINPUT.DLL now needs 261 and is too long, while
         // DDRAW.DLL needs exactly 260 and still fits. The answer therefore stops at 0x200, as if
         // DINPUT.DLL were absent.
         m.systemDirectory = LongFolder(MAX_PATH - 11);
         m.ddrawPath = m.systemDirectory + "\\DDRAW.DLL";
     },
     0x200, 0, true},
    {"DDRAW.DLL's path one character too long",
     [](ProbeMachine& m) { m.systemDirectory = LongFolder(MAX_PATH - 10); }, 0, 0, false},
};

TEST(VersionProbe, AnswersEachMachineAndGivesEverythingBack) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A fresh machine for each row keeps one row's edits and log out of the next.
        ProbeMachine m;
        c.edit(m);

        EXPECT_EQ(c.expected, probe(m));

        // The first check counts debug output of whatever text; the second demands the exact
        // wording, line end included. Together they rule out an additional, different message.
        EXPECT_EQ(c.debugTexts, Count(m, "OutputDebugStringA"));
        if (c.debugTexts > 0) {
            EXPECT_EQ(1, Count(m, std::string("OutputDebugStringA ") + kDebugText));
        }
        EXPECT_EQ(c.loadsDdraw ? 1 : 0, CountLoads(m, "\\DDRAW.DLL"));
        // Full paths put a drive and folder right after "LoadLibraryA ", so these prefixes match
        // only a load by bare name, which would leave the choice of folder to the system's search
        // order.
        EXPECT_EQ(0, Count(m, "LoadLibraryA DDRAW.DLL") + Count(m, "LoadLibraryA DINPUT.DLL"))
            << "loaded by bare name";
        expectEverythingGivenBack(m);
    }
}

// Compares the complete log of a default run, so an extra, missing or reordered call fails the
// test. Surfaces must go in the reverse order of their creation, and DDRAW.DLL may be freed only
// after the last interface that came from it is released.
TEST(VersionProbe, ReleasesNewestFirstAndFreesDdrawLast) {
    ProbeMachine m;
    EXPECT_EQ(0x600u, probe(m));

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

// Takes the one path that writes the debug text, with DINPUT.DLL present but its entry point
// missing, and compares only the end of the log from that failed lookup on.
TEST(VersionProbe, WritesTheDebugTextAfterFreeingDinput) {
    ProbeMachine m;
    m.hasDirectInputCreate = false;
    EXPECT_EQ(0x200u, probe(m));

    const CallLog expectedTail = {
        "GetProcAddress DINPUT.DLL DirectInputCreateA",
        "FreeLibrary DINPUT.DLL",
        std::string("OutputDebugStringA ") + kDebugText,
        "DirectDraw.Release",
        "FreeLibrary DDRAW.DLL",
    };
    // Has to stop the test on a short log, since the subtraction below would otherwise step back
    // past its beginning.
    ASSERT_GE(m.log.size(), expectedTail.size());
    EXPECT_EQ(expectedTail, CallLog(m.log.end() - expectedTail.size(), m.log.end()));
}

} // namespace
