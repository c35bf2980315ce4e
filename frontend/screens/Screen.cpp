/*
 * Makes and keeps the widgets of one menu page, passes the frame's calls down to child pages, and
 * runs a whole menu frame. A button's action leaves its request in the shared FrontEndState, and
 * RunMenuFrame applies a page switch after the page tree has updated and the panel has run. A page
 * needs its context before it builds, since MakeButton takes its painter, cursor and pointer from
 * there.
 */
#include "frontend/screens/Screen.h"

#include "engine/window/Display.h"
#include "frontend/FrontEndState.h"
#include "frontend/MousePointer.h"
#include "frontend/screens/FrontEndObjects.h"
#include "frontend/surface/Surface.h"
#include "frontend/widgets/Painters.h"

std::atomic<int> gMenuFramesDrawn{0};
std::atomic<int> gMenuPointerAt{0};

Screen::~Screen() = default;

int Screen::LateUpdate() {
  for (int i = 0; i < childCount_; ++i) children_[i]->LateUpdate();
  return 1;
}

void Screen::DeactivateTree() {
  panel_.SetActive(false);
  for (int i = 0; i < childCount_; ++i) children_[i]->DeactivateTree();
}

void Screen::UpdateChildren() {
  for (int i = 0; i < childCount_; ++i) children_[i]->Update();
}

bool Screen::AddChild(std::unique_ptr<Screen> child) {
  // Tested before Build, because a page's Build may leave pointers to itself in the context, and a
  // refused child is destroyed on return.
  if (!child || childCount_ >= kMaxChildScreens) return false;
  child->SetContext(context_);
  child->SetParentPanel(&panel_);
  child->Build();
  return KeepChild(std::move(child));
}

bool Screen::KeepChild(std::unique_ptr<Screen> child) {
  if (!child || childCount_ >= kMaxChildScreens) return false;
  // The raw pointer is taken before the move empties child.
  children_[childCount_] = child.get();
  ownedChildren_[childCount_++] = std::move(child);
  return true;
}

BitmapSurface* Screen::LoadImage(const char* path) {
  Display* display = context_ ? context_->display : nullptr;
  DisplaySurface* target = context_ && context_->blitPainter ? context_->blitPainter->target : nullptr;
  images_.push_back(LoadFrontEndBitmap(display, target, path));
  return static_cast<BitmapSurface*>(images_.back().get());
}

TextSurface* Screen::MakeText(FontSheet* sheet, const char* glyphOrder) {
  images_.push_back(std::make_unique<TextSurface>(sheet, glyphOrder));
  return static_cast<TextSurface*>(images_.back().get());
}

Element* Screen::MakeElement(Surface* image, Painter* painter, Behaviour* behaviour, int x,
                             int y) {
  elements_.push_back(std::make_unique<Element>(image, painter, behaviour));
  Element* e = elements_.back().get();
  e->SetX(x);
  e->SetY(y);
  return e;
}

Element* Screen::MakeButton(const char* normalPath, const char* highlightPath, int x, int y,
                            Behaviour* action) {
  FrontEndState& fe = *context_;
  BitmapSurface* normal = LoadImage(normalPath);
  BitmapSurface* highlight = LoadImage(highlightPath);
  Behaviour* idle = fe.idleBehaviour;
  // The element itself carries the leave behaviour with the normal image; the press action sits in
  // the button behaviour, reached through the hit test against the cursor.
  behaviours_.push_back(std::make_unique<LeaveBehaviour>(normal, idle, idle));
  Behaviour* leave = behaviours_.back().get();
  behaviours_.push_back(std::make_unique<ButtonBehaviour>(highlight, highlight, highlight, idle,
                                                          idle, action, idle, fe.pointer));
  hitTests_.push_back(std::make_unique<HitTest>(fe.cursorElement, behaviours_.back().get()));
  Element* e = MakeElement(normal, fe.blitPainter, leave, x, y);
  e->AddTrigger(hitTests_.back().get());
  return e;
}

void GoToScreenAction::Act(Element&) {
  context_->switchFrom = leave_;
  context_->switchTo = show_;
  context_->screenEntered = 1;
}

void ToggleArrowAction::Act(Element&) {
  (void)context_;
  *value_ += step_;
  // Wraps both ways: 1 with step +1 gives 2, then 0; 0 with step -1 gives -1, then 1.
  if (*value_ < 0) *value_ = 1;
  if (*value_ > 1) *value_ = 0;
  if (element_ && images_) element_->SetImage(images_[*value_]);
}

void RequestStateAction::Act(Element&) {
  context_->requestedState = state_;
  context_->screenEntered = 1;
}

void ApplyPageSwitch(FrontEndState& fe) {
  // Hidden first, then shown, so a panel named on both sides ends up active.
  if (fe.switchFrom) fe.switchFrom->SetActive(false);
  if (fe.switchTo) fe.switchTo->SetActive(true);
  fe.switchFrom = nullptr;
  fe.switchTo = nullptr;
}

void RunMenuFrame(Screen& top, Container& panel, FrontEndState& fe, Display* display,
                  bool clearBackBuffer, bool applySwitch) {
  top.Update();
  if (clearBackBuffer && display) display->ClearBackBuffer();
  panel.Frame();
  top.LateUpdate();
  if (applySwitch) ApplyPageSwitch(fe);
  if (display) display->Flip();
  // x 28 and y 164 pack to 28 * 65536 + 164 = 1835172. Stored before the count goes up, so whoever
  // sees the new count reads a position at least as recent.
  if (fe.pointer) gMenuPointerAt.store(fe.pointer->GetX() << 16 | fe.pointer->GetY());
  gMenuFramesDrawn.fetch_add(1);
}
