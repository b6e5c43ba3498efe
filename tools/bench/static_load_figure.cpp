/*
 * Times the library's load of a WAV file against two references taken in the same repetition: one
 * ReadFile of the whole file, and that read plus the creation and filling of a sound buffer.
 * measureStaticLoad first looks for buffer flags with which the large file loads, then has
 * measureFile run timeOnce repeatedly on the large file and on a short one. They share one
 * preallocated target, which the read fills and the buffer's copy then takes its bytes from. The
 * flags setting may be overridden on the way and is put back at the end.
 */
#include "bench_clock.h"
#include "cost_breakdown.h"
#include "figures.h"
#include "floors.h"
#include "static_slot.h"
#include "wave_image.h"

namespace {

// DSBCAPS_GLOBALFOCUS alone: the fallback when the device refuses a STATIC buffer this large.
constexpr DWORD kGlobalFocusOnly = 0x8000;
// Half a second: the short effects that books load most.
constexpr DWORD kShortFrames = 22050;

// The vectors run in parallel, one entry for each repetition, so entry n of `floor` is the sum of
// entry n of `read` and of `buffer`.
struct LoadTimes {
    std::vector<double> load;
    std::vector<double> read;   // one ReadFile of the whole file: the old baseline
    std::vector<double> buffer; // the buffer created, locked, filled and unlocked
    std::vector<double> floor;  // the two together
};

// One repetition on `path`: the ReadFile, the Load, and the buffer's part of the floor, filled
// from what the ReadFile read. False when any of them failed.
bool timeOnce(BenchContext& context, FloorDevice& device, const std::string& path, DWORD fileBytes,
              DWORD flags, std::vector<unsigned char>& target, LoadTimes& t) {
    MixdeckLibrary& m = context.mixdeck;
    long long start = clockTicks();
    const DWORD read = readWholeFile(path, target.data(), fileBytes);
    t.read.push_back(secondsSince(start));
    start = clockTicks();
    const bool loaded = m.staticLoad(path.c_str(), 0) != 0;
    t.load.push_back(secondsSince(start));
    // Comes after the clock was read, so it adds nothing to the load time.
    m.staticLoad("", 0);
    // The header is left out of both the length and the source pointer, since only the audio data
    // goes into the buffer.
    t.buffer.push_back(timeBufferFill(device, fileBytes - kWaveHeaderBytes, flags,
                                      target.data() + kWaveHeaderBytes));
    // Summed per repetition, so the floor's median is that of real pairs and may differ from the
    // sum of the two medians.
    t.floor.push_back(t.read.back() + t.buffer.back());
    // A negative buffer time marks a failure. The times are already stored by then, but the false
    // result makes measureFile drop the whole figure.
    return loaded && read == fileBytes && t.buffer.back() >= 0;
}

double megabytesPerSecond(size_t bytes, double seconds) {
    return seconds > 0 ? static_cast<double>(bytes) / seconds / 1e6 : 0;
}

std::string withThroughput(double seconds, size_t bytes) {
    return formatMilliseconds(seconds) + " (" +
           formatNumber(megabytesPerSecond(bytes, seconds), 0) + " MB/s)";
}

// The byte count is the same on both sides and cancels out, which leaves the inverse ratio of the
// times: a reference of 20 ms against a load of 25 ms gives 0.80.
std::string ofItsThroughput(double referenceSeconds, double seconds) {
    return formatNumber(referenceSeconds / seconds, 2) + " of its throughput";
}

// Times `path` `repetitions` times and adds its row; false when a repetition failed.
bool measureFile(BenchContext& context, const std::string& label, const std::string& path,
                 DWORD flags, int repetitions, std::vector<unsigned char>& target, LoadTimes& t) {
    const DWORD bytes = fileSize(path);
    FloorDevice device;
    std::string error;
    // The size is checked before the device is opened: a file no longer than its header has no
    // data to copy, and one larger than `target` would not fit the read.
    bool ok = bytes > kWaveHeaderBytes && bytes <= target.size() &&
              device.open(context.window.handle(), error);
    for (int rep = 0; rep < repetitions && ok; ++rep)
        ok = timeOnce(context, device, path, bytes, flags, target, t);
    if (!ok) {
        context.report.note("Static Load of " + path + ": a repetition failed; no figure.");
        return false;
    }
    const double load = median(t.load), floor = median(t.floor), read = median(t.read);
    // The goal is judged on the medians: a 19 ms read against a 20 ms load gives 0.95 and "yes",
    // 17 ms against 20 ms gives 0.85 and "no".
    context.report.add(
        {label + " (" + formatNumber(bytes / 1e6, bytes < 1e6 ? 3 : 1) + " MB WAV)",
         "dsStaticLoad " + withThroughput(load, bytes),
         "one ReadFile of the file, then the buffer created, locked, filled by a copy, unlocked " +
             withThroughput(floor, bytes),
         ofItsThroughput(floor, load), "one ReadFile of the file " + withThroughput(read, bytes),
         ofItsThroughput(read, load), ">= 0.9 of the ReadFile's throughput",
         yesNo(read / load >= 0.9)});
    return true;
}

// The library's way of reading the data chunk, timed alone at its I/O buffer size and others.
std::string mmioNote(BenchContext& context, std::vector<unsigned char>& target) {
    const DWORD dataBytes = static_cast<DWORD>(context.waveImage.size() - kWaveHeaderBytes);
    const DWORD sizes[] = {MMIO_DEFAULTBUFFER, static_cast<DWORD>(waveIoBufferBytes), 1 << 20};
    std::vector<double> times[3];
    // The sizes take turns within each repetition, so a slow spell of the machine touches them
    // alike instead of shifting one size's median.
    for (int rep = 0; rep < kRepetitions; ++rep)
        for (int s = 0; s < 3; ++s)
            times[s].push_back(timeMmioRead(context.wavePath, kWaveHeaderBytes, dataBytes, sizes[s],
                                            target.data()));
    std::string text = "reading the data chunk through mmio alone, as the library reads it,";
    for (int s = 0; s < 3; ++s)
        text += std::string(s ? ", " : " ") + formatMilliseconds(median(times[s])) + " with a " +
                (sizes[s] < (1 << 20) ? std::to_string(sizes[s] / 1024) + " KB"
                                      : std::to_string(sizes[s] >> 20) + " MB") +
                " I/O buffer" +
                (static_cast<LONG>(sizes[s]) == waveIoBufferBytes ? " (the library's)" : "");
    return text;
}

} // namespace

void measureStaticLoad(BenchContext& context) {
    MixdeckLibrary& m = context.mixdeck;
    const char* path = context.wavePath.c_str();
    const size_t bytes = context.waveImage.size();
    // The references' preallocated buffer, every page already touched.
    std::vector<unsigned char> target(bytes, 1);
    readWholeFile(context.wavePath, target.data(), static_cast<DWORD>(bytes));

    const DWORD flagsBefore = currentFlags(m, MIXDECK_STATIC_BUFFER_FLAGS);
    // Also passed on for the floor's buffer, so that the library and its reference work with the
    // same flags.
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
    LoadTimes large;
    if (loaded && measureFile(context, "Static Load throughput", context.wavePath, flagsUsed,
                              kRepetitions, target, large))
        context.report.note("Static Load of the large file, where its time goes (medians): the "
                            "floor's buffer " +
                            formatMilliseconds(median(large.buffer)) + "; " +
                            mmioNote(context, target) + ".");
    const std::string shortPath = context.folder + "bench-short.wav";
    std::string error;
    // The short sound reuses the flags that worked for the large file and gets five times the
    // repetitions.
    LoadTimes small;
    if (!writeToneWave(shortPath, kShortFrames, error))
        context.report.note("Static Load of a short sound: " + error);
    else if (loaded)
        measureFile(context, "Static Load of a short sound, 0.5 s", shortPath, flagsUsed,
                    5 * kRepetitions, target, small);
    // Reached whether or not a load worked, so later figures find the setting as it was.
    m.overrideSetting(MIXDECK_STATIC_BUFFER_FLAGS, 0, flagsBefore);
}
