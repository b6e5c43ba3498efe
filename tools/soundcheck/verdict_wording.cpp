/*
 * Turns a refused Load into an answer and a sentence for the report. verdictOn switches on the
 * recorded reason and calls the helper that words it; the numbers in refusal.values mean something
 * different for each reason, so a helper fits only its own cases. Some helpers also draw on the
 * reader's last search, on the file's format or, for a file that could not be opened, on a fresh
 * look at the file system. The answer is no except where the device would have to decide and none
 * is present: then it is unknown.
 */
#include "verdict_wording.h"

#include "names.h"
#include "stream_slot.h"

namespace {

const FOURCC rifxId = mmioFOURCC('R', 'I', 'F', 'X');
const FOURCC rf64Id = mmioFOURCC('R', 'F', '6', '4');

Text unopenable(const Text& name) {
    // Asked only now, after the Load has failed, so the text describes the file as it is at this
    // moment.
    const DWORD attributes = GetFileAttributesA(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Fetched right after the failed call, before building a Text or any other call can
        // replace the thread's last error.
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return "no such file";
        return "the file cannot be reached (Windows error " + Decimal(error) + ")";
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return "a folder, not a file";
    // The name exists and is no folder, so something else stopped the open; the attributes do not
    // tell what.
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

// How the reader's search for the chunk ended without it.
Text searchRefusal(const RefusedLoad& load, FOURCC id) {
    const ChunkWalk& search = load.search;
    const Text wanted = fourccText(id);
    // These two ends are dealt with first: the texts below need a measured file length and a chunk
    // header that was read.
    if (search.ended == ChunkWalk::End::noLength)
        return "the file's length could not be measured while looking for its " + wanted + " chunk";
    if (search.ended == ChunkWalk::End::unreadable)
        return "the chunk header at offset " + Decimal(search.offset) + " could not be read";
    const DWORD fileBytes = static_cast<DWORD>(search.fileBytes);
    // The limit named is the RIFF chunk's end if that comes before the file's end, else the file
    // itself. With search.end 1000 in a file of 1500 bytes, the text blames the RIFF size, since a
    // chunk behind offset 1000 may exist and yet not count.
    const Text where = search.end < fileBytes
                           ? "the RIFF chunk, which ends at offset " + Decimal(search.end) +
                                 " (RIFF size " + Decimal(load.riff.cksize) +
                                 ") though the file holds " + Decimal(fileBytes) +
                                 " bytes: chunks past the RIFF size do not count"
                           : "the file (" + Decimal(fileBytes) + " bytes)";
    // Here one chunk's declared size leads past the limit, so that chunk is named. Otherwise the
    // search ran through to the limit without a match.
    if (search.ended == ChunkWalk::End::pastEnd)
        return "no " + wanted + " chunk before the " + fourccText(search.id) + " chunk at offset " +
               Decimal(search.offset) + ", which declares " + Decimal(search.size) +
               " bytes, past the end of " + where + ": the search cannot go on behind it";
    return "no " + wanted + " chunk in " + where;
}

// What in a format a sound device is likely to refuse; empty when nothing stands out.
Text formatOddity(const WAVEFORMATEX& format) {
    // Only the first oddity found is returned. The zero fields come before the derived ones, so
    // that 0 channels are not reported as a wrong block alignment.
    if (format.nChannels == 0)
        return "0 channels";
    if (format.nSamplesPerSec == 0)
        return "0 samples per second";
    if (format.wBitsPerSample == 0 || format.wBitsPerSample % 8)
        return Decimal(format.wBitsPerSample) + " bits per sample";
    // Two channels of 16 bits take 2 * 16 / 8 = 4 bytes.
    const DWORD block = format.nChannels * format.wBitsPerSample / 8;
    if (format.nBlockAlign != block)
        return "block alignment " + Decimal(format.nBlockAlign) + " where " +
               Decimal(format.nChannels) + " channel(s) of " + Decimal(format.wBitsPerSample) +
               " bits take " + Decimal(block);
    // Multiplied in 64 bits, since a 32-bit rate times a 16-bit block size can pass 4 GiB, and a
    // wrapped product could equal the declared value by chance. 44100 Hz of 4-byte blocks take
    // 176400 bytes per second.
    const unsigned long long rate =
        static_cast<unsigned long long>(format.nSamplesPerSec) * format.nBlockAlign;
    if (format.nAvgBytesPerSec != rate)
        return Decimal(format.nAvgBytesPerSec) + " average bytes per second where " +
               Decimal(format.nSamplesPerSec) + " Hz of " + Decimal(format.nBlockAlign) +
               "-byte blocks take " + Decimal(rate);
    return "";
}

// The reader notes the RIFF header's ID and form, and how many of its bytes the file held.
Text headerRefusal(const Refusal& refusal) {
    // The byte count is judged before the ID and the form, which mean something only when all 12
    // bytes were there. A count below 0 is worded like an empty file.
    const LONG headerBytes = static_cast<LONG>(refusal.values[2]);
    if (headerBytes < static_cast<LONG>(riffHeaderBytes))
        return headerBytes <= 0 ? "the file is empty"
                                : "the file holds only " + Decimal(headerBytes) +
                                      " bytes: a WAV file starts with a " +
                                      Decimal(riffHeaderBytes) + "-byte RIFF header";
    if (refusal.values[0] != FOURCC_RIFF)
        return outerIdRefusal(refusal.values[0]);
    return "a RIFF file of form " + fourccText(refusal.values[1]) + ", not 'WAVE'";
}

// The reader's search found the chunk; the library holds what the file has of it, the search
// what its header declares.
Text shortFormat(const RefusedLoad& load) {
    // A chunk that declares 14 bytes is too short by its own header; one that declares 16 or more
    // came up short because the file stops first.
    if (load.search.size < pcmFormatBytes)
        return "its 'fmt ' chunk holds " + Decimal(load.search.size) +
               " bytes: a PCM format takes " + Decimal(pcmFormatBytes);
    return "the file ends inside its 'fmt ' chunk";
}

// The reader fails a read in two places: stepping over the "fmt " chunk, and filling the
// buffer, which the slot has by then. It notes WinMM's error of the first, and whether the file
// ended in the second.
Text readFailure(const RefusedLoad& load) {
    if (!load.bufferKept)
        return "its 'fmt ' chunk could not be stepped over (WinMM error " +
               Decimal(load.refusal.values[1]) + ")";
    return load.refusal.values[0] ? "the file ended while its data was read"
                                  : "reading its data into the buffer failed";
}

Text streamBufferRefusal(const Refusal& refusal) {
    const DWORD seconds = refusal.values[0], rate = refusal.values[1], block = refusal.values[2];
    DWORD bytes;
    // The sizing is run again on the recorded numbers to learn which rule the buffer broke. bytes
    // is put into the text only once beyond32Bits is ruled out, as such a size does not fit a
    // DWORD.
    const StreamBuffer buffer =
        streamBufferBytes(static_cast<WORD>(seconds), rate, static_cast<WORD>(block), &bytes);
    const Text start = "a stream buffer holds " + Decimal(seconds) + " s, which at the " +
                       "format's " + Decimal(rate) + " average bytes per second is ";
    if (buffer == StreamBuffer::beyond32Bits)
        return start + "more than 4 GiB";
    if (buffer == StreamBuffer::noHalves)
        return start + Decimal(bytes) + " bytes: too few to refill half by half";
    return start + Decimal(bytes) + " bytes, whose halves are smaller than one " + Decimal(block) +
           "-byte block";
}

Text bufferRefusal(const RefusedLoad& load, const FileCheck& file) {
    const HRESULT answer = static_cast<HRESULT>(load.refusal.values[0]);
    Text reason = "the sound device refused a " + Text(load.kind) + " buffer of " +
                  Decimal(load.bufferBytes) + " bytes in this format: " + resultText(answer);
    // The device's result code may not tell what it objected to, so likely causes are added: first
    // a size outside DirectSound's limits, then an oddity of the format. Both can appear in one
    // reason.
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

// The byte count is known even without a device, because CheckDevice notes the requested length
// before it refuses.
Text unknownWithoutDevice(const RefusedLoad& load, const CheckDevice& device) {
    return "the library takes the file and asks for a " + Text(load.kind) + " buffer of " +
           Decimal(load.bufferBytes) +
           " bytes in its format; no sound device here to say whether it plays that (" +
           resultText(device.openFailure()) + ")";
}

} // namespace

// file and device must be the ones the Load ran on: file supplies the name, data size and format
// for the wording, device tells whether a real one gave the refusal.
SlotVerdict verdictOn(const RefusedLoad& load, const FileCheck& file, const CheckDevice& device) {
    const Refusal& refusal = load.refusal;
    switch (refusal.reason) {
    case Reason::fileNotReadable:
        return {Answer::no, unopenable(file.name)};
    case Reason::notRiffWave:
        return {Answer::no, headerRefusal(refusal)};
    case Reason::noFmtChunk:
        return {Answer::no, searchRefusal(load, fmtId)};
    case Reason::fmtTooShort:
        return {Answer::no, shortFormat(load)};
    case Reason::notPcm:
        return {Answer::no, tagRefusal(static_cast<WORD>(refusal.values[0]))};
    case Reason::outOfMemory:
        return {Answer::no, "no memory to keep its format"};
    case Reason::fileReadFailed:
        return {Answer::no, readFailure(load)};
    case Reason::noDataChunk:
        return {Answer::no, searchRefusal(load, dataId)};
    case Reason::streamBufferUnusable:
        return {Answer::no, streamBufferRefusal(refusal)};
    case Reason::deviceRefused:
    // A device that answers it has no driver, or cannot restore the new buffer, has gone.
    case Reason::deviceLost:
        // A Load asks the device for a buffer, then to lock all of it.
        if (Text(refusal.call) == "Lock")
            return {Answer::no, "the sound device would not lock the new buffer"};
        // Without a device, CheckDevice itself refuses the buffer with DSERR_NODRIVER. That says
        // nothing about the file, so it must not count as a no, which would turn the program's
        // exit code from 3 into 1.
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
    case Reason::noDevice:
    case Reason::fileChanged:
    case Reason::nothingKept:
        // With the cases listed and no default, a compiler can warn of a Reason that has none
        // here; at run time it would still get the general answer below.
        break;
    }
    return {Answer::no, "the library refused it for reason " +
                            Decimal(static_cast<unsigned>(refusal.reason)) +
                            ", which a Load does not give"};
}
