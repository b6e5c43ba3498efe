#include "verdict_wording.h"

#include "library_state.h"
#include "names.h"

namespace {

const FOURCC riffId = mmioFOURCC('R', 'I', 'F', 'F');
const FOURCC rifxId = mmioFOURCC('R', 'I', 'F', 'X');
const FOURCC rf64Id = mmioFOURCC('R', 'F', '6', '4');
const FOURCC waveForm = mmioFOURCC('W', 'A', 'V', 'E');
const FOURCC fmtId = mmioFOURCC('f', 'm', 't', ' ');
const DWORD riffSizeOffset = 8;

std::string number(unsigned long long value) {
    return std::to_string(value);
}

std::string unopenable(const std::string& name) {
    const DWORD attributes = GetFileAttributesA(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return "no such file";
        return "the file cannot be reached (Windows error " + number(error) + ")";
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return "a folder, not a file";
    return "the file cannot be opened for reading";
}

std::string outerIdRefusal(FOURCC id) {
    if (id == rifxId)
        return "big-endian RIFF ('RIFX'): only little-endian RIFF files are taken";
    if (id == rf64Id)
        return "64-bit RIFF ('RF64'): only RIFF files are taken";
    return "not a RIFF file: it starts with " + fourccText(id);
}

std::string tagRefusal(WORD tag) {
    char code[8];
    wsprintfA(code, "0x%04X", tag);
    const std::string name = tagName(tag);
    return "format tag " + std::string(code) + (name.empty() ? "" : " (" + name + ")") +
           ": only tag 1, plain PCM, is taken; convert it to 16-bit PCM, e.g. "
           "sox IN.wav -e signed-integer -b 16 OUT.wav";
}

// A search ends at the end of the RIFF chunk, or of the file when the RIFF size
// claims more than the file holds, and at a chunk that reaches past that end.
std::string searchRefusal(const ReaderView& view, const ChunkSearch& search, FOURCC id) {
    const std::string wanted = fourccText(id);
    if (search.fileBytes < 0)
        return "the file's length could not be measured while looking for its " + wanted + " chunk";
    if (search.unreadableHeader >= 0)
        return "the chunk header at offset " + number(search.unreadableHeader) +
               " could not be read";
    const DWORD fileBytes = static_cast<DWORD>(search.fileBytes);
    const DWORD riffEnd = riffSizeOffset + view.riffSize;
    const bool riffEndsFirst = riffEnd >= riffSizeOffset && riffEnd < fileBytes;
    const DWORD end = riffEndsFirst ? riffEnd : fileBytes;
    const std::string where =
        riffEndsFirst ? "the RIFF chunk, which ends at offset " + number(riffEnd) + " (RIFF size " +
                            number(view.riffSize) + ") though the file holds " + number(fileBytes) +
                            " bytes: chunks past the RIFF size do not count"
                      : "the file (" + number(fileBytes) + " bytes)";
    if (!search.headers.empty()) {
        const ChunkHeader& last = search.headers.back();
        const DWORD dataOffset = last.offset + 8;
        if (last.id != id && last.size > end - dataOffset)
            return "no " + wanted + " chunk before the " + fourccText(last.id) +
                   " chunk at offset " + number(last.offset) + ", which declares " +
                   number(last.size) + " bytes, past the end of " + where +
                   ": the search cannot go on behind it";
    }
    return "no " + wanted + " chunk in " + where;
}

// What in a format a sound device is likely to refuse; empty when nothing stands out.
std::string formatOddity(const WAVEFORMATEX& format) {
    if (format.nChannels == 0)
        return "0 channels";
    if (format.nSamplesPerSec == 0)
        return "0 samples per second";
    if (format.wBitsPerSample == 0 || format.wBitsPerSample % 8)
        return number(format.wBitsPerSample) + " bits per sample";
    const DWORD block = format.nChannels * format.wBitsPerSample / 8;
    if (format.nBlockAlign != block)
        return "block alignment " + number(format.nBlockAlign) + " where " +
               number(format.nChannels) + " channel(s) of " + number(format.wBitsPerSample) +
               " bits take " + number(block);
    const unsigned long long rate =
        static_cast<unsigned long long>(format.nSamplesPerSec) * format.nBlockAlign;
    if (format.nAvgBytesPerSec != rate)
        return number(format.nAvgBytesPerSec) + " average bytes per second where " +
               number(format.nSamplesPerSec) + " Hz of " + number(format.nBlockAlign) +
               "-byte blocks take " + number(rate);
    return "";
}

} // namespace

std::string readerRefusal(const FileCheck& file) {
    const ReaderView& view = file.view;
    if (!view.opened)
        return unopenable(file.name);
    if (view.headerBytes < riffHeaderBytes)
        return view.headerBytes <= 0 ? "the file is empty"
                                     : "the file holds only " + number(view.headerBytes) +
                                           " bytes: a WAV file starts with a 12-byte RIFF header";
    if (view.outerId != riffId)
        return outerIdRefusal(view.outerId);
    if (view.form != waveForm)
        return "a RIFF file of form " + fourccText(view.form) + ", not 'WAVE'";
    if (view.searches.empty())
        return "its chunks could not be searched";
    const ChunkHeader* fmt = foundIn(view.searches.front(), fmtId);
    if (!fmt)
        return searchRefusal(view, view.searches.front(), fmtId);
    if (fmt->size < static_cast<DWORD>(pcmFormatBytes))
        return "its 'fmt ' chunk holds " + number(fmt->size) + " bytes: a PCM format takes 16";
    if (view.formatBytes < pcmFormatBytes)
        return "the file ends inside its 'fmt ' chunk";
    const WORD tag = static_cast<WORD>(view.format[0] | view.format[1] << 8);
    if (tag != WAVE_FORMAT_PCM)
        return tagRefusal(tag);
    if (view.ascent > 0)
        return "its 'fmt ' chunk could not be stepped over (WinMM error " + number(view.ascent) +
               ")";
    if (!file.opened)
        return "no memory to keep its format";
    if (view.searches.size() < 2)
        return "its data could not be looked for";
    return searchRefusal(view, view.searches.back(), dataId);
}

std::string streamBufferRefusal(const FileCheck& file) {
    const DWORD seconds = settings.streamSeconds;
    const DWORD rate = file.format.nAvgBytesPerSec;
    const unsigned long long bytes = static_cast<unsigned long long>(seconds) * rate;
    const std::string start = "a stream buffer holds " + number(seconds) + " s, which at the " +
                              "format's " + number(rate) + " average bytes per second is ";
    if (bytes > 0xFFFFFFFFull)
        return start + "more than 4 GiB";
    const unsigned long long half = bytes / 2;
    if (half == 0)
        return start + number(bytes) + " bytes: too few to refill half by half";
    return start + number(bytes) + " bytes, whose halves are smaller than one " +
           number(file.format.nBlockAlign) + "-byte block";
}

std::string deviceRefusal(const char* kind, const BufferRequest& request, const FileCheck& file) {
    std::string reason = "the sound device refused a " + std::string(kind) + " buffer of " +
                         number(request.bytes) +
                         " bytes in this format: " + resultText(request.answer);
    if (request.bytes < DSBSIZE_MIN)
        reason += file.dataBytes == 0
                      ? "; its data chunk is empty"
                      : "; a buffer holds at least " + number(DSBSIZE_MIN) + " bytes";
    else if (request.bytes > DSBSIZE_MAX)
        reason += "; a buffer holds at most " + number(DSBSIZE_MAX) + " bytes";
    const std::string oddity = formatOddity(file.format);
    if (!oddity.empty())
        reason += "; in the format: " + oddity;
    return reason;
}
