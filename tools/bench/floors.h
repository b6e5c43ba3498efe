// The floors: what the platform alone costs for the work of a Load or a refill, done the
// cheapest way the platform allows, on a DirectSound device of the bench's own. No library can
// go below them; a figure's ratio to its floor is what its own way of working adds.
#pragma once

#include "host_window.h"

#include <windows.h>

#include <dsound.h>

#include <string>
#include <vector>

class FloorDevice {
  public:
    FloorDevice() = default;
    FloorDevice(const FloorDevice&) = delete;
    FloorDevice& operator=(const FloorDevice&) = delete;
    ~FloorDevice();

    bool open(HWND window, std::string& error);
    // A buffer of the bench's format; null on failure.
    IDirectSoundBuffer* createBuffer(DWORD bytes, DWORD flags);

  private:
    IDirectSound* device_ = nullptr;
};

// The buffer's part of a static Load's floor: a buffer of `bytes` created with `flags`, locked
// whole, filled by a copy from `source` and unlocked (and released after the time is taken). The
// seconds, or a negative number on failure. The floor's other part is one ReadFile of the file.
double timeBufferFill(FloorDevice& device, DWORD bytes, DWORD flags, const unsigned char* source);

// The floor of a stream refill. A buffer of the stream's length, format and flags plays looped;
// each sample asks for its play cursor, locks the half the cursor has left, copies as many bytes
// into it from the file image in memory, from a fresh place each time, and unlocks.
class RefillFloor {
  public:
    RefillFloor(const std::vector<unsigned char>& image, DWORD halfBytes);
    RefillFloor(const RefillFloor&) = delete;
    RefillFloor& operator=(const RefillFloor&) = delete;
    ~RefillFloor();

    // Opens the device, creates the buffer with `flags` and starts it. False with `error` set.
    bool start(HWND window, DWORD flags, std::string& error);
    // Takes one timed sample into samples(); a failed one is left out.
    void sample();
    // A hook for pumpMessages: one sample after each dispatch that refilled a stream half of
    // this floor's size.
    DispatchHook afterRefills();
    const std::vector<double>& samples() const { return samples_; }

  private:
    const std::vector<unsigned char>& image_;
    const DWORD halfBytes_;
    FloorDevice device_;
    IDirectSoundBuffer* buffer_ = nullptr;
    size_t nextPlace_ = 0;
    std::vector<double> samples_;
};
