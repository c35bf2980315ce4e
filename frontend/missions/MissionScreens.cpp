/*
 * Builds and runs four screens: the mission list, its options page, the briefing and the
 * debriefing. Each Build creates pictures, texts and actions and adds them to its panel; each
 * Update does its own work only while that panel is active, then updates the children. They meet
 * in the shared FrontEndState: the list writes the mission index, the options page writes the
 * other settings, and the two later screens read the active request and the result. A button or
 * key changes game state by writing requestedState and raising screenEntered, which tells the next
 * screen to refill its texts once and clear the flag.
 */
#include "frontend/missions/MissionScreens.h"

#include <cstdio>
#include <cstring>

#include "engine/game/GameState.h"
#include "engine/language/Language.h"
#include "engine/math/Geometry.h"
#include "engine/sound/AudioMixer.h"
#include "frontend/FrontEndState.h"
#include "frontend/MousePointer.h"
#include "frontend/widgets/Painters.h"
#include "mission/data/MissionDefinition.h"
#include "mission/data/MissionList.h"

char gBriefingTitle[60] = "";
char gBriefingWindText[100] = "";

// A null destination or a capacity below 1 is left untouched, and a null source gives an empty
// string. The source goes through "%s", so percent signs in mission titles or result texts are
// copied as they are. With a capacity of 60, at most 59 characters survive.
void CopyCut(char* destination, int capacity, const char* source) {
  if (!destination || capacity <= 0) return;
  std::snprintf(destination, size_t(capacity), "%s", source ? source : "");
}

namespace {
constexpr int32_t StateValue(GameState s) { return static_cast<int32_t>(s); }

// Element of an invisible button: the picture gives the hit rectangle, then
// only the group's selection shows it.
Element* InvisibleMember(Element* e, std::unique_ptr<ButtonBehaviour>* keep,
                         std::unique_ptr<HitTest>* keepHit, SelectionGroup* group,
                         Surface* picture, FrontEndState& fe) {
  *keep = std::make_unique<ButtonBehaviour>(nullptr, nullptr, nullptr, fe.idleBehaviour,
                                            fe.idleBehaviour, group, fe.idleBehaviour, fe.pointer);
  *keepHit = std::make_unique<HitTest>(fe.cursorElement, keep->get());
  // The element gets a raw pointer to the hit test, which holds raw pointers to the behaviour and
  // the pointer element. Whoever passes keep and keepHit must therefore hold both objects for as
  // long as the element is in use.
  e->AddTrigger(keepHit->get());
  e->SetImage(nullptr);
  group->Add(e, picture, nullptr);
  return e;
}

// Moves the first row without checking the range; MissionListScreen::Update clamps it before using
// it. Raising listScrolled makes that Update keep the chosen mission and move the highlight,
// instead of choosing whatever mission now lies under the old row.
class ListScrollAction : public Behaviour {
 public:
  ListScrollAction(int step, int* firstRow, FrontEndState* context)
      : step_(step), firstRow_(firstRow), context_(context) {}
  void Act(Element&) override {
    *firstRow_ += step_;
    context_->listScrolled = 1;
  }

 private:
  int step_;
  int* firstRow_;
  FrontEndState* context_;
};

// Only leaves a request for the briefing state. The screenEntered flag matters as much as the
// state: without it BriefingScreen would keep the previous title, text and wind line.
class FlyMissionAction : public Behaviour {
 public:
  explicit FlyMissionAction(FrontEndState* context) : context_(context) {}
  void Act(Element&) override {
    context_->requestedState = StateValue(GameState::Briefing);
    context_->screenEntered = 1;
  }

 private:
  FrontEndState* context_;
};

// Ends a paused flight from the briefing. Speech is activated before the message is spoken, and
// the debriefing is then requested with screenEntered set, so that it fills in the result.
class AbortMissionAction : public Behaviour {
 public:
  explicit AbortMissionAction(FrontEndState* context) : context_(context) {}
  void Act(Element&) override {
    // The flight was left with the sound silenced.
    gAudioMixer.speech.Activate();
    gAudioMixer.speech.SayNow(SpeechId::MissionTerminated);
    context_->requestedState = StateValue(GameState::Debriefing);
    context_->screenEntered = 1;
  }

 private:
  FrontEndState* context_;
};

// The members of the Screen base that own behaviours are private; the
// invisible buttons keep theirs here.
struct OwnedHits {
  std::vector<std::unique_ptr<ButtonBehaviour>> behaviours;
  std::vector<std::unique_ptr<HitTest>> hits;
  Element* Member(Element* e, SelectionGroup* group, Surface* picture, FrontEndState& fe) {
    // An empty slot is added to each vector and filled through its address within this call. Later
    // growth moves the unique_ptrs but not the objects they own, so raw pointers handed to
    // elements stay valid.
    behaviours.emplace_back();
    hits.emplace_back();
    return InvisibleMember(e, &behaviours.back(), &hits.back(), group, picture, fe);
  }
};
// Shared by the option pictures and the list rows. Nothing here removes entries, so each further
// Build adds to them.
OwnedHits gOwnedHits;
}  // namespace

// ---------------------------------------------------------------- options

int MissionOptionsScreen::Build() {
  FrontEndState& fe = *context_;
  const char* dir = "FRONTEND\\SingleMissionSettings2\\";
  auto path = [&](const char* name) { return std::string(dir) + name; };
  Behaviour* cancel = MakeAction<GoToScreenAction>(parentPanel_, &panel_, context_);
  Behaviour* fly = MakeAction<FlyMissionAction>(context_);
  for (int g = 0; g < kGroups; ++g) groups_[g] = MakeAction<SelectionGroup>();

  BitmapSurface* background = LoadImage(path("background.bmp").c_str());
  BitmapSurface* headline = LoadImage(path("headline.bmp").c_str());
  struct Row {
    int group, members, y;
    const char* name;
  } rows[] = {{kWeather, 7, 128, "weatherpos"},
              {kTimeLimit, 2, 272, "timelimitpos"},
              {kTimeOfDay, 5, 164, "timeofdaypos"},
              {kStartPosition, 3, 200, "startpositionpos"},
              {kCrashes, 2, 236, "crashespos"}};
  physicsImages_[0] = LoadImage(path("physicsmode1.bmp").c_str());
  physicsImages_[1] = LoadImage(path("physicsmode2.bmp").c_str());
  // Stands at x 286 = 214 + 36 * 2, exactly on the third start position, and is switched on by
  // Update when that position is not available.
  gone_ = MakeElement(LoadImage(path("StartPositionPos3_gone.bmp").c_str()), fe.blitPainter,
                      fe.idleBehaviour, 286, 200);
  std::vector<Element*> members[kGroups];
  // Each row becomes one group of exclusive choices, 36 pixels apart from x 214. For weather, k =
  // 0 loads weatherpos1_1.bmp at x 214 and k = 6 loads weatherpos7_1.bmp at x 430. The order in
  // which members join the group gives the index stored in the request.
  for (const Row& row : rows) {
    for (int k = 0; k < row.members; ++k) {
      char name[96];
      std::snprintf(name, sizeof name, "%s%s%d_1.bmp", dir, row.name, k + 1);
      BitmapSurface* picture = LoadImage(name);
      Element* e = MakeElement(picture, fe.blitPainter, fe.idleBehaviour, 214 + 36 * k, row.y);
      members[row.group].push_back(gOwnedHits.Member(e, groups_[row.group], picture, fe));
    }
  }
  Element* cancelButton = MakeButton(path("cancel_0.bmp").c_str(), path("cancel_1.bmp").c_str(),
                                     28, 420, cancel);
  Element* flyButton =
      MakeButton(path("next_0.bmp").c_str(), path("next_1.bmp").c_str(), 214, 420, fly);
  physicsPicture_ = MakeElement(physicsImages_[0], fe.blitPainter, fe.idleBehaviour, 250, 92);
  // Both arrows work on the same picture element, image pair and physics_ value, so the element
  // has to exist before they are made. Update later copies physics_ into the request.
  Behaviour* down =
      MakeAction<ToggleArrowAction>(physicsPicture_, physicsImages_, -1, context_, &physics_);
  Element* downButton = MakeButton(path("physicsdown_0.bmp").c_str(),
                                   path("physicsdown_1.bmp").c_str(), 214, 110, down);
  Behaviour* up =
      MakeAction<ToggleArrowAction>(physicsPicture_, physicsImages_, +1, context_, &physics_);
  Element* upButton =
      MakeButton(path("physicsup_0.bmp").c_str(), path("physicsup_1.bmp").c_str(), 214, 92, up);
  Element* back = MakeElement(background, fe.blitPainter, fe.idleBehaviour, 28, 92);
  Element* head = MakeElement(headline, fe.keyedPainter, fe.idleBehaviour,
                              gLanguage.HeadlinePos(4), gLanguage.HeadlinePos(5));

  panel_.Add(fe.backdropElement);
  for (Element* e : {back, head, cancelButton, flyButton, downButton, upButton, physicsPicture_})
    panel_.Add(e);
  for (int g : {int(kWeather), int(kTimeLimit), int(kTimeOfDay), int(kStartPosition),
                int(kCrashes)})
    for (Element* e : members[g]) panel_.Add(e);
  // Added after the start positions because it shares the place of the third one; the pointer
  // element follows as the last.
  panel_.Add(gone_);
  panel_.Add(fe.cursorElement);
  panel_.SetActive(false);
  if (fe.rootPanel) fe.rootPanel->Add(&panel_);

  // The request sets the first selections here. Afterwards the flow is reversed: while the page is
  // active, Update overwrites the request from the groups every frame, so a value written to the
  // request alone would not last.
  const MissionRequest& r = fe.missionRequest;
  groups_[kWeather]->Select(r.weather);
  groups_[kTimeOfDay]->Select(r.timeOfDay);
  groups_[kStartPosition]->Select(r.startPosition);
  groups_[kCrashes]->Select(r.crashes);
  groups_[kTimeLimit]->Select(r.timeLimit);
  // A mode outside the two pictures is taken as arcade.
  physics_ = r.physicsMode == 1 ? 1 : 0;
  physicsPicture_->SetImage(physicsImages_[physics_]);
  return 1;
}

int MissionOptionsScreen::Update() {
  FrontEndState& fe = *context_;
  if (panel_.IsActive()) {
    MissionRequest& r = fe.missionRequest;
    // The choice of start positions depends on the mission picked on the list page, so it is
    // worked out on entry. An unknown mission index leaves the previous choice in place, but the
    // flag is cleared all the same.
    if (fe.screenEntered) {
      if (const MissionListEntry* m = gMissionList.FindById(r.missionIndex)) {
        SelectionGroup& start = *groups_[kStartPosition];
        if (m->type == kMissionFreeFlight) {
          gone_->SetActive(true);
          // Free flight offers only positions 0 and 1. A selection of 2 left from another mission
          // is moved to 1 before the count shrinks, so the selection never lies outside the group.
          if (start.GetSelected() == 2) {
            start.Select(1);
            r.startPosition = 1;
          }
          start.SetCount(2);
        } else {
          gone_->SetActive(false);
          start.SetCount(3);
        }
      }
      fe.screenEntered = 0;
    }
    r.weather = groups_[kWeather]->GetSelected();
    r.timeOfDay = groups_[kTimeOfDay]->GetSelected();
    r.startPosition = groups_[kStartPosition]->GetSelected();
    r.crashes = groups_[kCrashes]->GetSelected();
    r.timeLimit = groups_[kTimeLimit]->GetSelected();
    r.physicsMode = physics_;
  }
  UpdateChildren();
  return 1;
}

// ---------------------------------------------------------------- list

int MissionListScreen::Build() {
  FrontEndState& fe = *context_;
  fe.missionListScreen = this;
  // The raw pointer is taken before the move, since the local unique_ptr is empty afterwards. The
  // page must exist before the Next action below, which needs the address of its panel.
  auto options = std::make_unique<MissionOptionsScreen>();
  options_ = options.get();
  AddChild(std::move(options));

  const char* dir = "FRONTEND\\SingleMissionSettings1\\";
  auto path = [&](const char* name) { return std::string(dir) + name; };
  cancel_ = MakeAction<GoToScreenAction>(parentPanel_, &panel_, context_);
  Behaviour* next = MakeAction<GoToScreenAction>(&options_->Panel(), &panel_, context_);
  rows_ = MakeAction<SelectionGroup>();
  Behaviour* down = MakeAction<ListScrollAction>(+1, &firstRow_, context_);
  Behaviour* up = MakeAction<ListScrollAction>(-1, &firstRow_, context_);

  BitmapSurface* background = LoadImage(path("background.bmp").c_str());
  BitmapSurface* headline = LoadImage(path("headline.bmp").c_str());
  BitmapSurface* white = LoadImage("FRONTEND\\SharedFiles\\white.bmp");
  thumb_ = MakeElement(white, fe.blendPainterB, fe.idleBehaviour, 29, 147);
  thumbHeight_ = white->GetHeight();
  checkBlue_ = LoadImage(path("CheckMarkBlue.bmp").c_str());
  checkYellow_ = LoadImage(path("CheckMarkYel.bmp").c_str());
  for (int r = 0; r < kRows; ++r) {
    // Starts with the shared empty surface and switched off; Update supplies a blue or yellow mark
    // once the mission in that row counts as done.
    checks_[r] = MakeElement(fe.emptySurface, fe.keyedPainter, fe.idleBehaviour, 399, 129 + 32 * r);
    checks_[r]->SetActive(false);
  }
  Element* rowElements[kRows];
  for (int r = 0; r < kRows; ++r) {
    char name[96];
    std::snprintf(name, sizeof name, "%sslot%d.bmp", dir, r + 1);
    BitmapSurface* slot = LoadImage(name);
    Element* e = MakeElement(slot, fe.blitPainter, fe.idleBehaviour, 65, 129 + 32 * r);
    rowElements[r] = gOwnedHits.Member(e, rows_, slot, fe);
  }
  // Ten texts serve nine rows. Text 0 is orange and is moved onto the selected row; texts 1 to 9
  // are blue and share out the remaining rows in Update.
  for (int i = 0; i < 10; ++i) {
    texts_[i] = i == 0 ? MakeText(fe.bigOrangeFont, fe.bigOrangeGlyphOrder)
                       : MakeText(fe.bigBlueFont, fe.bigBlueGlyphOrder);
    texts_[i]->SetText(rowText_[i]);
    textElements_[i] = MakeElement(texts_[i], fe.textPainter, fe.idleBehaviour, 69, 131 + 32 * i);
  }
  Element* cancelButton = MakeButton(path("cancel_0.bmp").c_str(), path("cancel_1.bmp").c_str(),
                                     28, 420, cancel_);
  Element* nextButton =
      MakeButton(path("next_0.bmp").c_str(), path("next_1.bmp").c_str(), 214, 420, next);
  Element* upButton =
      MakeButton(path("arrowup_0.bmp").c_str(), path("arrowup_1.bmp").c_str(), 28, 128, up);
  Element* downButton = MakeButton(path("arrowdown_0.bmp").c_str(),
                                   path("arrowdown_1.bmp").c_str(), 28, 402, down);
  Element* back = MakeElement(background, fe.blitPainter, fe.idleBehaviour, 28, 92);
  Element* head = MakeElement(headline, fe.keyedPainter, fe.idleBehaviour,
                              gLanguage.HeadlinePos(2), gLanguage.HeadlinePos(3));

  panel_.Add(fe.backdropElement);
  for (Element* e : {back, head, cancelButton, nextButton, upButton, downButton}) panel_.Add(e);
  for (Element* e : rowElements) panel_.Add(e);
  for (Element* e : checks_) panel_.Add(e);
  for (Element* e : textElements_) panel_.Add(e);
  panel_.Add(thumb_);
  panel_.Add(fe.cursorElement);
  panel_.SetActive(false);
  if (fe.rootPanel) fe.rootPanel->Add(&panel_);

  selectedRow_ = 0;
  rows_->Select(0);
  chosen_ = 0;
  firstRow_ = 0;
  missionCount_ = gMissionList.count;
  return 1;
}

int MissionListScreen::Update() {
  FrontEndState& fe = *context_;
  if (panel_.IsActive()) {
    const MousePointer* p = fe.pointer;
    // Accepting a held button as well as a fresh press lets the user drag along the track.
    if (p && (p->IsLeftButtonDown() || p->WasLeftPressed())) {
      const int x = p->GetX(), y = p->GetY();
      if (x >= 29 && x < 61 && y >= 147 && y <= 399) {
        // Maps the pointer height to a first row. With 29 missions the surplus is 20: y 147 gives
        // 8 / 236 * 20 - 0.5 = 0.18, so row 0; y 265 gives 10.18, so row 10; y 399 gives 21.53, so
        // 21, which the clamp below brings back to 20.
        firstRow_ = int((y - 147 + 8) / 236.0 * (missionCount_ - kRows) - 0.5);
        fe.listScrolled = 1;
      }
    }
    // Marks the mission as a training one whenever this list is open; DebriefingScreen reads the
    // flag when it decides whether Replay is offered.
    fe.trainingMission = 1;
    // The upper limit comes first and zero last. With 5 missions the upper limit is -4, and the
    // second test then brings the row back to 0.
    if (firstRow_ > missionCount_ - kRows) firstRow_ = missionCount_ - kRows;
    if (firstRow_ < 0) firstRow_ = 0;

    // Clearing all ten texts first leaves rows past the end of a short list blank. At most rows 0
    // to 8 are filled below, so row 9 stays empty and can serve any text that has nothing to show.
    for (auto& row : rowText_) row[0] = 0;
    const int shown = missionCount_ < kRows ? missionCount_ : kRows;
    for (int r = 0; r < shown; ++r)
      if (const MissionListEntry* m = gMissionList.FindById(firstRow_ + r))
        CopyCut(rowText_[r], sizeof rowText_[r], m->title.c_str());

    // The menu this page returns to can change between visits, so the target is renewed each
    // frame. The action is overwritten in place because the Cancel button keeps pointing at the
    // same object.
    if (cancel_) *cancel_ = GoToScreenAction(fe.currentMenuPanel, &panel_, context_);

    // After a scroll the chosen mission stays and its row is recomputed: mission 12 with first row
    // 5 is row 7, but with first row 2 it is row 10, out of view. Without a scroll the clicked row
    // decides: first row 5 and row 2 choose mission 7. A row outside 0 to 8 leaves the choice
    // alone.
    if (fe.listScrolled == 1) {
      selectedRow_ = chosen_ - firstRow_;
      rows_->Select(selectedRow_);
      fe.listScrolled = 0;
    } else {
      selectedRow_ = rows_->GetSelected();
      if (selectedRow_ >= 0 && selectedRow_ < kRows) chosen_ = firstRow_ + selectedRow_;
    }

    const bool inView = selectedRow_ >= 0 && selectedRow_ < kRows;
    if (!inView) {
      texts_[0]->SetText(rowText_[9]);  // always empty
      for (int i = 1; i <= kRows; ++i) {
        texts_[i]->SetText(rowText_[i - 1]);
        textElements_[i]->SetY(131 + 32 * (i - 1));
      }
    } else {
      texts_[0]->SetText(rowText_[selectedRow_]);
      textElements_[0]->SetY(131 + 32 * selectedRow_);
      for (int i = 1; i <= kRows; ++i) {
        // Skips the selected row, which the orange text already shows. With row 3 selected, texts
        // 1 to 3 take rows 0 to 2 and texts 4 to 9 take rows 4 to 9, the last being the empty one.
        const int row = i > selectedRow_ ? i : i - 1;
        texts_[i]->SetText(rowText_[row]);
        textElements_[i]->SetY(131 + 32 * row);
      }
    }

    for (int r = 0; r < kRows; ++r) {
      const int id = firstRow_ + r;
      // Only the first 200 missions have a done flag.
      const bool done = id >= 0 && id < kMissionCapacity && fe.config.missionDone[id] != 0;
      checks_[r]->SetActive(done);
      if (done) checks_[r]->SetImage(r == selectedRow_ ? checkYellow_ : checkBlue_);
    }

    // Nine missions or fewer do not scroll: no division by the surplus.
    int thumbY = 147;
    // Turns the first row into a share of the free track. With first row 10, a surplus of 20 and a
    // thumb 16 pixels high, the result is 147 + 0.5 * 236 = 265.
    if (missionCount_ > kRows)
      thumbY = 147 + int(double(firstRow_) / (missionCount_ - kRows) * (252 - thumbHeight_));
    thumb_->SetY(thumbY);

    fe.missionRequest.missionIndex = chosen_;
  }
  // Runs even when this panel is inactive, because the options page is a child and tests its own
  // panel.
  UpdateChildren();
  return 1;
}

// ---------------------------------------------------------------- briefing

int BriefingScreen::Build() {
  FrontEndState& fe = *context_;
  Behaviour* reject = MakeAction<RequestStateAction>(context_, StateValue(GameState::Debriefing));
  Behaviour* abort = MakeAction<AbortMissionAction>(context_);
  Behaviour* takeoff = MakeAction<RequestStateAction>(context_, StateValue(GameState::Flight));
  const char* dir = "FRONTEND\\Briefing\\";
  auto path = [&](const char* name) { return std::string(dir) + name; };
  // Reject and Abort share one place, as do Takeoff and Resume, so only one pair may be active at
  // a time; Update chooses it. The order here fixes the indexes used there. Takeoff and Resume
  // both simply request the flight state.
  struct B {
    const char* name;
    int x;
    Behaviour* action;
  } buttons[] = {{"rejectmission", 28, reject},
                 {"takeoff", 214, takeoff},
                 {"abortmission", 28, abort},
                 {"resume", 214, takeoff}};
  BitmapSurface* background = LoadImage(path("background.bmp").c_str());
  BitmapSurface* headline = LoadImage(path("headline.bmp").c_str());
  for (int w = 0; w < 6; ++w) {
    char name[64];
    std::snprintf(name, sizeof name, "%sweather%d.bmp", dir, w + 1);
    weatherImages_[w] = LoadImage(name);
  }
  for (int t = 0; t < 4; ++t) {
    char name[64];
    std::snprintf(name, sizeof name, "%stimeofday%d.bmp", dir, t + 1);
    timeImages_[t] = LoadImage(name);
  }
  briefingText_ = MakeText(fe.smallFont, fe.smallGlyphOrder);
  briefingText_->SetText(wrapped_);
  Element* text = MakeElement(briefingText_, fe.textPainter, fe.idleBehaviour, 36, 278);
  for (int i = 0; i < 4; ++i) {
    const B& b = buttons[i];
    buttons_[i] = MakeButton((path(b.name) + "_0.bmp").c_str(), (path(b.name) + "_1.bmp").c_str(),
                             b.x, 420, b.action);
  }
  weather_ = MakeElement(weatherImages_[0], fe.blitPainter, fe.idleBehaviour, 214, 92);
  timeOfDay_ = MakeElement(timeImages_[0], fe.blitPainter, fe.idleBehaviour, 214, 128);
  Element* back = MakeElement(background, fe.blitPainter, fe.idleBehaviour, 28, 92);
  Element* head = MakeElement(headline, fe.keyedPainter, fe.idleBehaviour,
                              gLanguage.HeadlinePos(6), gLanguage.HeadlinePos(7));
  TextSurface* title = MakeText(fe.bigBlueFont, fe.bigBlueGlyphOrder);
  // The title and wind buffers are attached once; Update rewrites the buffers without calling
  // SetText again.
  title->SetText(gBriefingTitle);
  Element* titleElement = MakeElement(title, fe.textPainter, fe.idleBehaviour, 220, 203);
  TextSurface* wind = MakeText(fe.bigBlueFont, fe.bigBlueGlyphOrder);
  wind->SetText(gBriefingWindText);
  Element* windElement = MakeElement(wind, fe.textPainter, fe.idleBehaviour, 220, 167);

  panel_.Add(fe.backdropElement);
  for (Element* e : {back, head, buttons_[0], buttons_[1], buttons_[2], buttons_[3], weather_,
                     timeOfDay_, titleElement, windElement, text})
    panel_.Add(e);
  panel_.Add(fe.cursorElement);
  // Active from the start and not added to the root panel, unlike the two selection pages, which
  // begin hidden inside it.
  panel_.SetActive(true);
  keys_.Create();
  return 1;
}

int BriefingScreen::Update() {
  FrontEndState& fe = *context_;
  if (panel_.IsActive()) {
    if (fe.screenEntered) {
      // The pause flag is read once and then cleared, so it must be copied before the buttons are
      // set. A paused mission shows Abort and Resume, any other Reject and Takeoff.
      const bool paused = fe.missionPaused != 0;
      buttons_[0]->SetActive(!paused);
      buttons_[1]->SetActive(!paused);
      buttons_[2]->SetActive(paused);
      buttons_[3]->SetActive(paused);
      fe.missionPaused = 0;
      const MissionDefinition* m = fe.mission;
      briefingText_->WrapText(m ? m->missionText : "", wrapped_, sizeof wrapped_, 569);
      briefingText_->SetText(wrapped_);
      CopyCut(gBriefingTitle, sizeof gBriefingTitle, m ? m->typeName : "");
      fe.screenEntered = 0;
      char compass[128];
      CompassText(compass, sizeof compass, fe.windDirection);
      // The gust is an amount on top of the speed: a speed of 8 and a gust of 4 print 8 and 12 as
      // the two ends of the range. Longer lines are cut at 99 characters.
      std::snprintf(gBriefingWindText, sizeof gBriefingWindText, "%.0f %s %.0f %s %s",
                    fe.windSpeed, gLanguage.Text(TXT_To), fe.windSpeed + fe.windGust,
                    gLanguage.Text(TXT_KtsFrom), compass);
    }
    const MissionRequest& r = fe.activeRequest;
    // An index without a picture keeps the image already shown. The options page has seven
    // weathers and five times of day, while only six and four pictures exist here.
    if (r.weather >= 0 && r.weather < 6) weather_->SetImage(weatherImages_[r.weather]);
    if (r.timeOfDay >= 0 && r.timeOfDay < 4) timeOfDay_->SetImage(timeImages_[r.timeOfDay]);
    // The keyboard drivers of the running game: Enter flies, Escape leaves.
    keys_.Read();
    if (keys_.Pressed(StandInKeys::kEnter)) {
      fe.requestedState = StateValue(GameState::Flight);
      fe.screenEntered = 1;
    } else if (keys_.Pressed(StandInKeys::kEscape)) {
      fe.requestedState = StateValue(GameState::Debriefing);
      fe.screenEntered = 1;
    }
  }
  UpdateChildren();
  return 1;
}

// ---------------------------------------------------------------- debriefing

int DebriefingScreen::Build() {
  FrontEndState& fe = *context_;
  Behaviour* ok = MakeAction<RequestStateAction>(context_, StateValue(GameState::Menu));
  Behaviour* replay = MakeAction<RequestStateAction>(context_, StateValue(GameState::Replay));
  ok_ = MakeButton("FRONTEND\\DeBriefing\\ok_0.bmp", "FRONTEND\\DeBriefing\\ok_1.bmp", 235, 420, ok);
  replay_ = MakeButton("FRONTEND\\DeBriefing\\replaymission_0.bmp",
                       "FRONTEND\\DeBriefing\\replaymission_1.bmp", 28, 420, replay);
  BitmapSurface* background = LoadImage("FRONTEND\\DeBriefing\\background.bmp");
  BitmapSurface* headline = LoadImage("FRONTEND\\DeBriefing\\headline.bmp");
  // The first four heights serve both columns; the last three belong to numbers without a text on
  // the left.
  const int rowY[7] = {94, 130, 166, 202, 238, 387, 423};
  Element* left[4];
  for (int i = 0; i < 4; ++i) {
    TextSurface* t = MakeText(fe.bigBlueFont, fe.bigBlueGlyphOrder);
    t->SetText(left_[i]);
    left[i] = MakeElement(t, fe.textPainter, fe.idleBehaviour, 240, rowY[i]);
  }
  for (int i = 0; i < 7; ++i) {
    rightTexts_[i] = MakeText(fe.bigBlueFont, fe.bigBlueGlyphOrder);
    rightTexts_[i]->SetText(right_[i]);
    rightElements_[i] = MakeElement(rightTexts_[i], fe.textPainter, fe.idleBehaviour, kRightEdge,
                                    rowY[i]);
  }
  TextSurface* errors = MakeText(fe.smallFont, fe.smallGlyphOrder);
  errors->SetText(errors_);
  Element* errorElement = MakeElement(errors, fe.textPainter, fe.idleBehaviour, 38, 274);
  Element* back = MakeElement(background, fe.blitPainter, fe.idleBehaviour, 28, 92);
  Element* head = MakeElement(headline, fe.keyedPainter, fe.idleBehaviour,
                              gLanguage.HeadlinePos(8), gLanguage.HeadlinePos(9));
  panel_.Add(fe.backdropElement);
  for (Element* e : {back, head, ok_, replay_, errorElement}) panel_.Add(e);
  for (Element* e : left) panel_.Add(e);
  for (Element* e : rightElements_) panel_.Add(e);
  panel_.Add(fe.cursorElement);
  panel_.SetActive(true);
  errorText_ = errors;
  keys_.Create();
  return 1;
}

int DebriefingScreen::Update() {
  FrontEndState& fe = *context_;
  if (panel_.IsActive()) {
    fe.missionEnded = 1;
    if (fe.startScreen) {
      // The whole menu tree is switched off before one panel is switched on; the other way round,
      // the chosen panel would go dark too. A running campaign returns to its own screen,
      // everything else to the start screen.
      fe.startScreen->DeactivateTree();
      Screen* back = fe.campaignRunning && fe.runningCampaignScreen ? fe.runningCampaignScreen
                                                                     : fe.startScreen;
      back->Panel().SetActive(true);
    }
    if (fe.screenEntered) {
      fe.screenEntered = 0;
      const MissionResult& r = fe.missionResult;
      CopyCut(left_[0], kRowCapacity, r.outcomeText);
      CopyCut(left_[1], kRowCapacity, r.goalsText);
      CopyCut(left_[2], kRowCapacity, r.timeText);
      CopyCut(left_[3], kRowCapacity, r.damageText);
      // Every number starts as "not available". Outcome, goals and time keep that text when their
      // points do not apply; the other four rows are always overwritten.
      for (auto& row : right_) CopyCut(row, kRowCapacity, gLanguage.Text(TXT_NotAvailable));
      auto number = [&](int row, int32_t v) { std::snprintf(right_[row], kRowCapacity, "%d", v); };
      if (r.outcomePoints != kPointsNotApplicable) number(0, r.outcomePoints);
      if (r.goalsPoints != kPointsNotApplicable) number(1, r.goalsPoints);
      if (r.timePoints != kPointsNotApplicable) number(2, r.timePoints);
      number(3, r.damagePoints);
      number(4, r.errorPoints);
      // Realism is stored as a fraction, so 0.85 is shown as 85.
      std::snprintf(right_[5], kRowCapacity, "%.0f", fe.pilot.save.realism * 100.0);
      number(6, r.score);
      errors_[0] = 0;
      size_t used = 0;
      // Limits the count to 0 to 6, the number of lines the error buffer is sized for.
      const int lines = r.errorCount < 0 ? 0 : r.errorCount > 6 ? 6 : r.errorCount;
      for (int i = 0; i < lines; ++i) {
        // Appends each error with "|" as its line break. Errors of 20 and 30 characters bring used
        // to 21 and then 52. Six full lines come to 6 * 256 = 1536, leaving one byte for the
        // terminator. Because snprintf returns the uncut length, used is held below the buffer
        // size, or the remaining size would wrap round.
        int n = std::snprintf(errors_ + used, sizeof errors_ - used, "%.255s|", r.errorTexts[i]);
        if (n > 0) used += size_t(n);
        if (used >= sizeof errors_) used = sizeof errors_ - 1;
      }
      errorText_->SetText(errors_);
      for (int i = 0; i < 7; ++i) {
        rightTexts_[i]->SetText(right_[i]);
        // Right-aligns the number and so has to follow SetText, as the width depends on the new
        // text. A number 42 pixels wide starts at 605 - 42 = 563.
        rightElements_[i]->SetX(kRightEdge - rightTexts_[i]->GetTextWidth());
      }
      replay_->SetActive(!fe.campaignRunning || fe.trainingMission ||
                         fe.pilot.save.replayOption);
    }
    keys_.Read();
    if (keys_.Pressed(StandInKeys::kEnter)) {
      fe.requestedState = StateValue(GameState::Menu);
      // The key obeys the same rule as the button: where Replay is switched off, pressing it does
      // nothing.
      fe.screenEntered = 1;
    } else if (keys_.Pressed(StandInKeys::kReplay) && replay_->IsActive()) {
      fe.requestedState = StateValue(GameState::Replay);
      fe.screenEntered = 1;
    }
  }
  UpdateChildren();
  return 1;
}
