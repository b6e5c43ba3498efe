/*
 * Replays a recorded list of WinMM calls into a ReaderView, telling the reads apart by the byte
 * count they asked for. A seek to the end opens a new ChunkSearch, and later header reads are
 * filed under the newest one, so the calls must be fed in the order they were made. The other
 * functions query the finished view: chunksPassed merges the searches, dataHeader looks into the
 * second.
 */
#include "reader_view.h"

#include <string.h>

namespace {

DWORD dwordAt(const BYTE* bytes) {
    // The top byte is widened before its shift: as an int, 0x80 << 24 would overflow.
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<DWORD>(bytes[3]) << 24;
}

void seeRead(ReaderView& view, const WinmmCall& call) {
    // Only the first 12-byte read counts; a failed one is kept as 0 bytes, so that -1 still means
    // not read.
    if (call.count == riffHeaderBytes && view.headerBytes < 0) {
        view.headerBytes = call.result < 0 ? 0 : call.result;
        if (call.result == riffHeaderBytes)
            view.riffSize = dwordAt(call.bytes + 4);
    } else if (call.count == chunkHeaderBytes && !view.searches.empty()) {
        ChunkSearch& search = view.searches.back();
        if (call.result == chunkHeaderBytes && call.position >= 0)
            search.headers.push_back(
                {static_cast<DWORD>(call.position), dwordAt(call.bytes), dwordAt(call.bytes + 4)});
        else
            search.unreadableHeader = call.position;
    } else if (call.count == pcmFormatBytes) {
        view.formatBytes = call.result < 0 ? 0 : call.result;
        memcpy(view.format, call.bytes, sizeof view.format);
    }
}

} // namespace

void see(ReaderView& view, const WinmmCalls& calls) {
    for (const WinmmCall& call : calls) {
        switch (call.function) {
        case WinmmFunction::read:
            seeRead(view, call);
            break;
        case WinmmFunction::seek:
            // Every search starts by measuring the file.
            if (call.count == SEEK_END) {
                view.searches.push_back({});
                view.searches.back().fileBytes = call.result;
            }
            break;
        case WinmmFunction::ascend:
            view.ascent = call.result;
            break;
        case WinmmFunction::advance:
            // An advance that succeeds but leaves no bytes in the buffer is the end of the data
            // too.
            if (call.result != MMSYSERR_NOERROR || call.count == 0)
                view.dataRanOut = true;
            break;
        case WinmmFunction::open:
        case WinmmFunction::getInfo:
        case WinmmFunction::setInfo:
        case WinmmFunction::close:
            break;
        }
    }
}

namespace {

// The offset identifies a chunk: each search starts over at the first subchunk and meets the same
// headers, while an ID may occur twice.
bool passedAt(const List<ChunkHeader>& chunks, DWORD offset) {
    for (const ChunkHeader& chunk : chunks)
        if (chunk.offset == offset)
            return true;
    return false;
}

} // namespace

// A file has few chunks: an insertion sort, each new header into its place.
List<ChunkHeader> chunksPassed(const ReaderView& view) {
    List<ChunkHeader> chunks;
    for (const ChunkSearch& search : view.searches)
        for (const ChunkHeader& header : search.headers)
            if (!passedAt(chunks, header.offset)) {
                chunks.push_back(header);
                // With offsets 12 and 36 held and 20 just added, at goes from 2 to 1, and Rotate
                // leaves 12, 20, 36.
                size_t at = chunks.size() - 1;
                while (at > 0 && chunks[at - 1].offset > header.offset)
                    --at;
                chunks.Rotate(at, chunks.size() - 1);
            }
    return chunks;
}

const ChunkHeader* foundIn(const ChunkSearch& search, FOURCC id) {
    for (const ChunkHeader& header : search.headers)
        if (header.id == id)
            return &header;
    return nullptr;
}

const ChunkHeader* dataHeader(const ReaderView& view) {
    // A single search is still the one for "fmt ", so a "data" header it passed does not count.
    return view.searches.size() == 2 ? foundIn(view.searches.back(), dataId) : nullptr;
}
