#include "verdict_wording.h"

#include "names.h"

namespace {

const FOURCC rifxId = mmioFOURCC('R', 'I', 'F', 'X');
const FOURCC rf64Id = mmioFOURCC('R', 'F', '6', '4');
const FOURCC fmtId = mmioFOURCC('f', 'm', 't', ' ');
const DWORD riffSizeOffset = 8;

Text unopenable(const Text& name) {
    const DWORD attributes = GetFileAttributesA(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return "no such file";
        return "the file cannot be reached (Windows error " + Decimal(error) + ")";
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return "a folder, not a file";
    return "the file cannot be opened for reading";
}

Text outerIdRefusal(FOURCC id) {
    if (id == rifxId)
        return "big-endian RIFF ('RIFX'): only little-endian RIFF files are taken";
    if (id == rf64Id)
        return "64-bit RIFF ('RF64'): only RIFF files are taken";
    return "not a RIFF file: it starts with " + fourccText(id);
}

Text tagRefusal(WORD tag) {
    const Text name = tagName(tag);
    return "format tag 0x" + Hex(tag, 4) + (name.empty() ? Text() : " (" + name + ")") +
           ": only tag 1, plain PCM, is taken; convert it to 16-bit PCM, e.g. "
           "sox IN.wav -e signed-integer -b 16 OUT.wav";
}

// A search ends at the end of the RIFF chunk, or of the file when the RIFF size
// claims more than the file holds, and at a chunk that reaches past that end.
Text searchRefusal(const ReaderView& view, const ChunkSearch& search, FOURCC id) {
    const Text wanted = fourccText(id);
    if (search.fileBytes < 0)
        return "the file's length could not be measured while looking for its " + wanted + " chunk";
    if (search.unreadableHeader >= 0)
        return "the chunk header at offset " + Decimal(search.unreadableHeader) +
               " could not be read";
    const DWORD fileBytes = static_cast<DWORD>(search.fileBytes);
    const DWORD riffEnd = riffSizeOffset + view.riffSize;
    const bool riffEndsFirst = riffEnd >= riffSizeOffset && riffEnd < fileBytes;
    const DWORD end = riffEndsFirst ? riffEnd : fileBytes;
    const Text where = riffEndsFirst ? "the RIFF chunk, which ends at offset " + Decimal(riffEnd) +
                                           " (RIFF size " + Decimal(view.riffSize) +
                                           ") though the file holds " + Decimal(fileBytes) +
                                           " bytes: chunks past the RIFF size do not count"
                                     : "the file (" + Decimal(fileBytes) + " bytes)";
    if (!search.headers.empty()) {
        const ChunkHeader& last = search.headers.back();
        const DWORD dataOffset = last.offset + 8;
        if (last.id != id && last.size > end - dataOffset)
            return "no " + wanted + " chunk before the " + fourccText(last.id) +
                   " chunk at offset " + Decimal(last.offset) + ", which declares " +
                   Decimal(last.size) + " bytes, past the end of " + where +
                   ": the search cannot go on behind it";
    }
    return "no " + wanted + " chunk in " + where;
}

// What in a format a sound device is likely to refuse; empty when nothing stands out.
Text formatOddity(const WAVEFORMATEX& format) {
    if (format.nChannels == 0)
        return "0 channels";
    if (format.nSamplesPerSec == 0)
        return "0 samples per second";
    if (format.wBitsPerSample == 0 || format.wBitsPerSample % 8)
        return Decimal(format.wBitsPerSample) + " bits per sample";
    const DWORD block = format.nChannels * format.wBitsPerSample / 8;
    if (format.nBlockAlign != block)
        return "block alignment " + Decimal(format.nBlockAlign) + " where " +
               Decimal(format.nChannels) + " channel(s) of " + Decimal(format.wBitsPerSample) +
               " bits take " + Decimal(block);
    const unsigned long long rate =
        static_cast<unsigned long long>(format.nSamplesPerSec) * format.nBlockAlign;
    if (format.nAvgBytesPerSec != rate)
        return Decimal(format.nAvgBytesPerSec) + " average bytes per second where " +
               Decimal(format.nSamplesPerSec) + " Hz of " + Decimal(format.nBlockAlign) +
               "-byte blocks take " + Decimal(rate);
    return "";
}

Text headerRefusal(const Refusal& refusal, const ReaderView& view) {
    if (view.headerBytes < riffHeaderBytes)
        return view.headerBytes <= 0 ? "the file is empty"
                                     : "the file holds only " + Decimal(view.headerBytes) +
                                           " bytes: a WAV file starts with a 12-byte RIFF header";
    if (refusal.values[0] != FOURCC_RIFF)
        return outerIdRefusal(refusal.values[0]);
    return "a RIFF file of form " + fourccText(refusal.values[1]) + ", not 'WAVE'";
}

// The reader searches for "fmt " first, then for "data".
Text missingChunk(const ReaderView& view, FOURCC id) {
    const size_t search = id == fmtId ? 0 : 1;
    if (view.searches.size() <= search)
        return id == fmtId ? "its chunks could not be searched"
                           : "its data could not be looked for";
    return searchRefusal(view, view.searches[search], id);
}

// The library holds what the file has of the chunk; the check saw what it declares.
Text shortFormat(const ReaderView& view) {
    const ChunkHeader* fmt = view.searches.empty() ? nullptr : foundIn(view.searches[0], fmtId);
    if (fmt && fmt->size < static_cast<DWORD>(pcmFormatBytes))
        return "its 'fmt ' chunk holds " + Decimal(fmt->size) + " bytes: a PCM format takes 16";
    return "the file ends inside its 'fmt ' chunk";
}

// The reader fails a read in two places: stepping over the "fmt " chunk, and
// filling the buffer, which the slot has by then.
Text readFailure(const RefusedLoad& load) {
    if (!load.bufferKept)
        return "its 'fmt ' chunk could not be stepped over (WinMM error " +
               Decimal(load.view.ascent) + ")";
    return load.view.dataRanOut ? "the file ended while its data was read"
                                : "reading its data into the buffer failed";
}

Text streamBufferRefusal(const Refusal& refusal) {
    const DWORD seconds = refusal.values[0], rate = refusal.values[1], block = refusal.values[2];
    const unsigned long long bytes = static_cast<unsigned long long>(seconds) * rate;
    const Text start = "a stream buffer holds " + Decimal(seconds) + " s, which at the " +
                       "format's " + Decimal(rate) + " average bytes per second is ";
    if (bytes > 0xFFFFFFFFull)
        return start + "more than 4 GiB";
    if (bytes / 2 == 0)
        return start + Decimal(bytes) + " bytes: too few to refill half by half";
    return start + Decimal(bytes) + " bytes, whose halves are smaller than one " + Decimal(block) +
           "-byte block";
}

Text bufferRefusal(const RefusedLoad& load, const FileCheck& file) {
    const HRESULT answer = static_cast<HRESULT>(load.refusal.values[0]);
    Text reason = "the sound device refused a " + Text(load.kind) + " buffer of " +
                  Decimal(load.bufferBytes) + " bytes in this format: " + resultText(answer);
    if (load.bufferBytes < DSBSIZE_MIN)
        reason += file.dataBytes == 0
                      ? "; its data chunk is empty"
                      : "; a buffer holds at least " + Decimal(DSBSIZE_MIN) + " bytes";
    else if (load.bufferBytes > DSBSIZE_MAX)
        reason += "; a buffer holds at most " + Decimal(DSBSIZE_MAX) + " bytes";
    const Text oddity = formatOddity(file.format);
    if (!oddity.empty())
        reason += "; in the format: " + oddity;
    return reason;
}

Text unknownWithoutDevice(const RefusedLoad& load, const CheckDevice& device) {
    return "the library takes the file and asks for a " + Text(load.kind) + " buffer of " +
           Decimal(load.bufferBytes) +
           " bytes in its format; no sound device here to say whether it plays that (" +
           resultText(device.openFailure()) + ")";
}

} // namespace

SlotVerdict verdictOn(const RefusedLoad& load, const FileCheck& file, const CheckDevice& device) {
    const Refusal& refusal = load.refusal;
    switch (refusal.reason) {
    case Reason::fileNotReadable:
        return {Answer::no, unopenable(file.name)};
    case Reason::notRiffWave:
        return {Answer::no, headerRefusal(refusal, load.view)};
    case Reason::noFmtChunk:
        return {Answer::no, missingChunk(load.view, fmtId)};
    case Reason::fmtTooShort:
        return {Answer::no, shortFormat(load.view)};
    case Reason::notPcm:
        return {Answer::no, tagRefusal(static_cast<WORD>(refusal.values[0]))};
    case Reason::outOfMemory:
        return {Answer::no, "no memory to keep its format"};
    case Reason::fileReadFailed:
        return {Answer::no, readFailure(load)};
    case Reason::noDataChunk:
        return {Answer::no, missingChunk(load.view, dataId)};
    case Reason::streamBufferUnusable:
        return {Answer::no, streamBufferRefusal(refusal)};
    case Reason::deviceRefused:
        // A Load asks the device for a buffer, then to lock all of it.
        if (Text(refusal.call) == "Lock")
            return {Answer::no, "the sound device would not lock the new buffer"};
        if (!device.present())
            return {Answer::unknown, unknownWithoutDevice(load, device)};
        return {Answer::no, bufferRefusal(load, file)};
    // Not a Load's, on a device and a slot of the check's own.
    case Reason::none:
    case Reason::notInitialised:
    case Reason::alreadyInitialised:
    case Reason::slotOutOfRange:
    case Reason::emptySlot:
    case Reason::fileNotRewound:
    case Reason::alreadyPlaying:
    case Reason::notPlaying:
    case Reason::valueOutOfRange:
    case Reason::unknownSetting:
        break;
    }
    return {Answer::no, "the library refused it for reason " +
                            Decimal(static_cast<unsigned>(refusal.reason)) +
                            ", which a Load does not give"};
}
