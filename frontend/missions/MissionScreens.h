#pragma once
#include <cstdint>

#include "frontend/screens/Screen.h"
#include "frontend/screens/StandInKeys.h"
#include "frontend/widgets/SelectionGroup.h"

// The title of the mission being briefed and the wind line; the mission
// result keeps 99 characters of the wind line, so it holds no more.
extern char gBriefingTitle[60];
extern char gBriefingWindText[100];

// The second page of a single mission: weather, time of day, start
// position, crashes, time limit and physics, written into the request every
// frame; Fly starts the briefing.
class MissionOptionsScreen : public Screen {
 public:
  int Build() override;
  int Update() override;

  SelectionGroup& Group(int i) { return *groups_[i]; }
  int32_t PhysicsValue() const { return physics_; }
  Element* StartPosition3Gone() const { return gone_; }

  enum { kWeather, kTimeOfDay, kStartPosition, kCrashes, kTimeLimit, kGroups };

 private:
  int32_t physics_ = 0;
  SelectionGroup* groups_[kGroups] = {};
  Element* gone_ = nullptr;
  Element* physicsPicture_ = nullptr;
  Surface* physicsImages_[2] = {};
};

// The first page of a single mission: nine rows of the mission list at a
// time, with check marks, arrows and a scroll track.
class MissionListScreen : public Screen {
 public:
  static constexpr int kRows = 9;

  int Build() override;
  int Update() override;

  MissionOptionsScreen* Options() const { return options_; }
  int FirstRow() const { return firstRow_; }
  int ChosenMission() const { return chosen_; }
  int SelectedRow() const { return selectedRow_; }
  int MissionCount() const { return missionCount_; }
  // Build reads the count once; tests set their own.
  void SetMissionCount(int n) { missionCount_ = n; }
  Element* Thumb() const { return thumb_; }
  Element* CheckMark(int r) const { return checks_[r]; }
  Element* Text(int i) const { return textElements_[i]; }
  TextSurface* TextSurf(int i) const { return texts_[i]; }
  Surface* CheckBlue() const { return checkBlue_; }
  Surface* CheckYellow() const { return checkYellow_; }
  SelectionGroup& Rows() { return *rows_; }

 private:
  int thumbHeight_ = 0;
  int missionCount_ = 0;
  int chosen_ = 0;
  int firstRow_ = 0;
  int selectedRow_ = 0;
  char rowText_[10][256] = {};
  MissionOptionsScreen* options_ = nullptr;
  GoToScreenAction* cancel_ = nullptr;
  SelectionGroup* rows_ = nullptr;
  Element* thumb_ = nullptr;
  Element* checks_[kRows] = {};
  Element* textElements_[10] = {};
  TextSurface* texts_[10] = {};
  Surface* checkBlue_ = nullptr;
  Surface* checkYellow_ = nullptr;
};

// The mission about to be flown or the one paused: its type, briefing
// text, wind, weather and time of day; Reject and Takeoff, or Abort and
// Resume after a pause. Outside the menu tree.
class BriefingScreen : public Screen {
 public:
  // The wrapped text: the whole mission text plus a break per line.
  static constexpr int kWrappedCapacity = 4096;

  int Build() override;
  int Update() override;

  Element* Button(int i) const { return buttons_[i]; }  // Reject, Takeoff, Abort, Resume
  const char* Wrapped() const { return wrapped_; }
  Element* WeatherPicture() const { return weather_; }
  Element* TimeOfDayPicture() const { return timeOfDay_; }
  Surface* WeatherImage(int w) const { return weatherImages_[w]; }
  Surface* TimeOfDayImage(int t) const { return timeImages_[t]; }

 private:
  char wrapped_[kWrappedCapacity] = {};
  Element* buttons_[4] = {};
  Element* weather_ = nullptr;
  Element* timeOfDay_ = nullptr;
  Surface* weatherImages_[6] = {};
  Surface* timeImages_[4] = {};
  TextSurface* briefingText_ = nullptr;
  StandInKeys keys_;
};

// The result of the mission just ended: four texts, seven right-aligned
// numbers and the error list; OK back to the menus, Replay where allowed.
class DebriefingScreen : public Screen {
 public:
  static constexpr int kRowCapacity = 40;
  // Six error lines of 255 characters, each with its break.
  static constexpr int kErrorCapacity = 6 * 256 + 1;
  static constexpr int kRightEdge = 605;

  int Build() override;
  int Update() override;

  const char* Left(int i) const { return left_[i]; }
  const char* Right(int i) const { return right_[i]; }
  const char* Errors() const { return errors_; }
  Element* RightElement(int i) const { return rightElements_[i]; }
  TextSurface* RightText(int i) const { return rightTexts_[i]; }
  Element* Replay() const { return replay_; }
  Element* Ok() const { return ok_; }

 private:
  char left_[4][kRowCapacity] = {};
  char right_[7][kRowCapacity] = {};
  char errors_[kErrorCapacity] = {};
  Element* rightElements_[7] = {};
  TextSurface* rightTexts_[7] = {};
  Element* replay_ = nullptr;
  Element* ok_ = nullptr;
  TextSurface* errorText_ = nullptr;
  StandInKeys keys_;
};

// Copies at most capacity - 1 characters and terminates.
void CopyCut(char* destination, int capacity, const char* source);
