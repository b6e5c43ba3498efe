// The measured figures. Each adds its row (or a note saying why it has none) to the report.
#pragma once

#include "host_window.h"
#include "mixdeck_library.h"
#include "report.h"
#include "wave_image.h"

#include <string>
#include <vector>

struct BenchContext {
    std::string folder; // the bench's own folder, ending in a backslash
    std::string wavePath;
    std::vector<unsigned char> waveImage; // the whole WAV file, read once
    MixdeckLibrary mixdeck;
    HostWindow window;
    Report report;
};

// The stream figures' buffer length in seconds, and the bytes of one half of that buffer.
constexpr DWORD kStreamSeconds = 2;
constexpr DWORD kStreamHalfBytes = kStreamSeconds * kWaveBytesPerSecond / 2;

// Each timed pair is run this many times, interleaved, and the medians compared.
constexpr int kRepetitions = 9;

// A 32-bit setting of the library (buffer flags): dsOverride reads one only by replacing it, so
// the old value goes straight back.
inline DWORD currentFlags(MixdeckLibrary& mixdeck, DWORD code) {
    const DWORD flags = mixdeck.overrideSetting(code, 0, 0);
    mixdeck.overrideSetting(code, 0, flags);
    return flags;
}

// bench.exe runs itself with this argument, a kind ("library" or "floor") and a result file for
// each sample of the version figure; runVersionChild is that child's whole work.
constexpr const char* kChildArgument = "--version-child";
int runVersionChild(const char* kind, const char* resultPath);
void measureVersion(BenchContext& context);
void measureStaticLoad(BenchContext& context);
void measureStreamRefill(BenchContext& context);
void measureLoopSeam(BenchContext& context);
void measureStreamCpu(BenchContext& context);
void measureTraceCost(BenchContext& context);
void measureLauncherStart(BenchContext& context);
