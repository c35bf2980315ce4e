#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/surface/Surface.h"
#include "frontend/widgets/Behaviours.h"
#include "platform/PixelFormat.h"

class Display;

// Animations in the FLIC format, FLI (0xAF11) and FLC (0xAF12). The whole
// file is checked when it is opened, frame by frame, so playback never meets
// a size, count or offset that leaves the data or the picture; a file that
// breaks one is refused with one log line and the player stays inert.
constexpr int kMaxFlicSide = 4096;

class FlicSurface : public Surface {
 public:
  FlicSurface(Display* display, const char* path);
  // Tests and tools: the format given instead of the display's.
  FlicSurface(PixelFormat format, const char* path);
  // From bytes in memory (fuzzing); name only labels the log line.
  FlicSurface(PixelFormat format, std::vector<uint8_t> data, const char* name);
  ~FlicSurface() override;

  // False for a missing, foreign or damaged file: nothing is drawn or decoded.
  bool IsOpen() const { return open_; }
  void DecodeNextFrame();
  // The loop restarts at frame 1 after the ring frame instead of frame 2.
  void SetLoopToFirstFrame();
  uint16_t GetFrame() const { return frame_; }
  uint16_t GetFrameCount() const { return open_ ? frames_ : 0; }
  // The colour index of each 0x00RRGGBB entry as last set by the file.
  uint32_t PaletteRgb(int index) const { return paletteRgb_[index & 255]; }

 private:
  void Open(PixelFormat format, Display* display, std::vector<uint8_t> data);
  bool Validate(std::string& why);

  std::string name_;
  std::vector<uint8_t> data_;
  uint32_t palette_[256] = {};
  uint32_t paletteRgb_[256] = {};
  PixelFormat format_ = PixelFormat::Rgb565;
  uint32_t offset1_ = 0, offset2_ = 0;
  uint32_t readPos_ = 0;
  uint16_t frames_ = 0;
  uint16_t frame_ = 0;
  bool hasRing_ = false;
  bool open_ = false;
};

// Plays a FlicSurface at a fixed frame rate against a millisecond clock.
class FlicBehaviour : public Behaviour {
 public:
  using Clock = uint32_t (*)();
  // clock null: the game's tick count.
  FlicBehaviour(FlicSurface* flic, int frameRate, Clock clock = nullptr);
  // Decodes up to the frame due now; never more than one cycle.
  void Act(Element& element) override;
  void Step();
  // The current frame belongs to now (the page was entered).
  void SyncClock();

 private:
  uint32_t Now() const;
  FlicSurface* flic_;
  int frameRate_;
  Clock clock_;
  uint32_t startTime_ = 0;
};
