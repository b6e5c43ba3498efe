/*
 * Times the timer dispatches that refill half of a playing stream's buffer, and sets their median
 * against a floor sampled during the same playing and against a plain memcpy of as many bytes. The
 * stream's length setting is overridden before the load and put back once the stream is done with,
 * whether it played or not. Dispatches are then sorted into refilling and plain ones, and only the
 * first kind makes the figure. The copies and the reads through mmio are timed after the stream
 * has been stopped, so they do not compete with it.
 */
#include "bench_clock.h"
#include "cost_breakdown.h"
#include "figures.h"
#include "floors.h"
#include "static_slot.h"
#include "wave_image.h"

#include <cstring>

namespace {

constexpr double kPlaySeconds = 12.5;

// Read after every copy, so that no copy can be left out.
volatile unsigned char copySink;

// The old baseline: copying half a buffer out of the file already read into memory, from a fresh
// place of the file each time, into a buffer already touched.
std::vector<double> timeCopies(const std::vector<unsigned char>& image, DWORD halfBytes) {
    // Writing the ones brings the pages in before the clock runs; otherwise the first copy would
    // also pay for the page faults.
    std::vector<unsigned char> target(halfBytes, 1);
    std::vector<double> times;
    // Counts the whole halves behind the header. There must be at least one, since rep is taken
    // modulo this count: with 3 places, reps 0 to 4 copy from places 0, 1, 2, 0 and 1.
    size_t places = (image.size() - kWaveHeaderBytes) / halfBytes;
    for (int rep = 0; rep < 3 * kRepetitions; ++rep) {
        const unsigned char* source = image.data() + kWaveHeaderBytes + (rep % places) * halfBytes;
        long long start = clockTicks();
        std::memcpy(target.data(), source, halfBytes);
        times.push_back(secondsSince(start));
        copySink = target[rep % halfBytes];
    }
    return times;
}

// A refill's reading alone: half a buffer through mmio from an open file, as the library reads it.
std::vector<double> timeHalfReads(const std::string& path, DWORD halfBytes, DWORD ioBufferBytes) {
    std::vector<unsigned char> target(halfBytes, 1);
    std::vector<double> times;
    // Rep 0 reads from byte 44 and each later one starts a half further on. Unlike the copies this
    // does not wrap round, so the file must hold 3 * kRepetitions halves for each read to be a
    // full one.
    for (int rep = 0; rep < 3 * kRepetitions; ++rep)
        times.push_back(timeMmioRead(path, static_cast<LONG>(kWaveHeaderBytes + rep * halfBytes),
                                     halfBytes, ioBufferBytes, target.data()));
    return times;
}

// The reading at several I/O buffer sizes, the library's own among them.
std::string halfReadsNote(const std::string& path, DWORD halfBytes) {
    std::string text = "Reading half a buffer through mmio alone (medians of " +
                       std::to_string(3 * kRepetitions) + ") takes";
    // The mmio default is 8 KB, so the sizes double from 8 to 64 KB. The library's mark is set by
    // comparing with waveIoBufferBytes, and shows only while that value is in this list.
    const DWORD sizes[] = {MMIO_DEFAULTBUFFER, 16 * 1024, 32 * 1024, 64 * 1024};
    for (DWORD size : sizes) {
        text += std::string(size == sizes[0] ? " " : ", ") +
                formatMilliseconds(median(timeHalfReads(path, halfBytes, size))) + " with a " +
                std::to_string(size / 1024) + " KB I/O buffer" +
                (static_cast<LONG>(size) == waveIoBufferBytes ? " (the library's)" : "");
    }
    return text + ".";
}

} // namespace

void measureStreamRefill(BenchContext& context) {
    MixdeckLibrary& m = context.mixdeck;
    const DWORD halfBytes = kStreamHalfBytes;
    RefillFloor floor(context.waveImage, halfBytes);
    std::string error;
    // The floor is started before any setting is overridden, so a failure here has nothing to
    // undo.
    if (!floor.start(context.window.handle(), currentFlags(m, MIXDECK_STREAM_BUFFER_FLAGS),
                     error)) {
        context.report.note("Stream refill: " + error + "; no figure.");
        return;
    }
    // The former value is kept because both the failure path and the normal path below have to put
    // it back.
    DWORD secondsBefore = m.overrideSetting(MIXDECK_STREAM_SECONDS, kStreamSeconds, 0);
    if (!m.streamLoad(context.wavePath.c_str(), 0) || !m.streamPlay(0, 1)) {
        context.report.note("Stream refill: dsStreamLoad or dsStreamPlay failed; no figure.");
        m.streamLoad("", 0);
        m.overrideSetting(MIXDECK_STREAM_SECONDS, secondsBefore, 0);
        return;
    }
    // Each refill is followed by one sample of its floor, under the same mixing.
    std::vector<TimerDispatch> dispatches = pumpMessages(
        kPlaySeconds, [&m] { return m.streamGetPosition(0); }, floor.afterRefills());
    // Stopping comes before the baselines further down are timed, so that no refill runs in
    // between them.
    m.streamStop(0);
    m.streamLoad("", 0);
    m.overrideSetting(MIXDECK_STREAM_SECONDS, secondsBefore, 0);

    // A tick that refills nothing does far less work, and left among the refills it would pull the
    // median down. The plain ticks are kept for the note only.
    std::vector<double> refills, plainTicks;
    for (const TimerDispatch& d : dispatches) {
        (refilledAHalf(d, halfBytes) ? refills : plainTicks).push_back(d.seconds);
    }
    if (refills.empty() || floor.samples().empty()) {
        context.report.note("Stream refill: no timer dispatch moved the stream across a half of "
                            "its buffer in " +
                            formatNumber(kPlaySeconds, 1) + " s (" +
                            std::to_string(dispatches.size()) + " dispatches); no figure.");
        return;
    }
    const double refill = median(refills);
    const double floorTime = median(floor.samples());
    const double copy = median(timeCopies(context.waveImage, halfBytes));
    // The goal is judged on unrounded medians: with a memcpy of 0.40 ms, a refill of 0.80 ms still
    // passes and one of 0.81 ms does not.
    context.report.add(
        {"One stream refill of half a buffer (" + std::to_string(halfBytes) +
             " bytes), timer dispatch",
         formatMilliseconds(refill), "cursor, lock, copy, unlock " + formatMilliseconds(floorTime),
         timesItsTime(refill, floorTime), "memcpy of the same bytes " + formatMilliseconds(copy),
         timesItsTime(refill, copy), "within 2x the memcpy", yesNo(refill <= 2 * copy)});
    // The mmio reads are run while this note is being put together, 3 * kRepetitions of them for
    // each buffer size, so the note takes time of its own after the figure has been added.
    context.report.note("Stream refill: " + std::to_string(refills.size()) +
                        " refilling dispatches among " + std::to_string(dispatches.size()) +
                        " timer dispatches in " + formatNumber(kPlaySeconds, 1) +
                        " s, each followed by a sample of the floor on a buffer " +
                        "of the same length playing beside it; a tick that refills nothing takes " +
                        formatMilliseconds(median(plainTicks)) + " (median). " +
                        halfReadsNote(context.wavePath, halfBytes));
}
