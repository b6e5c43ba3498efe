/*
 * Turns performance counter ticks into seconds and reduces repeated samples to their median.
 */
#include "bench_clock.h"

#include <windows.h>

#include <algorithm>

long long clockTicks() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

double ticksToSeconds(long long ticks) {
    // Windows fixes the frequency at boot, so one query serves every later call.
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    return static_cast<double>(ticks) / frequency;
}

double secondsSince(long long startTicks) {
    return ticksToSeconds(clockTicks() - startTicks);
}

double median(std::vector<double> samples) {
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    size_t middle = samples.size() / 2;
    if (samples.size() % 2)
        return samples[middle];
    // An even count has two middle samples: 1, 2, 3, 10 gives 2.5.
    return (samples[middle - 1] + samples[middle]) / 2;
}
