/*
 * Reads the rank table and answers which rank a player holds and which weather and time of day a
 * mission gets. RankTable::Load finds each rank line, takes its quoted title and lets
 * RankRecord::Parse read the block up to its closing brace. Parse also sums the weights that
 * PickWeather and PickTimeOfDay test before they draw. FindRank expects a table that loaded with
 * at least one rank.
 */
#include <cstdio>
#include <string>

#include "engine/core/Log.h"
#include "engine/files/VFile.h"
#include "mission/RankRecord.h"
#include "mission/data/TextLines.h"
#include "platform/Random.h"

using namespace missiondata;

RankTable gRankTable;

namespace {
constexpr int kLineCapacity = 2048;

// Turns a keyword into the address of the record's field through a table of member pointers, or
// null when the key is unknown. A new field can be read from the file only after it gets a row
// here.
int32_t* RankField(RankRecord& r, const std::string& key) {
  struct Key {
    const char* name;
    int32_t RankRecord::*field;
  };
  static const Key kKeys[] = {
      {"FlightHours", &RankRecord::FlightHours},
      {"SuccesfullMissions", &RankRecord::SuccesfullMissions},
      {"MorningMissions", &RankRecord::MorningMissions},
      {"DayMissions", &RankRecord::DayMissions},
      {"EveningMissions", &RankRecord::EveningMissions},
      {"NightMissions", &RankRecord::NightMissions},
      {"WeatherClear", &RankRecord::WeatherClear},
      {"WeatherOvercast", &RankRecord::WeatherOvercast},
      {"WeatherFog", &RankRecord::WeatherFog},
      {"WeatherRain", &RankRecord::WeatherRain},
      {"WeatherThunder", &RankRecord::WeatherThunder},
      {"WeatherStorm", &RankRecord::WeatherStorm},
      {"MinMissionDifficulty", &RankRecord::MinMissionDifficulty},
      {"MaxMissionDifficulty", &RankRecord::MaxMissionDifficulty},
  };
  for (const Key& k : kKeys)
    if (EqualNoCase(key, k.name)) return &(r.*k.field);
  return nullptr;
}

// A weighted draw; a negative weight counts as none, so the draw stays in range.
int PickWeighted(const int32_t* weights, int n) {
  // Wide enough that the sum of several large int32 weights cannot overflow.
  long long sum = 0;
  for (int i = 0; i < n; ++i)
    if (weights[i] > 0) sum += weights[i];
  if (sum < 1) return 0;
  // Each index owns a stretch of the range as long as its weight. With weights 2, 0, 3 the sum is
  // 5: a draw of 0 or 1 picks index 0, and 3 becomes 1 after subtracting 2, skips index 1 and
  // picks index 2.
  long long r = Rand() % sum;
  for (int i = 0; i < n; ++i) {
    if (weights[i] <= 0) continue;
    if (weights[i] > r) return i;
    r -= weights[i];
  }
  return 0;
}

void LogTitle(const char* format, const char* title) {
  char line[128];
  std::snprintf(line, sizeof line, format, title);
  Log(line);
}
}  // namespace

int RankRecord::Parse(VFILE* file, const char* rankTitle) {
  CopyCut(title, sizeof title, rankTitle ? rankTitle : "");
  std::string line;
  bool closed = false;
  while (ReadLine(file, line, kLineCapacity)) {
    std::vector<std::string> words = SplitWords(line);
    // The brace must stand alone on its line to close the rank.
    if (words.size() == 1 && words[0] == "}") {
      closed = true;
      break;
    }
    int value = 0;
    // Lines without an integer as second word are passed over, which also covers the opening
    // brace. Unknown keys are ignored as well, and a repeated key keeps its last value.
    if (words.size() < 2 || !ParseInt(words[1], &value)) continue;
    if (int32_t* field = RankField(*this, words[0])) *field = value;
  }
  if (!closed) {
    // A loop waiting for "}" would never end at the end of the file.
    LogTitle("rank %s never ends", title);
    return 0;
  }
  // Sums of the positive weights: the draws skip the others.
  const int32_t times[4] = {MorningMissions, DayMissions, EveningMissions, NightMissions};
  const int32_t weathers[6] = {WeatherClear, WeatherOvercast, WeatherFog,
                               WeatherRain,  WeatherThunder,  WeatherStorm};
  long long t = 0, w = 0;
  for (int32_t v : times) t += v > 0 ? v : 0;
  for (int32_t v : weathers) w += v > 0 ? v : 0;
  // Clamped to fit the int32 field. This does not skew the draws, because the pickers here only
  // test the sum for being at least 1 and PickWeighted adds up the weights again.
  timeOfDaySum = t > 2147483647LL ? 2147483647 : int32_t(t);
  weatherSum = w > 2147483647LL ? 2147483647 : int32_t(w);
  // Equal limits are allowed, so a rank may cover a single difficulty.
  if (MinMissionDifficulty < 0 || MaxMissionDifficulty < 0 ||
      MaxMissionDifficulty < MinMissionDifficulty) {
    LogTitle("rank %s has no valid mission difficulty range", title);
    return 0;
  }
  return 1;
}

// The result is the position in the array below, 0 for clear to 5 for storm, so the order is part
// of the contract. 0 also comes back when no weight is positive.
int RankRecord::PickWeather() const {
  if (weatherSum < 1) return 0;
  const int32_t w[6] = {WeatherClear, WeatherOvercast, WeatherFog,
                        WeatherRain,  WeatherThunder,  WeatherStorm};
  return PickWeighted(w, 6);
}

// Returns 0 for morning to 3 for night, and 0 as well when no weight is positive.
int RankRecord::PickTimeOfDay() const {
  if (timeOfDaySum < 1) return 0;
  const int32_t w[4] = {MorningMissions, DayMissions, EveningMissions, NightMissions};
  return PickWeighted(w, 4);
}

int RankTable::Load(const char* path) {
  VFILE* file = vopen(path, "r");
  if (!file) {
    Log("Unable to open rankfile");
    return 0;
  }
  int ok = 1;
  std::string line;
  while (ok && ReadLine(file, line, kLineCapacity)) {
    std::vector<std::string> words = SplitWords(line);
    if (words.empty() || !EqualNoCase(words[0], "rank")) continue;
    // Checked before the block is parsed, so ranks is never written past its end.
    if (count >= kCapacity) {
      Log("too many ranks in rankfile");
      ok = 0;
      break;
    }
    // Two adjacent quotes pass and give an empty title, which QuotedText would refuse.
    size_t first = line.find('"'), last = line.rfind('"');
    if (first == std::string::npos || last == first) {
      Log("rank title needs two double quotes");
      ok = 0;
      break;
    }
    std::string title = line.substr(first + 1, last - first - 1);
    // Parsed into a local record first, so a failed rank never enters the table. Ranks read before
    // it remain.
    RankRecord record;
    if (!record.Parse(file, title.c_str())) {
      ok = 0;
      break;
    }
    ranks[count++] = record;
  }
  vclose(file);
  return ok && count > 0 ? 1 : 0;
}

RankRecord* RankTable::FindRank(int successfulMissions, double flightSeconds) {
  double hours = flightSeconds / 3600.0;
  RankRecord* choice = nullptr;
  for (int i = 0; i < count; ++i) {
    RankRecord& r = ranks[i];
    // A rank qualifies when both its hours and its missions are reached. Written as a negated <=,
    // the test also rejects every rank when the hours are not a number.
    if (!(r.FlightHours <= hours) || r.SuccesfullMissions > successfulMissions) continue;
    // A qualifying rank replaces the choice if it asks more of either value, so table order
    // matters when two ranks each lead in one. With ranks at 0 h/0, 10 h/5 and 20 h/15 missions,
    // 54000 seconds (15 h) and 12 missions give the second.
    if (!choice || choice->FlightHours < r.FlightHours ||
        choice->SuccesfullMissions < r.SuccesfullMissions)
      choice = &r;
  }
  // The first rank is the fallback when none qualifies.
  return choice ? choice : &ranks[0];
}

const char* RanksFileName(int languageIndex) {
  static const char* const kNames[] = {"lists\\ranks_english.txt", "lists\\ranks_french.txt",
                                       "lists\\ranks_german.txt", "lists\\ranks_spanish.txt",
                                       "lists\\ranks_italian.txt"};
  return kNames[languageIndex >= 0 && languageIndex < 5 ? languageIndex : 0];
}
