#pragma once
#include <cstdint>

// A campaign rank: what a pilot needs for it, the difficulty range of its
// missions and the weights of its times of day and weathers.
struct RankRecord {
  char title[52] = "Ensigns, Co-Pilot";
  int32_t FlightHours = 0;
  int32_t SuccesfullMissions = 0;
  int32_t MorningMissions = 1, DayMissions = 0, EveningMissions = 0, NightMissions = 0;
  int32_t WeatherClear = 1, WeatherOvercast = 0, WeatherFog = 0, WeatherRain = 0,
          WeatherThunder = 0, WeatherStorm = 0;
  int32_t timeOfDaySum = 1, weatherSum = 1;
  int32_t MinMissionDifficulty = -1, MaxMissionDifficulty = -1;

  // Reads one rank block up to its "}"; 1 when the difficulty range is valid.
  int Parse(struct VFILE* file, const char* rankTitle);
  // Weather 0..5 and time of day 0..3, drawn from the rank's weights.
  int PickWeather() const;
  int PickTimeOfDay() const;
};

class RankTable {
 public:
  static constexpr int kCapacity = 50;
  // 1 when at least one rank was read and no error occurred.
  int Load(const char* path);
  // The highest rank the pilot qualifies for; the first record otherwise.
  RankRecord* FindRank(int successfulMissions, double flightSeconds);
  void Clear() {
    for (RankRecord& r : ranks) r = RankRecord{};
    count = 0;
  }

  RankRecord ranks[kCapacity];
  int count = 0;
};

extern RankTable gRankTable;

// The ranks file of a language index 0..4 (English otherwise).
const char* RanksFileName(int languageIndex);
