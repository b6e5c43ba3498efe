/*
 * Plays the same looping stream in short rounds, with MIXDECK_TRACE alternately unset and naming a
 * file, and compares the median refill tick of the two states. Each round adds its dispatch times
 * to the list of its state, while one floor is shared by all rounds. When the rounds are over, the
 * library is started once more with the variable unset, so that later measurements do not run
 * traced.
 */
#include "bench_clock.h"
#include "figures.h"
#include "floors.h"

namespace {

constexpr double kRoundSeconds = 3.0;
// Rounds 0, 2 and 4 run without the trace and 1, 3 and 5 with it, so a slow change in the
// machine's speed falls on both. An even count gives both states the same playing time, here 9
// seconds each.
constexpr int kRounds = 6; // alternately off and on

// Dispatch times in seconds, pooled over the rounds of one state and split by whether the tick
// refilled a half.
struct TickTimes {
    std::vector<double> refills;
    std::vector<double> plain;
};

// One round of a looping stream with MIXDECK_TRACE as given (empty: off). dsInit reads the
// variable, so the library is started afresh for each round.
bool playRound(BenchContext& context, const std::string& trace, TickTimes& times,
               RefillFloor& floor) {
    MixdeckLibrary& m = context.mixdeck;
    // A null value removes the variable from the process's environment instead of giving it an
    // empty value. This has to stand before the init below.
    SetEnvironmentVariableA("MIXDECK_TRACE", trace.empty() ? nullptr : trace.c_str());
    m.kill();
    if (!m.init(context.window.handle()))
        return false;
    DWORD secondsBefore = m.overrideSetting(MIXDECK_STREAM_SECONDS, kStreamSeconds, 0);
    // Play is tried only after a successful load, but the closing steps below run either way, so
    // the setting is put back before a failure is returned.
    bool played = m.streamLoad(context.wavePath.c_str(), 0) && m.streamPlay(0, 1);
    if (played) {
        for (const TimerDispatch& d : pumpMessages(
                 kRoundSeconds, [&m] { return m.streamGetPosition(0); }, floor.afterRefills()))
            (refilledAHalf(d, kStreamHalfBytes) ? times.refills : times.plain).push_back(d.seconds);
    }
    m.streamStop(0);
    m.streamLoad("", 0);
    m.overrideSetting(MIXDECK_STREAM_SECONDS, secondsBefore, 0);
    return played;
}

} // namespace

// The refill tick with the trace going to a file against the same tick without it: a stream
// that plays on reports nothing, so the trace costs only its tests there.
void measureTraceCost(BenchContext& context) {
    const std::string trace = context.folder + "trace-cost.txt";
    RefillFloor floor(context.waveImage, kStreamHalfBytes);
    std::string error;
    if (!floor.start(context.window.handle(),
                     currentFlags(context.mixdeck, MIXDECK_STREAM_BUFFER_FLAGS), error)) {
        context.report.note("Trace cost: " + error + "; no figure.");
        return;
    }
    TickTimes off, on;
    bool played = true;
    // The first round that fails ends the loop and leaves played false, which the check below
    // turns into a note without a figure.
    for (int round = 0; round < kRounds && played; ++round)
        played = playRound(context, round % 2 ? trace : "", round % 2 ? on : off, floor);
    // The variable goes first, so that the init after the kill starts untraced. All this precedes
    // the check for results, so both ways out leave the library in the same state.
    SetEnvironmentVariableA("MIXDECK_TRACE", nullptr);
    context.mixdeck.kill();
    context.mixdeck.init(context.window.handle());
    if (!played || on.refills.empty() || off.refills.empty() || floor.samples().empty()) {
        context.report.note("Trace cost: a stream did not play or refill; no figure.");
        return;
    }
    // Both medians come from the same kind of tick, so their ratio shows the trace alone. With
    // 0.50 ms untraced, the goal is met up to 0.55 ms.
    const double traced = median(on.refills), untraced = median(off.refills);
    const double floorTime = median(floor.samples());
    context.report.add({"Refill tick with MIXDECK_TRACE set to a file, nothing reported",
                        formatMilliseconds(traced),
                        "cursor, lock, copy, unlock " + formatMilliseconds(floorTime),
                        timesItsTime(traced, floorTime),
                        "trace off " + formatMilliseconds(untraced), timesItsTime(traced, untraced),
                        "within 1.1x the trace off", yesNo(traced <= 1.1 * untraced)});
    context.report.note("Trace cost: " + std::to_string(on.refills.size()) + " and " +
                        std::to_string(off.refills.size()) +
                        " refilling dispatches with the trace on and off, in " +
                        std::to_string(kRounds) + " alternating rounds of " +
                        formatNumber(kRoundSeconds, 1) + " s; a tick that refills nothing takes " +
                        formatMilliseconds(median(on.plain)) + " on and " +
                        formatMilliseconds(median(off.plain)) + " off.");
    // This works only after the kill above, since Windows refuses to delete a file that is still
    // open without delete sharing.
    DeleteFileA(trace.c_str());
}
