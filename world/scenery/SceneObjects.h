#pragma once
#include "world/objects/WorldObject.h"

// Scenery that moves: wind socks, twisters, warning lights and windmills.
// All are dynamic (grid kind 1) and massless; Clone keeps the class and
// draws fresh random values.

struct TextureRecord;

// The wind the scenery feels; bound above to the flight model's, calm until
// then.
extern Vec3 (*gSceneWind)();
// Set by the mission start for dark hours: warning lights pulse.
extern int gNightLights;

class WindSock : public WorldObject {
 public:
  WindSock();
  WorldObject* Clone(const Vec3& position, const Angles& angles) override;
  void Draw() override;
  int Update(double dt) override;

  Mesh* stand = nullptr;
  float time = 0.0f;
  float amplitude = 0.1f;
  float frequency = 1.0f;
  double downwind = 0.0;  // heading the wind last blew the sock to
};

// A component of -999 in both orientations is left alone.
constexpr double kTwisterKeep = -999.0;

class Twister : public WorldObject {
 public:
  Twister(const Angles& a, const Angles& b, double period);
  WorldObject* Clone(const Vec3& position, const Angles& angles) override;
  int Update(double dt) override;

  double phase = 0.0;
  double period;
  Angles a, b;
};

class WarningLight : public WorldObject {
 public:
  WarningLight(TextureRecord* glow, double widthFactor, double heightFactor, double period,
               double lowest, double highest);
  WorldObject* Clone(const Vec3& position, const Angles& angles) override;
  void Draw() override;
  int Update(double dt) override;

  double phase = 0.0;
  double level = 1.0;
  TextureRecord* glow;
  double widthFactor, heightFactor, period, lowest, highest;
};

class Windmill : public WorldObject {
 public:
  Windmill();
  WorldObject* Clone(const Vec3& position, const Angles& angles) override;
  int Update(double dt) override;

  double turnSpeed = 0.7;
};
