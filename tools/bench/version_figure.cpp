#include "bench_clock.h"
#include "figures.h"

// Timed once, as a host calls it: the first call also pays for loading DDRAW.DLL and DINPUT.DLL.
void measureVersion(BenchContext& context) {
    long long start = clockTicks();
    DWORD version = context.mixdeck.getVersion();
    double seconds = secondsSince(start);
    context.report.add({"dsGetVersion, first and only call", formatMilliseconds(seconds), "none",
                        "-", "called once per host; no time goal", "-"});
    context.report.note("dsGetVersion answered " + formatHex(version) + ".");
}
