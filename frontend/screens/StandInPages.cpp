#include "frontend/screens/StandInPages.h"

#include "engine/game/GameState.h"
#include "engine/language/Language.h"
#include "frontend/FrontEndState.h"
#include "frontend/MenuManifest.h"
#include "frontend/widgets/Painters.h"

namespace {
constexpr int32_t StateValue(GameState s) { return static_cast<int32_t>(s); }

// Starts the briefing and hands the menu back to the last menu page entered,
// which the game returns to after the mission.
class FlyAction : public Behaviour {
 public:
  FlyAction(FrontEndState* context, Container* page) : context_(context), page_(page) {}
  void Act(Element&) override {
    context_->switchFrom = page_;
    context_->switchTo = context_->currentMenuPanel;
    context_->requestedState = StateValue(GameState::Briefing);
    context_->screenEntered = 1;
  }

 private:
  FrontEndState* context_;
  Container* page_;
};
}  // namespace

int StandInPage::Build() {
  FrontEndState& fe = *context_;
  Element* headline =
      MakeElement(LoadImage(headline_), fe.keyedPainter, fe.idleBehaviour,
                  gLanguage.HeadlinePos(headlineX_), gLanguage.HeadlinePos(headlineY_));
  panel_.Add(fe.backdropElement);
  panel_.Add(headline);
  AddButtons();
  panel_.Add(fe.cursorElement);
  if (InMenuTree()) {
    panel_.SetActive(false);
    if (fe.rootPanel) fe.rootPanel->Add(&panel_);
  }
  return 1;
}

int StandInPage::Update() {
  if (panel_.IsActive()) {
    if (context_->screenEntered) context_->screenEntered = 0;
    Frame();
  }
  UpdateChildren();
  return 1;
}

void StandInPage::AddBackButton() {
  Behaviour* back = MakeAction<GoToScreenAction>(parentPanel_, &panel_, context_);
  panel_.Add(MakeButton("FRONTEND\\standins\\back_0.bmp", "FRONTEND\\standins\\back_1.bmp",
                        kStandInBackX, kStandInButtonY, back));
}

MissionListStandIn::MissionListStandIn()
    : StandInPage("FRONTEND\\standins\\missions_headline.bmp", 2, 3) {}

void MissionListStandIn::AddButtons() {
  AddBackButton();
  Behaviour* fly = MakeAction<FlyAction>(context_, &panel_);
  panel_.Add(MakeButton("FRONTEND\\standins\\fly_0.bmp", "FRONTEND\\standins\\fly_1.bmp",
                        kStandInOnX, kStandInButtonY, fly));
}

BriefingScreen::BriefingScreen()
    : StandInPage("FRONTEND\\standins\\briefing_headline.bmp", 6, 7) {}

void BriefingScreen::AddButtons() {
  Behaviour* leave = MakeAction<RequestStateAction>(context_, StateValue(GameState::Debriefing));
  Behaviour* fly = MakeAction<RequestStateAction>(context_, StateValue(GameState::Flight));
  panel_.Add(MakeButton("FRONTEND\\standins\\leave_0.bmp", "FRONTEND\\standins\\leave_1.bmp",
                        kStandInBackX, kStandInButtonY, leave));
  panel_.Add(MakeButton("FRONTEND\\standins\\takeoff_0.bmp", "FRONTEND\\standins\\takeoff_1.bmp",
                        kStandInOnX, kStandInButtonY, fly));
  keys_.Create();
}

void BriefingScreen::Frame() {
  keys_.Read();
  if (keys_.Pressed(StandInKeys::kEnter))
    context_->requestedState = StateValue(GameState::Flight);
  else if (keys_.Pressed(StandInKeys::kEscape))
    context_->requestedState = StateValue(GameState::Debriefing);
}

DebriefingScreen::DebriefingScreen()
    : StandInPage("FRONTEND\\standins\\debriefing_headline.bmp", 8, 9) {}

void DebriefingScreen::AddButtons() {
  Behaviour* menu = MakeAction<RequestStateAction>(context_, StateValue(GameState::Menu));
  Behaviour* again = MakeAction<RequestStateAction>(context_, StateValue(GameState::Replay));
  panel_.Add(MakeButton("FRONTEND\\standins\\menu_0.bmp", "FRONTEND\\standins\\menu_1.bmp",
                        kStandInBackX, kStandInButtonY, menu));
  panel_.Add(MakeButton("FRONTEND\\standins\\again_0.bmp", "FRONTEND\\standins\\again_1.bmp",
                        kStandInOnX, kStandInButtonY, again));
  keys_.Create();
}

void DebriefingScreen::Frame() {
  keys_.Read();
  if (keys_.Pressed(StandInKeys::kEnter))
    context_->requestedState = StateValue(GameState::Menu);
  else if (keys_.Pressed(StandInKeys::kReplay))
    context_->requestedState = StateValue(GameState::Replay);
}
