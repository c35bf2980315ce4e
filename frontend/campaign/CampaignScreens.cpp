/*
 * Builds the campaign pages of the menu and runs them while they are shown: slot choice, new
 * pilot, running campaign, read-only settings and pilot's log. Build makes a page's actions and
 * elements and leaves its panel inactive. The actions report through the shared FrontEndState:
 * they name the panels to switch between and set screenEntered, which the next page's Update takes
 * as its cue to reset itself and then clears. The pilot travels in fe.pilot: the slot page sets
 * currentSlot, the new-pilot page fills the save block, the start action creates the save, and the
 * running and settings pages read it back.
 */
#include "frontend/campaign/CampaignScreens.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/game/GameState.h"
#include "engine/language/Language.h"
#include "engine/window/AppWindow.h"
#include "engine/window/Display.h"
#include "frontend/FrontEndState.h"
#include "frontend/MousePointer.h"
#include "frontend/campaign/PilotLogText.h"
#include "frontend/missions/HighScores.h"
#include "frontend/missions/MissionScreens.h"
#include "frontend/widgets/Painters.h"
#include "mission/crew/CrewVoice.h"
#include "platform/Clock.h"
#include "platform/Paths.h"

namespace {

// Nothing is inserted between the parts, so dir must end in its backslash. Callers take c_str() of
// the result inside the same full expression, which is as long as the temporary lives.
std::string In(const char* dir, const char* name) { return std::string(dir) + name; }

// ---------------------------------------------------------------- actions

class NewPilotAction : public Behaviour {
 public:
  // Two instances exist on the slot page: New pilot passes confirmed as false, and the Yes button
  // of the overwrite question passes true.
  NewPilotAction(FrontEndState* context, Container* show, Container* leave, bool confirmed)
      : context_(context), show_(show), leave_(leave), confirmed_(confirmed) {}
  void Act(Element&) override {
    FrontEndState& fe = *context_;
    const int slot = fe.currentSlot;
    // The range is tested before slotUsed is indexed; a slot outside it counts as not used.
    const bool used = slot >= 0 && slot < Pilot::kSlots && fe.slotUsed[slot];
    if (used && !confirmed_) {
      // A used slot only raises the question here. The pilot and the page stay as they are until
      // Yes runs the confirmed instance.
      fe.overwriteBoxShown = 1;
      return;
    }
    fe.switchFrom = leave_;
    fe.switchTo = show_;
    // The chosen slot is fixed at this point; screenEntered then makes NewPilotScreen::Update
    // empty the name and reset the switches.
    fe.pilot.BeginNew(slot);
    fe.screenEntered = 1;
    fe.overwriteBoxShown = 0;
  }

 private:
  FrontEndState* context_;
  Container* show_;
  Container* leave_;
  bool confirmed_;
};

// Loads the pilot of the slot that CampaignScreen::Update last stored in currentSlot, and changes
// the page only when that worked.
class LoadPilotAction : public Behaviour {
 public:
  LoadPilotAction(FrontEndState* context, Container* show, Container* leave)
      : context_(context), show_(show), leave_(leave) {}
  void Act(Element&) override {
    FrontEndState& fe = *context_;
    // A save refused since the scan leaves the current pilot and the page;
    // the slot then shows as free, as the scan shows a refused file.
    const int slot = fe.currentSlot;
    if (!fe.pilot.LoadSlot(slot)) {
      if (slot >= 0 && slot < Pilot::kSlots) {
        fe.slotUsed[slot] = 0;
        // Cleared together with slotUsed, so the next Update hides the slot's skull as well as the
        // Load button.
        fe.slotDead[slot] = 0;
        CopyCut(fe.slotNames[slot], sizeof fe.slotNames[slot], gLanguage.Text(TXT_EmptySlot));
      }
      return;
    }
    fe.screenEntered = 1;
    fe.switchFrom = leave_;
    fe.switchTo = show_;
  }

 private:
  FrontEndState* context_;
  Container* show_;
  Container* leave_;
};

// Asks for the name edit by setting state 2. NewPilotScreen::Update answers by filling the input
// line and going to 1, the running edit; 0 means no edit.
class EditNameAction : public Behaviour {
 public:
  explicit EditNameAction(FrontEndState* context) : context_(context) {}
  void Act(Element&) override { context_->nameEditState = 2; }

 private:
  FrontEndState* context_;
};

// Creates the save from fe.pilot, whose fields NewPilotScreen::Update rewrites on each pass while
// its page is shown, so nothing has to be collected here.
class StartCampaignAction : public Behaviour {
 public:
  StartCampaignAction(FrontEndState* context, Container* show, Container* leave)
      : context_(context), show_(show), leave_(leave) {}
  void Act(Element&) override {
    FrontEndState& fe = *context_;
    // Without its save every later save of this pilot would fail unseen.
    if (!fe.pilot.Create(fe.config.nextPilotId)) {
      Log("The new pilot's save could not be written; the campaign is not started");
      return;
    }
    // The number is used up only after a successful Create; a failed try leaves it for the next
    // one.
    fe.config.nextPilotId += 1;
    fe.switchFrom = leave_;
    fe.switchTo = show_;
    fe.screenEntered = 1;
  }

 private:
  FrontEndState* context_;
  Container* show_;
  Container* leave_;
};

// Leaves the menu through requestedState and so names no panels, unlike the actions that move
// between pages.
class NextMissionAction : public Behaviour {
 public:
  explicit NextMissionAction(FrontEndState* context) : context_(context) {}
  void Act(Element&) override {
    context_->screenEntered = 1;
    context_->requestedState = static_cast<int32_t>(GameState::Briefing);
    context_->trainingMission = 0;
  }

 private:
  FrontEndState* context_;
};

// Opens the mission list with trainingMission set. RunningCampaignScreen::Update puts the flag
// back to 0 while its own page is shown, so it does not outlast a return there.
class TrainingMissionAction : public Behaviour {
 public:
  TrainingMissionAction(Container* show, Container* leave, FrontEndState* context)
      : show_(show), leave_(leave), context_(context) {}
  void Act(Element&) override {
    context_->switchFrom = leave_;
    context_->switchTo = show_;
    context_->screenEntered = 1;
    context_->trainingMission = 1;
  }

 private:
  Container* show_;
  Container* leave_;
  FrontEndState* context_;
};

// A picture as big as the page, in the pictures' own format.
class PageSurface : public Surface {
 public:
  // Used by the log page when there is no display object but the blit painter has a target, whose
  // pixel format is passed in.
  PageSurface(PixelFormat format, int width, int height) {
    surface_ = std::make_unique<DisplaySurface>(width, height, format);
    surface_->SetColourKey(0);
    // The base is default constructed here and gets no size, so the size has to be stored by hand.
    width_ = width;
    height_ = height;
  }
};

// The x at which the percentages end. ShowPercentages subtracts the text width from it, which
// keeps the column flush right.
constexpr int kPercentRight = 349;

}  // namespace

// Filters typed into name and tells whether something was left out, so the caller can write the
// shortened name back to the input line.
bool AcceptPilotName(const char* typed, const char* glyphOrder, char* name, int capacity) {
  // A null glyph order gives length 0, and then no character is accepted. The search for the end
  // stops at 256 bytes.
  const size_t orderLength = glyphOrder ? strnlen(glyphOrder, 256) : 0;
  // The smaller of the buffer without its terminator and what the save can hold. A capacity of 0
  // gives -1, so the loop below stores nothing.
  const int limit = capacity - 1 < Pilot::kNameBytes ? capacity - 1 : Pilot::kNameBytes;
  int n = 0;
  bool dropped = false;
  for (const char* p = typed ? typed : ""; *p; ++p) {
    const char c = *p;
    // The length is tested before memchr, which must not be handed a null pointer. The bar is
    // refused even when the font has a glyph for it.
    const bool drawn = c != '|' && orderLength && std::memchr(glyphOrder, c, orderLength);
    // A full name does not end the loop: the characters that follow are passed over and reported
    // as dropped.
    if (!drawn || n >= limit) {
      dropped = true;
      continue;
    }
    name[n++] = c;
  }
  // n is at most capacity - 1 here, so the terminator fits; with capacity 0 there is no byte to
  // write it to.
  if (capacity > 0) name[n] = 0;
  return dropped;
}

// Makes an element clickable without button pictures. The element is given a raw pointer to the
// hit test, and the hit test one to its behaviour, so this struct must outlive their use.
void OwnedHitTests::Add(Element* element, Behaviour* action, FrontEndState& fe) {
  behaviours.push_back(std::make_unique<ButtonBehaviour>(nullptr, nullptr, nullptr,
                                                         fe.idleBehaviour, fe.idleBehaviour,
                                                         action, fe.idleBehaviour, fe.pointer));
  // Both lists hold unique_ptr, so the objects keep their addresses when a vector grows and the
  // pointers handed out earlier stay valid.
  hits.push_back(std::make_unique<HitTest>(fe.cursorElement, behaviours.back().get()));
  element->AddTrigger(hits.back().get());
}

// Adds up the points of the four switches. With index 1 everywhere the total is 20 + 30 + 15 + 35
// = 100, with index 0 everywhere 10 + 15 + 10 + 15 = 50.
int OptionSwitches::ShowPercentages() {
  int total = 0;
  for (int k = 0; k < RealismPoints::kOptions; ++k) {
    int i = groups[k] ? groups[k]->GetSelected() : 1;
    // A missing group, or a selection outside the two positions, counts as position 1, so the
    // table is never read out of bounds.
    if (i < 0 || i > 1) i = 1;
    const int points = RealismPoints::kPoints[k][i];
    total += points;
    std::snprintf(percent[k], sizeof percent[k], "%d%%", points);
  }
  std::snprintf(percent[4], sizeof percent[4], "%d%%", total);
  for (int k = 0; k < 5; ++k) {
    // Texts that have not been built are skipped, while the strings and the total are still worked
    // out.
    if (!percentTexts[k]) continue;
    percentTexts[k]->SetText(percent[k]);
    // The width is that of the text just set, so the move has to follow SetText.
    percentElements[k]->SetX(kPercentRight - percentTexts[k]->GetTextWidth());
  }
  return total;
}

// ---------------------------------------------------------------- options pages

void OptionsPage::BuildPhysicsPictures(const char* dir, int x) {
  FrontEndState& fe = *context_;
  // The array index is the physicsModel value: 0 shows physicsmode1 and 1 shows physicsmode2.
  physicsImages_[0] = LoadImage(In(dir, "physicsmode1.bmp").c_str());
  physicsImages_[1] = LoadImage(In(dir, "physicsmode2.bmp").c_str());
  physicsPicture_ = MakeElement(physicsImages_[0], fe.blitPainter, fe.idleBehaviour, x, 128);
}

void OptionsPage::BuildPercentTexts() {
  FrontEndState& fe = *context_;
  // Rows 0 to 3 follow the RealismPoints order and row 4 is the total. Their y values 167, 203,
  // 239 and 275 lie 3 pixels below the switches at 164, 200, 236 and 272.
  for (int k = 0; k < 5; ++k) {
    std::snprintf(switches_.percent[k], sizeof switches_.percent[k], "0%%");
    switches_.percentTexts[k] = MakeText(fe.bigBlueFont, fe.bigBlueGlyphOrder);
    switches_.percentTexts[k]->SetText(switches_.percent[k]);
    switches_.percentElements[k] = MakeElement(switches_.percentTexts[k], fe.textPainter,
                                               fe.idleBehaviour, kPercentRight, 167 + 36 * k);
  }
}

void OptionsPage::BuildSwitches(const char* dir, bool clickable) {
  FrontEndState& fe = *context_;
  // The rows stand in panel order, which differs from the RealismPoints order; option carries the
  // index for groups and positions. Each picture name is used as a format and must hold exactly
  // one %d.
  struct Row {
    int option, y;
    const char* picture;
  } rows[] = {{RealismPoints::kTimeLimit, 236, "crashespos%d_1.bmp"},
              {RealismPoints::kCrashes, 200, "crashespos%d_1.bmp"},
              {RealismPoints::kImmortal, 164, "immortalpilotpos%d_1.bmp"},
              {RealismPoints::kReplay, 272, "replayoptionpos%d_1.bmp"}};
  // Runs through the flat list for the panel and ends at 8, four rows of two positions, which is
  // the size of switchElements_.
  int at = 0;
  for (const Row& row : rows) {
    SelectionGroup* group = MakeAction<SelectionGroup>();
    switches_.groups[row.option] = group;
    for (int i = 0; i < 2; ++i) {
      char name[64];
      // File numbers start at 1: for index 0 the immortal row asks for immortalpilotpos1_1.bmp.
      std::snprintf(name, sizeof name, row.picture, i + 1);
      BitmapSurface* picture = LoadImage(In(dir, name).c_str());
      Element* e = MakeElement(picture, fe.blitPainter, fe.idleBehaviour, 214 + 36 * i, row.y);
      // Without a hit test the group can be changed from code only, which is how the settings page
      // stays read only.
      if (clickable) hits_.Add(e, group, fe);
      // The element starts empty. Its picture is handed to the group instead, paired with null as
      // the other image.
      e->SetImage(nullptr);
      group->Add(e, picture, nullptr);
      switches_.positions[row.option][i] = e;
      switchElements_[at++] = e;
    }
  }
}

// ---------------------------------------------------------------- campaign

int CampaignScreen::Build() {
  FrontEndState& fe = *context_;
  // Set before the children are added, because RunningCampaignScreen::Build reads it to find the
  // page its Exit button goes to.
  fe.campaignScreen = this;
  auto newPilot = std::make_unique<NewPilotScreen>();
  newPilot_ = newPilot.get();
  AddChild(std::move(newPilot));
  auto scores = std::make_unique<HighScoreScreen>();
  scores_ = scores.get();
  AddChild(std::move(scores));

  // RunningCampaignScreen::Build sets this pointer, and that page is a child of the new-pilot
  // page, so it can be read only after the children were added above.
  Container* running = fe.runningCampaignScreen ? &fe.runningCampaignScreen->Panel() : nullptr;
  Behaviour* back = MakeAction<GoToScreenAction>(parentPanel_, &panel_, context_);
  Behaviour* load = MakeAction<LoadPilotAction>(context_, running, &panel_);
  Behaviour* highScore = MakeAction<GoToScreenAction>(&scores_->Panel(), &panel_, context_);
  Behaviour* newOne = MakeAction<NewPilotAction>(context_, &newPilot_->Panel(), &panel_, false);
  slots_ = MakeAction<SelectionGroup>();
  // The same action as New pilot but confirmed, so it skips the question; No merely lowers the
  // box.
  Behaviour* yes = MakeAction<NewPilotAction>(context_, &newPilot_->Panel(), &panel_, true);
  Behaviour* no = MakeAction<SetIntAction>(&fe.overwriteBoxShown, 0);

  const char* dir = "FRONTEND\\campaign\\";
  Element* background = MakeElement(LoadImage(In(dir, "background.bmp").c_str()),
                                    fe.blitPainter, fe.idleBehaviour, 28, 92);
  // Headline positions come from the language data as x and y pairs, and each page uses a pair of
  // its own.
  Element* headline =
      MakeElement(LoadImage(In(dir, "headline.bmp").c_str()), fe.keyedPainter, fe.idleBehaviour,
                  gLanguage.HeadlinePos(12), gLanguage.HeadlinePos(13));
  buttons_[0] = MakeButton(In(dir, "newpilot_0.bmp").c_str(), In(dir, "newpilot_1.bmp").c_str(),
                           28, 92, newOne);
  // Kept twice: in buttons_ to be disabled with the others under the question box, and in load_ to
  // be hidden for a free slot.
  buttons_[1] = load_ = MakeButton(In(dir, "loadpilot_0.bmp").c_str(),
                                   In(dir, "loadpilot_1.bmp").c_str(), 28, 128, load);
  buttons_[2] = MakeButton(In(dir, "pilothiscore_0.bmp").c_str(),
                           In(dir, "pilothiscore_1.bmp").c_str(), 28, 164, highScore);
  buttons_[3] =
      MakeButton(In(dir, "back_0.bmp").c_str(), In(dir, "back_1.bmp").c_str(), 28, 200, back);
  for (int i = 0; i < 8; ++i) {
    const int n = i + 1, y = 92 + 36 * i;
    char name[64];
    // Index 0 is the plain skull and index 1 the one for the selected slot.
    for (int lit = 0; lit < 2; ++lit) {
      std::snprintf(name, sizeof name, "%sskull_%d_%d.bmp", dir, n, lit);
      skullImages_[i][lit] = LoadImage(name);
    }
    skulls_[i] = MakeElement(skullImages_[i][0], fe.blitPainter, fe.idleBehaviour, 466, y);
    std::snprintf(name, sizeof name, "%sslot_%d.bmp", dir, n);
    BitmapSurface* bar = LoadImage(name);
    slotElements_[i] = MakeElement(bar, fe.blitPainter, fe.idleBehaviour, 214, y);
    // The selection group itself is the action, so a press on a bar goes straight to the group,
    // and Update reads the result with GetSelected.
    hits_.Add(slotElements_[i], slots_, fe);
    slotElements_[i]->SetImage(nullptr);
    slots_->Add(slotElements_[i], bar, nullptr);
    // Text 0 is the only orange one: it belongs to the selected slot, wherever that is, and the
    // seven blue ones share the other rows.
    texts_[i] = i == 0 ? MakeText(fe.bigOrangeFont, fe.bigOrangeGlyphOrder)
                       : MakeText(fe.bigBlueFont, fe.bigBlueGlyphOrder);
    texts_[i]->SetText(fe.slotNames[i]);
    textElements_[i] = MakeElement(texts_[i], fe.textPainter, fe.idleBehaviour, 220, y + 4);
  }
  box_ = MakeElement(LoadImage("FRONTEND\\SharedFiles\\newpilotbox.bmp"), fe.blitPainter,
                     fe.idleBehaviour, 179, 173);
  yes_ = MakeButton("FRONTEND\\sharedfiles\\boxyes_0.bmp", "FRONTEND\\sharedfiles\\boxyes_1.bmp",
                    223, 237, yes);
  no_ = MakeButton("FRONTEND\\sharedfiles\\boxno_0.bmp", "FRONTEND\\sharedfiles\\boxno_1.bmp", 333,
                   237, no);

  // Order matters: the backdrop goes in first, the question box after the slots it lies over, and
  // the cursor last.
  panel_.Add(fe.backdropElement);
  panel_.Add(background);
  panel_.Add(headline);
  for (Element* e : {buttons_[3], buttons_[1], buttons_[2], buttons_[0]}) panel_.Add(e);
  for (Element* e : slotElements_) panel_.Add(e);
  for (Element* e : textElements_) panel_.Add(e);
  for (Element* e : skulls_) panel_.Add(e);
  for (Element* e : {box_, yes_, no_}) panel_.Add(e);
  panel_.Add(fe.cursorElement);
  panel_.SetActive(false);
  if (fe.rootPanel) fe.rootPanel->Add(&panel_);
  // Must follow the loop that adds the slots to the group.
  slots_->Select(0);
  return 1;
}

int CampaignScreen::Update() {
  FrontEndState& fe = *context_;
  if (panel_.IsActive()) {
    if (fe.screenEntered) {
      // The scan comes first, as the names, skulls and used flags read below are its results.
      fe.ScanSaveSlots();
      fe.screenEntered = 0;
      // A mission that ended is forgotten once this page is entered, so loading a pilot afterwards
      // does not trigger the crew's line about it.
      fe.missionEnded = 0;
    }
    // A missing or out-of-range selection falls back to slot 0, which keeps the array reads below
    // in bounds.
    int s = slots_->GetSelected();
    if (s < 0 || s >= Pilot::kSlots) s = 0;
    for (int i = 0; i < Pilot::kSlots; ++i) {
      const bool dead = fe.slotDead[i] != 0;
      skulls_[i]->SetActive(dead);
      if (dead) skulls_[i]->SetImage(skullImages_[i][i == s ? 1 : 0]);
    }
    // Text 0 moves to the selected row and the others close up around it. With s = 2 it goes to y
    // 168, texts 1 and 2 take rows 0 and 1, and texts 3 to 7 keep their own rows.
    texts_[0]->SetText(fe.slotNames[s]);
    textElements_[0]->SetY(96 + 36 * s);
    for (int k = 1; k < Pilot::kSlots; ++k) {
      const int row = k > s ? k : k - 1;
      texts_[k]->SetText(fe.slotNames[row]);
      textElements_[k]->SetY(96 + 36 * row);
    }
    load_->SetActive(fe.slotUsed[s] != 0);
    // The new and load actions take their slot from here.
    fe.currentSlot = s;
    const bool box = fe.overwriteBoxShown != 0;
    for (Element* e : {box_, yes_, no_}) e->SetActive(box);
    // While the question is open, buttons and slots are disabled, so the slot cannot be changed by
    // a click before Yes or No answers for it.
    for (Element* e : buttons_) e->SetEnabled(!box);
    for (Element* e : slotElements_) e->SetEnabled(!box);
  }
  // Called for a hidden page too, because the child pages have panels of their own and check those
  // themselves.
  UpdateChildren();
  return 1;
}

// ---------------------------------------------------------------- new pilot

int NewPilotScreen::Build() {
  FrontEndState& fe = *context_;
  // Added before the actions are made, since Start campaign needs the address of this page's
  // panel.
  auto running = std::make_unique<RunningCampaignScreen>();
  running_ = running.get();
  AddChild(std::move(running));

  const char* dir = "FRONTEND\\NewPilot\\";
  Behaviour* back = MakeAction<GoToScreenAction>(parentPanel_, &panel_, context_);
  Behaviour* start = MakeAction<StartCampaignAction>(context_, &running_->Panel(), &panel_);
  Behaviour* edit = MakeAction<EditNameAction>(context_);

  Element* background = MakeElement(LoadImage(In(dir, "background.bmp").c_str()),
                                    fe.blitPainter, fe.idleBehaviour, 28, 92);
  Element* headline =
      MakeElement(LoadImage(In(dir, "headline.bmp").c_str()), fe.keyedPainter, fe.idleBehaviour,
                  gLanguage.HeadlinePos(14), gLanguage.HeadlinePos(15));
  // Has to come before the two arrow actions, which are passed the picture element's pointer by
  // value.
  BuildPhysicsPictures(dir, 250);
  Behaviour* down =
      MakeAction<ToggleArrowAction>(physicsPicture_, physicsImages_, +1, context_, &physics_);
  Behaviour* up =
      MakeAction<ToggleArrowAction>(physicsPicture_, physicsImages_, -1, context_, &physics_);
  nameText_ = MakeText(fe.bigBlueFont, fe.bigBlueGlyphOrder);
  nameText_->SetText(shown_);
  Element* nameElement = MakeElement(nameText_, fe.textPainter, fe.idleBehaviour, 220, 95);
  BuildPercentTexts();
  BuildSwitches(dir, true);
  // A surface without a picture, stretched by SetRect below to 248 by 32 pixels so that the whole
  // name field takes the click that starts the edit.
  Element* nameArea = MakeElement(fe.emptySurface, fe.blitPainter, fe.idleBehaviour, 215, 93);
  hits_.Add(nameArea, edit, fe);
  nameArea->SetRect(0, 0, 248, 32);
  Element* backButton =
      MakeButton(In(dir, "back_0.bmp").c_str(), In(dir, "back_1.bmp").c_str(), 28, 420, back);
  Element* startButton = MakeButton(In(dir, "startcampaign_0.bmp").c_str(),
                                    In(dir, "startcampaign_1.bmp").c_str(), 214, 420, start);
  Element* upButton = MakeButton(In(dir, "physicsarrowup_0.bmp").c_str(),
                                 In(dir, "physicsarrowup_1.bmp").c_str(), 214, 128, up);
  Element* downButton = MakeButton(In(dir, "physicsarrowdown_0.bmp").c_str(),
                                   In(dir, "physicsarrowdown_1.bmp").c_str(), 214, 146, down);

  panel_.Add(fe.backdropElement);
  for (Element* e : {background, headline, backButton, startButton, downButton, upButton,
                     physicsPicture_, nameElement, nameArea})
    panel_.Add(e);
  for (Element* e : switches_.percentElements) panel_.Add(e);
  for (Element* e : switchElements_) panel_.Add(e);
  panel_.Add(fe.cursorElement);
  panel_.SetActive(false);
  if (fe.rootPanel) fe.rootPanel->Add(&panel_);
  // Gives the groups a valid selection before the first Update; position 1 is the one worth more
  // points in all four rows.
  for (SelectionGroup* g : switches_.groups) g->Select(1);
  physicsPicture_->SetImage(physicsImages_[0]);
  physics_ = 0;
  return 1;
}

int NewPilotScreen::Update() {
  FrontEndState& fe = *context_;
  if (panel_.IsActive()) {
    if (fe.screenEntered) {
      // A new visit starts from an empty name, full realism and physics mode 1, whatever an
      // earlier visit left behind.
      name_[0] = 0;
      for (SelectionGroup* g : switches_.groups) g->Select(1);
      // Picture and number are set together, as the page would otherwise show one mode and save
      // the other.
      physicsPicture_->SetImage(physicsImages_[1]);
      physics_ = 1;
      fe.screenEntered = 0;
    }
    const int total = switches_.ShowPercentages();

    // Read before the code below can end the edit, so the pointer stays hidden for the update in
    // which the name is finished and returns with the next one.
    const bool wasEditing = fe.nameEditState != 0;
    // The request is answered once: the input line starts with the present name, and an older
    // finished mark is cleared so it cannot end the new edit at once.
    if (fe.nameEditState == 2) {
      fe.nameEditState = 1;
      SetInputText(name_);
      SetInputDone(false);
    }
    if (fe.nameEditState != 0) {
      // Only what the font can draw, no line break, and what the save holds.
      if (AcceptPilotName(GetInputText(), fe.bigBlueGlyphOrder, name_, sizeof name_))
        SetInputText(name_);
      // Tested after the filter has run, so what was typed just before the end still reaches the
      // name.
      if (IsInputDone()) fe.nameEditState = 0;
      nameText_->SetText(name_);
      size_t n = std::strlen(name_);
      // Bytes are cut from the end until the name fits 228 pixels. Each cut also goes back to the
      // input line, or the next update would read the long name again. An empty name ends the
      // loop.
      while (n > 0 && nameText_->GetTextWidth() > kNameWidth) {
        name_[--n] = 0;
        SetInputText(name_);
        nameText_->SetText(name_);
      }
    }
    // The cursor mark goes into this copy only, so it never becomes part of the name that is
    // saved.
    std::snprintf(shown_, sizeof shown_, "%s", name_);
    double whole;
    // The fraction of the time makes the mark blink: at 12.7 it is shown, at 12.3 it is not.
    if (fe.nameEditState != 0 && std::modf(fe.time, &whole) > 0.5)
      std::snprintf(shown_, sizeof shown_, "%s_", name_);
    nameText_->SetText(shown_);
    if (fe.cursorElement) fe.cursorElement->SetActive(!wasEditing);

    // Written on each update rather than at Start campaign, so the save block already matches the
    // page when that button is pressed.
    PilotSaveBlock& b = fe.pilot.save;
    // The sense of the index differs: immortal and replay are on at position 0, crashes and the
    // time limit at position 1. Position 1 is thus the harder choice in each case.
    b.immortal = switches_.groups[RealismPoints::kImmortal]->GetSelected() == 0;
    b.crashes = switches_.groups[RealismPoints::kCrashes]->GetSelected() == 1;
    b.timeLimit = switches_.groups[RealismPoints::kTimeLimit]->GetSelected() == 1;
    b.replayOption = switches_.groups[RealismPoints::kReplay]->GetSelected() == 0;
    b.physicsModel = physics_;
    CopyCut(b.name, sizeof b.name, name_);
    // Percent to fraction: with immortal on and the rest at position 1 the total is 10 + 30 + 15 +
    // 35 = 90, stored as 0.9.
    b.realism = float(total * 0.01);
  }
  UpdateChildren();
  return 1;
}

// ---------------------------------------------------------------- running campaign

int RunningCampaignScreen::Build() {
  FrontEndState& fe = *context_;
  // CampaignScreen::Build picks this up for its Load button after adding its children.
  fe.runningCampaignScreen = this;
  auto log = std::make_unique<PilotsLogScreen>();
  log_ = log.get();
  AddChild(std::move(log));
  auto settings = std::make_unique<PilotSettingsScreen>();
  settings_ = settings.get();
  AddChild(std::move(settings));

  // Both pages come from the shared state because they are not children of this one. The mission
  // list has to be registered before this Build for Training to lead there.
  Container* campaign = fe.campaignScreen ? &fe.campaignScreen->Panel() : nullptr;
  Container* list = fe.missionListScreen ? &fe.missionListScreen->Panel() : nullptr;
  Behaviour* exit = MakeAction<GoToScreenAction>(campaign, &panel_, context_);
  Behaviour* next = MakeAction<NextMissionAction>(context_);
  Behaviour* toLog = MakeAction<GoToScreenAction>(&log_->Panel(), &panel_, context_);
  Behaviour* training = MakeAction<TrainingMissionAction>(list, &panel_, context_);
  Behaviour* toSettings = MakeAction<GoToScreenAction>(&settings_->Panel(), &panel_, context_);

  const char* dir = "FRONTEND\\RunningCampaign\\";
  Element* background = MakeElement(LoadImage(In(dir, "background.bmp").c_str()),
                                    fe.blitPainter, fe.idleBehaviour, 28, 92);
  Element* headline =
      MakeElement(LoadImage(In(dir, "headline.bmp").c_str()), fe.keyedPainter, fe.idleBehaviour,
                  gLanguage.HeadlinePos(16), gLanguage.HeadlinePos(17));
  Element* exitButton = MakeButton(In(dir, "exitcampaign_0.bmp").c_str(),
                                   In(dir, "exitcampaign_1.bmp").c_str(), 223, 420, exit);
  next_ = MakeButton(In(dir, "nextmission_0.bmp").c_str(), In(dir, "nextmission_1.bmp").c_str(),
                     418, 420, next);
  Element* logButton = MakeButton(In(dir, "pilotslog_0.bmp").c_str(),
                                  In(dir, "pilotslog_1.bmp").c_str(), 28, 308, toLog);
  training_ = MakeButton(In(dir, "trainingmission_0.bmp").c_str(),
                         In(dir, "trainingmission_1.bmp").c_str(), 28, 420, training);
  Element* settingsButton = MakeButton(In(dir, "pilotssettings_0.bmp").c_str(),
                                       In(dir, "pilotssettings_1.bmp").c_str(), 28, 344, toSettings);
  skull_ = MakeElement(LoadImage(In(dir, "skull.bmp").c_str()), fe.blitPainter, fe.idleBehaviour,
                       578, 92);
  Element* rowElements[6];
  for (int r = 0; r < 6; ++r) {
    TextSurface* t = MakeText(fe.bigBlueFont, fe.bigBlueGlyphOrder);
    // The buffer is handed over once, here. Update rewrites rows_ in place and does not call
    // SetText again.
    t->SetText(rows_[r]);
    rowElements[r] = MakeElement(t, fe.textPainter, fe.idleBehaviour, 230, 95 + 36 * r);
  }
  panel_.Add(fe.backdropElement);
  for (Element* e :
       {background, headline, exitButton, next_, logButton, training_, settingsButton, skull_})
    panel_.Add(e);
  for (Element* e : rowElements) panel_.Add(e);
  panel_.Add(fe.cursorElement);
  panel_.SetActive(false);
  if (fe.rootPanel) fe.rootPanel->Add(&panel_);
  return 1;
}

int RunningCampaignScreen::Update() {
  FrontEndState& fe = *context_;
  if (panel_.IsActive()) {
    if (fe.screenEntered) {
      // The flag is tested and cleared inside the entry step, so the line is spoken once for a
      // mission and not when coming back from the log or the settings.
      if (fe.missionEnded) CrewVoice::SayMissionRecorded();
      fe.missionEnded = 0;
      // Saved on each entry to the page, which covers both a finished mission and a pilot just
      // loaded or created.
      fe.pilot.Save();
      fe.screenEntered = 0;
    }
    fe.trainingMission = 0;
    const PilotSaveBlock& b = fe.pilot.save;
    // Status 2 is the one that may fly on; with another value both mission buttons give way to the
    // skull.
    const bool active = b.status == 2;
    next_->SetActive(active);
    training_->SetActive(active);
    skull_->SetActive(!active);
    fe.campaignRunning = 1;
    fe.currentMenuPanel = &panel_;

    // Names, titles and language texts are longer than a row: cut at 39.
    CopyCut(rows_[0], kRowCapacity, b.name);
    CopyCut(rows_[1], kRowCapacity, fe.pilot.rank.title);
    std::snprintf(rows_[2], kRowCapacity, "%d %s %d %s", b.successfulMissions,
                  gLanguage.Text(TXT_SuccesfullOutOf), b.missionsFlown, gLanguage.Text(TXT_Flown));
    std::snprintf(rows_[3], kRowCapacity, "%d %s %d", b.resultSum[0], gLanguage.Text(TXT_OutOf),
                  b.resultSum[1]);
    double t = double(b.flightTime);
    // Converting an infinite, NaN or out-of-range double to int is undefined, so a damaged flight
    // time reads as 0.
    if (!std::isfinite(t) || t < 0) t = 0;
    // Below an hour the row shows minutes and seconds: 754 gives int(12.57) = 12 minutes and 754 -
    // 720 = 34 seconds.
    if (t < 3600) {
      const int minutes = int(t * (1.0 / 60.0));
      std::snprintf(rows_[4], kRowCapacity, "%d %s %d %s", minutes, gLanguage.Text(TXT_MinutesAnd),
                    int(t - 60.0 * minutes), gLanguage.Text(TXT_Seconds));
    } else {
      // The cap keeps the conversions to int in range; 2e9 seconds is about 555555 hours.
      if (t > 2e9) t = 2e9;
      // From an hour on, seconds are left out: 5000 gives 1 hour and int(83.3 - 60) = 23 minutes.
      const int hours = int(t * (1.0 / 3600.0));
      std::snprintf(rows_[4], kRowCapacity, "%d %s %d %s", hours, gLanguage.Text(TXT_HoursAnd),
                    int(t * (1.0 / 60.0) - 60.0 * hours), gLanguage.Text(TXT_Minutes));
    }
    std::snprintf(rows_[5], kRowCapacity, "%d", b.totalScore);
  }
  UpdateChildren();
  return 1;
}

// ---------------------------------------------------------------- pilot settings

int PilotSettingsScreen::Build() {
  FrontEndState& fe = *context_;
  const char* dir = "FRONTEND\\PilotSettings\\";
  Behaviour* back = MakeAction<GoToScreenAction>(parentPanel_, &panel_, context_);
  Element* background = MakeElement(LoadImage(In(dir, "background.bmp").c_str()),
                                    fe.blitPainter, fe.idleBehaviour, 28, 92);
  Element* headline =
      MakeElement(LoadImage(In(dir, "headline.bmp").c_str()), fe.keyedPainter, fe.idleBehaviour,
                  gLanguage.HeadlinePos(20), gLanguage.HeadlinePos(21));
  Element* backButton =
      MakeButton(In(dir, "back_0.bmp").c_str(), In(dir, "back_1.bmp").c_str(), 28, 420, back);
  BuildPhysicsPictures(dir, 214);
  TextSurface* nameText = MakeText(fe.bigBlueFont, fe.bigBlueGlyphOrder);
  nameText->SetText(name_);
  Element* nameElement = MakeElement(nameText, fe.textPainter, fe.idleBehaviour, 220, 95);
  BuildPercentTexts();
  // Not clickable: the switches show the save's values and take no presses.
  BuildSwitches(dir, false);

  panel_.Add(fe.backdropElement);
  for (Element* e : {background, headline, backButton, physicsPicture_, nameElement})
    panel_.Add(e);
  for (Element* e : switches_.percentElements) panel_.Add(e);
  for (Element* e : switchElements_) panel_.Add(e);
  panel_.Add(fe.cursorElement);
  panel_.SetActive(false);
  if (fe.rootPanel) fe.rootPanel->Add(&panel_);
  for (SelectionGroup* g : switches_.groups) g->Select(1);
  physicsPicture_->SetImage(physicsImages_[0]);
  nameText_ = nameText;
  return 1;
}

int PilotSettingsScreen::Update() {
  FrontEndState& fe = *context_;
  switches_.ShowPercentages();
  if (panel_.IsActive()) {
    if (fe.screenEntered) fe.screenEntered = 0;
    const PilotSaveBlock& b = fe.pilot.save;
    // The reverse of the mapping in NewPilotScreen::Update: time limit and crashes use position 1
    // for on, replay and immortal position 0. Change both places together.
    switches_.groups[RealismPoints::kTimeLimit]->Select(b.timeLimit ? 1 : 0);
    switches_.groups[RealismPoints::kCrashes]->Select(b.crashes ? 1 : 0);
    switches_.groups[RealismPoints::kReplay]->Select(b.replayOption ? 0 : 1);
    switches_.groups[RealismPoints::kImmortal]->Select(b.immortal ? 0 : 1);
    // A damaged save's mode reads as realistic when it is not 0.
    physicsPicture_->SetImage(physicsImages_[b.physicsModel != 0 ? 1 : 0]);
    CopyCut(name_, sizeof name_, b.name);
    nameText_->SetText(name_);
  }
  return 1;
}

// ---------------------------------------------------------------- pilots' log

int PilotsLogScreen::Build() {
  FrontEndState& fe = *context_;
  const char* dir = "FRONTEND\\PilotsLog\\";
  Behaviour* back = MakeAction<GoToScreenAction>(parentPanel_, &panel_, context_);
  // A press on an arrow only sets its flag. Update scrolls while the flag stands and clears it
  // when the mouse button is up.
  Behaviour* up = MakeAction<SetIntAction>(&scrollUp_, 1);
  Behaviour* down = MakeAction<SetIntAction>(&scrollDown_, 1);
  Element* background = MakeElement(LoadImage(In(dir, "background.bmp").c_str()),
                                    fe.blitPainter, fe.idleBehaviour, 28, 92);
  Element* headline =
      MakeElement(LoadImage(In(dir, "headline.bmp").c_str()), fe.keyedPainter, fe.idleBehaviour,
                  gLanguage.HeadlinePos(18), gLanguage.HeadlinePos(19));
  Element* backButton = MakeButton(In(dir, "back_0.bmp").c_str(),
                                   "FRONTEND\\pilotslog\\back_1.bmp", 28, 420, back);
  Element* upButton = MakeButton(In(dir, "arrowup_0.bmp").c_str(),
                                 In(dir, "arrowup_1.bmp").c_str(), 28, 92, up);
  Element* downButton = MakeButton(In(dir, "arrowdown_0.bmp").c_str(),
                                   In(dir, "arrowdown_1.bmp").c_str(), 28, 402, down);
  DisplaySurface* target = fe.blitPainter ? fe.blitPainter->target : nullptr;
  // The page needs a surface of its own to draw the text on. Without a display object it copies
  // the format of the blit painter's target; with neither, the plain Surface is used.
  if (fe.display || !target)
    page_ = std::make_unique<Surface>(fe.display, kPageWidth, kPageHeight);
  else
    page_ = std::make_unique<PageSurface>(target->Format(), kPageWidth, kPageHeight);
  page_->SetWholeClipRect();
  Element* pageElement = MakeElement(page_.get(), fe.keyedPainter, fe.idleBehaviour, 65, 93);
  BitmapSurface* white = LoadImage("FRONTEND\\SharedFiles\\white.bmp");
  knob_ = MakeElement(white, fe.blendPainterB, fe.idleBehaviour, 29, 111);

  text_ = MakeText(fe.smallFont, fe.smallGlyphOrder);
  text_->SetText("");
  // Text goes through two painters: the text painter draws glyphs by way of this one, which writes
  // to the page and not to the screen.
  pagePainter_ = std::make_unique<KeyedBlitPainter>(page_->GetDDSurface());
  pageTextPainter_ = std::make_unique<TextPainter>(pagePainter_.get());
  // This element is not added to the panel. DrawPage draws it into the page, and the panel shows
  // the page as one picture.
  textElement_ = std::make_unique<Element>(text_, pageTextPainter_.get(), fe.idleBehaviour);
  // Taken from the picture, so the knob's travel in Update follows its size.
  knobHeight_ = white->GetHeight();

  panel_.Add(fe.backdropElement);
  for (Element* e : {background, headline, backButton, upButton, downButton, pageElement, knob_})
    panel_.Add(e);
  panel_.Add(fe.cursorElement);
  panel_.SetActive(false);
  if (fe.rootPanel) fe.rootPanel->Add(&panel_);
  return 1;
}

void PilotsLogScreen::DrawPage() {
  page_->Clear(context_->display);
  // The menu origin shifts drawing for the screen, but the page counts from its own corner. It is
  // set to 0 for this one draw and must be restored, as the other menu elements share it.
  const int ox = gMenuOriginX, oy = gMenuOriginY;
  gMenuOriginX = gMenuOriginY = 0;
  textElement_->Draw();
  gMenuOriginX = ox;
  gMenuOriginY = oy;
}

int PilotsLogScreen::Update() {
  FrontEndState& fe = *context_;
  if (!panel_.IsActive()) return 1;
  // The system's millisecond clock, unless SetTickSource gave another.
  uint32_t (*ticks)() = ticks_ ? ticks_ : GetTickCount;
  if (fe.screenEntered) {
    fe.screenEntered = 0;
    // Restarted on entry, so the time spent away from the page is not counted as scrolling time.
    tickStamp_ = ticks();
    std::string bytes;
    // The path is tested first, so a pilot without a save file causes no read.
    if (fe.pilot.savePath[0] && ReadWholeFile(fe.pilot.LogPath(), bytes))
      logText_ = LogPageText(std::move(bytes));
    else
      logText_ = "FUICKKKCKCK";
    // Every visit starts at the top, so page, knob and position agree.
    scroll_ = 0.0;
    // Matches the DrawPage call below, which draws the top of the log; the next redraw waits until
    // the position changes by a whole pixel.
    lastDrawn_ = 0;
    firstLine_ = 0;
    scrollUp_ = scrollDown_ = 0;
    textElement_->SetY(0);
    text_->SetText(logText_.c_str());
    DrawPage();
    lineCount_ = CountTextLines(logText_.c_str());
  }
  const int h = text_->GetHeight();
  // The furthest scroll position in pixels. 40 lines of 12 pixels give 480 - 324 = 156; a log
  // shorter than the page gives a negative value.
  const double end = double(lineCount_) * h - kPageHeight;
  const MousePointer* p = fe.pointer;
  const bool held = p && p->IsLeftButtonDown();
  // Letting go of the mouse button stops the arrows, wherever the pointer is by then.
  if (!held) scrollUp_ = scrollDown_ = 0;
  if (p && (held || p->WasLeftPressed())) {
    const int x = p->GetX(), y = p->GetY();
    // A press on the track jumps there: y 119 is the top of the log and y 391 its end. The 8
    // pixels beyond on either side fall outside the range and are clamped below.
    if (x >= 29 && x < 61 && y >= 111 && y <= 399) scroll_ = (y - 111 - 8) * (1.0 / 272) * end;
  }
  const uint32_t now = ticks();
  // The unsigned difference stays right when the tick counter wraps round to 0. At 0.15 pixels a
  // millisecond, 20 ms move the page 3 pixels.
  const double d = double(uint32_t(now - tickStamp_)) * 0.15;
  tickStamp_ = now;
  if (scrollDown_) scroll_ += d;
  if (scrollUp_) scroll_ -= d;
  if (scroll_ < 0) scroll_ = 0;
  if (scroll_ > end) scroll_ = end;
  // Needed a second time for a short log: with end at -24 the line above sets -24, and this one
  // brings it back to 0.
  if (scroll_ < 0) scroll_ = 0;

  const int s = int(scroll_);
  // Redraws only when the whole-pixel position changed; the height test also guards the division
  // below.
  if (s != lastDrawn_ && h > 0) {
    firstLine_ = s / h;
    // The text starts at the first line in view, shifted up by the part already scrolled past.
    // With h = 12 and s = 30 the first line is 2 and y is 24 - 30 = -6.
    textElement_->SetY(firstLine_ * h - s);
    text_->SetText(GetTextLine(logText_.c_str(), firstLine_));
    DrawPage();
    lastDrawn_ = s;
  }
  int knobY = 111;
  // A log that fits the page has no range to divide by, so its knob stays at the top. Otherwise
  // the knob travels 288 less its own height, and its lower edge reaches 399 at the end.
  if (end > 0) knobY = int(scroll_ / end * (288 - knobHeight_)) + 111;
  knob_->SetY(knobY);
  return 1;
}
