/*
 * Lays out one FileCheck as the block of text the user reads: the name, then labelled lines padded
 * to a common column. The slot answers appear every time, the format once its 16 bytes were read,
 * duration and data only when the data was found, and the chunks only if there are some. The
 * helpers each word one value and leave label, padding and line end to line().
 */
#include "report.h"

#include "names.h"
#include "thousandths.h"

namespace {

constexpr size_t labelWidth = 13;

Text line(const char* label, const Text& text) {
    Text head = Text("  ") + label;
    // The two leading blanks count as well: "static slot:" makes 14 characters and gets one more.
    // The test keeps the unsigned difference from wrapping under a longer label.
    if (head.size() < 2 + labelWidth)
        head.Append(2 + labelWidth - head.size(), ' ');
    return head + text + "\n";
}

Text answerWord(const SlotVerdict& verdict) {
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

Text answer(const SlotVerdict& verdict) {
    return verdict.answer == Answer::yes ? Text("yes")
                                         : answerWord(verdict) + ": " + verdict.reason;
}

Text formatText(const WAVEFORMATEX& format) {
    Text tag = tagName(format.wFormatTag);
    // Tag 3 becomes "IEEE float (tag 0x0003)"; a tag without a name shows its number alone.
    if (format.wFormatTag != WAVE_FORMAT_PCM)
        tag = (tag.empty() ? Text() : tag + " ") + "(tag 0x" + Hex(format.wFormatTag, 4) + ")";
    return tag + ", " + Decimal(format.nChannels) +
           (format.nChannels == 1 ? " channel, " : " channels, ") + Decimal(format.nSamplesPerSec) +
           " Hz, " + Decimal(format.wBitsPerSample) + " bits (" + Decimal(format.nBlockAlign) +
           "-byte blocks, " + Decimal(format.nAvgBytesPerSec) + " bytes/s)";
}

// Played as the device plays it: whole blocks at the sample rate.
Text durationText(const FileCheck& file) {
    // Both fields are divisors below. If both are 0, the block alignment is the one named.
    if (!file.format.nBlockAlign || !file.format.nSamplesPerSec)
        return Text("unknown: the format declares 0 ") +
               (file.format.nBlockAlign ? "samples per second" : "block alignment");
    // The integer division drops an incomplete last block: 1003 bytes in 4-byte blocks are 250
    // blocks, which at 1000 Hz give 0.250 s.
    return Thousandths(file.dataBytes / file.format.nBlockAlign, file.format.nSamplesPerSec) + " s";
}

Text dataText(const FileCheck& file) {
    if (file.dataDeclared == file.dataBytes)
        return Decimal(file.dataBytes) + " bytes, as declared";
    return Decimal(file.dataBytes) + " bytes in the file, " + Decimal(file.dataDeclared) +
           " declared: the library plays what the file holds";
}

Text chunksText(const FileCheck& file) {
    Text text;
    for (const ChunkHeader& chunk : file.chunks)
        text += (text.empty() ? Text() : Text(", ")) + fourccText(chunk.id) + " (" +
                Decimal(chunk.size) + " bytes) at " + Decimal(chunk.offset);
    return text;
}

} // namespace

Text report(const FileCheck& file) {
    Text text = file.name + "\n";
    text += line("static slot:", answer(file.staticSlot));
    const bool sameAnswer = file.streamSlot.answer == file.staticSlot.answer &&
                            file.streamSlot.reason == file.staticSlot.reason.c_str();
    // A refusal common to both slots is spelled out once. Two yes answers are equal too, with
    // empty reasons, so they are kept out of the short form.
    text += line("stream slot:", sameAnswer && file.streamSlot.answer != Answer::yes
                                     ? answerWord(file.streamSlot) + ": as for the static slot"
                                     : answer(file.streamSlot));
    if (file.formatRead)
        text += line("format:", formatText(file.format));
    if (file.positioned) {
        text += line("duration:", durationText(file));
        text += line("data:", dataText(file));
    }
    const Text chunks = chunksText(file);
    if (!chunks.empty())
        text += line("chunks:", chunks);
    return text;
}
