// Time in QueryPerformanceCounter ticks, and the median that every figure reports.
#pragma once

#include <vector>

long long clockTicks();
double ticksToSeconds(long long ticks);
double secondsSince(long long startTicks);

// The median of the samples; 0 when there are none.
double median(std::vector<double> samples);
