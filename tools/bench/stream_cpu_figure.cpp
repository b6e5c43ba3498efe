/*
 * Measures how much CPU time the process and its message loop thread use while four streams play,
 * beside the same loop with nothing playing. shareWhilePumping reads the CPU times before and
 * after a run of the loop and divides the difference by the elapsed time. measureStreamCpu loads
 * the streams once, then plays, measures and stops them in each repetition, and reports the
 * medians.
 */
#include "bench_clock.h"
#include "figures.h"

namespace {

constexpr DWORD kStreams = 4;
constexpr double kPlaySeconds = 10;
constexpr int kCpuRepetitions = 3;

// A FILETIME counts units of 100 ns in two 32-bit halves, so 25,000,000 units come to 2.5 s.
double seconds(const FILETIME& t) {
    ULARGE_INTEGER units;
    units.LowPart = t.dwLowDateTime;
    units.HighPart = t.dwHighDateTime;
    return static_cast<double>(units.QuadPart) / 1e7;
}

struct CpuTimes {
    double process;
    double thread; // the thread that dispatches the stream timer
};

CpuTimes cpuTimes() {
    FILETIME created, exited, kernel, user;
    CpuTimes t = {};
    if (GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        t.process = seconds(kernel) + seconds(user);
    if (GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user))
        t.thread = seconds(kernel) + seconds(user);
    return t;
}

struct CpuShare {
    double process;
    double thread;
};

// CPU used while the message loop runs for kPlaySeconds, as a share of one core.
CpuShare shareWhilePumping() {
    CpuTimes before = cpuTimes();
    long long start = clockTicks();
    // No probe is given, so position calls add nothing to the CPU time measured.
    pumpMessages(kPlaySeconds, nullptr);
    double wall = secondsSince(start);
    CpuTimes after = cpuTimes();
    // Process time sums the time of its threads, so that share can exceed 1 on several cores. 0.05
    // s used in 10 s gives 0.005.
    return {(after.process - before.process) / wall, (after.thread - before.thread) / wall};
}

std::string percent(double share) {
    return formatNumber(share * 100, 2) + " %";
}

} // namespace

void measureStreamCpu(BenchContext& context) {
    MixdeckLibrary& m = context.mixdeck;
    bool ready = true;
    for (DWORD slot = 0; slot < kStreams; ++slot)
        ready = ready && m.streamLoad(context.wavePath.c_str(), slot);
    std::vector<double> processShares, threadShares;
    for (int rep = 0; ready && rep < kCpuRepetitions; ++rep) {
        for (DWORD slot = 0; slot < kStreams; ++slot)
            ready = ready && m.streamPlay(slot, 1);
        CpuShare share = shareWhilePumping();
        for (DWORD slot = 0; slot < kStreams; ++slot) {
            // Asked before the stop: a stream that ended early would make the share too low, so it
            // voids the figure.
            ready = ready && m.streamIsPlaying(slot);
            m.streamStop(slot);
        }
        processShares.push_back(share.process);
        threadShares.push_back(share.thread);
    }
    for (DWORD slot = 0; slot < kStreams; ++slot)
        m.streamLoad("", slot);
    if (!ready) {
        context.report.note("Stream CPU share: the four streams did not all load and play "
                            "throughout; no figure.");
        return;
    }
    // The same loop with the device open and nothing playing: what Wine's own mixer costs.
    CpuShare idle = shareWhilePumping();
    double process = median(processShares);
    // The goal compares the fraction, not the percentage: 0.0042 prints as 0.42 % and is below
    // 0.005. An idle share of 0 gives "-" instead of a division by zero.
    context.report.add(
        {"CPU share of the host process, four looping streams, " + formatNumber(kPlaySeconds, 0) +
             " s",
         percent(process) + " of one core", "device open, no stream: " + percent(idle.process),
         idle.process > 0 ? formatNumber(process / idle.process, 2) + "x its share" : "-", "none",
         "-", "< 0.5 % of one core", yesNo(process < 0.005)});
    context.report.note("Stream CPU share: the thread that dispatches the stream timer (the "
                        "library's refills and the message loop) used " +
                        percent(median(threadShares)) + " of one core with four streams and " +
                        percent(idle.thread) +
                        " with none; the rest of the process share is "
                        "Wine's DirectSound mixer and audio driver threads.");
}
