/*
 * Offers one display driver and a device that is used in a fixed order: a cooperative level ties
 * it to a live window, a display mode is checked against the enumerated list and shown, and the
 * primary surface then takes its size and format from that mode. A mode width above zero is the
 * sign that a mode is set. The mutex guards a test list that replaces the enumerated modes.
 */
#include "platform/Display.h"

#include <mutex>

#include "platform/Window.h"

namespace {
std::mutex gTestModesMutex;
bool gUseTestModes = false;
std::vector<DisplayModeInfo> gTestModes;

struct Size {
  int w, h;
};
constexpr Size kStandardSizes[] = {
    {640, 480},   {800, 600},   {1024, 768},  {1152, 864},  {1280, 720},  {1280, 800},
    {1280, 960},  {1280, 1024}, {1366, 768},  {1440, 900},  {1600, 900},  {1600, 1200},
    {1680, 1050}, {1920, 1080}, {1920, 1200}, {2560, 1440}, {2560, 1600}, {3840, 2160},
};

void AddBothDepths(std::vector<DisplayModeInfo>& out, int w, int h) {
  out.push_back({w, h, 16});
  out.push_back({w, h, 32});
}
}  // namespace

std::vector<DisplayDriverInfo> EnumerateDisplayDrivers() {
  return {DisplayDriverInfo{true, "Primary Display Driver", "display"}};
}

PixelFormat FormatOfBits(int bitsPerPixel) {
  return bitsPerPixel == 32 ? PixelFormat::Xrgb8888 : PixelFormat::Rgb565;
}

std::unique_ptr<DisplayDevice> DisplayDevice::Create(int driverIndex) {
  if (driverIndex < 0 || driverIndex >= static_cast<int>(EnumerateDisplayDrivers().size()))
    return nullptr;
  return std::unique_ptr<DisplayDevice>(new DisplayDevice());
}

DisplayDevice::~DisplayDevice() { RestoreDisplayMode(); }

int DisplayDevice::EnumerateModes(std::vector<DisplayModeInfo>& out) const {
  out.clear();
  {
    std::lock_guard<std::mutex> lock(gTestModesMutex);
    if (gUseTestModes) {
      out = gTestModes;
      return 1;
    }
  }
  int dw = 640, dh = 480;
  if (GetActivePlatformWindow()) GetScreenSize(&dw, &dh);
  bool desktopListed = false;
  for (const Size& s : kStandardSizes) {
    // Both sides must fit: a 1920 x 1080 desktop drops 1600 x 1200 for its height although it is
    // narrower.
    if (s.w > dw || s.h > dh) continue;
    AddBothDepths(out, s.w, s.h);
    if (s.w == dw && s.h == dh) desktopListed = true;
  }
  // A desktop size the table lacks, such as 3440 x 1440, goes last; the flag keeps a standard size
  // from being listed twice.
  if (!desktopListed && dw >= 640 && dh >= 480) AddBothDepths(out, dw, dh);
  return 1;
}

int DisplayDevice::SetCooperativeLevel(WindowHandle window, uint32_t flags) {
  if (!IsPlatformWindow(window)) return 0;
  // A mode depends on the exclusive level, so giving that up ends the mode. This comes before
  // window_ is replaced, because RestoreDisplayMode checks the window the mode was set on.
  if (HasMode() && !(flags & kCoopExclusive)) RestoreDisplayMode();
  window_ = window;
  cooperation_ = flags;
  return 1;
}

int DisplayDevice::SetDisplayMode(int width, int height, int bitsPerPixel) {
  if (!IsPlatformWindow(window_)) return 0;
  // Comparing with the combined mask demands both bits; a plain nonzero test would accept either
  // one alone.
  if ((cooperation_ & (kCoopExclusive | kCoopFullScreen)) != (kCoopExclusive | kCoopFullScreen))
    return 0;
  std::vector<DisplayModeInfo> modes;
  EnumerateModes(modes);
  bool listed = false;
  for (const DisplayModeInfo& m : modes)
    if (m.width == width && m.height == height && m.bitsPerPixel == bitsPerPixel) listed = true;
  if (!listed || width <= 0 || height <= 0) return 0;
  PixelFormat format = FormatOfBits(bitsPerPixel);
  // The members change only after the window has accepted the mode, so a refusal leaves the
  // previous mode's values in place.
  if (!SetPresentationMode(width, height, format)) return 0;
  modeWidth_ = width;
  modeHeight_ = height;
  format_ = format;
  return 1;
}

void DisplayDevice::RestoreDisplayMode() {
  if (!HasMode()) return;
  // Cleared even when the window is gone, so HasMode turns false in any case; only the window call
  // needs a live window.
  modeWidth_ = modeHeight_ = 0;
  if (IsPlatformWindow(window_)) ClearPresentationMode();
}

std::unique_ptr<DisplaySurface> DisplayDevice::CreatePrimarySurface() {
  if (!HasMode()) return nullptr;
  return DisplaySurface::CreateFlippingPrimary(modeWidth_, modeHeight_, format_, true);
}

std::unique_ptr<DisplaySurface> DisplayDevice::CreateOffscreenSurface(int width, int height) {
  // Works without a mode too: format_ starts as 565 and keeps the last mode's format after a
  // restore.
  auto s = std::make_unique<DisplaySurface>(width, height, format_);
  if (!s->Valid()) return nullptr;
  return s;
}

void SetDisplayModesForTests(const std::vector<DisplayModeInfo>* modes) {
  std::lock_guard<std::mutex> lock(gTestModesMutex);
  gUseTestModes = modes != nullptr;
  gTestModes = modes ? *modes : std::vector<DisplayModeInfo>{};
}
