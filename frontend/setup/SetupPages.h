#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "frontend/screens/Screen.h"
#include "frontend/widgets/SelectionGroup.h"

// The three setup pages (graphics, sound, control) under the start screen's
// options button. Each writes its settings into the settings block every
// frame it is shown; there is no cancel.

// Knob geometry shared by the graphics and sound pages: x from 233 to 380.
constexpr int kKnobMinX = 233;
constexpr int kKnobMaxX = 380;
constexpr int kKnobTravel = kKnobMaxX - kKnobMinX;  // 147

// A value in 0..1 as a knob x (the fraction dropped), and back. Values
// outside 0..1 (or not numbers) stand at the nearer end.
int KnobXOfValue(double v);
double ValueOfKnobX(int x);
// The terrain-detail stop of a detail 0..4, and the nearest stop's detail.
int KnobXOfDetail(int32_t detail);
int32_t DetailOfKnobX(int x);

// The behaviour of a knob's hit test: records where the pointer took the
// knob and whether the first button holds it this frame.
class SliderDragAction : public Behaviour {
 public:
  SliderDragAction(FrontEndState* context, int32_t* dragFlag)
      : context_(context), dragFlag_(dragFlag) {}
  void Act(Element& knob) override;
  int32_t GrabOffset() const { return grabOffset_; }

 private:
  FrontEndState* context_;
  int32_t* dragFlag_;
  int32_t grabOffset_ = 0;
};

// Steps an axis source, wrapping from max to min and back; a value already
// outside the range comes back in at the far end of the step.
class AxisStepAction : public Behaviour {
 public:
  AxisStepAction(int32_t* value, int32_t minimum, int32_t maximum, int32_t step)
      : value_(value), minimum_(minimum), maximum_(maximum), step_(step) {}
  void Act(Element&) override;

 private:
  int32_t* value_;
  int32_t minimum_, maximum_, step_;
};

// The name of an axis source (language texts 100 to 110), or "FAIL";
// buffer holds capacity bytes.
void AxisSourceName(int32_t id, char* buffer, int capacity = 128);

// What the three pages share: the tabs and OK wired as buttons with their
// own painter and hit rectangle, switch positions, knobs.
class SetupPage : public Screen {
 protected:
  // normal and highlight: image paths; rect: the hit rectangle (null: the
  // picture's size).
  Element* MakeTabButton(const char* normal, const char* highlight, int x, int y,
                         Painter* painter, const SurfaceRect* rect, Behaviour* action);
  // A switch or preset position: clickable over its picture, drawn only
  // while selected. clickable false: in the group but never clicked.
  Element* MakePosition(const char* picture, int x, int y, SelectionGroup* group,
                        bool clickable = true);
  Element* MakeKnob(Surface* image, int y, SliderDragAction* drag);
  // Moves knob k to the pointer while its flag is set, and clears the flag;
  // false when it was not dragged.
  bool FollowDrag(Element* knob, SliderDragAction* drag, int32_t& flag);

 private:
  std::vector<std::unique_ptr<HitTest>> hits_;
};

class SetupControlPage;
class SetupSoundPage;

class SetupGraphicsPage : public SetupPage {
 public:
  static constexpr int kSliders = 5;
  int Build() override;
  int Update() override;
  int LateUpdate() override;

  Element* Knob(int k) const { return knobs_[k]; }
  SelectionGroup& LensFlare() { return *lensFlare_; }
  SelectionGroup& Poles() { return *poles_; }
  SetupSoundPage* SoundPage() const { return sound_; }

 private:
  void PlaceKnobs();
  Element* knobs_[kSliders] = {};
  SliderDragAction* drags_[kSliders] = {};
  SelectionGroup* lensFlare_ = nullptr;
  SelectionGroup* poles_ = nullptr;
  SetupSoundPage* sound_ = nullptr;
};

class SetupSoundPage : public SetupPage {
 public:
  static constexpr int kSliders = 3;
  int Build() override;
  int Update() override;
  int LateUpdate() override;

  Element* Knob(int k) const { return knobs_[k]; }
  SetupControlPage* ControlPage() const { return control_; }

 private:
  Element* knobs_[kSliders] = {};
  SliderDragAction* drags_[kSliders] = {};
  SetupControlPage* control_ = nullptr;
};

class SetupControlPage : public SetupPage {
 public:
  // Rows top to bottom; each names its settings index (collective 0, tail
  // rotor 1, pitch 2, roll 3).
  static constexpr int kRows = 4;
  static constexpr int kPresets = 6;
  static constexpr int kCustom = 5;
  int Build() override;
  int Update() override;

  SelectionGroup& Preset() { return *preset_; }
  // Invert switch of a settings index.
  SelectionGroup& Invert(int control) { return *invert_[control]; }
  // The text of row r (pitch, roll, collective, tail rotor).
  const char* RowText(int r) const { return rowText_[r]; }
  int32_t AppliedPreset() const { return appliedPreset_; }

 private:
  SelectionGroup* preset_ = nullptr;
  SelectionGroup* invert_[kRows] = {};
  TextSurface* rowSurface_[kRows] = {};
  char rowText_[kRows][128] = {};
  int32_t appliedPreset_ = 0;
  int32_t appliedSources_[kRows] = {};
};

// The sources of presets 0 to 4: collective, tail rotor, pitch, roll.
extern const int32_t kControlPresets[5][4];
