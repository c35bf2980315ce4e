#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontend/screens/Screen.h"
#include "frontend/widgets/SelectionGroup.h"

class HighScoreScreen;
class NewPilotScreen;
class RunningCampaignScreen;
class PilotsLogScreen;
class PilotSettingsScreen;

// Realism percent of the four options by switch index (0: position 1).
struct RealismPoints {
  enum { kImmortal, kCrashes, kTimeLimit, kReplay, kOptions };
  static constexpr int kPoints[kOptions][2] = {{10, 20}, {15, 30}, {10, 15}, {15, 35}};
};

// The four switches of the new-pilot and pilot-settings pages with their
// percentages (immortal, crashes, time limit, replay, total).
struct OptionSwitches {
  SelectionGroup* groups[RealismPoints::kOptions] = {};
  Element* positions[RealismPoints::kOptions][2] = {};
  char percent[5][10] = {};
  TextSurface* percentTexts[5] = {};
  Element* percentElements[5] = {};
  // Writes the four points and their total and ends each text at x 349;
  // returns the total.
  int ShowPercentages();
};

// Invisible buttons keep their behaviour and hit test here: the Screen base
// keeps its own lists private.
struct OwnedHitTests {
  std::vector<std::unique_ptr<ButtonBehaviour>> behaviours;
  std::vector<std::unique_ptr<HitTest>> hits;
  // A hit test on the element whose press runs the action.
  void Add(Element* element, Behaviour* action, FrontEndState& fe);
};

// What the new-pilot and pilot-settings pages share: the background, the
// headline, Back, the physics picture, the name text and the switches.
class OptionsPage : public Screen {
 protected:
  // dir: the page's folder with its trailing backslash; clickable: the
  // switch positions take clicks.
  void BuildSwitches(const char* dir, bool clickable);
  void BuildPercentTexts();
  void BuildPhysicsPictures(const char* dir, int x);

  OptionSwitches switches_;
  OwnedHitTests hits_;
  Element* switchElements_[8] = {};  // panel order: time limit, crashes, immortal, replay
  Element* physicsPicture_ = nullptr;
  Surface* physicsImages_[2] = {};
};

// The door to the campaign: eight save slots with their pilots' names and
// skulls, New pilot (with the overwrite question on a used slot), Load
// pilot, the high scores and Back.
class CampaignScreen : public Screen {
 public:
  int Build() override;
  int Update() override;

  NewPilotScreen* NewPilot() const { return newPilot_; }
  HighScoreScreen* Scores() const { return scores_; }
  SelectionGroup& Slots() { return *slots_; }
  Element* Skull(int i) const { return skulls_[i]; }
  Surface* SkullImage(int i, int lit) const { return skullImages_[i][lit]; }
  TextSurface* SlotText(int k) const { return texts_[k]; }
  Element* SlotTextElement(int k) const { return textElements_[k]; }
  Element* LoadButton() const { return load_; }
  Element* Box() const { return box_; }

 private:
  NewPilotScreen* newPilot_ = nullptr;
  HighScoreScreen* scores_ = nullptr;
  SelectionGroup* slots_ = nullptr;
  Element* buttons_[4] = {};  // New pilot, Load pilot, high score, Back
  Element* load_ = nullptr;
  Element* slotElements_[8] = {};
  Element* skulls_[8] = {};
  Surface* skullImages_[8][2] = {};
  TextSurface* texts_[8] = {};
  Element* textElements_[8] = {};
  Element* box_ = nullptr;
  Element* yes_ = nullptr;
  Element* no_ = nullptr;
  OwnedHitTests hits_;
};

// A new pilot: the typed name, the physics mode and the four options with
// their realism; Start campaign creates the save and opens the running
// campaign.
class NewPilotScreen : public OptionsPage {
 public:
  // The name a pilot may have: glyphs the font has, no "|", 49 bytes.
  static constexpr int kNameCapacity = 52;
  static constexpr int kNameWidth = 228;

  int Build() override;
  int Update() override;

  RunningCampaignScreen* Running() const { return running_; }
  const char* Name() const { return name_; }
  int32_t Physics() const { return physics_; }
  OptionSwitches& Switches() { return switches_; }
  TextSurface* NameText() const { return nameText_; }
  Element* PhysicsPicture() const { return physicsPicture_; }
  Surface* PhysicsImage(int i) const { return physicsImages_[i]; }

 private:
  RunningCampaignScreen* running_ = nullptr;
  char name_[kNameCapacity] = {};
  char shown_[kNameCapacity + 1] = {};  // the name and the blinking cursor
  int32_t physics_ = 0;
  TextSurface* nameText_ = nullptr;
};

// Keeps of a typed line the characters the font draws, without "|", at
// most 49 bytes; returns true when it dropped something.
bool AcceptPilotName(const char* typed, const char* glyphOrder, char* name, int capacity);

// The loaded pilot's page: name, rank, missions, objectives, flight time
// and score; Next mission and Training mission for an active pilot, the
// skull for the others; the log and settings pages, Exit campaign.
class RunningCampaignScreen : public Screen {
 public:
  static constexpr int kRowCapacity = 40;

  int Build() override;
  int Update() override;

  const char* Row(int r) const { return rows_[r]; }
  Element* NextMission() const { return next_; }
  Element* Training() const { return training_; }
  Element* Skull() const { return skull_; }
  PilotsLogScreen* Log() const { return log_; }
  PilotSettingsScreen* Settings() const { return settings_; }

 private:
  char rows_[6][kRowCapacity] = {};
  Element* next_ = nullptr;
  Element* training_ = nullptr;
  Element* skull_ = nullptr;
  PilotsLogScreen* log_ = nullptr;
  PilotSettingsScreen* settings_ = nullptr;
};

// The options the pilot was made with, read only.
class PilotSettingsScreen : public OptionsPage {
 public:
  int Build() override;
  int Update() override;

  OptionSwitches& Switches() { return switches_; }
  Element* PhysicsPicture() const { return physicsPicture_; }
  Surface* PhysicsImage(int i) const { return physicsImages_[i]; }
  const char* Name() const { return name_; }

 private:
  char name_[52] = {};
  TextSurface* nameText_ = nullptr;
};

// The pilot's log in a 546 x 324 page that scrolls by the arrows (150
// pixels a second while held) and by the knob's track.
class PilotsLogScreen : public Screen {
 public:
  static constexpr int kPageWidth = 546, kPageHeight = 324;

  int Build() override;
  int Update() override;

  // Tests give their own clock (milliseconds).
  void SetTickSource(uint32_t (*ticks)()) { ticks_ = ticks; }
  double ScrollPosition() const { return scroll_; }
  int LineCount() const { return lineCount_; }
  int FirstLine() const { return firstLine_; }
  const std::string& LogText() const { return logText_; }
  Element* TextElement() const { return textElement_.get(); }
  Element* Knob() const { return knob_; }
  Surface* Page() const { return page_.get(); }

 private:
  void DrawPage();

  std::string logText_;
  TextSurface* text_ = nullptr;
  std::unique_ptr<Surface> page_;
  std::unique_ptr<Painter> pagePainter_;
  std::unique_ptr<Painter> pageTextPainter_;
  std::unique_ptr<Element> textElement_;
  Element* knob_ = nullptr;
  double scroll_ = 0.0;
  int lastDrawn_ = -1;
  int lineCount_ = 0;
  int firstLine_ = 0;
  int knobHeight_ = 0;
  uint32_t tickStamp_ = 0;
  int32_t scrollUp_ = 0, scrollDown_ = 0;
  uint32_t (*ticks_)() = nullptr;
};
