/*
 * Reads weather types from a text file and runs the chosen one. LoadTypes fills the table through
 * ParseType, SetWeather copies one entry into current, and from then on Update advances the sun
 * and spawns strikes and rain while Apply hands the same state to the frame and the sky. Until a
 * weather is set, Update only moves the clock and sun, and Apply does nothing. Spawned objects go
 * to gObjectGrid, or are deleted at once when there is no grid.
 */
#include "world/weather/WeatherServer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/LoadSteps.h"
#include "engine/files/ResourceLists.h"
#include "engine/files/VFile.h"
#include "engine/frame/Recorders.h"
#include "engine/render/Lights.h"
#include "platform/Random.h"
#include "world/objects/ObjectGrid.h"
#include "world/sky/Sky.h"
#include "world/weather/Lightning.h"
#include "world/weather/Rain.h"

WeatherServer* gWeatherServer = nullptr;
// Stays 0 until SetWeather finds a name; Update and Apply test it before using current.
int gWeatherSet = 0;
int gRainCounter = 0;
double gSceneBrightness = 0.0;
TextureRecord* gRainTexture = nullptr;

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr int kLineBytes = 257;

bool EqualNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char x = *a >= 'A' && *a <= 'Z' ? char(*a + 32) : *a;
    char y = *b >= 'A' && *b <= 'Z' ? char(*b + 32) : *b;
    if (x != y) return false;
  }
  // Equal only if both strings ended together, so "sun" does not match "suncolor". Only ASCII
  // letters are folded.
  return *a == *b;
}

// The rest of the current line, at most 256 bytes.
void RestOfLine(VFILE* f, char* out) {
  // A failed read leaves an empty string, so a following sscanf stores nothing and the field keeps
  // its value.
  if (!vgets(out, kLineBytes, f)) out[0] = 0;
}

// Characters up to a double quote, then the name up to the next, cut to
// fit; an unclosed name ends at the end of the file.
void QuotedName(VFILE* f, char* out, int capacity) {
  int c;
  do {
    c = vgetc(f);
  } while (!veof(f) && c != '"');
  int n = 0;
  while (true) {
    c = vgetc(f);
    if (veof(f) || c == '"') break;
    // Characters that do not fit are still read and dropped, which leaves the file just past the
    // closing quote. A capacity of 56 keeps 55 characters.
    if (n < capacity - 1) out[n++] = char(c);
  }
  out[n] = 0;
}

uint32_t Channel(int v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); }

uint32_t ParseColour(const char* line) {
  // Components missing from the line stay 0: "255 128" gives 0xFF8000.
  int r = 0, g = 0, b = 0;
  std::sscanf(line, "%d %d %d", &r, &g, &b);
  // Clamped, so a component above 255 cannot spill into the next channel.
  return (Channel(r) << 16) | (Channel(g) << 8) | Channel(b);
}

// Maps a keyword to the matching double inside t through a table of member pointers, or returns
// null so that ParseType tries the other kinds of keyword. A new numeric setting needs only a row
// here and a field in WeatherType.
double* NumberField(WeatherType& t, const char* word) {
  struct Key {
    const char* name;
    double WeatherType::*field;
  };
  static const Key kKeys[] = {
      {"lightningstrength", &WeatherType::lightningstrength},
      {"rainstrength", &WeatherType::rainstrength},
      {"sunstrength", &WeatherType::sunstrength},
      {"ambientstrength", &WeatherType::ambientstrength},
      {"fogstartdistance", &WeatherType::fogstartdistance},
      {"fogenddistance", &WeatherType::fogenddistance},
      {"HeavenTiling", &WeatherType::HeavenTiling},
      {"heavenfogstartdistance", &WeatherType::heavenfogstartdistance},
      {"heavenfogenddistance", &WeatherType::heavenfogenddistance},
  };
  for (const Key& k : kKeys)
    if (EqualNoCase(word, k.name)) return &(t.*k.field);
  return nullptr;
}

uint32_t* ColourField(WeatherType& t, const char* word) {
  if (EqualNoCase(word, "ambientcolor")) return &t.ambientcolor;
  if (EqualNoCase(word, "suncolor")) return &t.suncolor;
  if (EqualNoCase(word, "fogcolor")) return &t.fogcolor;
  if (EqualNoCase(word, "heavenfogcolor")) return &t.heavenfogcolor;
  return nullptr;
}

// A fog whose end is not beyond its start would divide by a zero or
// negative range.
void MendFog(double start, double* end) {
  // Written as a negation so that a NaN on either side is replaced too. Start 100 with end 100
  // becomes 101.
  if (!(*end > start)) *end = start + 1.0;
}

int ChannelSum(uint32_t c) { return int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF); }
}  // namespace

Vec3 SunVectorAt(double h) {
  if (h >= 6.0 && h <= 22.0) {
    // Hours 6 to 22 sweep half a circle: x goes from -2500 through 0 at 14 to 2500. The 0.03 keeps
    // y at 75 or more, so the light still points downward at both ends.
    double a = (h - 6.0) * kPi / 16.0;
    return {-2500.0 * std::cos(a), 2500.0 * (std::sin(a) + 0.03), 2500.0};
  }
  // Outside those hours y is fixed and only x swings; hour 22 gives 0 and hour 2 gives 2500.
  return {2500.0 * std::cos((h - 22.0) * kPi / 8.0 + kPi / 2.0), 1250.0, 2500.0};
}

uint32_t LandscapeTint(const WeatherType& w) {
  uint32_t tint = 0;
  for (int shift = 16; shift >= 0; shift -= 8) {
    double v = double((w.suncolor >> shift) & 0xFF) * w.sunstrength +
               double((w.ambientcolor >> shift) & 0xFF) * w.ambientstrength;
    // Clamped before the conversion, since turning an out-of-range double into an int is
    // undefined. Sun 200 at 0.8 plus ambient 100 at 0.5 gives 210.
    int c = v >= 255.0 ? 255 : v <= 0.0 ? 0 : int(v);
    tint |= uint32_t(c) << shift;
  }
  return tint;
}

WeatherServer::WeatherServer() {
  ambientLight = SetAmbientLight(nullptr, 0, 0, 0.0);
  Vec3 down{0, 1, 0};
  sunLight = SetDirectionalLight(nullptr, 0, 0, 0.0, &down);
  // The same vector SunVectorAt gives for hour 0, matching the initial clock.
  sunVector = {2500.0 * std::cos(9.0 * kPi / 4.0), 1250.0, 2500.0};
}

int WeatherServer::LoadTypes(const char* path) {
  VFILE* f = vopen(path, "r");
  if (!f) return 0;
  char word[kLineBytes];
  while (true) {
    vgetword(word, sizeof word, f);
    // Both tests are needed: a last word that touches the end of the file is still handled before
    // the loop stops.
    if (!word[0] && veof(f)) break;
    // A lone backslash starts a remark that runs to the end of the line.
    if (std::strcmp(word, "\\") == 0) {
      char rest[kLineBytes];
      RestOfLine(f, rest);
    } else if (EqualNoCase(word, "weather")) {
      ParseType(f);
      // Counts every weather block met, including one that ParseType drops.
      ++gLoadStepCount;
    }
  }
  vclose(f);
  return 1;
}

void WeatherServer::ParseType(VFILE* f) {
  // At a count of 29 nothing is read, so the words of the block fall to LoadTypes, which passes
  // over those it does not know.
  if (count + 1 >= kWeatherTypeSlots) return;
  // Filled in place but not visible until count is raised at the end; a block dropped halfway is
  // wiped by the next one to use the slot.
  WeatherType& t = types[count];
  t = WeatherType{};
  t.HeavenTiling = 1.0;
  std::strcpy(t.heaventexture, "sky");
  std::strcpy(t.suntexture, "sun");
  t.lens = 1;
  QuotedName(f, t.name, kWeatherNameBytes);
  char word[kLineBytes];
  char line[kLineBytes];
  while (true) {
    vgetword(word, sizeof word, f);
    if (!word[0] && veof(f)) return;  // unfinished: dropped
    if (EqualNoCase(word, "weatherend")) break;
    if (EqualNoCase(word, "nolens")) {
      t.lens = 0;
    } else if (double* d = NumberField(t, word)) {
      RestOfLine(f, line);
      std::sscanf(line, "%lf", d);
    } else if (uint32_t* c = ColourField(t, word)) {
      RestOfLine(f, line);
      *c = ParseColour(line);
    } else if (EqualNoCase(word, "heaventexture")) {
      QuotedName(f, t.heaventexture, kWeatherTextureNameBytes);
    } else if (EqualNoCase(word, "suntexture")) {
      QuotedName(f, t.suntexture, kWeatherTextureNameBytes);
    } else if (std::strcmp(word, "\\") == 0) {
      RestOfLine(f, line);
    }
  }
  MendFog(t.fogstartdistance, &t.fogenddistance);
  MendFog(t.heavenfogstartdistance, &t.heavenfogenddistance);
  ++count;
}

// The first entry with the name wins when there are duplicates. An unknown name returns 0 and
// leaves the current weather running.
int WeatherServer::SetWeather(const char* name) {
  for (int i = 0; i < count; ++i) {
    if (!EqualNoCase(types[i].name, name)) continue;
    // A copy, so changes to current do not reach the table.
    current = types[i];
    gWeatherSet = 1;
    // Once per weather: a missing texture logs once, not every step.
    gSky.LoadHeavenTexture(current.heaventexture);
    gSky.LoadSunTexture(current.suntexture);
    return 1;
  }
  return 0;
}

void WeatherServer::SetTimeOfDay(double hour) {
  clock = hour;
  // Recomputed here so that an Apply before the next Update already sees the new hour.
  sunVector = SunVectorAt(hour);
}

int WeatherServer::Update(double dt) {
  // dt is in seconds, the clock in hours.
  clock += dt / 3600.0;
  sunVector = SunVectorAt(clock);
  if (!gWeatherSet) return 0;
  // The strength is a chance per step: 0.05 passes for 5 of the 100 remainders, and 1 or more
  // strikes on each step.
  if (current.lightningstrength > 0 && Rand() % 100 < 100.0 * current.lightningstrength &&
      eye.position) {
    double o[2];
    for (double& v : o) {
      v = ((Rand() % 2000) * 0.001 - 1.0) * 2000.0;
      // Keeps the strike at least 500 units from the eye along both x and z. The y passed below is
      // a placeholder, as the strike finds the ground itself.
      if (v > -500.0 && v < 500.0) v = 500.0;
    }
    Vec3 point{eye.position->x + o[0], 0.0, eye.position->z + o[1]};
    auto* strike = new LightningStrike(point);
    if (gObjectGrid) gObjectGrid->Add(strike, 1);
    else delete strike;
  }
  if (current.rainstrength != 0 && eye.position && eye.velocity && eye.angles) {
    Transform r;
    OrientationFromAngles(eye.angles, &r);
    Vec3 axes[4];
    const Vec3 local[4] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}};
    // Turns the eye's local axes into world axes: right, down, forward and back, in the order
    // RainDrop's arguments pick them.
    for (int i = 0; i < 4; ++i) RotateVector(&r, &local[i], &axes[i]);
    // The counter advances only while it rains, so a sheet is made on every second such step.
    if (++gRainCounter > 1) {
      gRainCounter = 0;
      if (!gRainTexture) gRainTexture = FindTexture("regn");
      auto* drop = new RainDrop(gRainTexture, axes[3], eye.position, eye.velocity, axes[0],
                                axes[1], axes[2], current.rainstrength);
      if (gObjectGrid) gObjectGrid->Add(drop, 1);
      else delete drop;
    }
  }
  if (lensFlareSwitch && current.lens) gSky.SetFlags(kSkyLensFlare);
  else gSky.ClearFlags(kSkyLensFlare);
  double b = Brightness();
  // Clamped because sun and ambient together can pass 1.
  gSceneBrightness = b < 0 ? 0 : b > 1 ? 1 : b;
  return 1;
}

void WeatherServer::Apply() {
  if (!gWeatherSet) return;
  SetFrameFog(1, current.fogstartdistance, current.fogenddistance, current.fogcolor);
  SetFrameSunLight(sunLight, 1, current.suncolor, current.sunstrength, &sunVector);
  SetFrameAmbientLight(ambientLight, 1, current.ambientcolor, current.ambientstrength);
  SetFrameLandscapeTint(LandscapeTint(current));
  gSky.SetSunStrength(current.sunstrength);
  gSky.SetSunVector(sunVector.x, sunVector.y, sunVector.z);
  gSky.SetHeavenTiling(current.HeavenTiling);
  gSky.SetHeavenFog(current.heavenfogstartdistance, current.heavenfogenddistance,
                    current.heavenfogcolor);
}

double WeatherServer::Brightness() const {
  // A white sun at strength 1 alone gives 765 / 768, just under 1.
  return (ChannelSum(current.suncolor) * current.sunstrength +
          ChannelSum(current.ambientcolor) * current.ambientstrength) /
         768.0;
}

void WeatherServer::RandomBetween(double a1, double b1, double a2, double b2, double* r1,
                                  double* r2) {
  // One draw serves both ranges, so the results sit at the same fraction of each: with t at 0.5, 0
  // to 10 gives 5 and 20 to 40 gives 30. t stops at 0.999, and a null result pointer is skipped.
  double t = (Rand() % 1000) * 0.001;
  if (r1) *r1 = a1 + (b1 - a1) * t;
  if (r2) *r2 = a2 + (b2 - a2) * t;
}
