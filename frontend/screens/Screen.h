#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "frontend/surface/Surface.h"
#include "frontend/widgets/Behaviours.h"
#include "frontend/widgets/Element.h"

struct FrontEndState;
class Painter;
class Display;

constexpr int kMaxChildScreens = 6;

// One page of the menus: a panel of elements, the widgets it made (owned),
// the panel it was opened from and up to six child pages. Pages switch by
// moving the active flag between panels at the end of the menu frame.
class Screen {
 public:
  Screen() = default;
  virtual ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  void SetContext(FrontEndState* context) { context_ = context; }
  void SetParentPanel(Container* panel) { parentPanel_ = panel; }
  // Each returns 1. The base class does nothing; the common LateUpdate runs
  // the children's.
  virtual int Build() { return 1; }
  virtual int Update() { return 1; }
  virtual int LateUpdate();
  // Deactivates this panel and every child page's.
  void DeactivateTree();

  Container& Panel() { return panel_; }
  int ChildCount() const { return childCount_; }
  Screen* Child(int i) const { return i >= 0 && i < childCount_ ? children_[i] : nullptr; }
  FrontEndState* Context() const { return context_; }

 protected:
  // Update of every child page, in order.
  void UpdateChildren();
  // Sets the child up (context, this panel as its parent), builds it and
  // keeps it; false beyond six children.
  bool AddChild(std::unique_ptr<Screen> child);
  // Keeps a child already set up and built; false beyond six children.
  bool KeepChild(std::unique_ptr<Screen> child);

  BitmapSurface* LoadImage(const char* path);
  TextSurface* MakeText(FontSheet* sheet, const char* glyphOrder);
  Element* MakeElement(Surface* image, Painter* painter, Behaviour* behaviour, int x, int y);
  // The standard button: normal and highlight images, the shared blit
  // painter, the action on the press.
  Element* MakeButton(const char* normalPath, const char* highlightPath, int x, int y,
                      Behaviour* action);
  template <class T, class... Args>
  T* MakeAction(Args&&... args) {
    actions_.push_back(std::make_unique<T>(std::forward<Args>(args)...));
    return static_cast<T*>(actions_.back().get());
  }

  FrontEndState* context_ = nullptr;
  Container panel_;
  Container* parentPanel_ = nullptr;

 private:
  std::vector<std::unique_ptr<Surface>> images_;
  std::vector<std::unique_ptr<Element>> elements_;
  std::vector<std::unique_ptr<Behaviour>> behaviours_;
  std::vector<std::unique_ptr<HitTest>> hitTests_;
  std::vector<std::unique_ptr<Behaviour>> actions_;
  std::unique_ptr<Screen> ownedChildren_[kMaxChildScreens];
  Screen* children_[kMaxChildScreens] = {};
  int childCount_ = 0;
};

// Requests a page switch from one panel to another at the frame's end.
class GoToScreenAction : public Behaviour {
 public:
  GoToScreenAction(Container* show, Container* leave, FrontEndState* context)
      : show_(show), leave_(leave), context_(context) {}
  void Act(Element& element) override;

 private:
  Container* show_;
  Container* leave_;
  FrontEndState* context_;
};

class SetIntAction : public Behaviour {
 public:
  SetIntAction(int32_t* target, int32_t value) : target_(target), value_(value) {}
  void Act(Element&) override { *target_ = value_; }

 private:
  int32_t* target_;
  int32_t value_;
};

// Flips a 0/1 value and shows its picture.
class ToggleArrowAction : public Behaviour {
 public:
  ToggleArrowAction(Element* element, Surface* const* images, int step, FrontEndState* context,
                    int32_t* value)
      : element_(element), images_(images), step_(step), context_(context), value_(value) {}
  void Act(Element&) override;

 private:
  Element* element_;
  Surface* const* images_;
  int step_;
  FrontEndState* context_;
  int32_t* value_;
};

// Requests a game state (a GameState value) and the entry work of the page
// shown next.
class RequestStateAction : public Behaviour {
 public:
  RequestStateAction(FrontEndState* context, int32_t state) : context_(context), state_(state) {}
  void Act(Element&) override;

 private:
  FrontEndState* context_;
  int32_t state_;
};

// One menu frame: the page tree's Update, the back buffer cleared when
// asked, the panel's Frame, the tree's LateUpdate, then (menu tree only) the
// pending page switch, and the flip.
void RunMenuFrame(Screen& top, Container& panel, FrontEndState& fe, Display* display,
                  bool clearBackBuffer, bool applySwitch);

// Menu frames drawn since start-up: what a driver of the running game
// waits on between moving the mouse and clicking.
extern std::atomic<int> gMenuFramesDrawn;
// The pointer's position in that frame, x << 16 | y.
extern std::atomic<int> gMenuPointerAt;

// Applies and clears the pending page switch.
void ApplyPageSwitch(FrontEndState& fe);
