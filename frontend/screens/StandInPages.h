#pragma once
#include "frontend/screens/Screen.h"
#include "frontend/screens/StandInKeys.h"

// Pages whose screens come later: the backdrop, a headline and the buttons
// that move the game on.
class StandInPage : public Screen {
 public:
  // headlineX and headlineY: ids of the [Headlines] rows.
  StandInPage(const char* headline, int headlineX, int headlineY)
      : headline_(headline), headlineX_(headlineX), headlineY_(headlineY) {}
  int Build() override;
  int Update() override;

 protected:
  // The page's buttons, between the headline and the pointer.
  virtual void AddButtons() {}
  // Per frame while the page is shown.
  virtual void Frame() {}
  // Menu-tree pages hang in the root panel, inactive; the briefing and the
  // debriefing stand alone and stay active.
  virtual bool InMenuTree() const { return true; }
  void AddBackButton();

 private:
  const char* headline_;
  int headlineX_, headlineY_;
};

// Campaign, options and helicopter information: only Back.
class BackOnlyStandIn : public StandInPage {
 public:
  using StandInPage::StandInPage;

 protected:
  void AddButtons() override { AddBackButton(); }
};
