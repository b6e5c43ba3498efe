// One stream slot: a WAV file of any length played through a short looping
// buffer that the stream service refills from the open file.
#pragma once

#include "static_slot.h"

class DS_STREAM : public DS_STATIC {
  public:
    DS_STREAM();

    // Refused while playing. Keeps the file open, positioned behind the data
    // that went into the buffer.
    int Load(IDirectSound* device, const char* fileName) override;
    // The device always loops the buffer; the loop flag is the service's business.
    int Play(int loop) override;
    // Rewinds device and file and primes the buffer from the start of the data.
    int Stop() override;
    // Bytes played as of the latest service tick; 0 when not playing.
    DWORD GetPosition() override;

    // A stream that plays is written again from where its listener was at the latest tick,
    // within half a buffer, and plays on; one that does not is primed from the start of its
    // data.
    int writeAgain() override;
    // The format of the open file; null without one.
    const WAVEFORMATEX* keptFormat() override;
    // The file goes with the buffer, and the stream no longer plays.
    void dropSound() override;

    // One service step for this slot; see stream_service.cpp.
    void refill();

    int playing;
    int looping;
    int endReached;
    int endAfterWrap;
    DWORD halfBytes;
    DWORD lastCursor;
    DWORD endOffset;
    DWORD wrapBytes;
    // Byte that sounds as silence in this buffer's format, for the fill after the end.
    BYTE silence;

  private:
    // How a fill of locked bytes ended: with data to the last byte, with a loop seam, with the
    // end of the data and silence after it, or with a file that cannot be rewound (the stream is
    // then stopped, without its file).
    enum class Fill : BYTE { whole, looped, ended, abandoned };

    int primeFromStart();
    int refillHalf(DWORD cursor);
    Fill fillLocked(DWORD offset, DWORD length);
    int repeatPass(DWORD start, DWORD end, DWORD length);
    Fill abandon(DWORD lockedLength);
    int writeFromListener();
    DWORD listenerAt(DWORD dataBytes, DWORD unread) const;
    void noteLateTick(DWORD cursor);
};

// Whether a stream buffer that holds `seconds` of a format's audio can be refilled half by half,
// and its length in `bytes` when that fits in 32 bits. A buffer whose length wraps, or whose
// halves would hold less than one block each, cannot: such a Load is refused.
enum class StreamBuffer : BYTE {
    usable,
    beyond32Bits,
    noHalves,       // too short to have halves at all
    halvesTooShort, // each half holds less than one block
};
inline StreamBuffer streamBufferBytes(WORD seconds, DWORD averageBytes, WORD blockAlign,
                                      DWORD* bytes) {
    if (__builtin_mul_overflow(static_cast<DWORD>(seconds), averageBytes, bytes))
        return StreamBuffer::beyond32Bits;
    const DWORD half = *bytes >> 1;
    if (!half)
        return StreamBuffer::noHalves;
    return half < blockAlign ? StreamBuffer::halvesTooShort : StreamBuffer::usable;
}
