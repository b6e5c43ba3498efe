#include "bench_clock.h"
#include "cost_breakdown.h"
#include "figures.h"
#include "wave_image.h"

namespace {

// DSBCAPS_GLOBALFOCUS alone: the fallback when the device refuses a STATIC buffer this large.
constexpr DWORD kGlobalFocusOnly = 0x8000;

// The platform's share of a Load, each part timed on its own: the library's way of reading the
// data chunk, the same with a larger I/O buffer, and the device buffer's creation and filling.
void noteBreakdown(BenchContext& context, DWORD flags, std::vector<unsigned char>& target) {
    const DWORD dataBytes = static_cast<DWORD>(context.waveImage.size() - 44);
    std::vector<double> mmioDefault, mmioLarge, device;
    for (int rep = 0; rep < kRepetitions; ++rep) {
        mmioDefault.push_back(timeMmioRead(context.wavePath, 44, dataBytes, 0, target.data()));
        mmioLarge.push_back(timeMmioRead(context.wavePath, 44, dataBytes, 1 << 20, target.data()));
        device.push_back(timeDeviceBuffer(context.window.handle(), dataBytes, flags,
                                          context.waveImage.data() + 44));
    }
    context.report.note("Where a static Load's time goes (medians, each part timed alone): "
                        "reading the data chunk through mmio with its default 8 KB I/O buffer, "
                        "as the library reads, " +
                        formatMilliseconds(median(mmioDefault)) + "; with a 1 MB I/O buffer " +
                        formatMilliseconds(median(mmioLarge)) +
                        "; creating a DirectSound buffer of that size, locking, filling it by "
                        "memcpy and unlocking " +
                        formatMilliseconds(median(device)) + ".");
}

double megabytesPerSecond(size_t bytes, double seconds) {
    return seconds > 0 ? static_cast<double>(bytes) / seconds / 1e6 : 0;
}

} // namespace

void measureStaticLoad(BenchContext& context) {
    MixdeckLibrary& m = context.mixdeck;
    const char* path = context.wavePath.c_str();
    const size_t bytes = context.waveImage.size();
    // The baseline's preallocated buffer, every page already touched.
    std::vector<unsigned char> target(bytes, 1);
    readWholeFile(context.wavePath, target.data(), static_cast<DWORD>(bytes));

    // dsOverride reads a setting only by replacing it: put the old value straight back.
    DWORD flagsBefore = m.overrideSetting(MIXDECK_STATIC_BUFFER_FLAGS, 0, 0);
    m.overrideSetting(MIXDECK_STATIC_BUFFER_FLAGS, 0, flagsBefore);
    DWORD flagsUsed = flagsBefore;
    bool loaded = m.staticLoad(path, 0) != 0;
    if (!loaded) {
        flagsUsed = kGlobalFocusOnly;
        m.overrideSetting(MIXDECK_STATIC_BUFFER_FLAGS, 0, flagsUsed);
        loaded = m.staticLoad(path, 0) != 0;
        context.report.note(std::string("dsStaticLoad of the ") + formatNumber(bytes / 1e6, 1) +
                            " MB file with staticBufferFlags " + formatHex(flagsBefore) + " " +
                            (loaded ? "failed; 0x8000 (no DSBCAPS_STATIC) worked."
                                    : "failed, and with 0x8000 too."));
    } else {
        context.report.note("dsStaticLoad took the " + formatNumber(bytes / 1e6, 1) +
                            " MB file with the default staticBufferFlags (DSBCAPS_STATIC set).");
    }
    m.staticLoad("", 0);
    if (loaded) {
        std::vector<double> readTimes, loadTimes;
        for (int rep = 0; rep < kRepetitions && loaded; ++rep) {
            long long start = clockTicks();
            DWORD read = readWholeFile(context.wavePath, target.data(), static_cast<DWORD>(bytes));
            readTimes.push_back(secondsSince(start));
            start = clockTicks();
            loaded = m.staticLoad(path, 0) != 0;
            loaded = loaded && read == bytes;
            loadTimes.push_back(secondsSince(start));
            m.staticLoad("", 0);
        }
        if (loaded) {
            double read = median(readTimes), load = median(loadTimes);
            double ratio = read / load;
            context.report.add(
                {"Static Load throughput (" + formatNumber(bytes / 1e6, 1) + " MB WAV)",
                 "dsStaticLoad " + formatMilliseconds(load) + " (" +
                     formatNumber(megabytesPerSecond(bytes, load), 0) + " MB/s)",
                 "one ReadFile " + formatMilliseconds(read) + " (" +
                     formatNumber(megabytesPerSecond(bytes, read), 0) + " MB/s)",
                 formatNumber(ratio, 2), ">= 0.9 of baseline throughput", yesNo(ratio >= 0.9)});
            noteBreakdown(context, flagsUsed, target);
        } else {
            context.report.note("Static Load: a repetition failed; no figure.");
        }
    }
    m.overrideSetting(MIXDECK_STATIC_BUFFER_FLAGS, 0, flagsBefore);
}
