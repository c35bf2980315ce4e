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

// The single-mission page: Fly starts the briefing.
class MissionListStandIn : public StandInPage {
 public:
  MissionListStandIn();

 protected:
  void AddButtons() override;
};

// Campaign, options and helicopter information: only Back.
class BackOnlyStandIn : public StandInPage {
 public:
  using StandInPage::StandInPage;

 protected:
  void AddButtons() override { AddBackButton(); }
};

class BriefingScreen : public StandInPage {
 public:
  BriefingScreen();

 protected:
  void AddButtons() override;
  void Frame() override;
  bool InMenuTree() const override { return false; }

 private:
  StandInKeys keys_;
};

class DebriefingScreen : public StandInPage {
 public:
  DebriefingScreen();

 protected:
  void AddButtons() override;
  void Frame() override;
  bool InMenuTree() const override { return false; }

 private:
  StandInKeys keys_;
};
