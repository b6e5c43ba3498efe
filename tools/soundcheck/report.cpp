/*
 * Lays out one FileCheck as lines of a label and a value. How far the reader got decides which
 * lines appear: the two answers always, the format once its 16 bytes were read even if it was
 * refused, duration and data once the data was found, and the chunks when a search passed at least
 * one.
 */
#include "report.h"

#include "names.h"

#include <stdio.h>

namespace {

std::string number(unsigned long long value) {
    return std::to_string(value);
}

std::string line(const char* label, const std::string& text) {
    char head[16];
    // Two spaces and a 13-character column fill 15 of the 16 bytes. A longer label would be cut
    // off, and one of 13 characters would touch its value.
    snprintf(head, sizeof head, "  %-13s", label);
    return head + text + "\n";
}

std::string answerWord(const SlotVerdict& verdict) {
    switch (verdict.answer) {
    case Answer::yes:
        return "yes";
    case Answer::no:
        return "no";
    case Answer::unknown:
        break;
    }
    return "unknown";
}

std::string answer(const SlotVerdict& verdict) {
    return verdict.answer == Answer::yes ? "yes" : answerWord(verdict) + ": " + verdict.reason;
}

std::string formatText(const WAVEFORMATEX& format) {
    std::string tag = tagName(format.wFormatTag);
    // PCM goes by its name alone. Other tags show their code as well, as in "IEEE float (tag
    // 0x0003)", or just "(tag 0x1234)" when they have no name.
    if (format.wFormatTag != WAVE_FORMAT_PCM) {
        char code[8];
        snprintf(code, sizeof code, "0x%04X", format.wFormatTag);
        tag = (tag.empty() ? "" : tag + " ") + "(tag " + code + ")";
    }
    return tag + ", " + number(format.nChannels) +
           (format.nChannels == 1 ? " channel, " : " channels, ") + number(format.nSamplesPerSec) +
           " Hz, " + number(format.wBitsPerSample) + " bits (" + number(format.nBlockAlign) +
           "-byte blocks, " + number(format.nAvgBytesPerSec) + " bytes/s)";
}

// Played as the device plays it: whole blocks at the sample rate.
std::string durationText(const FileCheck& file) {
    // Both fields are divisors below, and a refused or odd format may hold 0 in either.
    if (!file.format.nBlockAlign || !file.format.nSamplesPerSec)
        return "unknown: the format declares 0 " +
               std::string(file.format.nBlockAlign ? "samples per second" : "block alignment");
    // The integer division drops an incomplete last block: 176402 bytes in 4-byte blocks are 44100
    // blocks, which at 44100 Hz last 1.000 s.
    const double seconds =
        static_cast<double>(file.dataBytes / file.format.nBlockAlign) / file.format.nSamplesPerSec;
    char text[32];
    snprintf(text, sizeof text, "%.3f s", seconds);
    return text;
}

std::string dataText(const FileCheck& file) {
    const ChunkHeader* data = dataHeader(file.view);
    // Without a recorded header there is no declared size to compare, so the reader's own count
    // stands in for it.
    const DWORD declared = data ? data->size : file.dataBytes;
    if (declared == file.dataBytes)
        return number(file.dataBytes) + " bytes, as declared";
    return number(file.dataBytes) + " bytes in the file, " + number(declared) +
           " declared: the library plays what the file holds";
}

std::string chunksText(const ReaderView& view) {
    std::string text;
    for (const ChunkHeader& chunk : chunksPassed(view))
        text += (text.empty() ? "" : ", ") + fourccText(chunk.id) + " (" + number(chunk.size) +
                " bytes) at " + number(chunk.offset);
    return text;
}

} // namespace

std::string report(const FileCheck& file) {
    std::string text = file.name + "\n";
    text += line("static slot:", answer(file.staticSlot));
    // A reason can be long, so when both slots fail alike it is printed once and the stream line
    // refers to it. A plain "yes" is short enough to repeat.
    const bool sameAnswer = file.streamSlot.answer == file.staticSlot.answer &&
                            file.streamSlot.reason == file.staticSlot.reason;
    text += line("stream slot:", sameAnswer && file.streamSlot.answer != Answer::yes
                                     ? answerWord(file.streamSlot) + ": as for the static slot"
                                     : answer(file.streamSlot));
    if (file.formatRead)
        text += line("format:", formatText(file.format));
    if (file.positioned) {
        text += line("duration:", durationText(file));
        text += line("data:", dataText(file));
    }
    // Empty when the reader gave up before its first chunk header, as with a file that is not
    // RIFF.
    const std::string chunks = chunksText(file.view);
    if (!chunks.empty())
        text += line("chunks:", chunks);
    return text;
}
