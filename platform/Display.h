#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/PixelFormat.h"
#include "platform/Surface.h"
#include "platform/WindowMessages.h"

// The display device under the game's Display: drivers, modes, the
// full-screen mode and the surfaces. The desktop's own video mode is never
// changed: a mode is a full-screen desktop window that shows frames of the
// mode's size scaled to the screen with the aspect kept.

struct DisplayDriverInfo {
  bool primary = false;  // the primary display driver
  std::string description;
  std::string name;
};

struct DisplayModeInfo {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
};

// The drivers in the platform's order. Frames go through the game window,
// so there is one: the primary display.
std::vector<DisplayDriverInfo> EnumerateDisplayDrivers();

// Cooperative levels.
enum : uint32_t {
  kCoopFullScreen = 0x01,
  kCoopAllowReboot = 0x02,
  kCoopNormal = 0x08,
  kCoopExclusive = 0x10,
};

// 16 bits are 565, 32 bits XRGB.
PixelFormat FormatOfBits(int bitsPerPixel);

class DisplayDevice {
 public:
  // The device of a listed driver; null for an index the list lacks.
  static std::unique_ptr<DisplayDevice> Create(int driverIndex);
  ~DisplayDevice();

  // 640 x 480 and the larger standard sizes that fit the desktop (and the
  // desktop's own), each at 16 and then 32 bits. Before the window exists
  // the desktop is taken as 640 x 480. Returns 1.
  int EnumerateModes(std::vector<DisplayModeInfo>& out) const;

  // 1, or 0 when the window is not the live game window.
  int SetCooperativeLevel(WindowHandle window, uint32_t flags);
  // 1 with the mode showing; 0 for a mode the list lacks or without an
  // exclusive full-screen level on a live window.
  int SetDisplayMode(int width, int height, int bitsPerPixel);
  // Back to the desktop; nothing when no mode is set.
  void RestoreDisplayMode();
  bool HasMode() const { return modeWidth_ > 0; }
  int ModeWidth() const { return modeWidth_; }
  int ModeHeight() const { return modeHeight_; }
  PixelFormat Format() const { return format_; }

  // The flipping primary of the mode with its back buffer, shown in the
  // window at every flip; null without a mode.
  std::unique_ptr<DisplaySurface> CreatePrimarySurface();
  // A system-memory surface in the display's format; null for a size below
  // 1 or beyond 16384.
  std::unique_ptr<DisplaySurface> CreateOffscreenSurface(int width, int height);

 private:
  DisplayDevice() = default;
  WindowHandle window_ = nullptr;
  uint32_t cooperation_ = 0;
  int modeWidth_ = 0, modeHeight_ = 0;
  PixelFormat format_ = PixelFormat::Rgb565;
};

// Tests: every device lists these modes instead of its own; null restores
// the platform's list.
void SetDisplayModesForTests(const std::vector<DisplayModeInfo>* modes);
