#include "reader_view.h"

#include <algorithm>

namespace {

DWORD dwordAt(const BYTE* bytes) {
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<DWORD>(bytes[3]) << 24;
}

void seeRead(ReaderView& view, const WinmmCall& call) {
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
        std::copy(call.bytes, call.bytes + sizeof view.format, view.format);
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
                view.searches.emplace_back();
                view.searches.back().fileBytes = call.result;
            }
            break;
        case WinmmFunction::ascend:
            view.ascent = call.result;
            break;
        case WinmmFunction::advance:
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

std::vector<ChunkHeader> chunksPassed(const ReaderView& view) {
    std::vector<ChunkHeader> chunks;
    for (const ChunkSearch& search : view.searches)
        for (const ChunkHeader& header : search.headers)
            if (std::none_of(chunks.begin(), chunks.end(),
                             [&](const ChunkHeader& c) { return c.offset == header.offset; }))
                chunks.push_back(header);
    std::sort(chunks.begin(), chunks.end(),
              [](const ChunkHeader& a, const ChunkHeader& b) { return a.offset < b.offset; });
    return chunks;
}

const ChunkHeader* foundIn(const ChunkSearch& search, FOURCC id) {
    for (const ChunkHeader& header : search.headers)
        if (header.id == id)
            return &header;
    return nullptr;
}

const ChunkHeader* dataHeader(const ReaderView& view) {
    return view.searches.size() == 2 ? foundIn(view.searches.back(), dataId) : nullptr;
}
