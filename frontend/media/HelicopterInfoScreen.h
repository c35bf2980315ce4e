#pragma once
#include <memory>

#include "frontend/media/FlicPlayer.h"
#include "frontend/screens/Screen.h"

// The helicopter's facts beside its turning animation ("Frontend\heli.flc"
// at 40 frames a second); Back returns to the start screen. Each visit goes
// on one frame after the last one shown, without catching up the time away.
class HelicopterInfoScreen : public Screen {
 public:
  static constexpr int kFrameRate = 40;
  // Tests: the clock the animation plays against (null: the tick count);
  // set before Build.
  void SetClock(FlicBehaviour::Clock clock) { clock_ = clock; }
  // The clock of pages built from now on (the start screen builds this one).
  static void SetDefaultClock(FlicBehaviour::Clock clock);
  int Build() override;
  int Update() override;

  FlicSurface* Animation() const { return flic_.get(); }
  Element* AnimationElement() const { return animation_; }

 private:
  std::unique_ptr<FlicSurface> flic_;
  FlicBehaviour* player_ = nullptr;
  Element* animation_ = nullptr;
  FlicBehaviour::Clock clock_ = nullptr;
};
