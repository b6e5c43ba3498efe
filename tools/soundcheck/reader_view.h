// What the library's WAV reader saw of a file, pieced together from its WinMM
// calls: how much of the RIFF header there was and the RIFF size it declares,
// the chunk headers its searches passed, the format bytes, and how reading the
// data went.
#pragma once

#include "winmm_calls.h"

// The reader's own reads: the RIFF header, a chunk header, the format's PCM part.
constexpr LONG riffHeaderBytes = 12;
constexpr LONG chunkHeaderBytes = 8;
constexpr LONG pcmFormatBytes = 16;
constexpr FOURCC dataId = mmioFOURCC('d', 'a', 't', 'a');

struct ChunkHeader {
    DWORD offset;
    FOURCC id;
    DWORD size; // as declared in the file
};

// One search for a chunk, from the first subchunk on.
struct ChunkSearch {
    LONG fileBytes = -1; // the file's length as the search measured it; -1 when unknown
    List<ChunkHeader> headers;
    // Offset of a chunk header that could not be read whole; -1 when none.
    LONG unreadableHeader = -1;
};

struct ReaderView {
    LONG headerBytes = -1; // bytes of the 12-byte RIFF header read; -1 when not read
    DWORD riffSize = 0;
    List<ChunkSearch> searches; // in the order made
    LONG formatBytes = -1;      // bytes of the format's first 16 read; -1 when not read
    BYTE format[16] = {};
    LONG ascent = -1; // MMRESULT of stepping over "fmt "; -1 when not tried
    // Reading the data through the I/O buffer found no more bytes in the file.
    bool dataRanOut = false;
};

// Adds what the calls show to the view.
void see(ReaderView& view, const WinmmCalls& calls);

// The headers of every search, each chunk once, in file order.
List<ChunkHeader> chunksPassed(const ReaderView& view);

// The first header with this ID in a search; null when none.
const ChunkHeader* foundIn(const ChunkSearch& search, FOURCC id);

// The "data" chunk's header as the search for the data found it: the reader
// searches for "fmt " first, then for "data". Null when it got no further.
const ChunkHeader* dataHeader(const ReaderView& view);
