/*
 * Runs the graphics, sound and control options pages, which edit the shared ConfigBlock directly.
 * Graphics builds sound and sound builds control, so the page pointers in the context must be set
 * in time for that nested building. On entry the first two pages place their knobs from the
 * settings; on each shown frame, drags move the knobs and the positions are written back as
 * values. The control page instead watches its preset group and the axis sources for changes.
 */
#include "frontend/setup/SetupPages.h"

#include <cmath>
#include <cstdio>

#include "engine/language/Language.h"
#include "engine/sound/AudioMixer.h"
#include "frontend/FrontEndState.h"
#include "frontend/MousePointer.h"
#include "frontend/widgets/Painters.h"
#include "world/trees/TreeManager.h"

// One row per preset, indexed by the preset group's selection, with columns in axisSource order:
// collective, tail rotor, pitch, roll. Entries have to stay within 0 to 10, the ids AxisSourceName
// has texts for.
const int32_t kControlPresets[5][4] = {
    {0, 0, 0, 0}, {0, 0, 2, 1}, {3, 0, 2, 1}, {3, 4, 2, 1}, {0, 0, 10, 9}};

namespace {
constexpr int kKnobY[5] = {129, 165, 201, 237, 273};
constexpr SurfaceRect kGraphicsTabRect{1, 0, 109, 27};
constexpr SurfaceRect kSoundTabRect{1, 0, 109, 27};
constexpr SurfaceRect kWideSoundTabRect{1, 0, 129, 27};
constexpr SurfaceRect kControlTabRect{1, 0, 129, 27};
constexpr const char* kKnobImage = "FRONTEND\\setup\\graphics\\Slider70Visible.bmp";
constexpr const char* kOk0 = "FRONTEND\\setup\\graphics\\ok_0.bmp";
constexpr const char* kOk1 = "FRONTEND\\setup\\graphics\\ok_1.bmp";

int ClampKnobX(int x) { return x < kKnobMinX ? kKnobMinX : x > kKnobMaxX ? kKnobMaxX : x; }
}  // namespace

int KnobXOfValue(double v) {
  // Written as a negated test because a comparison with NaN is false, so NaN ends up at the left
  // stop and does not reach the cast below.
  if (!(v > 0.0)) return kKnobMinX;  // below 0, or not a number
  if (v >= 1.0) return kKnobMaxX;
  return static_cast<int>(v * kKnobTravel + kKnobMinX);
}

// Clamped first, so an x left of the track gives 0. The cast to double makes this a floating-point
// division whatever type the travel has.
double ValueOfKnobX(int x) { return static_cast<double>(ClampKnobX(x) - kKnobMinX) / kKnobTravel; }

int KnobXOfDetail(int32_t detail) {
  if (detail < 0) detail = 0;
  if (detail > 4) detail = 4;
  // Five stops a quarter of the travel apart: detail 3 stands at 0.75 of it. Details out of range
  // land on the end stops.
  return static_cast<int>(detail * 0.25 * kKnobTravel + kKnobMinX);
}

int32_t DetailOfKnobX(int x) {
  // Rounds to the nearest stop: 0.6 of the travel gives 2.4 + 0.5 = 2.9, cut to 2, and 0.65 gives
  // 3.1, cut to 3. The half also absorbs the fraction of a pixel that KnobXOfDetail drops.
  return static_cast<int32_t>(ValueOfKnobX(x) * 4 + 0.5);
}

void SliderDragAction::Act(Element& knob) {
  const MousePointer* pointer = context_ ? context_->pointer : nullptr;
  if (!pointer || !dragFlag_) return;
  // With the flag clear the offset is taken afresh; with it set the offset stays, so the knob
  // keeps its distance from the pointer. Pointer at 300 and knob at 290 give 10, so a pointer
  // moved to 320 puts the knob at 310, within the track's limits. FollowDrag clears the flag after
  // each move, so a held button must raise it here again.
  if (*dragFlag_ == 0) grabOffset_ = pointer->GetX() - knob.GetX();
  *dragFlag_ = pointer->IsLeftButtonDown() ? 1 : 0;
}

void AxisStepAction::Act(Element&) {
  // In 64 bits, so a stored extreme cannot overflow.
  int64_t v = int64_t(*value_) + step_;
  // Wraps instead of stopping: in a 0 to 10 range, 10 + 1 = 11 becomes 0 and 0 - 1 becomes 10. A
  // stored value far outside comes back into range with one step.
  if (v < minimum_) v = maximum_;
  if (v > maximum_) v = minimum_;
  *value_ = static_cast<int32_t>(v);
}

void AxisSourceName(int32_t id, char* buffer, int capacity) {
  if (!buffer || capacity <= 0) return;
  // Ids 0 to 10 use texts 100 to 110, so id 3 reads text 103.
  const char* text = id >= 0 && id <= 10 ? gLanguage.Text(100 + id) : "FAIL";
  // Printed through %s so that a percent sign in the text is copied as it is; longer text is cut
  // to fit and still terminated.
  std::snprintf(buffer, size_t(capacity), "%s", text);
}

// ---------------------------------------------------------------- shared

Element* SetupPage::MakeTabButton(const char* normal, const char* highlight, int x, int y,
                                  Painter* painter, const SurfaceRect* rect, Behaviour* action) {
  // Like Screen::MakeButton, but with a choice of painter and an optional rect for the tab; a null
  // rect leaves the element as MakeElement set it up.
  FrontEndState& fe = *context_;
  BitmapSurface* normalImage = LoadImage(normal);
  BitmapSurface* lit = LoadImage(highlight);
  Behaviour* idle = fe.idleBehaviour;
  Behaviour* leave = MakeAction<LeaveBehaviour>(normalImage, idle, idle);
  Behaviour* button =
      MakeAction<ButtonBehaviour>(lit, lit, lit, idle, idle, action, idle, fe.pointer);
  hits_.push_back(std::make_unique<HitTest>(fe.cursorElement, button));
  Element* e = MakeElement(normalImage, painter, leave, x, y);
  if (rect) e->SetRect(rect->left, rect->top, rect->right, rect->bottom);
  e->AddTrigger(hits_.back().get());
  return e;
}

Element* SetupPage::MakePosition(const char* picture, int x, int y, SelectionGroup* group,
                                 bool clickable) {
  FrontEndState& fe = *context_;
  BitmapSurface* image = LoadImage(picture);
  Element* e = MakeElement(image, fe.blitPainter, fe.idleBehaviour, x, y);
  // A position that is not clickable gets no hit test, so it is lit by a Select call from code
  // instead.
  if (clickable) {
    Behaviour* idle = fe.idleBehaviour;
    Behaviour* button = MakeAction<ButtonBehaviour>(nullptr, nullptr, nullptr, idle, idle, group,
                                                    idle, fe.pointer);
    hits_.push_back(std::make_unique<HitTest>(fe.cursorElement, button));
    e->AddTrigger(hits_.back().get());
  }
  // The picture gave the hit rectangle; only the selected position shows.
  e->SetImage(nullptr);
  // The group numbers positions from 0 in the order they are added, so the order of the
  // MakePosition calls decides which index a picture stands for.
  group->Add(e, image, nullptr);
  return e;
}

Element* SetupPage::MakeKnob(Surface* image, int y, SliderDragAction* drag) {
  FrontEndState& fe = *context_;
  hits_.push_back(std::make_unique<HitTest>(fe.cursorElement, drag));
  Element* knob = MakeElement(image, fe.blendPainterA, fe.idleBehaviour, kKnobMinX, y);
  knob->AddTrigger(hits_.back().get());
  return knob;
}

// Moves the knob for one frame of dragging and uses up the flag. Returns false when there was no
// drag, which the graphics page takes as its cue to snap the detail knob.
bool SetupPage::FollowDrag(Element* knob, SliderDragAction* drag, int32_t& flag) {
  if (!flag) return false;
  const int pointerX = context_->pointer ? context_->pointer->GetX() : knob->GetX();
  knob->SetX(ClampKnobX(pointerX - drag->GrabOffset()));
  flag = 0;
  return true;
}

// ---------------------------------------------------------------- graphics

int SetupGraphicsPage::Build() {
  FrontEndState& fe = *context_;
  // Set before the sound page is added, since building that one builds the control page, which
  // aims its graphics tab at fe.graphicsPage.
  fe.graphicsPage = this;
  auto sound = std::make_unique<SetupSoundPage>();
  sound_ = sound.get();
  AddChild(std::move(sound));

  Behaviour* ok = MakeAction<GoToScreenAction>(parentPanel_, &panel_, context_);
  Behaviour* toSound = MakeAction<GoToScreenAction>(&sound_->Panel(), &panel_, context_);
  // fe.controlPage is already set here: the control page set it while AddChild was building the
  // sound page.
  Behaviour* toControl = MakeAction<GoToScreenAction>(
      fe.controlPage ? &fe.controlPage->Panel() : nullptr, &panel_, context_);
  lensFlare_ = MakeAction<SelectionGroup>();
  poles_ = MakeAction<SelectionGroup>();
  for (int k = 0; k < kSliders; ++k)
    drags_[k] = MakeAction<SliderDragAction>(context_, &fe.sliderDragging[k]);

  Element* okButton = MakeTabButton(kOk0, kOk1, 28, 420, fe.blitPainter, nullptr, ok);
  Element* soundTab = MakeTabButton("FRONTEND\\setup\\sound_0.bmp", "FRONTEND\\setup\\sound_1.bmp",
                                    138, 97, fe.keyedPainter, &kSoundTabRect, toSound);
  Element* controlTab =
      MakeTabButton("FRONTEND\\setup\\control_0.bmp", "FRONTEND\\setup\\control_1.bmp", 247, 97,
                    fe.keyedPainter, &kControlTabRect, toControl);
  Element* ownTab = MakeElement(LoadImage("FRONTEND\\setup\\graphics_1.bmp"), fe.keyedPainter,
                                fe.idleBehaviour, 28, 97);
  BitmapSurface* knobImage = LoadImage(kKnobImage);
  for (int k = 0; k < kSliders; ++k) knobs_[k] = MakeKnob(knobImage, kKnobY[k], drags_[k]);
  Element* background = MakeElement(LoadImage("FRONTEND\\setup\\graphics\\background.bmp"),
                                    fe.blitPainter, fe.idleBehaviour, 28, 128);
  Element* headline =
      MakeElement(LoadImage("FRONTEND\\setup\\graphics\\headline.bmp"), fe.blitPainter,
                  fe.idleBehaviour, gLanguage.HeadlinePos(10), gLanguage.HeadlinePos(11));
  Element* flare1 =
      MakePosition("FRONTEND\\setup\\graphics\\lensflarepos1_1.bmp", 232, 308, lensFlare_);
  Element* flare2 =
      MakePosition("FRONTEND\\setup\\graphics\\lensflarepos2_1.bmp", 268, 308, lensFlare_);
  Element* poles1 = MakePosition("FRONTEND\\setup\\graphics\\polespos1_1.bmp", 232, 344, poles_);
  Element* poles2 = MakePosition("FRONTEND\\setup\\graphics\\polespos1_2.bmp", 268, 344, poles_);

  panel_.Add(fe.backdropElement);
  for (Element* e : {background, headline, okButton, soundTab, controlTab, ownTab}) panel_.Add(e);
  for (Element* k : knobs_) panel_.Add(k);
  for (Element* e : {flare1, flare2, poles1, poles2}) panel_.Add(e);
  // A stored 1 lights position 1 (index 0).
  lensFlare_->Select(fe.config.lensFlare ? 0 : 1);
  poles_->Select(fe.config.poles ? 0 : 1);
  panel_.Add(fe.cursorElement);
  panel_.SetActive(false);
  if (fe.rootPanel) fe.rootPanel->Add(&panel_);
  return 1;
}

void SetupGraphicsPage::PlaceKnobs() {
  const ConfigBlock& c = context_->config;
  knobs_[0]->SetX(KnobXOfValue(c.terrainFactor));
  knobs_[1]->SetX(KnobXOfDetail(c.terrainDetail));
  knobs_[2]->SetX(KnobXOfValue(c.viewRange));
  knobs_[3]->SetX(KnobXOfValue(c.treeDetail));
  knobs_[4]->SetX(KnobXOfValue(c.objectDensity));
}

int SetupGraphicsPage::Update() {
  FrontEndState& fe = *context_;
  if (panel_.IsActive()) {
    ConfigBlock& c = fe.config;
    // Knobs take their places from the config before the positions are read back below. Without
    // this the first shown frame would overwrite the settings with the left-stop values the knobs
    // were made with.
    if (fe.screenEntered) {
      PlaceKnobs();
      fe.screenEntered = 0;
    }
    // FollowDrag stands first in the condition so that it runs for every slider. The detail knob
    // moves freely while held, then returns to the stop of the detail last written: let go at 0.6
    // of the travel, it goes back to 0.5, detail 2.
    for (int k = 0; k < kSliders; ++k) {
      // A released terrain-detail knob snaps to its stop.
      if (!FollowDrag(knobs_[k], drags_[k], fe.sliderDragging[k]) && k == 1)
        knobs_[1]->SetX(KnobXOfDetail(c.terrainDetail));
    }
    c.terrainFactor = ValueOfKnobX(knobs_[0]->GetX());
    c.terrainDetail = DetailOfKnobX(knobs_[1]->GetX());
    c.viewRange = ValueOfKnobX(knobs_[2]->GetX());
    c.treeDetail = ValueOfKnobX(knobs_[3]->GetX());
    c.objectDensity = ValueOfKnobX(knobs_[4]->GetX());
    gTreeManager.SetTreeDetail(c.treeDetail);
    // Index 0 is the position for 1, so the xor turns index 0 into 1 and index 1 into 0, the
    // reverse of the Select calls in Build.
    c.lensFlare = lensFlare_->GetSelected() ^ 1;
    c.poles = poles_->GetSelected() ^ 1;
  }
  UpdateChildren();
  return 1;
}

int SetupGraphicsPage::LateUpdate() {
  // The pointer has followed the mouse in this frame's panel pass.
  if (panel_.IsActive())
    for (Element* k : knobs_) k->Update();
  // The base call carries the pass down to the sound page, whose knobs need it as well.
  return Screen::LateUpdate();
}

// ---------------------------------------------------------------- sound

int SetupSoundPage::Build() {
  FrontEndState& fe = *context_;
  auto control = std::make_unique<SetupControlPage>();
  control_ = control.get();
  AddChild(std::move(control));

  // OK leads to the main menu, taken from the context, because this page's parent panel is the
  // graphics page.
  Behaviour* ok = MakeAction<GoToScreenAction>(
      fe.startScreen ? &fe.startScreen->Panel() : nullptr, &panel_, context_);
  Behaviour* toGraphics = MakeAction<GoToScreenAction>(parentPanel_, &panel_, context_);
  Behaviour* toControl = MakeAction<GoToScreenAction>(&control_->Panel(), &panel_, context_);
  // The graphics page's sliders use these same flags by index; each page reads and clears them
  // only while its own panel is active.
  for (int k = 0; k < kSliders; ++k)
    drags_[k] = MakeAction<SliderDragAction>(context_, &fe.sliderDragging[k]);

  Element* background = MakeElement(LoadImage("FRONTEND\\setup\\sound\\background.bmp"),
                                    fe.blitPainter, fe.idleBehaviour, 28, 128);
  Element* headline =
      MakeElement(LoadImage("FRONTEND\\setup\\sound\\headline.bmp"), fe.blitPainter,
                  fe.idleBehaviour, gLanguage.HeadlinePos(10), gLanguage.HeadlinePos(11));
  Element* okButton = MakeTabButton(kOk0, kOk1, 28, 420, fe.blitPainter, nullptr, ok);
  Element* ownTab = MakeElement(LoadImage("FRONTEND\\setup\\sound_1.bmp"), fe.keyedPainter,
                                fe.idleBehaviour, 138, 97);
  Element* controlTab =
      MakeTabButton("FRONTEND\\setup\\control_0.bmp", "FRONTEND\\setup\\control_1.bmp", 247, 97,
                    fe.keyedPainter, &kControlTabRect, toControl);
  Element* graphicsTab =
      MakeTabButton("FRONTEND\\setup\\graphics_0.bmp", "FRONTEND\\setup\\graphics_1.bmp", 28, 97,
                    fe.keyedPainter, &kGraphicsTabRect, toGraphics);
  BitmapSurface* knobImage = LoadImage(kKnobImage);
  for (int k = 0; k < kSliders; ++k) knobs_[k] = MakeKnob(knobImage, kKnobY[k], drags_[k]);

  panel_.Add(fe.backdropElement);
  for (Element* e : {background, headline, okButton, ownTab, controlTab, graphicsTab})
    panel_.Add(e);
  for (Element* k : knobs_) panel_.Add(k);
  panel_.Add(fe.cursorElement);
  panel_.SetActive(false);
  if (fe.rootPanel) fe.rootPanel->Add(&panel_);
  return 1;
}

int SetupSoundPage::Update() {
  FrontEndState& fe = *context_;
  if (panel_.IsActive()) {
    ConfigBlock& c = fe.config;
    if (fe.screenEntered) {
      // The music channel's volume, not the stored one, is what plays.
      c.musicVolume = gAudioMixer.GetMusicVolume();
      knobs_[0]->SetX(KnobXOfValue(c.speechVolume));
      knobs_[1]->SetX(KnobXOfValue(c.effectsVolume));
      knobs_[2]->SetX(KnobXOfValue(c.musicVolume));
      fe.screenEntered = 0;
    }
    for (int k = 0; k < kSliders; ++k) FollowDrag(knobs_[k], drags_[k], fe.sliderDragging[k]);
    c.speechVolume = ValueOfKnobX(knobs_[0]->GetX());
    c.effectsVolume = ValueOfKnobX(knobs_[1]->GetX());
    c.musicVolume = ValueOfKnobX(knobs_[2]->GetX());
    gAudioMixer.SetMusicVolume(c.musicVolume);
    gAudioMixer.SetSpeechVolume(c.speechVolume);
    gAudioMixer.SetEffectsVolume(c.effectsVolume);
  }
  UpdateChildren();
  return 1;
}

int SetupSoundPage::LateUpdate() {
  if (panel_.IsActive())
    for (Element* k : knobs_) k->Update();
  return Screen::LateUpdate();
}

// ---------------------------------------------------------------- control

namespace {
// Rows top to bottom: pitch, roll, collective, tail rotor, with their
// settings index and picture names.
struct ControlRow {
  int control;
  int y;
  const char* name;
};
constexpr ControlRow kControlRows[SetupControlPage::kRows] = {
    {2, 128, "pitch"}, {3, 164, "roll"}, {0, 200, "collective"}, {1, 236, "tailrotor"}};
}  // namespace

int SetupControlPage::Build() {
  FrontEndState& fe = *context_;
  ConfigBlock& c = fe.config;
  fe.controlPage = this;
  Behaviour* ok = MakeAction<GoToScreenAction>(
      fe.startScreen ? &fe.startScreen->Panel() : nullptr, &panel_, context_);
  Behaviour* toGraphics = MakeAction<GoToScreenAction>(
      fe.graphicsPage ? &fe.graphicsPage->Panel() : nullptr, &panel_, context_);
  Behaviour* toSound = MakeAction<GoToScreenAction>(parentPanel_, &panel_, context_);
  // Arrows in the table's order: collective, tail rotor, pitch, roll.
  Behaviour* up[kRows];
  Behaviour* down[kRows];
  for (int control = 0; control < kRows; ++control) {
    up[control] = MakeAction<AxisStepAction>(&c.axisSource[control], 0, 10, +1);
    down[control] = MakeAction<AxisStepAction>(&c.axisSource[control], 0, 10, -1);
    invert_[control] = MakeAction<SelectionGroup>();
  }
  preset_ = MakeAction<SelectionGroup>();

  const char* dir = "FRONTEND\\setup\\control\\";
  char a[128], b[128];
  Element* okButton = MakeTabButton(kOk0, kOk1, 28, 420, fe.blitPainter, nullptr, ok);
  Element* soundTab = MakeTabButton("FRONTEND\\setup\\sound_0.bmp", "FRONTEND\\setup\\sound_1.bmp",
                                    138, 97, fe.keyedPainter, &kWideSoundTabRect, toSound);
  Element* ownTab = MakeElement(LoadImage("FRONTEND\\setup\\control_1.bmp"), fe.keyedPainter,
                                fe.idleBehaviour, 247, 97);
  Element* graphicsTab =
      MakeTabButton("FRONTEND\\setup\\graphics_0.bmp", "FRONTEND\\setup\\graphics_1.bmp", 28, 97,
                    fe.keyedPainter, &kGraphicsTabRect, toGraphics);
  Element* arrows[2 * kRows];
  Element* names[kRows];
  Element* inverts[2 * kRows];
  // Arrows and inverts are added in the order collective, tail rotor, pitch,
  // roll; the name rows top to bottom.
  constexpr int kAddOrder[kRows] = {2, 3, 0, 1};  // rows of collective, tail, pitch, roll
  // i counts controls, and kAddOrder finds the row that shows each: i = 0 gives row 2, the
  // collective at y 200, with its down arrow at y 218 and its invert positions at x 527 and 563.
  // The two tables must agree, since row.control picks the actions and the group.
  for (int i = 0; i < kRows; ++i) {
    const ControlRow& row = kControlRows[kAddOrder[i]];
    for (int d = 0; d < 2; ++d) {
      const char* dirWord = d == 0 ? "up" : "down";
      std::snprintf(a, sizeof a, "%s%sarrow%s_0.bmp", dir, row.name, dirWord);
      std::snprintf(b, sizeof b, "%s%sarrow%s_1.bmp", dir, row.name, dirWord);
      arrows[2 * i + d] = MakeTabButton(a, b, 232, row.y + 18 * d, fe.blitPainter, nullptr,
                                        d == 0 ? up[row.control] : down[row.control]);
      std::snprintf(a, sizeof a, "%s%spos%d_1.bmp", dir, row.name, d + 1);
      inverts[2 * i + d] = MakePosition(a, 527 + 36 * d, row.y, invert_[row.control]);
    }
  }
  for (int r = 0; r < kRows; ++r) {
    rowSurface_[r] = MakeText(fe.bigBlueFont, fe.bigBlueGlyphOrder);
    rowSurface_[r]->SetText(rowText_[r]);
    names[r] = MakeElement(rowSurface_[r], fe.textPainter, fe.idleBehaviour, 276,
                           kControlRows[r].y + 3);
  }
  Element* presets[kPresets];
  // The custom position cannot be clicked; Update selects it when an arrow has changed a source.
  for (int p = 0; p < kPresets; ++p) {
    std::snprintf(a, sizeof a, "%spresetpos%d_1.bmp", dir, p + 1);
    presets[p] = MakePosition(a, 232 + 36 * p, 308, preset_, p != kCustom);
  }
  Element* background = MakeElement(LoadImage("FRONTEND\\setup\\control\\background.bmp"),
                                    fe.blitPainter, fe.idleBehaviour, 28, 96);
  Element* headline =
      MakeElement(LoadImage("FRONTEND\\setup\\control\\headline.bmp"), fe.blitPainter,
                  fe.idleBehaviour, gLanguage.HeadlinePos(10), gLanguage.HeadlinePos(11));

  panel_.Add(fe.backdropElement);
  for (Element* e : {background, headline, okButton, soundTab, ownTab, graphicsTab}) panel_.Add(e);
  for (Element* e : arrows) panel_.Add(e);
  for (Element* e : names) panel_.Add(e);
  for (Element* e : inverts) panel_.Add(e);
  for (Element* e : presets) panel_.Add(e);
  panel_.Add(fe.cursorElement);
  panel_.SetActive(false);
  if (fe.rootPanel) fe.rootPanel->Add(&panel_);

  for (int control = 0; control < kRows; ++control)
    invert_[control]->Select(c.axisInvert[control] ? 0 : 1);
  preset_->Select(c.controlPreset);
  // Recording what is already in force keeps the first Update from taking the stored preset as a
  // fresh choice and writing its row over the stored sources.
  appliedPreset_ = c.controlPreset;
  for (int control = 0; control < kRows; ++control) appliedSources_[control] = c.axisSource[control];
  return 1;
}

int SetupControlPage::Update() {
  FrontEndState& fe = *context_;
  if (panel_.IsActive()) {
    ConfigBlock& c = fe.config;
    fe.screenEntered = 0;
    const int p = preset_->GetSelected();
    // A newly picked preset copies its row into the sources and makes them the new baseline, so
    // the check further down does not mistake them for an arrow press. A selection without a row
    // leaves the sources alone and just renews the baseline.
    if (p != appliedPreset_) {
      if (p >= 0 && p <= 4)
        for (int control = 0; control < kRows; ++control)
          c.axisSource[control] = kControlPresets[p][control];
      appliedPreset_ = p;
      for (int control = 0; control < kRows; ++control)
        appliedSources_[control] = c.axisSource[control];
    }
    for (int control = 0; control < kRows; ++control)
      c.axisInvert[control] = invert_[control]->GetSelected() ^ 1;
    // An arrow press shows up as a source that differs from the baseline: after selection 2 the
    // collective is 3, one step up makes it 4, and the selection moves to custom. This must follow
    // the preset copy, which is not to count as a change.
    for (int control = 0; control < kRows; ++control)
      if (c.axisSource[control] != appliedSources_[control]) preset_->Select(kCustom);
    c.controlPreset = preset_->GetSelected();
    for (int r = 0; r < kRows; ++r) {
      // The row is turned into its control index, so pitch, at the top, reads axisSource[2].
      AxisSourceName(c.axisSource[kControlRows[r].control], rowText_[r], sizeof rowText_[r]);
      rowSurface_[r]->SetText(rowText_[r]);
    }
  }
  UpdateChildren();
  return 1;
}
