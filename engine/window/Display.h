#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Display.h"
#include "platform/Surface.h"
#include "platform/WindowMessages.h"

// The display of the whole program: drivers, modes, the full-screen mode
// with a flipping primary, its back buffer and a system-memory work surface.
// A failure of the display objects themselves ends the program with a
// "DirectDraw Information" box; a mode that cannot be set is reported back.

constexpr int kMaxDisplayDrivers = 16;
constexpr int kMaxDisplayModes = 100;

// The smallest mode the menus fit; smaller requests get this one.
constexpr int kMinDisplayWidth = 640;
constexpr int kMinDisplayHeight = 480;

// Capabilities of the second CreateSurface form. Every surface here lives in
// system memory, so they only document what the caller asks for.
enum : uint32_t {
  kCapsOffscreenPlain = 0x40,
  kCapsSystemMemory = 0x800,
};

struct DisplayDriverRecord {
  bool hasGuid = false;  // false for the primary display driver
  int platformIndex = 0;
  std::string description;
  std::string name;
};

class Display {
 public:
  // Enumerates the drivers; nothing else is created yet.
  explicit Display(WindowHandle window);
  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  // An index outside the list selects driver 0. Creates its device and lists
  // its modes (fatal on failure).
  void SelectDriver(int index);
  // Fatal on failure; returns 0.
  int SetCooperativeLevel(uint32_t flags);
  // 0 on success, 1 when the mode is not listed or cannot be set. A mode
  // below 640 x 480 is refused and 640 x 480 used instead (the menus would
  // start off-screen).
  int SetMode(int width, int height, int bitsPerPixel);
  // Off-screen system-memory surfaces in the display's format; fatal on
  // failure.
  std::unique_ptr<DisplaySurface> CreateSurface(int width, int height);
  std::unique_ptr<DisplaySurface> CreateSurface(int width, int height, uint32_t caps);
  // Restores lost surfaces, flips, restores the primary when the flip found
  // it lost.
  void Flip();
  // Restores the surface when lost, then fills it with 0.
  void ClearSurface(DisplaySurface* surface);
  void ClearPrimary();
  void ClearBackBuffer();
  void ClearWorkSurface();

  DisplayDevice* GetDirectDraw() const { return directDraw_.get(); }
  DisplayDevice* GetDirectDraw2() const { return directDraw2_; }
  DisplaySurface* GetPrimary() const { return primary_.get(); }
  DisplaySurface* GetBackBuffer() const { return backBuffer_; }
  DisplaySurface* GetWorkSurface() const { return workSurface_.get(); }

  // Restores the mode, then releases the work surface, the back buffer, the
  // primary and the device, clearing each. Safe to repeat.
  void Release();
  // Lists the modes of the device again (first 100 kept); fatal on failure.
  void ListModes();

  int DriverCount() const { return static_cast<int>(drivers_.size()); }
  const DisplayDriverRecord& Driver(int i) const { return drivers_[i]; }
  int ChosenDriver() const { return chosenDriver_; }
  int ModeCount() const { return static_cast<int>(modes_.size()); }
  const DisplayModeInfo& Mode(int i) const { return modes_[i]; }
  int ChosenMode() const { return chosenMode_; }
  // The mode in use; 0 before a successful SetMode.
  int Width() const { return width_; }
  int Height() const { return height_; }
  int BitsPerPixel() const { return bpp_; }

 private:
  void CreateDevice(int index);

  WindowHandle window_ = nullptr;
  std::vector<DisplayDriverRecord> drivers_;
  int chosenDriver_ = 0;
  std::vector<DisplayModeInfo> modes_;
  int chosenMode_ = -1;
  std::unique_ptr<DisplayDevice> directDraw_;
  DisplayDevice* directDraw2_ = nullptr;  // the same device through its second interface
  std::unique_ptr<DisplaySurface> primary_;
  DisplaySurface* backBuffer_ = nullptr;  // attached to the primary
  std::unique_ptr<DisplaySurface> workSurface_;
  int width_ = 0, height_ = 0, bpp_ = 0;
};

// The display and the copies of its objects that start-up keeps. Set on the
// main thread before any other thread uses them; cleared only after the
// render thread has stopped.
extern Display* gDisplay;
extern DisplayDevice* gDirectDraw;
extern DisplayDevice* gDirectDraw2;
extern DisplaySurface* gPrimarySurface;
extern DisplaySurface* gBackBuffer;

// Restores the surface when it has been lost; nothing for null.
void RestoreIfLost(DisplaySurface* surface);

// Points the four copies at gDisplay's objects (after its SetMode).
void KeepDisplayObjects();
// Restores the display mode, releases everything gDisplay holds and clears
// the four copies. Safe to call any number of times, with or without a
// display.
void ReleaseDisplayObjects();

// Where the 640 x 480 menus start on the screen: (width - 640) / 2 and
// (height - 480) / 2, set once the display mode is known.
extern int gMenuOriginX;
extern int gMenuOriginY;
