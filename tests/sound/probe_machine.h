// A scripted machine behind the version probe's system calls, for the probe's
// unit tests and for the fuzz targets that run dsGetVersion. Libraries load
// only from the exact paths given here, so a load by bare name finds nothing.
#pragma once

#include "fake_direct_draw.h"
#include "version_probe.h"

#include <map>
#include <string>

struct ProbeMachine {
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

// The machine the calls answer for.
extern ProbeMachine* probeMachine;
extern const ProbeCalls probeMachineCalls;

const char* probeModuleName(HMODULE module);
// The probe's answer on a machine.
DWORD probe(ProbeMachine& machine);
// Whatever path the probe took, it leaves nothing behind.
void expectEverythingGivenBack(const ProbeMachine& machine);
