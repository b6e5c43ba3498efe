#include "bench_clock.h"
#include "cost_breakdown.h"
#include "figures.h"
#include "wave_image.h"

#include <cstring>

namespace {

constexpr double kPlaySeconds = 12.5;

// Read after every copy, so that no copy can be left out.
volatile unsigned char copySink;

// The baseline: copying half a buffer out of the file already read into memory, from a fresh
// place of the file each time, into a buffer already touched.
std::vector<double> timeCopies(const std::vector<unsigned char>& image, DWORD halfBytes) {
    std::vector<unsigned char> target(halfBytes, 1);
    std::vector<double> times;
    size_t places = (image.size() - 44) / halfBytes;
    for (int rep = 0; rep < 3 * kRepetitions; ++rep) {
        const unsigned char* source = image.data() + 44 + (rep % places) * halfBytes;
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
    for (int rep = 0; rep < 3 * kRepetitions; ++rep)
        times.push_back(timeMmioRead(path, static_cast<LONG>(44 + rep * halfBytes), halfBytes,
                                     ioBufferBytes, target.data()));
    return times;
}

} // namespace

void measureStreamRefill(BenchContext& context) {
    MixdeckLibrary& m = context.mixdeck;
    const DWORD halfBytes = kStreamHalfBytes;
    DWORD secondsBefore = m.overrideSetting(MIXDECK_STREAM_SECONDS, kStreamSeconds, 0);
    if (!m.streamLoad(context.wavePath.c_str(), 0) || !m.streamPlay(0, 1)) {
        context.report.note("Stream refill: dsStreamLoad or dsStreamPlay failed; no figure.");
        m.streamLoad("", 0);
        m.overrideSetting(MIXDECK_STREAM_SECONDS, secondsBefore, 0);
        return;
    }
    std::vector<TimerDispatch> dispatches =
        pumpMessages(kPlaySeconds, [&m] { return m.streamGetPosition(0); });
    m.streamStop(0);
    m.streamLoad("", 0);
    m.overrideSetting(MIXDECK_STREAM_SECONDS, secondsBefore, 0);

    std::vector<double> refills, plainTicks;
    for (const TimerDispatch& d : dispatches) {
        (refilledAHalf(d, halfBytes) ? refills : plainTicks).push_back(d.seconds);
    }
    if (refills.empty()) {
        context.report.note("Stream refill: no timer dispatch moved the stream across a half of "
                            "its buffer in " +
                            formatNumber(kPlaySeconds, 1) + " s (" +
                            std::to_string(dispatches.size()) + " dispatches); no figure.");
        return;
    }
    double refill = median(refills);
    double copy = median(timeCopies(context.waveImage, halfBytes));
    double ratio = refill / copy;
    context.report.add({"One stream refill of half a buffer (" + std::to_string(halfBytes) +
                            " bytes), timer dispatch",
                        formatMilliseconds(refill),
                        "memcpy of the same bytes " + formatMilliseconds(copy),
                        formatNumber(ratio, 2) + "x time", "within 2x", yesNo(ratio <= 2)});
    context.report.note(
        "Stream refill: " + std::to_string(refills.size()) + " refilling dispatches among " +
        std::to_string(dispatches.size()) + " timer dispatches in " +
        formatNumber(kPlaySeconds, 1) + " s; a tick that refills nothing takes " +
        formatMilliseconds(median(plainTicks)) +
        " (median). Reading half a buffer through mmio alone takes " +
        formatMilliseconds(median(timeHalfReads(context.wavePath, halfBytes, 0))) +
        " with the default 8 KB I/O buffer, as the library reads, and " +
        formatMilliseconds(median(timeHalfReads(context.wavePath, halfBytes, 64 * 1024))) +
        " with a 64 KB one.");
}
