/*
 * Builds the main menu together with its four child pages, and keeps the exit box in step with the
 * shared state. Buttons switch panels, request the quit or set exitBoxShown, and the menu's next
 * Update turns that flag into a visible box and disabled menu buttons. Build creates the children
 * first, so that the menu's own buttons can name their panels as switch targets.
 */
#include "frontend/screens/StartScreen.h"

#include "engine/game/GameState.h"
#include "engine/language/Language.h"
#include "frontend/FrontEndState.h"
#include "frontend/campaign/CampaignScreens.h"
#include "frontend/missions/MissionScreens.h"
#include "frontend/media/HelicopterInfoScreen.h"
#include "frontend/setup/SetupPages.h"
#include "frontend/screens/StandInPages.h"
#include "frontend/widgets/Painters.h"

void QuitAction::Act(Element&) { context_->quitRequested = 1; }

void ShowExitBoxAction::Act(Element&) { context_->exitBoxShown = value_; }

int StartScreen::Build() {
  FrontEndState& fe = *context_;
  // Set before any child is built, because the sound and control pages further down read
  // fe.startScreen in their Build to aim the OK button here.
  fe.startScreen = this;
  fe.currentMenuPanel = &panel_;
  // Children in array order campaign, mission list, graphics page,
  // helicopter information; built mission list first.
  auto missions = std::make_unique<MissionListScreen>();
  auto campaign = std::make_unique<CampaignScreen>();
  auto setup = std::make_unique<SetupGraphicsPage>();
  auto heliInfo = std::make_unique<HelicopterInfoScreen>();
  Screen* m = missions.get();
  Screen* c = campaign.get();
  Screen* g = setup.get();
  Screen* h = heliInfo.get();
  m->SetContext(context_);
  m->SetParentPanel(&panel_);
  m->Build();
  c->SetContext(context_);
  c->SetParentPanel(&panel_);
  c->Build();
  g->SetContext(context_);
  g->SetParentPanel(&panel_);
  g->Build();
  h->SetContext(context_);
  h->SetParentPanel(&panel_);
  h->Build();
  // Kept in child order, which differs from the build order above. The moves hand over ownership
  // without moving the pages, so m, c, g and h stay valid for the actions below.
  KeepChild(std::move(campaign));
  KeepChild(std::move(missions));
  KeepChild(std::move(setup));
  KeepChild(std::move(heliInfo));

  Behaviour* toMissions = MakeAction<GoToScreenAction>(&m->Panel(), &panel_, context_);
  Behaviour* toCampaign = MakeAction<GoToScreenAction>(&c->Panel(), &panel_, context_);
  Behaviour* toSetup = MakeAction<GoToScreenAction>(&g->Panel(), &panel_, context_);
  Behaviour* toHeliInfo = MakeAction<GoToScreenAction>(&h->Panel(), &panel_, context_);
  // The quit button only opens the box; Yes asks the program to end, and No writes 0 to hide the
  // box again.
  Behaviour* showBox = MakeAction<ShowExitBoxAction>(context_, 1);
  Behaviour* quit = MakeAction<QuitAction>(context_);
  Behaviour* hideBox = MakeAction<ShowExitBoxAction>(context_, 0);

  menuButtons_[0] = MakeButton("FRONTEND\\startscreen\\SingleMission_0.bmp",
                               "FRONTEND\\startscreen\\SingleMission_1.bmp", 28, 164, toMissions);
  menuButtons_[1] = MakeButton("FRONTEND\\startscreen\\campaign_0.bmp",
                               "FRONTEND\\startscreen\\campaign_1.bmp", 28, 200, toCampaign);
  menuButtons_[2] = MakeButton("FRONTEND\\startscreen\\options_0.bmp",
                               "FRONTEND\\startscreen\\options_1.bmp", 28, 236, toSetup);
  menuButtons_[3] = MakeButton("FRONTEND\\startscreen\\HelicopterInfo_0.bmp",
                               "FRONTEND\\startscreen\\HelicopterInfo_1.bmp", 28, 272, toHeliInfo);
  menuButtons_[4] = MakeButton("FRONTEND\\startscreen\\quit_0.bmp",
                               "FRONTEND\\startscreen\\quit_1.bmp", 28, 308, showBox);
  Element* notice = MakeElement(LoadImage("FRONTEND\\startscreen\\notice.bmp"), fe.blitPainter,
                                fe.idleBehaviour, 165, 445);
  Element* headline = MakeElement(LoadImage("FRONTEND\\startscreen\\headline.bmp"),
                                  fe.keyedPainter, fe.idleBehaviour, gLanguage.HeadlinePos(0),
                                  gLanguage.HeadlinePos(1));
  exitBox_ = MakeElement(LoadImage("FRONTEND\\SharedFiles\\exitbox.bmp"), fe.blitPainter,
                         fe.idleBehaviour, 179, 173);
  yes_ = MakeButton("FRONTEND\\sharedfiles\\boxyes_0.bmp", "FRONTEND\\sharedfiles\\boxyes_1.bmp",
                    223, 237, quit);
  no_ = MakeButton("FRONTEND\\sharedfiles\\boxno_0.bmp", "FRONTEND\\sharedfiles\\boxno_1.bmp", 333,
                   237, hideBox);

  panel_.Add(fe.backdropElement);
  panel_.Add(notice);
  panel_.Add(headline);
  for (Element* b : menuButtons_) panel_.Add(b);
  panel_.Add(exitBox_);
  panel_.Add(yes_);
  panel_.Add(no_);
  panel_.Add(fe.cursorElement);
  if (fe.rootPanel) fe.rootPanel->Add(&panel_);
  keys_.Create();
  return 1;
}

int StartScreen::Update() {
  FrontEndState& fe = *context_;
  keys_.Read();
  if (panel_.IsActive()) {
    fe.screenEntered = 0;
    fe.campaignRunning = 0;
    fe.currentMenuPanel = &panel_;
    const bool box = fe.exitBoxShown != 0;
    // The flag drives both sides on each shown frame: 1 shows the box with Yes and No and disables
    // the five menu buttons, 0 does the reverse, so the two sets are not offered together.
    for (Element* e : {exitBox_, yes_, no_}) e->SetActive(box);
    for (Element* b : menuButtons_) b->SetEnabled(!box);
    // Until the mission pages arrive, Enter flies a mission from the menu.
    if (!box && keys_.Pressed(StandInKeys::kEnter)) {
      fe.requestedState = static_cast<int32_t>(GameState::Briefing);
      // Raised again after being cleared above, so the page shown next does its entry work.
      fe.screenEntered = 1;
    }
  }
  // Runs even while the menu is hidden, since the page then open may be one of its descendants.
  UpdateChildren();
  return 1;
}
