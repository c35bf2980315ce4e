#pragma once

// A campaign rank: its title and the weighted choices of its missions.
struct RankRecord {
  char title[50] = "";
  // Weather 0..5 and time of day 0..3, drawn from the rank's weights.
  int PickWeather() const;
  int PickTimeOfDay() const;
};
