/*
 * Shows start-up progress on a thread of its own while the loading steps are counted elsewhere.
 * LoadLoadingBarPictures must have filled the two globals first; LoadingScreenThread then builds a
 * LoadingBar on them, and RunLoadingBar polls the counter and lets Step turn it into a width in
 * pixels.
 */
#include "frontend/media/LoadingScreen.h"

#include "engine/core/LoadSteps.h"
#include "engine/window/Display.h"
#include "frontend/Screens.h"
#include "frontend/screens/FrontEndObjects.h"
#include "platform/Clock.h"
#include "platform/Surface.h"
#include "platform/Thread.h"

namespace {
// Owned here and only borrowed by the bar, so they must outlive the loading thread.
std::unique_ptr<BitmapSurface> gEmptyBar, gFullBar;
Surface gNoPicture;
}  // namespace

void LoadLoadingBarPictures(Display* display, DisplaySurface* target) {
  gEmptyBar = LoadFrontEndBitmap(display, target, "FRONTEND\\SharedFiles\\loading_0.bmp");
  gFullBar = LoadFrontEndBitmap(display, target, "FRONTEND\\SharedFiles\\loading_1.bmp");
}

// A total below 1 becomes 1, so Step never divides by zero. A null full picture is replaced by
// gNoPicture, so full_ can be used without checks.
LoadingBar::LoadingBar(DisplaySurface* target, Surface* backdrop, Surface* empty, Surface* full,
                       int32_t total, Flip flip)
    : target_(target),
      total_(total < 1 ? 1 : total),
      flip_(std::move(flip)),
      painter_(target),
      full_(full ? full : &gNoPicture) {
  background_ = std::make_unique<Element>(backdrop, &painter_, &idle_);
  emptyBar_ = std::make_unique<Element>(empty, &painter_, &idle_);
  fullBar_ = std::make_unique<Element>(full_, &painter_, &idle_);
  for (Element* e : {emptyBar_.get(), fullBar_.get()}) {
    e->SetX(kBarX);
    e->SetY(kBarY);
  }
  panel_.Add(background_.get());
  panel_.Add(emptyBar_.get());
  panel_.Add(fullBar_.get());
  // Read before the width is set to 0 below; Step scales from this value.
  fullWidth_ = full_->GetWidth();
  fullPart_ = SurfaceRect{0, 0, 0, full_->GetHeight()};
  full_->SetSourceRect(&fullPart_);
  full_->SetWidth(0);
}

void LoadingBar::Draw() {
  panel_.Draw();
  if (flip_) flip_();
}

void LoadingBar::Begin() {
  // Hidden while the empty bar is drawn into both buffers, then switched on for the later steps.
  fullBar_->SetActive(false);
  Draw();
  Draw();
  fullBar_->SetActive(true);
  shownWidth_ = 0;
}

bool LoadingBar::Step(int32_t steps) {
  // With a 200-pixel bar and a total of 80, 30 steps give 0.375 and a width of 75. The total comes
  // from an earlier start, so this one may pass it: 90 steps are held at 200.
  double fraction = static_cast<double>(steps) / total_;
  if (!(fraction > 0.0)) fraction = 0.0;
  if (fraction > 1.0) fraction = 1.0;
  const int width = static_cast<int>(fullWidth_ * fraction);
  // The count only rises during a start; the bar never shrinks.
  if (width <= shownWidth_) return false;
  // The drawn width and the right edge of the source move together, which uncovers the picture
  // instead of stretching it.
  full_->SetWidth(width);
  fullPart_.right = width;
  shownWidth_ = width;
  Draw();
  return true;
}

void RunLoadingBar(LoadingBar& bar, Thread& self, const std::function<int32_t()>& steps) {
  bar.Begin();
  while (!self.StopRequested()) {
    const uint32_t t0 = GetTickCount();
    bar.Step(steps());
    // The pass's own time is taken off: 12 ms of work leaves 21 ms of sleep, and a pass of 33 ms
    // or more goes straight on.
    const int32_t rest = 33 - TickDelta(GetTickCount(), t0);
    if (rest > 0) SleepMs(static_cast<uint32_t>(rest));
  }
}

void LoadingScreenThread(Thread& self, int loadingStepTotal) {
  Display* display = gDisplay;
  DisplaySurface* back = display ? display->GetBackBuffer() : nullptr;
  if (!back) return;
  LoadingBar bar(back, gBackdropPicture, gEmptyBar.get(), gFullBar.get(), loadingStepTotal,
                 [display] { display->Flip(); });
  RunLoadingBar(bar, self, [] { return gLoadStepCount.load(); });
}
