// A host that plays sounds through the shipped mixdeck.dll on Wine's real DirectSound, with a
// hand-written DirectSound of its own between the two: the library's import of DirectSoundCreate
// is pointed at this program's, whose device and buffers forward every call to Wine's. On cue
// they lose what real Windows loses, which Wine never does:
//   - a buffer: the real buffer is stopped and its memory cleared; Play and Lock answer
//     DSERR_BUFFERLOST and its status says so, until Restore;
//   - the device: every buffer so; Restore fails for good, the device makes no buffer, and
//     DirectSoundCreate fails until two seconds have passed, then gives a new device.
// Usage: lost_sound_host DLL SOUND_FOLDER CASE, the cases as lost_sound_e2e.py names them. Each
// event goes to standard output as "event NAME MS", the milliseconds since the host began; the
// costs of the status question go out as "cost ..." lines. Exit code 0 when every call answered
// as it should, 1 otherwise (no device included), 2 for a wrong command line.
#include "mixdeck_bind.h"

#include <dsound.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

DWORD started;
LARGE_INTEGER counterRate;
bool allWell = true;

void event(const char* name) {
    printf("event %s %lu\n", name, static_cast<unsigned long>(GetTickCount() - started));
    fflush(stdout);
}

void expect(bool ok, const char* what) {
    if (!ok) {
        printf("WRONG: %s\n", what);
        fflush(stdout);
        allWell = false;
    }
}

double microseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    return 1e6 * static_cast<double>(to.QuadPart - from.QuadPart) /
           static_cast<double>(counterRate.QuadPart);
}

// What the wrapper's calls of a kind cost, for the figures.
struct Cost {
    double total = 0;
    unsigned calls = 0;
    void add(const LARGE_INTEGER& from) {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        total += microseconds(from, now);
        ++calls;
    }
};
Cost statusCost, positionCost, tickCost;

class LossyDevice;

class LossyBuffer final : public IDirectSoundBuffer {
  public:
    LossyBuffer(IDirectSoundBuffer* real, LossyDevice* device) : real(real), device(device) {}

    // As real Windows loses a buffer: it stops and its memory is gone.
    void lose() {
        real->Stop();
        void* data;
        DWORD bytes;
        if (SUCCEEDED(real->Lock(0, 0, &data, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER))) {
            memset(data, 0, bytes);
            real->Unlock(data, bytes, nullptr, 0);
        }
        lost = true;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetCaps(LPDSBCAPS caps) override { return real->GetCaps(caps); }
    HRESULT STDMETHODCALLTYPE GetCurrentPosition(LPDWORD play, LPDWORD write) override {
        LARGE_INTEGER from;
        QueryPerformanceCounter(&from);
        const HRESULT result = real->GetCurrentPosition(play, write);
        positionCost.add(from);
        return result;
    }
    HRESULT STDMETHODCALLTYPE GetFormat(LPWAVEFORMATEX format, DWORD size,
                                        LPDWORD written) override {
        return real->GetFormat(format, size, written);
    }
    HRESULT STDMETHODCALLTYPE GetVolume(LPLONG volume) override { return real->GetVolume(volume); }
    HRESULT STDMETHODCALLTYPE GetPan(LPLONG pan) override { return real->GetPan(pan); }
    HRESULT STDMETHODCALLTYPE GetFrequency(LPDWORD frequency) override {
        return real->GetFrequency(frequency);
    }
    HRESULT STDMETHODCALLTYPE GetStatus(LPDWORD status) override {
        LARGE_INTEGER from;
        QueryPerformanceCounter(&from);
        const HRESULT result = real->GetStatus(status);
        statusCost.add(from);
        if (SUCCEEDED(result) && lost)
            *status = (*status & ~(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING)) | DSBSTATUS_BUFFERLOST;
        return result;
    }
    HRESULT STDMETHODCALLTYPE Initialize(LPDIRECTSOUND, LPCDSBUFFERDESC) override {
        return DSERR_ALREADYINITIALIZED;
    }
    HRESULT STDMETHODCALLTYPE Lock(DWORD offset, DWORD count, LPVOID* first, LPDWORD firstBytes,
                                   LPVOID* second, LPDWORD secondBytes, DWORD flags) override {
        if (lost)
            return DSERR_BUFFERLOST;
        return real->Lock(offset, count, first, firstBytes, second, secondBytes, flags);
    }
    HRESULT STDMETHODCALLTYPE Play(DWORD reserved, DWORD priority, DWORD flags) override {
        if (lost)
            return DSERR_BUFFERLOST;
        return real->Play(reserved, priority, flags);
    }
    HRESULT STDMETHODCALLTYPE SetCurrentPosition(DWORD position) override {
        return real->SetCurrentPosition(position);
    }
    HRESULT STDMETHODCALLTYPE SetFormat(LPCWAVEFORMATEX format) override {
        return real->SetFormat(format);
    }
    HRESULT STDMETHODCALLTYPE SetVolume(LONG volume) override { return real->SetVolume(volume); }
    HRESULT STDMETHODCALLTYPE SetPan(LONG pan) override { return real->SetPan(pan); }
    HRESULT STDMETHODCALLTYPE SetFrequency(DWORD frequency) override {
        return real->SetFrequency(frequency);
    }
    HRESULT STDMETHODCALLTYPE Stop() override { return real->Stop(); }
    HRESULT STDMETHODCALLTYPE Unlock(LPVOID first, DWORD firstBytes, LPVOID second,
                                     DWORD secondBytes) override {
        return real->Unlock(first, firstBytes, second, secondBytes);
    }
    HRESULT STDMETHODCALLTYPE Restore() override;

    IDirectSoundBuffer* real;
    LossyDevice* device;
    bool lost = false;
    ULONG references = 1;
};

class LossyDevice final : public IDirectSound {
  public:
    explicit LossyDevice(IDirectSound* real) : real(real) {}

    // Every buffer lost, for good.
    void goAway() {
        gone = true;
        for (LossyBuffer* buffer : buffers)
            buffer->lose();
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE CreateSoundBuffer(LPCDSBUFFERDESC desc, LPLPDIRECTSOUNDBUFFER out,
                                                IUnknown* outer) override {
        *out = nullptr;
        if (gone)
            return DSERR_NODRIVER;
        IDirectSoundBuffer* made = nullptr;
        const HRESULT result = real->CreateSoundBuffer(desc, &made, outer);
        if (FAILED(result))
            return result;
        LossyBuffer* buffer = new LossyBuffer(made, this);
        buffers.push_back(buffer);
        *out = buffer;
        return result;
    }
    HRESULT STDMETHODCALLTYPE GetCaps(LPDSCAPS caps) override {
        return gone ? DSERR_NODRIVER : real->GetCaps(caps);
    }
    HRESULT STDMETHODCALLTYPE DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER,
                                                   LPLPDIRECTSOUNDBUFFER) override {
        return DSERR_UNSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD level) override {
        return real->SetCooperativeLevel(window, level);
    }
    HRESULT STDMETHODCALLTYPE Compact() override { return real->Compact(); }
    HRESULT STDMETHODCALLTYPE GetSpeakerConfig(LPDWORD config) override {
        return real->GetSpeakerConfig(config);
    }
    HRESULT STDMETHODCALLTYPE SetSpeakerConfig(DWORD config) override {
        return real->SetSpeakerConfig(config);
    }
    HRESULT STDMETHODCALLTYPE Initialize(LPCGUID) override { return DSERR_ALREADYINITIALIZED; }

    IDirectSound* real;
    bool gone = false;
    ULONG references = 1;
    std::vector<LossyBuffer*> buffers; // alive
};

ULONG LossyBuffer::Release() {
    if (--references)
        return references;
    real->Release();
    auto& alive = device->buffers;
    for (size_t i = 0; i < alive.size(); ++i) {
        if (alive[i] == this)
            alive.erase(alive.begin() + static_cast<long>(i));
    }
    delete this;
    return 0;
}

HRESULT LossyBuffer::Restore() {
    if (device->gone)
        return DSERR_BUFFERLOST;
    lost = false;
    return DS_OK;
}

// The device alive, and whether one was still held when a new one was made.
LossyDevice* currentDevice;
bool deviceLeaked;

ULONG LossyDevice::Release() {
    if (--references)
        return references;
    if (!buffers.empty())
        expect(false, "the device was released before its buffers");
    real->Release();
    if (currentDevice == this)
        currentDevice = nullptr;
    delete this;
    return 0;
}

using CreateFn = HRESULT(WINAPI*)(LPCGUID, LPDIRECTSOUND*, LPUNKNOWN);
CreateFn realCreate;
// DirectSoundCreate fails until then (GetTickCount), during an outage.
DWORD outageEnds;
bool outage;
unsigned failedCreates;

HRESULT WINAPI lossyCreate(LPCGUID guid, LPDIRECTSOUND* out, LPUNKNOWN outer) {
    *out = nullptr;
    if (outage && static_cast<LONG>(GetTickCount() - outageEnds) < 0) {
        ++failedCreates;
        return DSERR_NODRIVER;
    }
    if (outage) {
        outage = false;
        event("new-device");
    }
    if (currentDevice)
        deviceLeaked = true;
    IDirectSound* real = nullptr;
    const HRESULT result = realCreate(guid, &real, outer);
    if (FAILED(result))
        return result;
    currentDevice = new LossyDevice(real);
    *out = currentDevice;
    return result;
}

// Points the library's import of DSOUND.DLL's DirectSoundCreate at lossyCreate.
bool replaceImport(HMODULE library) {
    auto* base = reinterpret_cast<BYTE*>(library);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* import = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         import->Name; ++import) {
        if (lstrcmpiA(reinterpret_cast<char*>(base + import->Name), "DSOUND.DLL") != 0)
            continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (strcmp(reinterpret_cast<char*>(byName->Name), "DirectSoundCreate") != 0)
                continue;
            DWORD old;
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(&lossyCreate);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
            return true;
        }
    }
    return false;
}

MixdeckExports mixdeck;
std::string folder;

std::string sound(const char* name) {
    return folder + "\\" + name;
}

// Dispatches the host's messages for a while, as a runtime's message loop does; the service
// timer's ticks are timed whole.
void pump(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            LARGE_INTEGER from;
            QueryPerformanceCounter(&from);
            DispatchMessageA(&message);
            if (message.message == WM_TIMER)
                tickCost.add(from);
        }
        Sleep(2);
    }
}

// Waits for a stream to end by itself, as a book's wait-stream does.
bool waitForStream(DWORD slot, DWORD milliseconds) {
    const DWORD start = GetTickCount();
    while (mixdeck.streamIsPlaying(slot)) {
        if (GetTickCount() - start > milliseconds)
            return false;
        pump(20);
    }
    return true;
}

LossyBuffer* newestBuffer() {
    return currentDevice && !currentDevice->buffers.empty() ? currentDevice->buffers.back()
                                                            : nullptr;
}

void loseBuffer(LossyBuffer* buffer, const char* what) {
    expect(buffer != nullptr, "a buffer to lose");
    if (buffer) {
        buffer->lose();
        event(what);
    }
}

// A non-looping stream, lost while it plays, plays on to its end.
void streamOnce() {
    expect(mixdeck.streamLoad(sound("once.wav").c_str(), 0) == 1, "stream load");
    LossyBuffer* buffer = newestBuffer();
    expect(mixdeck.streamPlay(0, 0) == 1, "stream play");
    event("play");
    pump(1500);
    loseBuffer(buffer, "lost");
    expect(mixdeck.streamIsPlaying(0) == 1, "a lost stream still plays");
    expect(waitForStream(0, 12000), "the stream ends by itself");
    event("ended");
    pump(300);
}

// A looping stream, lost after a seam, loops on.
void streamLoop() {
    expect(mixdeck.streamLoad(sound("loop.wav").c_str(), 0) == 1, "stream load");
    LossyBuffer* buffer = newestBuffer();
    expect(mixdeck.streamPlay(0, 1) == 1, "stream play");
    event("play");
    pump(3600);
    loseBuffer(buffer, "lost");
    pump(3500);
    expect(mixdeck.streamIsPlaying(0) == 1, "the looping stream plays on");
    expect(mixdeck.streamStop(0) == 1, "stream stop");
    event("stopped");
    pump(300);
}

// A static sound played once, lost while idle, and played again.
void staticAfterLoss() {
    expect(mixdeck.staticLoad(sound("effect.wav").c_str(), 0) == 1, "static load");
    LossyBuffer* buffer = newestBuffer();
    expect(mixdeck.staticPlay(0, 0) == 1, "static play");
    event("play");
    pump(1200);
    loseBuffer(buffer, "lost");
    pump(300);
    expect(mixdeck.staticPlay(0, 0) == 1, "static play after its loss");
    event("play-again");
    pump(1200);
}

// A static sound looped until stopped, lost while it loops.
void staticLooped() {
    expect(mixdeck.staticLoad(sound("effect.wav").c_str(), 0) == 1, "static load");
    LossyBuffer* buffer = newestBuffer();
    expect(mixdeck.staticPlay(0, 1) == 1, "static play, looped");
    event("play");
    pump(1300);
    loseBuffer(buffer, "lost");
    pump(1700);
    expect(mixdeck.staticStop(0) == 1, "static stop");
    event("stopped");
    pump(300);
}

// The device gone for two seconds while a looping stream plays, or a looped static sound: one at
// a time, so that the recording tells every frame's place.
void deviceOutage(bool stream) {
    if (stream) {
        expect(mixdeck.streamLoad(sound("loop.wav").c_str(), 0) == 1, "stream load");
        expect(mixdeck.streamPlay(0, 1) == 1, "stream play");
    } else {
        expect(mixdeck.staticLoad(sound("effect.wav").c_str(), 0) == 1, "static load");
        expect(mixdeck.staticPlay(0, 1) == 1, "static play, looped");
    }
    event("play");
    pump(1600);
    outage = true;
    outageEnds = GetTickCount() + 2000;
    currentDevice->goAway();
    event("lost");
    pump(300);
    expect(!stream || mixdeck.streamIsPlaying(0) == 1, "a stream paused by the outage plays");
    expect(mixdeck.staticPlay(1, 0) == 0, "no device: a call that needs one answers 0");
    pump(4200);
    expect(!outage, "a new device");
    expect(failedCreates > 0, "DirectSoundCreate failed during the outage");
    if (stream) {
        expect(mixdeck.streamIsPlaying(0) == 1, "the stream plays on the new device");
        expect(mixdeck.streamStop(0) == 1, "stream stop");
    } else {
        expect(mixdeck.staticStop(0) == 1, "static stop");
    }
    event("stopped");
    pump(300);
}

void streamOutage() {
    deviceOutage(true);
}

void staticOutage() {
    deviceOutage(false);
}

// Four streams and four looped static sounds for five seconds: what the status question costs.
void figures() {
    const char* streams[] = {"loop.wav", "once.wav", "loop.wav", "once.wav"};
    for (DWORD slot = 0; slot < 4; ++slot) {
        expect(mixdeck.streamLoad(sound(streams[slot]).c_str(), slot) == 1, "stream load");
        expect(mixdeck.streamPlay(slot, 1) == 1, "stream play");
        expect(mixdeck.staticLoad(sound("effect.wav").c_str(), slot) == 1, "static load");
        expect(mixdeck.staticPlay(slot, 1) == 1, "static play");
    }
    statusCost = positionCost = tickCost = Cost();
    pump(5000);
    for (DWORD slot = 0; slot < 4; ++slot) {
        expect(mixdeck.streamStop(slot) == 1, "stream stop");
        expect(mixdeck.staticStop(slot) == 1, "static stop");
    }
    const double ticks = tickCost.calls ? tickCost.calls : 1;
    printf("cost ticks %u tick_us %.1f status_calls_per_tick %.2f status_us %.2f "
           "position_us %.2f status_per_tick_us %.2f\n",
           tickCost.calls, tickCost.total / ticks, statusCost.calls / ticks,
           statusCost.calls ? statusCost.total / statusCost.calls : 0.0,
           positionCost.calls ? positionCost.total / positionCost.calls : 0.0,
           statusCost.total / ticks);
}

struct Case {
    const char* name;
    void (*run)();
};

const Case cases[] = {
    {"stream_once", streamOnce},
    {"stream_loop", streamLoop},
    {"static_after_loss", staticAfterLoss},
    {"static_looped", staticLooped},
    {"stream_outage", streamOutage},
    {"static_outage", staticOutage},
    {"figures", figures},
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: lost_sound_host DLL SOUND_FOLDER CASE\n");
        return 2;
    }
    const Case* chosen = nullptr;
    for (const Case& c : cases) {
        if (!strcmp(c.name, argv[3]))
            chosen = &c;
    }
    if (!chosen) {
        fprintf(stderr, "no case %s\n", argv[3]);
        return 2;
    }
    started = GetTickCount();
    QueryPerformanceFrequency(&counterRate);
    folder = argv[2];
    HMODULE dsound = LoadLibraryA("dsound.dll");
    realCreate = dsound ? reinterpret_cast<CreateFn>(reinterpret_cast<void (*)(void)>(
                              GetProcAddress(dsound, "DirectSoundCreate")))
                        : nullptr;
    HMODULE library = LoadLibraryA(argv[1]);
    char missing[512];
    if (!realCreate || !library || mixdeckBind(library, &mixdeck, missing, sizeof missing) != 0) {
        printf("WRONG: cannot load %s or DirectSound (%s)\n", argv[1], missing);
        return 1;
    }
    if (!replaceImport(library)) {
        printf("WRONG: %s does not import DirectSoundCreate from DSOUND.DLL\n", argv[1]);
        return 1;
    }
    if (mixdeck.init(GetDesktopWindow()) != 1) {
        printf("WRONG: dsInit failed: no sound device\n");
        return 1;
    }
    chosen->run();
    mixdeck.kill();
    expect(!currentDevice, "dsKill released the device");
    expect(!deviceLeaked, "a new device while the old one was held");
    FreeLibrary(library);
    event("done");
    return allWell ? 0 : 1;
}
