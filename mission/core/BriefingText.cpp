/*
 * Replaces the keywords in a mission's text with current mission values and writes the result back
 * into the same buffer. The route, victims and wind must therefore be set up first. A later call
 * finds the replaced keywords gone, and briefingBuilt keeps the closing estimate from being added
 * twice.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/language/Language.h"
#include "engine/math/Geometry.h"
#include "mission/core/MissionStart.h"
#include "mission/core/MissionState.h"
#include "mission/data/MissionDefinition.h"
#include "platform/Random.h"

namespace {

// The search resumes behind the inserted value, so a value that contains the keyword cannot cause
// an endless loop.
void ReplaceAll(std::string* text, const char* keyword, const std::string& value) {
  size_t n = std::strlen(keyword);
  for (size_t at = text->find(keyword); at != std::string::npos;
       at = text->find(keyword, at + value.size()))
    text->replace(at, n, value);
}

std::string TwoDigits(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, v <= 9 ? "0%d" : "%d", v);
  return buf;
}

}  // namespace

void BuildBriefingText(MissionDefinition* definition, int hour) {
  if (!definition) return;
  std::string text = definition->missionText;
  char buf[256];
  std::snprintf(buf, sizeof buf, "%d", gMission.TotalObjectives());
  ReplaceAll(&text, "%NVICTIMS", buf);
  HealthRecord* urgent = gMission.MostUrgentVictim();
  ReplaceAll(&text, "%INJURY", urgent ? urgent->text : gLanguage.Text(TXT_NoInjury));
  CompassText(buf, sizeof buf, gMissionWind.direction);
  ReplaceAll(&text, "%WINDDIR", buf);
  std::snprintf(buf, sizeof buf, "%.0f kts.", gMissionWind.speed);
  ReplaceAll(&text, "%WINDSTRENGTH", buf);
  // A random minute is drawn only when the text shows a time.
  if (text.find("%TIME") != std::string::npos) {
    // The mission's day runs on past midnight; the clock face does not.
    int minute = Rand() % 60;
    // Adding 24 before the second remainder handles negative hours: 25 gives 01 and -1 gives 23.
    std::string clock = TwoDigits(((hour % 24) + 24) % 24) + ":" + TwoDigits(minute);
    ReplaceAll(&text, "%TIME", clock);
  }
  // Printed as a distance: 12400 in legTimes[7] becomes "12 km".
  std::snprintf(buf, sizeof buf, "%.0f km", gMission.legTimes[7] / 1000.0);
  ReplaceAll(&text, "%DISTANCE", buf);
  std::snprintf(buf, sizeof buf, "%.0f %s", gMission.EstimatedTime() / 60.0,
                gLanguage.Text(TXT_Minutes));
  ReplaceAll(&text, "%MISSIONTIME", buf);
  // 4 selects the litter and 2 the sling; other values name the rescue basket.
  int device = gMission.HoistDeviceNeeded();
  ReplaceAll(&text, "%HOISTDEVICE",
             gLanguage.Text(device == 4 ? TXT_Litter : device == 2 ? TXT_Sling : TXT_RescueBasket));
  if (!definition->briefingBuilt && definition->type != kMissionFreeFlight) {
    definition->briefingBuilt = 1;
    std::snprintf(buf, sizeof buf, "|%s: %.0f %s.", gLanguage.Text(TXT_EstimatedMissionTime),
                  gMission.EstimatedTime() / 60.0, gLanguage.Text(TXT_Minutes));
    text += buf;
  }
  // The text keeps its size: what grows past it is cut.
  std::snprintf(definition->missionText, sizeof definition->missionText, "%s", text.c_str());
}
