/*
 * Builds the table of WAV images that tests run the reader over. Each row is put together from a
 * few shared parts, a default format, a 1000-byte pattern and ready-made chunks, which are
 * reordered, cut short or given false sizes. The two numbers in a row are the results expected
 * from opening the file and then from seeking to its data, and the last entry holds the bytes that
 * should be read after that. A row that fails at either step expects no bytes.
 */
#include "wave_cases.h"

namespace {

// These three are initialised from top to bottom, so pcm must stay above fmt16, which is built
// from it.
const PcmFormat pcm;
const Bytes samples = pattern(1000);
const Bytes fmt16 = formatData(pcm);

} // namespace

std::vector<ReaderCase> readerCases() {
    // Copies that differ from the accepted format in the tag alone, so a refusal can only come
    // from the tag.
    PcmFormat tag2 = pcm, tag3 = pcm, extensible = pcm;
    tag2.tag = 2;
    tag3.tag = 3;
    extensible.tag = 0xFFFE;
    const Bytes minimal = pcmWave(samples);
    const Chunk fmt = chunk("fmt ", fmt16);
    const Chunk data = chunk("data", samples);
    // RIFF sizes count from byte 8 of the image: 4 + 8 + 16 covers the form type, the fmt header
    // and its 16 bytes, and so ends just before the data chunk; 4 more end inside that chunk's
    // header. A size of 0xFFFFFFFC wraps to 4 once the 8 header bytes are added in 32 bits, yet
    // the samples must still be found.
    return {
        {"minimal file", minimal, 1, 1, samples},
        {"fmt after data", riffImage({data, fmt}), 1, 1, samples},
        {"odd-sized LIST with its pad byte before data",
         riffImage({fmt, chunk("LIST", textBytes("INFOx")), data}), 1, 1, samples},
        {"fact and JUNK before fmt",
         riffImage({chunk("fact", Bytes(4)), chunk("JUNK", Bytes(7)), fmt, data}), 1, 1, samples},
        {"odd data size followed by a chunk",
         riffImage({fmt, chunk("data", pattern(999)), chunk("JUNK", Bytes(6, 0xEE))}), 1, 1,
         pattern(999)},
        {"empty data", riffImage({fmt, chunk("data", {})}), 1, 1, {}},
        {"fmt of 18 bytes", riffImage({chunk("fmt ", formatData(pcm, {22, 0})), data}), 1, 1,
         samples},
        {"fmt of 40 bytes", riffImage({chunk("fmt ", formatData(pcm, Bytes(24, 0x11))), data}), 1,
         1, samples},
        {"fmt of 14 bytes", riffImage({chunk("fmt ", truncated(fmt16, 14)), data}), 0, 0, {}},
        {"format tag 2", pcmWave(samples, tag2), 0, 0, {}},
        {"format tag 3 (float)", pcmWave(samples, tag3), 0, 0, {}},
        {"format tag 0xFFFE (extensible)", pcmWave(samples, extensible), 0, 0, {}},
        {"RIFX", riffImage({fmt, data}, "WAVE", "RIFX"), 0, 0, {}},
        {"RF64", riffImage({fmt, data}, "WAVE", "RF64"), 0, 0, {}},
        {"form type other than WAVE", riffImage({fmt, data}, "AVI "), 0, 0, {}},
        {"no fmt", riffImage({data}), 0, 0, {}},
        {"missing data", riffImage({fmt}), 1, 0, {}},
        {"file ends inside fmt", truncated(minimal, 30), 0, 0, {}},
        {"file ends inside the RIFF header", truncated(minimal, 10), 0, 0, {}},
        {"empty file", {}, 0, 0, {}},
        {"data longer than the file", riffImage({fmt, lyingChunk("data", samples, 0x7FFFF000)}), 1,
         1, samples},
        {"data chunk beyond the RIFF size", withRiffSize(minimal, 4 + 8 + 16), 1, 0, {}},
        {"data header straddling the RIFF end", withRiffSize(minimal, 4 + 8 + 16 + 4), 1, 0, {}},
        {"fmt beyond the RIFF size", withRiffSize(minimal, 4), 0, 0, {}},
        {"RIFF size beyond the file", withRiffSize(minimal, 0x7FFFF024), 1, 1, samples},
        {"RIFF size wrapping", withRiffSize(minimal, 0xFFFFFFFC), 1, 1, samples},
        {"RIFF size wrapping, data lying",
         withRiffSize(riffImage({fmt, lyingChunk("data", samples, 0xFFFFFFFF)}), 0xFFFFFFFF), 1, 1,
         samples},
        {"chunk size that wraps the search",
         riffImage({fmt, lyingChunk("JUNK", Bytes(8), 0xFFFFFFFF), data}),
         1,
         0,
         {}},
        {"chunk reaching past the file before data",
         riffImage({fmt, lyingChunk("JUNK", Bytes(8), 0x7FFFFFF0), data}),
         1,
         0,
         {}},
    };
}
