// One static sound slot: a whole PCM WAV file in one DirectSound buffer. Its
// record also carries the WAV reader, which stream slots inherit.
#pragma once

#include <windows.h>

#include <dsound.h>
#include <mmsystem.h>

// The I/O buffer WinMM reads a wave file through, in bytes (WinMM's default is 8 KB). A stream
// refill reads half a buffer, a second of sound with the defaults: in pieces of this size that
// is six reads from the file rather than twenty-two. Every open stream keeps one; a larger one
// made short static Loads slower.
const LONG waveIoBufferBytes = 32 * 1024;

class DS_STATIC {
  public:
    DS_STATIC();
    // Not virtual: each slot table is destroyed through its own element class.
    ~DS_STATIC();
    DS_STATIC(const DS_STATIC&) = delete;
    DS_STATIC& operator=(const DS_STATIC&) = delete;

    // A null or empty name empties the slot. 1 on success, 0 on failure.
    virtual int Load(const char* fileName);
    // Any non-zero loop flag loops. Does not rewind.
    virtual int Play(int loop);
    // Stops and rewinds to the start of the buffer.
    virtual int Stop();
    // Play cursor in bytes; 0 on failure.
    virtual DWORD GetPosition();

    // WAV reader. openWave expects the reader closed; on failure it leaves it closed.
    int openWave(const char* fileName);
    // Positions the file at the first sample byte and resets the unread count.
    int seekData();
    // Copies up to byteCount unread sample bytes to destination; fewer than
    // asked (with result 1) means the data has ended. 0 and 0 bytes on failure.
    int readData(DWORD byteCount, DWORD* bytesRead, BYTE* destination);
    void closeWave();

    DSBUFFERDESC bufferDesc;
    DWORD lockedBytes;
    HMMIO waveFile;
    IDirectSoundBuffer* soundBuffer;
    BYTE* lockedData;
    // cksize counts the sample bytes not yet read.
    MMCKINFO dataChunk;
    MMCKINFO riffChunk;
    WAVEFORMATEX* waveFormat;

  protected:
    enum class LoadStart : BYTE {
        failed,  // the file could not be opened or has no data: the slot is empty
        emptied, // no name: the slot is empty, which is what was asked
        opened,  // the file is open at its first sample byte
    };
    // The steps static and stream Load begin with: the slot's sound goes, then the file opens
    // and is positioned at its data.
    LoadStart startLoad(const char* fileName);
    // True with a device and a buffer; else notes which is missing.
    bool hasSound();
    void releaseBuffer();
    // The steps static and stream Load share: the buffer created from
    // bufferDesc, locked whole and filled from the file. On failure the file
    // is closed; a buffer that was created stays in the slot.
    int createAndFill();
    int lockWholeBuffer();
    void unlockWholeBuffer();
    void describeBuffer(DWORD flags, DWORD bytes);

  private:
    int readFormat();
    int findChunk(MMCKINFO* chunk, FOURCC id);
};
