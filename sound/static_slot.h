// One static sound slot: a whole PCM WAV file in one DirectSound buffer. It reads its file with
// the WAV reader, which stream slots inherit with the rest of the record.
#pragma once

#include "wave_reader.h"

#include <dsound.h>

class DS_STATIC : public WaveReader {
  public:
    DS_STATIC();
    // Not virtual: each slot table is destroyed through its own element class.
    ~DS_STATIC();

    // Loads the file into a buffer of the device's; a null or empty name empties the slot. 1 on
    // success, 0 on failure.
    virtual int Load(IDirectSound* device, const char* fileName);
    // Any non-zero loop flag loops. Does not rewind.
    virtual int Play(int loop);
    // Stops and rewinds to the start of the buffer.
    virtual int Stop();
    // Play cursor in bytes; 0 on failure.
    virtual DWORD GetPosition();

    // Frequency in Hz, volume and pan in hundredths of a decibel, on the slot's buffer: a value
    // lasts as long as the buffer. 0 for an empty slot or a value out of range, and unless the
    // buffer answers exactly DS_OK.
    int setFrequency(DWORD frequency) {
        return setControl(Control::frequency, static_cast<LONG>(frequency));
    }
    int setVolume(LONG volume) { return setControl(Control::volume, volume); }
    int setPanorama(LONG pan) { return setControl(Control::panorama, pan); }

    DSBUFFERDESC bufferDesc;
    DWORD lockedBytes;
    IDirectSoundBuffer* soundBuffer;
    BYTE* lockedData;

  protected:
    // The buffer's controls, by the order of their ranges (static_slot.cpp).
    enum class Control : BYTE { frequency, volume, panorama };
    int setControl(Control control, LONG value);

    enum class LoadStart : BYTE {
        failed,  // the file could not be opened or has no data: the slot is empty
        emptied, // no name: the slot is empty, which is what was asked
        opened,  // the file is open at its first sample byte
    };
    // The steps static and stream Load begin with: the slot's sound goes, then the file opens
    // and is positioned at its data.
    LoadStart startLoad(const char* fileName);
    // True with a buffer; else notes that the slot is empty.
    bool hasSound();
    void releaseBuffer();
    // The steps static and stream Load share: the buffer created on the device from
    // bufferDesc, locked whole and filled from the file. On failure the file is closed; a
    // buffer that was created stays in the slot.
    int createAndFill(IDirectSound* device);
    int lockWholeBuffer();
    void unlockWholeBuffer();
    void describeBuffer(DWORD flags, DWORD bytes);
};
