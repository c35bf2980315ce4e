#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "frontend/surface/Surface.h"
#include "frontend/widgets/Behaviours.h"
#include "frontend/widgets/Element.h"
#include "frontend/widgets/Painters.h"

class Display;
class DisplaySurface;
class Thread;

// The start-up picture: the menu background with an empty bar
// ("FRONTEND\SharedFiles\loading_0.bmp" at (230, 235)) and over it the full
// bar ("loading_1.bmp") as wide as the loading steps have come against the
// total of the previous start. The total is the bar's own copy: the settings
// block is never written from here.
class LoadingBar {
 public:
  static constexpr int kBarX = 230, kBarY = 235;
  using Flip = std::function<void()>;
  // The pictures are not owned; any may be null (then nothing of it is drawn).
  LoadingBar(DisplaySurface* target, Surface* backdrop, Surface* empty, Surface* full,
             int32_t total, Flip flip);
  // The background with the empty bar, flipped twice so both buffers hold it.
  void Begin();
  // Redraws and flips when the bar's width in pixels has grown; true then.
  bool Step(int32_t steps);
  // Read from any thread.
  int ShownWidth() const { return shownWidth_.load(); }
  int FullWidth() const { return fullWidth_; }
  int32_t Total() const { return total_; }

 private:
  void Draw();
  DisplaySurface* target_;
  int32_t total_;
  Flip flip_;
  BlitPainter painter_;
  Behaviour idle_;
  Surface* full_;
  std::unique_ptr<Element> background_, emptyBar_, fullBar_;
  Container panel_;
  SurfaceRect fullPart_{};
  int fullWidth_ = 0;
  std::atomic<int> shownWidth_{0};
};

// The two bar pictures, loaded by the main thread with the shared front-end
// objects, before the loading thread starts: files are not read from two
// threads at once.
void LoadLoadingBarPictures(Display* display, DisplaySurface* target);

// The bar's loop: a pass about every 33 ms until the thread is asked to stop.
// steps: the loading-step counter, read without a lock.
void RunLoadingBar(LoadingBar& bar, Thread& self, const std::function<int32_t()>& steps);
