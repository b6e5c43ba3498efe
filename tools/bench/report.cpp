/*
 * Collects rows and notes in the order the figures add them, then prints them to stdout as one
 * Markdown table with a bullet list below. Each addition is echoed at once to stderr, so progress
 * does not mix into the printed report.
 */
#include "report.h"

#include <cstdio>

void Report::add(const FigureRow& row) {
    rows_.push_back(row);
    progress(row.figure + ": " + row.measured + ", floor " + row.floor + ", baseline " +
             row.baseline);
}

void Report::note(const std::string& text) {
    notes_.push_back(text);
    progress(text);
}

void Report::print() const {
    std::printf("| Figure | Measured (median) | Floor (median) | Against the floor | "
                "Old baseline (median) | Against the old baseline | Goal | Met? |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (const FigureRow& r : rows_)
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %s |\n", r.figure.c_str(),
                    r.measured.c_str(), r.floor.c_str(), r.againstFloor.c_str(), r.baseline.c_str(),
                    r.againstBaseline.c_str(), r.goal.c_str(), r.met.c_str());
    std::printf("\n");
    for (const std::string& n : notes_)
        std::printf("- %s\n", n.c_str());
    std::fflush(stdout);
}

void progress(const std::string& text) {
    std::fprintf(stderr, "bench: %s\n", text.c_str());
    std::fflush(stderr);
}

std::string formatNumber(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string formatHex(unsigned long value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lX", value);
    return text;
}

std::string formatMilliseconds(double seconds) {
    if (seconds < 0)
        return "failed";
    double ms = seconds * 1000;
    // Shorter times get more decimals: 0.0005 s prints as 0.500 ms, 0.0123 s as 12.30 ms and 0.25
    // s as 250.0 ms.
    return formatNumber(ms, ms < 1 ? 3 : ms < 100 ? 2 : 1) + " ms";
}

std::string yesNo(bool met) {
    return met ? "yes" : "no";
}

std::string timesItsTime(double seconds, double referenceSeconds) {
    // Keeps failed measurements and a zero reference out of the division; otherwise 0.003 s
    // against 0.002 s gives "1.50x its time".
    if (seconds < 0 || referenceSeconds <= 0)
        return "-";
    return formatNumber(seconds / referenceSeconds, 2) + "x its time";
}
