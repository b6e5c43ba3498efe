#include "bench_clock.h"
#include "figures.h"
#include "floors.h"
#include "wave_image.h"

namespace {

constexpr double kPlaySeconds = 4.5;
constexpr int kRounds = 2;

struct LoopKind {
    const char* name;
    std::string path;
    std::vector<double> refills;
};

// Plays `kind` looped for kPlaySeconds and keeps the time of each dispatch that refilled a half;
// each such dispatch is followed by a sample of the refill's floor.
bool playLooped(MixdeckLibrary& m, LoopKind& kind, RefillFloor& floor) {
    if (!m.streamLoad(kind.path.c_str(), 0) || !m.streamPlay(0, 1))
        return false;
    for (const TimerDispatch& d : pumpMessages(
             kPlaySeconds, [&m] { return m.streamGetPosition(0); }, floor.afterRefills()))
        if (refilledAHalf(d, kStreamHalfBytes))
            kind.refills.push_back(d.seconds);
    m.streamStop(0);
    return true;
}

} // namespace

// A loop seam rewinds the file once and copies that pass through the rest of the half it
// fills, so even a one-frame loop costs one rewind per refill. Side by side with refills that
// need no seam.
void measureLoopSeam(BenchContext& context) {
    MixdeckLibrary& m = context.mixdeck;
    LoopKind kinds[] = {{"no seam (long data)", context.wavePath, {}},
                        {"0.3 s loop", context.folder + "bench-loop-short.wav", {}},
                        {"one-frame loop", context.folder + "bench-loop-frame.wav", {}}};
    std::string error;
    if (!writeToneWave(kinds[1].path, 13230, error) || !writeToneWave(kinds[2].path, 1, error)) {
        context.report.note("Loop seam: " + error);
        return;
    }
    RefillFloor floor(context.waveImage, kStreamHalfBytes);
    if (!floor.start(context.window.handle(), currentFlags(m, MIXDECK_STREAM_BUFFER_FLAGS),
                     error)) {
        context.report.note("Loop seam: " + error + "; no figure.");
        return;
    }
    DWORD secondsBefore = m.overrideSetting(MIXDECK_STREAM_SECONDS, kStreamSeconds, 0);
    bool played = true;
    for (int round = 0; played && round < kRounds; ++round)
        for (LoopKind& kind : kinds)
            played = played && playLooped(m, kind, floor);
    m.streamLoad("", 0);
    m.overrideSetting(MIXDECK_STREAM_SECONDS, secondsBefore, 0);
    if (!played || kinds[0].refills.empty() || floor.samples().empty()) {
        context.report.note("Loop seam: a stream did not play or was never refilled; no figure.");
        return;
    }
    const double plain = median(kinds[0].refills);
    const double floorTime = median(floor.samples());
    for (int k = 1; k < 3; ++k) {
        if (kinds[k].refills.empty())
            continue;
        const double seam = median(kinds[k].refills);
        context.report.add({std::string("Looping stream refill of half a buffer, ") + kinds[k].name,
                            formatMilliseconds(seam),
                            "cursor, lock, copy, unlock " + formatMilliseconds(floorTime),
                            timesItsTime(seam, floorTime),
                            "refill without a seam " + formatMilliseconds(plain),
                            timesItsTime(seam, plain), "none", "-"});
    }
    context.report.note("Loop seam: " + std::to_string(kinds[0].refills.size()) + ", " +
                        std::to_string(kinds[1].refills.size()) + " and " +
                        std::to_string(kinds[2].refills.size()) +
                        " refilling dispatches (no seam, 0.3 s loop, one-frame loop), " +
                        std::to_string(kRounds) + " interleaved rounds of " +
                        formatNumber(kPlaySeconds, 1) + " s each.");
}
