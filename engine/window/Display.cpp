/*
 * Owns the full-screen display: the driver list, the device, the flipping primary with its back
 * buffer, and the work surface. The constructor lists drivers, CreateDevice opens one and lists
 * its modes, SetMode builds the surfaces and Flip presents them. The globals are plain copies
 * without ownership; KeepDisplayObjects takes them from gDisplay and must run again after SetMode,
 * which replaces the surfaces. Failures that leave no usable display go through DisplayFatal and
 * end the program, while a mode that cannot be set returns 1.
 */
#include "engine/window/Display.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"
#include "platform/AudioOutput.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"

int gMenuOriginX = 0;
int gMenuOriginY = 0;

Display* gDisplay = nullptr;
DisplayDevice* gDirectDraw = nullptr;
DisplayDevice* gDirectDraw2 = nullptr;
DisplaySurface* gPrimarySurface = nullptr;
DisplaySurface* gBackBuffer = nullptr;

namespace {
// Where the platform's display components come from.
constexpr char kDownloadAddress[] = "https://packages.debian.org/libsdl2-2.0-0";

// Callers use the pointer they have just tested without a return of their own, so this must never
// come back.
[[noreturn]] void DisplayFatal(const std::string& text) {
  MessageBox(GetActivePlatformWindow(), text.c_str(), "DirectDraw Information", MB_OK,
             MB_ICONSTOP);
  ShutdownAudioOutput();  // no audio thread may outlive the mixer
  std::exit(1);
}
}  // namespace

void RestoreIfLost(DisplaySurface* surface) {
  if (surface && surface->IsLost()) surface->Restore();
}

Display::Display(WindowHandle window) : window_(window) {
  std::vector<DisplayDriverInfo> found = EnumerateDisplayDrivers();
  for (size_t i = 0; i < found.size(); ++i) {
    // A driver whose device cannot be made is left out silently.
    if (!DisplayDevice::Create(static_cast<int>(i))) continue;
    if (static_cast<int>(drivers_.size()) == kMaxDisplayDrivers) break;
    DisplayDriverRecord r;
    r.hasGuid = !found[i].primary;
    // Skipped drivers shift the list, so the platform's own number is kept: if driver 0 fails,
    // platform driver 1 becomes entry 0 with platformIndex 1.
    r.platformIndex = static_cast<int>(i);
    r.description = found[i].description;
    r.name = found[i].name;
    drivers_.push_back(std::move(r));
  }
}

Display::~Display() { Release(); }

void Display::CreateDevice(int index) {
  if (index < 0 || index >= DriverCount()) index = 0;
  chosenDriver_ = index;
  // Release also drops the surfaces and the mode, so SetMode is needed again after a change of
  // driver.
  if (directDraw_) Release();
  // With an empty list no device is made, and the check below ends the program.
  if (DriverCount() > 0) directDraw_ = DisplayDevice::Create(drivers_[index].platformIndex);
  if (!directDraw_)
    DisplayFatal(std::string("Couldn't initialize DirectDraw object! DirectX not installed!\n\n"
                             "Please download DirectX components from Microsoft:\n") +
                 kDownloadAddress);
  directDraw2_ = directDraw_.get();
  if (!directDraw2_)
    DisplayFatal("Couldn't get DirectDraw2 interface\nPlease install a newer version of DirectX!");
  ListModes();
}

void Display::SelectDriver(int index) { CreateDevice(index); }

int Display::SetCooperativeLevel(uint32_t flags) {
  // Does not create a device as SetMode does, so a driver must have been selected first; without
  // one this is fatal too.
  if (!directDraw2_ || !directDraw2_->SetCooperativeLevel(window_, flags))
    DisplayFatal("Couldn't set Cooperative level!");
  return 0;
}

void Display::ListModes() {
  modes_.clear();
  std::vector<DisplayModeInfo> all;
  if (!directDraw2_ || !directDraw2_->EnumerateModes(all))
    DisplayFatal("Couldn't enumerate displaymodes!");
  for (const DisplayModeInfo& m : all) {
    // SetMode searches only this list, so a mode past the limit cannot be chosen.
    if (static_cast<int>(modes_.size()) == kMaxDisplayModes) break;
    modes_.push_back(m);
  }
}

int Display::SetMode(int width, int height, int bitsPerPixel) {
  // One short side replaces both: 800 x 400 becomes 640 x 480, not 800 x 480.
  if (width < kMinDisplayWidth || height < kMinDisplayHeight) {
    char line[128];
    std::snprintf(line, sizeof line, "Display mode %dx%d is too small: using %dx%d", width,
                  height, kMinDisplayWidth, kMinDisplayHeight);
    Log(line);
    width = kMinDisplayWidth;
    height = kMinDisplayHeight;
  }
  // The old surfaces go before the mode changes, and the back buffer pointer before the primary it
  // belongs to. Every return of 1 below therefore leaves no surfaces and a size of 0.
  workSurface_.reset();
  backBuffer_ = nullptr;
  primary_.reset();
  width_ = height_ = bpp_ = 0;
  if (!directDraw_) CreateDevice(0);

  chosenMode_ = -1;
  for (int i = 0; i < ModeCount(); ++i)
    if (modes_[i].width == width && modes_[i].height == height &&
        modes_[i].bitsPerPixel == bitsPerPixel)
      chosenMode_ = i;  // the last listing wins
  if (chosenMode_ < 0) return 1;

  if (!directDraw2_->SetDisplayMode(width, height, bitsPerPixel)) return 1;
  primary_ = directDraw2_->CreatePrimarySurface();
  if (!primary_) {
    // The mode has already been switched here, so a failure has to put the desktop's mode back.
    directDraw2_->RestoreDisplayMode();
    return 1;
  }
  backBuffer_ = primary_->GetAttachedBackBuffer();
  if (!backBuffer_) {
    primary_.reset();
    directDraw2_->RestoreDisplayMode();
    return 1;
  }
  workSurface_ = CreateSurface(width, height, kCapsOffscreenPlain | kCapsSystemMemory);
  width_ = width;
  height_ = height;
  bpp_ = bitsPerPixel;

  // Both images of the chain black before anything is drawn.
  for (int i = 0; i < 2; ++i) {
    // Each pass blackens the back buffer and flips it to the front, so the second pass reaches the
    // image that was in front during the first.
    RestoreIfLost(backBuffer_);
    backBuffer_->Fill(nullptr, 0);
    RestoreIfLost(primary_.get());
    RestoreIfLost(backBuffer_);
    if (primary_->Flip() == kSurfaceLost) primary_->Restore();
  }
  workSurface_->Fill(nullptr, 0);
  return 0;
}

std::unique_ptr<DisplaySurface> Display::CreateSurface(int width, int height) {
  return CreateSurface(width, height, kCapsOffscreenPlain | kCapsSystemMemory);
}

std::unique_ptr<DisplaySurface> Display::CreateSurface(int width, int height, uint32_t) {
  std::unique_ptr<DisplaySurface> s;
  if (directDraw2_) s = directDraw2_->CreateOffscreenSurface(width, height);
  if (!s) DisplayFatal("Couldn't create surface!");
  return s;
}

namespace {
// A flip waits for the display's next refresh; with no refresh to wait for
// it keeps to 60 a second, so the menus do not spin a core.
constexpr int kRefreshMs = 16;
std::atomic<uint32_t> gLastFlipTick{0};

void WaitForRefresh() {
  uint32_t now = GetTickCount();
  int32_t since = TickDelta(now, gLastFlipTick.load());
  // A flip 10 ms after the last one sleeps 6 ms; after 16 ms or more, or with a negative
  // difference, it does not wait.
  if (since >= 0 && since < kRefreshMs) SleepMs(static_cast<uint32_t>(kRefreshMs - since));
  // The clock is read again so that the next interval counts from the end of the sleep, not from
  // its start.
  gLastFlipTick.store(GetTickCount());
}
}  // namespace

void Display::Flip() {
  if (!primary_) return;
  RestoreIfLost(primary_.get());
  RestoreIfLost(backBuffer_);
  WaitForRefresh();
  // The surface can be lost during the wait as well. It is then restored but not flipped again, so
  // that frame is skipped.
  if (primary_->Flip() == kSurfaceLost) primary_->Restore();
}

void Display::ClearSurface(DisplaySurface* surface) {
  if (!surface) return;
  RestoreIfLost(surface);
  surface->Fill(nullptr, 0);
}

// Before a successful SetMode these surfaces are null, and ClearSurface does nothing.
void Display::ClearPrimary() { ClearSurface(primary_.get()); }
void Display::ClearBackBuffer() { ClearSurface(backBuffer_); }
void Display::ClearWorkSurface() { ClearSurface(workSurface_.get()); }

// The mode is restored while the device still exists, and the surfaces go before the device that
// made them. The driver and mode lists stay, so CreateDevice can open a driver again afterwards.
void Display::Release() {
  if (directDraw2_) directDraw2_->RestoreDisplayMode();
  workSurface_.reset();
  backBuffer_ = nullptr;
  primary_.reset();
  directDraw2_ = nullptr;
  directDraw_.reset();
  width_ = height_ = bpp_ = 0;
}

// Without a display all four copies become null, which RestoreIfLost accepts.
void KeepDisplayObjects() {
  gDirectDraw = gDisplay ? gDisplay->GetDirectDraw() : nullptr;
  gDirectDraw2 = gDisplay ? gDisplay->GetDirectDraw2() : nullptr;
  gPrimarySurface = gDisplay ? gDisplay->GetPrimary() : nullptr;
  gBackBuffer = gDisplay ? gDisplay->GetBackBuffer() : nullptr;
}

void ReleaseDisplayObjects() {
  // The copies are only aliases: the display restores the mode and frees.
  gBackBuffer = nullptr;
  // The copies are cleared before the objects are freed, so a later paint message finds null
  // instead of a dead surface. gDisplay itself is neither deleted nor cleared.
  gPrimarySurface = nullptr;
  gDirectDraw2 = nullptr;
  gDirectDraw = nullptr;
  if (gDisplay) gDisplay->Release();
}
