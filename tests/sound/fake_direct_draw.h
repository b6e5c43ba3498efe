/*
 * Lets the version probe run without real DirectDraw and shows which calls it made, in which
 * order, and whether it released what it got. FakeDirectDraw holds a FakeSurface, and both hold
 * FakeInterface members for the newer interfaces they can be asked for, so Release just counts and
 * never deletes. A test sets the public switches, hands the root object out through give, runs the
 * probe, and can then read the log and liveReferences, which is 0 when the references balance.
 */
#ifndef MIXDECK_TESTS_FAKE_DIRECT_DRAW_H
#define MIXDECK_TESTS_FAKE_DIRECT_DRAW_H

// Hand-written DirectDraw objects for the version probe: each records its calls
// in a shared log, answers as scripted and counts the references it handed out.

#include <gtest/gtest.h>

#include <windows.h>

#include <ddraw.h>

#include <cstring>
#include <string>
#include <vector>

using CallLog = std::vector<std::string>;

// ADD_FAILURE marks the test as failed but lets it run on, so a result is still needed; E_NOTIMPL
// tells the caller that the call failed.
inline HRESULT Unexpected(const char* method) {
    ADD_FAILURE() << "the probe called " << method;
    return E_NOTIMPL;
}

// An interface the probe only obtains and releases (IDirectDraw2,
// IDirectDrawSurface3, IDirectDrawSurface4).
class FakeInterface final : public IUnknown {
  public:
    // The name starts the log entry, as in Surface3.Release. The log is held by reference and must
    // outlive this object.
    FakeInterface(const char* name, CallLog& log) : name(name), log(log) {}

    // Hands the interface out as QueryInterface does.
    HRESULT give(void** out) {
        // The reference counted here belongs to the caller, who owes one Release for it. Although
        // the caller asked for a larger interface, the object has just the three IUnknown methods,
        // so no other method may be called through this pointer.
        ++references;
        *out = this;
        return S_OK;
    }
    int liveReferences() const { return references; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override {
        return Unexpected("QueryInterface on a derived interface");
    }
    // Not logged, but an AddRef without its Release shows up in liveReferences.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override {
        log.push_back(name + ".Release");
        // Checked before the decrement, so a Release at count 0 is reported. The count then goes
        // to -1, and the object lives on as a member of its owner.
        EXPECT_GT(references, 0) << name << " released once too often";
        return --references;
    }

  private:
    std::string name;
    CallLog& log;
    int references = 0;
};

// The primary surface that CreateSurface hands out. IDirectDrawSurface is abstract, so its methods
// need a body here; QueryInterface, AddRef and Release work, the rest call Unexpected.
class FakeSurface final : public IDirectDrawSurface {
  public:
    explicit FakeSurface(CallLog& log)
        : log(log), surface3("Surface3", log), surface4("Surface4", log) {}

    // Set to false to play a DirectX that does not know the interface; QueryInterface then answers
    // E_NOINTERFACE.
    bool hasSurface3 = true;
    bool hasSurface4 = true;

    HRESULT give(IDirectDrawSurface** out) {
        ++references;
        *out = this;
        return DD_OK;
    }
    int liveReferences() const {
        // With the surface and its Surface4 both held this gives 2. A surplus Release on one and a
        // leak on the other would cancel out in the sum, but Release has then already reported the
        // surplus.
        return references + surface3.liveReferences() + surface4.liveReferences();
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (IsEqualGUID(iid, IID_IDirectDrawSurface3)) {
            // Logged before the switch is looked at, so a refused query shows up as well.
            log.push_back("Surface.QueryInterface IDirectDrawSurface3");
            if (hasSurface3) {
                return surface3.give(out);
            }
        } else if (IsEqualGUID(iid, IID_IDirectDrawSurface4)) {
            log.push_back("Surface.QueryInterface IDirectDrawSurface4");
            if (hasSurface4) {
                return surface4.give(out);
            }
        } else {
            // An unknown interface is no test failure by itself; the log entry gives it away. Like
            // a refused one it ends in the null pointer and E_NOINTERFACE that COM asks for.
            log.push_back("Surface.QueryInterface unknown");
        }
        *out = NULL;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override {
        log.push_back("Surface.Release");
        EXPECT_GT(references, 0) << "primary surface released once too often";
        return --references;
    }

    // Nothing else may be called.
    HRESULT STDMETHODCALLTYPE AddAttachedSurface(LPDIRECTDRAWSURFACE) override {
        return Unexpected("AddAttachedSurface");
    }
    HRESULT STDMETHODCALLTYPE AddOverlayDirtyRect(LPRECT) override {
        return Unexpected("AddOverlayDirtyRect");
    }
    HRESULT STDMETHODCALLTYPE Blt(LPRECT, LPDIRECTDRAWSURFACE, LPRECT, DWORD, LPDDBLTFX) override {
        return Unexpected("Blt");
    }
    HRESULT STDMETHODCALLTYPE BltBatch(LPDDBLTBATCH, DWORD, DWORD) override {
        return Unexpected("BltBatch");
    }
    HRESULT STDMETHODCALLTYPE BltFast(DWORD, DWORD, LPDIRECTDRAWSURFACE, LPRECT, DWORD) override {
        return Unexpected("BltFast");
    }
    HRESULT STDMETHODCALLTYPE DeleteAttachedSurface(DWORD, LPDIRECTDRAWSURFACE) override {
        return Unexpected("DeleteAttachedSurface");
    }
    HRESULT STDMETHODCALLTYPE EnumAttachedSurfaces(LPVOID, LPDDENUMSURFACESCALLBACK) override {
        return Unexpected("EnumAttachedSurfaces");
    }
    HRESULT STDMETHODCALLTYPE EnumOverlayZOrders(DWORD, LPVOID, LPDDENUMSURFACESCALLBACK) override {
        return Unexpected("EnumOverlayZOrders");
    }
    HRESULT STDMETHODCALLTYPE Flip(LPDIRECTDRAWSURFACE, DWORD) override {
        return Unexpected("Flip");
    }
    // As with the other unexpected calls, the out parameter stays untouched and the caller has
    // just the failure result to go by.
    HRESULT STDMETHODCALLTYPE GetAttachedSurface(LPDDSCAPS, LPDIRECTDRAWSURFACE*) override {
        return Unexpected("GetAttachedSurface");
    }
    HRESULT STDMETHODCALLTYPE GetBltStatus(DWORD) override { return Unexpected("GetBltStatus"); }
    HRESULT STDMETHODCALLTYPE GetCaps(LPDDSCAPS) override { return Unexpected("GetCaps"); }
    HRESULT STDMETHODCALLTYPE GetClipper(LPDIRECTDRAWCLIPPER*) override {
        return Unexpected("GetClipper");
    }
    HRESULT STDMETHODCALLTYPE GetColorKey(DWORD, LPDDCOLORKEY) override {
        return Unexpected("GetColorKey");
    }
    HRESULT STDMETHODCALLTYPE GetDC(HDC*) override { return Unexpected("GetDC"); }
    HRESULT STDMETHODCALLTYPE GetFlipStatus(DWORD) override { return Unexpected("GetFlipStatus"); }
    HRESULT STDMETHODCALLTYPE GetOverlayPosition(LPLONG, LPLONG) override {
        return Unexpected("GetOverlayPosition");
    }
    HRESULT STDMETHODCALLTYPE GetPalette(LPDIRECTDRAWPALETTE*) override {
        return Unexpected("GetPalette");
    }
    HRESULT STDMETHODCALLTYPE GetPixelFormat(LPDDPIXELFORMAT) override {
        return Unexpected("GetPixelFormat");
    }
    HRESULT STDMETHODCALLTYPE GetSurfaceDesc(LPDDSURFACEDESC) override {
        return Unexpected("GetSurfaceDesc");
    }
    HRESULT STDMETHODCALLTYPE Initialize(LPDIRECTDRAW, LPDDSURFACEDESC) override {
        return Unexpected("Initialize");
    }
    HRESULT STDMETHODCALLTYPE IsLost() override { return Unexpected("IsLost"); }
    HRESULT STDMETHODCALLTYPE Lock(LPRECT, LPDDSURFACEDESC, DWORD, HANDLE) override {
        return Unexpected("Lock");
    }
    HRESULT STDMETHODCALLTYPE ReleaseDC(HDC) override { return Unexpected("ReleaseDC"); }
    HRESULT STDMETHODCALLTYPE Restore() override { return Unexpected("Restore"); }
    HRESULT STDMETHODCALLTYPE SetClipper(LPDIRECTDRAWCLIPPER) override {
        return Unexpected("SetClipper");
    }
    HRESULT STDMETHODCALLTYPE SetColorKey(DWORD, LPDDCOLORKEY) override {
        return Unexpected("SetColorKey");
    }
    HRESULT STDMETHODCALLTYPE SetOverlayPosition(LONG, LONG) override {
        return Unexpected("SetOverlayPosition");
    }
    HRESULT STDMETHODCALLTYPE SetPalette(LPDIRECTDRAWPALETTE) override {
        return Unexpected("SetPalette");
    }
    HRESULT STDMETHODCALLTYPE Unlock(LPVOID) override { return Unexpected("Unlock"); }
    HRESULT STDMETHODCALLTYPE UpdateOverlay(LPRECT, LPDIRECTDRAWSURFACE, LPRECT, DWORD,
                                            LPDDOVERLAYFX) override {
        return Unexpected("UpdateOverlay");
    }
    HRESULT STDMETHODCALLTYPE UpdateOverlayDisplay(DWORD) override {
        return Unexpected("UpdateOverlayDisplay");
    }
    HRESULT STDMETHODCALLTYPE UpdateOverlayZOrder(DWORD, LPDIRECTDRAWSURFACE) override {
        return Unexpected("UpdateOverlayZOrder");
    }

  private:
    CallLog& log;
    FakeInterface surface3;
    FakeInterface surface4;
    int references = 0;
};

// The root object the probe starts from. It accepts QueryInterface, SetCooperativeLevel,
// CreateSurface and the reference calls, and reports the rest through Unexpected.
class FakeDirectDraw final : public IDirectDraw {
  public:
    // Members are initialised in order of declaration, primarySurface before log; that works
    // because log in the initialisers is the parameter, not the member of the same name.
    explicit FakeDirectDraw(CallLog& log)
        : primarySurface(log), log(log), directDraw2("DirectDraw2", log) {}

    // Switches for the three steps that can fail, to be set before the probe runs. A step whose
    // switch is false answers a failure code and hands out no reference.
    bool hasDirectDraw2 = true;
    bool cooperativeLevelSucceeds = true;
    bool createSurfaceSucceeds = true;
    // Public so that a test can reach hasSurface3 and hasSurface4.
    FakeSurface primarySurface;

    HRESULT give(IDirectDraw** out) {
        ++references;
        *out = this;
        return DD_OK;
    }
    // References still held on this object and on everything it handed out.
    int liveReferences() const {
        // For example 3 while the DirectDraw object, the surface and Surface3 are held.
        return references + directDraw2.liveReferences() + primarySurface.liveReferences();
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (IsEqualGUID(iid, IID_IDirectDraw2)) {
            log.push_back("DirectDraw.QueryInterface IDirectDraw2");
            if (hasDirectDraw2) {
                return directDraw2.give(out);
            }
        } else {
            log.push_back("DirectDraw.QueryInterface unknown");
        }
        *out = NULL;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override {
        log.push_back("DirectDraw.Release");
        EXPECT_GT(references, 0) << "DirectDraw object released once too often";
        return --references;
    }

    HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD flags) override {
        log.push_back("DirectDraw.SetCooperativeLevel");
        // DDSCL_NORMAL needs no window, so the probe is to pass NULL. A mismatch fails the test,
        // but the scripted answer is still returned.
        EXPECT_EQ(NULL, window);
        EXPECT_EQ(static_cast<DWORD>(DDSCL_NORMAL), flags);
        return cooperativeLevelSucceeds ? DD_OK : DDERR_INVALIDPARAMS;
    }
    HRESULT STDMETHODCALLTYPE CreateSurface(LPDDSURFACEDESC description,
                                            LPDIRECTDRAWSURFACE* surface,
                                            IUnknown* outer) override {
        log.push_back("DirectDraw.CreateSurface");
        DDSURFACEDESC primary;
        std::memset(&primary, 0, sizeof primary);
        primary.dwSize = sizeof primary;
        primary.dwFlags = DDSD_CAPS;
        primary.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        // Compares the raw bytes, so the fields that the flags leave out must be zero too: the
        // probe has to clear the whole description before filling it in.
        EXPECT_EQ(0, std::memcmp(&primary, description, sizeof primary))
            << "not the description of the primary surface";
        EXPECT_EQ(NULL, outer);
        // No reference is counted and surface is left as it was, so the probe must not release a
        // surface after this failure.
        if (!createSurfaceSucceeds) {
            return DDERR_NOEXCLUSIVEMODE;
        }
        return primarySurface.give(surface);
    }

    // Nothing else may be called.
    HRESULT STDMETHODCALLTYPE Compact() override { return Unexpected("Compact"); }
    HRESULT STDMETHODCALLTYPE CreateClipper(DWORD, LPDIRECTDRAWCLIPPER*, IUnknown*) override {
        return Unexpected("CreateClipper");
    }
    HRESULT STDMETHODCALLTYPE CreatePalette(DWORD, LPPALETTEENTRY, LPDIRECTDRAWPALETTE*,
                                            IUnknown*) override {
        return Unexpected("CreatePalette");
    }
    HRESULT STDMETHODCALLTYPE DuplicateSurface(LPDIRECTDRAWSURFACE, LPDIRECTDRAWSURFACE*) override {
        return Unexpected("DuplicateSurface");
    }
    HRESULT STDMETHODCALLTYPE EnumDisplayModes(DWORD, LPDDSURFACEDESC, LPVOID,
                                               LPDDENUMMODESCALLBACK) override {
        return Unexpected("EnumDisplayModes");
    }
    HRESULT STDMETHODCALLTYPE EnumSurfaces(DWORD, LPDDSURFACEDESC, LPVOID,
                                           LPDDENUMSURFACESCALLBACK) override {
        return Unexpected("EnumSurfaces");
    }
    HRESULT STDMETHODCALLTYPE FlipToGDISurface() override { return Unexpected("FlipToGDISurface"); }
    HRESULT STDMETHODCALLTYPE GetCaps(LPDDCAPS, LPDDCAPS) override { return Unexpected("GetCaps"); }
    HRESULT STDMETHODCALLTYPE GetDisplayMode(LPDDSURFACEDESC) override {
        return Unexpected("GetDisplayMode");
    }
    HRESULT STDMETHODCALLTYPE GetFourCCCodes(LPDWORD, LPDWORD) override {
        return Unexpected("GetFourCCCodes");
    }
    HRESULT STDMETHODCALLTYPE GetGDISurface(LPDIRECTDRAWSURFACE*) override {
        return Unexpected("GetGDISurface");
    }
    HRESULT STDMETHODCALLTYPE GetMonitorFrequency(LPDWORD) override {
        return Unexpected("GetMonitorFrequency");
    }
    HRESULT STDMETHODCALLTYPE GetScanLine(LPDWORD) override { return Unexpected("GetScanLine"); }
    HRESULT STDMETHODCALLTYPE GetVerticalBlankStatus(BOOL*) override {
        return Unexpected("GetVerticalBlankStatus");
    }
    // An object from DirectDrawCreate is already initialised; Initialize is for one made through
    // CoCreateInstance.
    HRESULT STDMETHODCALLTYPE Initialize(GUID*) override { return Unexpected("Initialize"); }
    HRESULT STDMETHODCALLTYPE RestoreDisplayMode() override {
        return Unexpected("RestoreDisplayMode");
    }
    HRESULT STDMETHODCALLTYPE SetDisplayMode(DWORD, DWORD, DWORD) override {
        return Unexpected("SetDisplayMode");
    }
    HRESULT STDMETHODCALLTYPE WaitForVerticalBlank(DWORD, HANDLE) override {
        return Unexpected("WaitForVerticalBlank");
    }

  private:
    CallLog& log;
    FakeInterface directDraw2;
    // References to this object alone; the surface and directDraw2 keep their own counts, which
    // liveReferences adds up.
    int references = 0;
};

#endif
