/*
 * Builds the helicopter page once and picks its animation up again on each visit. Build ties one
 * flic surface to an element, which shows it, and to a FlicBehaviour, which advances it by the
 * clock. Update handles the moment of entry before the ordinary child update, so the behaviour
 * starts from a clock that already matches the frame on screen.
 */
#include "frontend/media/HelicopterInfoScreen.h"

#include "engine/language/Language.h"
#include "frontend/FrontEndState.h"
#include "frontend/widgets/Painters.h"

namespace {
FlicBehaviour::Clock gDefaultClock = nullptr;
}

void HelicopterInfoScreen::SetDefaultClock(FlicBehaviour::Clock clock) { gDefaultClock = clock; }

int HelicopterInfoScreen::Build() {
  // A clock given through SetClock wins. The shared default is read here, so changing it later
  // leaves a page already built as it is.
  if (!clock_) clock_ = gDefaultClock;
  FrontEndState& fe = *context_;
  Behaviour* back = MakeAction<GoToScreenAction>(parentPanel_, &panel_, context_);
  if (fe.display)
    flic_ = std::make_unique<FlicSurface>(fe.display, "Frontend\\heli.flc");
  else  // tests: the back buffer's format
    flic_ = std::make_unique<FlicSurface>(
        fe.blitPainter && fe.blitPainter->target ? fe.blitPainter->target->Format()
                                                 : PixelFormat::Xrgb8888,
        "Frontend\\heli.flc");
  flic_->SetLoopToFirstFrame();
  player_ = MakeAction<FlicBehaviour>(flic_.get(), kFrameRate, clock_);
  animation_ = MakeElement(flic_.get(), fe.blitPainter, player_, 270, 103);
  Element* headline =
      MakeElement(LoadImage("FRONTEND\\HelicopterInfo\\headline.bmp"), fe.blitPainter,
                  fe.idleBehaviour, gLanguage.HeadlinePos(22), gLanguage.HeadlinePos(23));
  Element* background = MakeElement(LoadImage("FRONTEND\\HelicopterInfo\\background.bmp"),
                                    fe.blitPainter, fe.idleBehaviour, 29, 102);
  Element* backButton = MakeButton("FRONTEND\\HelicopterInfo\\Back_0.bmp",
                                   "FRONTEND\\HelicopterInfo\\Back_1.bmp", 28, 420, back);
  panel_.Add(fe.backdropElement);
  for (Element* e : {background, headline, backButton, animation_}) panel_.Add(e);
  panel_.Add(fe.cursorElement);
  panel_.SetActive(false);
  if (fe.rootPanel) fe.rootPanel->Add(&panel_);
  return 1;
}

int HelicopterInfoScreen::Update() {
  FrontEndState& fe = *context_;
  // The entry flag is shared by the front end's pages, so the active panel decides whether this
  // page may consume it.
  if (panel_.IsActive() && fe.screenEntered) {
    // One frame on from the last visit; the time away is not caught up.
    flic_->DecodeNextFrame();
    // Must follow the decode, so the new frame counts as shown now. Without it, ten seconds away
    // at 40 frames a second would look like 400 frames due.
    player_->SyncClock();
    fe.screenEntered = 0;
  }
  UpdateChildren();
  return 1;
}
