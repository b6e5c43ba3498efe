#include "bench_clock.h"
#include "figures.h"
#include "wave_image.h"

namespace {

constexpr DWORD kStartLimitMs = 30000;

struct StartTiming {
    double seconds;  // from CreateProcessA to the stand-in runtime's signal
    double lifetime; // from CreateProcessA to the started process's end
    bool signalled;
    DWORD exitCode; // of the process started here
};

// Starts `commandLine` and waits for the stand-in runtime or the empty program to signal
// `ready`, then for the started process to end, so that no run overlaps the next.
StartTiming timeStart(std::string commandLine, HANDLE ready) {
    StartTiming timing = {0, 0, false, 0xFFFFFFFF};
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    long long start = clockTicks();
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return timing;
    timing.signalled = WaitForSingleObject(ready, kStartLimitMs) == WAIT_OBJECT_0;
    timing.seconds = secondsSince(start);
    if (WaitForSingleObject(process.hProcess, kStartLimitMs) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &timing.exitCode);
    timing.lifetime = secondsSince(start);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return timing;
}

std::string quoted(const std::string& path) {
    return "\"" + path + "\"";
}

} // namespace

void measureLauncherStart(BenchContext& context) {
    const std::string launcher = context.folder + "booklaunch.exe";
    const std::string empty = context.folder + "EMPTY.EXE";
    const std::string runtimeFolder = context.folder + "rt";
    const std::string runtime = runtimeFolder + "\\VL60.EXE";
    if (!fileSize(launcher) || !fileSize(runtime) || !fileSize(empty)) {
        context.report.note("Launcher: " + launcher + ", " + empty + " or " + runtime +
                            " is missing; no figure.");
        return;
    }
    // Found by the launcher beside itself, as a runtime installation would leave it.
    if (!WritePrivateProfileStringA("registered apps", "VL60", runtimeFolder.c_str(),
                                    (context.folder + "ORVA.INI").c_str())) {
        context.report.note("Launcher: cannot write ORVA.INI; no figure.");
        return;
    }
    const std::string eventName = "VelloraBenchReady" + std::to_string(GetCurrentProcessId());
    HANDLE ready = CreateEventA(nullptr, FALSE, FALSE, eventName.c_str());
    SetEnvironmentVariableA("VELLORA_BENCH_EVENT", eventName.c_str());

    // The runtime started directly gets the command line the launcher would give it.
    const std::string direct = quoted(runtime) + " " + quoted(launcher) + " ";
    const std::string viaLauncher = quoted(launcher);
    std::vector<double> directTimes, launcherTimes, emptyTimes, emptyLifetimes, directLifetimes,
        launcherLifetimes;
    bool ok = ready != nullptr;
    // The first round only warms the file cache and the loader.
    for (int rep = 0; ok && rep <= 2 * kRepetitions; ++rep) {
        StartTiming d = timeStart(direct, ready);
        StartTiming l = timeStart(viaLauncher, ready);
        StartTiming e = timeStart(quoted(empty), ready);
        ok = d.signalled && l.signalled && e.signalled && d.exitCode == 0 && l.exitCode == 0 &&
             e.exitCode == 0;
        if (!ok)
            context.report.note("Launcher: a start failed (signalled and exit code of the "
                                "runtime started directly " +
                                std::to_string(d.signalled) + " " + std::to_string(d.exitCode) +
                                ", of the launcher " + std::to_string(l.signalled) + " " +
                                std::to_string(l.exitCode) + ", of the empty program " +
                                std::to_string(e.signalled) + " " + std::to_string(e.exitCode) +
                                "); no figure.");
        if (ok && rep > 0) {
            directTimes.push_back(d.seconds);
            launcherTimes.push_back(l.seconds);
            emptyTimes.push_back(e.seconds);
            emptyLifetimes.push_back(e.lifetime);
            directLifetimes.push_back(d.lifetime);
            launcherLifetimes.push_back(l.lifetime);
        }
    }
    SetEnvironmentVariableA("VELLORA_BENCH_EVENT", nullptr);
    if (ready)
        CloseHandle(ready);
    if (!ok)
        return;
    const double via = median(launcherTimes), directStart = median(directTimes);
    const double emptyStart = median(emptyTimes);
    // The launcher's path is one process start more than the direct one; the empty program's
    // start is the cheapest such start, so the two together are what no launcher can go below.
    const double floor = directStart + emptyStart;
    context.report.add(
        {"Start to runtime start through booklaunch.exe", formatMilliseconds(via),
         "empty program started, then the runtime started directly " + formatMilliseconds(floor),
         timesItsTime(via, floor), "runtime started directly " + formatMilliseconds(directStart),
         timesItsTime(via, directStart), "none set (ratio reported)", "-"});
    context.report.note(
        "Launcher: the empty program (EMPTY.EXE: a GUI program that imports what booklaunch.exe "
        "imports, and the three calls it signals with, as the stand-in runtime does) signals " +
        formatMilliseconds(emptyStart) + " after CreateProcessA and has ended after " +
        formatMilliseconds(median(emptyLifetimes)) + "; beyond its start and the direct one, the " +
        "launcher's own work comes to " + formatNumber((via - floor) * 1000, 2) +
        " ms. From start to end (exit code 0) the launcher process takes " +
        formatMilliseconds(median(launcherLifetimes)) + " and the stand-in runtime started " +
        "directly " + formatMilliseconds(median(directLifetimes)) + " (medians of " +
        std::to_string(launcherLifetimes.size()) + ").");
}
