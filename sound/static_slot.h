// One static sound slot: a whole PCM WAV file in one DirectSound buffer. It reads its file with
// the WAV reader, which stream slots inherit with the rest of the record. A buffer that is lost
// comes back: restored and written again (buffer_loss.h), or moved to a new device.
#pragma once

#include "buffer_loss.h"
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

    // Writes the slot's sound into its buffer again, which was restored or is new, and plays it
    // on if it played: a static sound played looped from its start, a stream from where its
    // listener was. 1 on success; else the reason is kept and the slot is empty.
    virtual int writeAgain();
    // The format of the sound the slot can bring back; null when it holds none.
    virtual const WAVEFORMATEX* keptFormat();
    // Lets go of the buffer and of the sound kept with it: the slot is empty.
    virtual void dropSound();

    // The tick's status question, for a buffer that plays on its own: one found lost is restored
    // and written again.
    void askStatus();
    // Lets go of the buffer of a device that went away; the sound the slot can bring back stays.
    void letBufferGo();
    // A buffer on a new device for the kept sound, as Load described it, with the controls as
    // they were set, written again. 1 when the sound is back; else 0 with the reason noted, and
    // the slot is empty unless the device went away too (bufferLoss).
    int moveTo(IDirectSound* device);

    DSBUFFERDESC bufferDesc;
    DWORD lockedBytes;
    IDirectSoundBuffer* soundBuffer;
    BYTE* lockedData;

    // What a static slot keeps of its file at Load to write it again: the name as WinMM resolved
    // it to a full path then (as given when it would not resolve), and the format, whose tag is
    // 0 while nothing is kept. The size is bufferDesc's.
    char soundFile[MAX_PATH];
    WAVEFORMATEX soundFormat;
    // Whether the latest Play looped, until a Stop or Load: a looped sound comes back playing.
    bool loopPlaying;
    // The controls as last set on the slot's current buffer, by Control, and a bit for each one
    // set: a buffer on a new device gets them again.
    LONG controls[3];
    BYTE controlsSet;

  protected:
    // The buffer's controls, by the order of their ranges (static_slot.cpp).
    enum class Control : BYTE { frequency, volume, panorama };
    int setControl(Control control, LONG value);
    HRESULT applyControl(Control control, LONG value);

    // After a call on the slot's buffer: true when its answer told of a loss and the buffer came
    // back, restored, and written again unless `writeBack` is false (for the steps that write it
    // themselves); the call is then made once more. When it did not come back, the reason is kept.
    bool cameBack(const char* call, HRESULT answer, bool writeBack = true);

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
    HRESULT lockWhole();
    int lockWholeBuffer();
    void unlockWholeBuffer();
    void describeBuffer(DWORD flags, DWORD bytes);

  private:
    void keepSound(const char* fileName);
    int fillFromKeptFile();
};
