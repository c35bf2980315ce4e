#pragma once
#include "frontend/screens/Screen.h"
#include "frontend/screens/StandInKeys.h"

// The main menu and the root of the menu tree: five buttons, the headline,
// the notice and the exit box.
class StartScreen : public Screen {
 public:
  int Build() override;
  int Update() override;

  Element* MenuButton(int i) const { return menuButtons_[i]; }
  Element* ExitBox() const { return exitBox_; }
  Element* YesButton() const { return yes_; }
  Element* NoButton() const { return no_; }

 private:
  Element* menuButtons_[5] = {};
  Element* exitBox_ = nullptr;
  Element* yes_ = nullptr;
  Element* no_ = nullptr;
  StandInKeys keys_;
};

// Ends the program through the main loop's exit sequence.
class QuitAction : public Behaviour {
 public:
  explicit QuitAction(FrontEndState* context) : context_(context) {}
  void Act(Element&) override;

 private:
  FrontEndState* context_;
};

class ShowExitBoxAction : public Behaviour {
 public:
  ShowExitBoxAction(FrontEndState* context, int32_t value) : context_(context), value_(value) {}
  void Act(Element&) override;

 private:
  FrontEndState* context_;
  int32_t value_;
};
