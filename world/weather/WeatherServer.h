#pragma once
#include <cstdint>

#include "engine/math/MathLib.h"

// The weather types of "lists\weather.txt", the current weather and the
// time of day, turned every step into the frame's fog, lights and tint, the
// sky's settings, lightning strikes and rain sheets. Main thread only.

struct Light;
struct TextureRecord;
struct VFILE;

constexpr int kWeatherNameBytes = 56;
constexpr int kWeatherTextureNameBytes = 20;
constexpr int kWeatherTypeSlots = 30;  // the last one is never filled

struct WeatherType {
  char name[kWeatherNameBytes];
  double lightningstrength;
  double rainstrength;
  double HeavenTiling;
  uint32_t ambientcolor;  // 0xRRGGBB
  double ambientstrength;
  uint32_t suncolor;
  double sunstrength;
  uint32_t fogcolor;
  double fogstartdistance;
  double fogenddistance;
  char heaventexture[kWeatherTextureNameBytes];
  char suntexture[kWeatherTextureNameBytes];
  uint32_t heavenfogcolor;
  double heavenfogstartdistance;
  double heavenfogenddistance;
  uint8_t lens;  // 0 after "nolens"
};

// What the weather needs of the camera: its position, velocity and angles,
// which live for the whole run. Null pointers: no camera, no rain.
struct WeatherEye {
  Vec3* position = nullptr;
  Vec3* velocity = nullptr;
  Angles* angles = nullptr;
};

class WeatherServer {
 public:
  // Creates the two lights, off, through the renderer's light lists.
  WeatherServer();
  WeatherServer(const WeatherServer&) = delete;
  WeatherServer& operator=(const WeatherServer&) = delete;

  int LoadTypes(const char* path);
  void ParseType(VFILE* file);
  int SetWeather(const char* name);
  void SetTimeOfDay(double hour);
  int Update(double dt);
  void Apply();
  double Brightness() const;
  double SunStrength() const { return current.sunstrength; }
  void RandomBetween(double a1, double b1, double a2, double b2, double* r1, double* r2);

  WeatherType current{};
  WeatherType types[kWeatherTypeSlots]{};
  int32_t count = 0;
  Vec3 sunVector{};
  double clock = 0.0;
  Light* ambientLight = nullptr;
  Light* sunLight = nullptr;
  // The configuration's lens-flare switch, set by the simulation.
  int lensFlareSwitch = 1;
  WeatherEye eye;
};

// The sun's travel direction at an hour of the mission's day.
Vec3 SunVectorAt(double hour);
// 0xRRGGBB from the sun and ambient light of a weather, each channel
// clamped to 255.
uint32_t LandscapeTint(const WeatherType& weather);

extern WeatherServer* gWeatherServer;
extern int gWeatherSet;
extern int gRainCounter;
extern double gSceneBrightness;
// The rain texture, looked up at the first sheet.
extern TextureRecord* gRainTexture;
