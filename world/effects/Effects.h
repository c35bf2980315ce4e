#pragma once
#include <cstdint>

#include "world/objects/WorldObject.h"

// Fading sprites, particles, flames, fires, smoke puffs and the two
// emitters that keep making them. Each lives in gObjectGrid as a dynamic
// object and records one draw request per frame. Main thread only.

struct TextureRecord;

// Lifetimes below this are taken as it: a lifetime divides the level.
constexpr double kMinEffectLifetime = 0.001;

class SpriteFader : public WorldObject {
 public:
  SpriteFader(TextureRecord* texture, const Vec3* position, double startSize, double endSize,
              double lifetime, double level, double spin, uint32_t pass);
  void Draw() override;
  int Update(double dt) override;
  double Level() const { return level0 * remaining / lifetime; }

  double rotation, spin, size, growth, level0, remaining, lifetime;
  uint32_t pass;
  TextureRecord* texture;
  bool reported = false;  // the missing texture is logged once
};

class Particle : public WorldObject {
 public:
  Particle(TextureRecord* texture, const Vec3* position, const Vec3* normal, const Vec3* up,
           double startSize, double endSize, double lifetime, double level);
  void Draw() override;
  int Update(double dt) override;
  double Level() const;

  double rotation, spin, size, growth, remaining, lifetime, level0;
  Vec3 normal, up;
  TextureRecord* texture;
};

class FireFlame : public WorldObject {
 public:
  FireFlame(const Vec3* position, double size, double width);
  void Draw() override;
  int Update(double dt) override;

  double life = 1.0;
  Vec3 drift, rise, base, tip;
  double s, w;
  uint32_t trailFlags;
};

class BurningFire : public WorldObject {
 public:
  BurningFire(const Vec3* position, double size, double width);
  void Draw() override;
  int Update(double dt) override;

  double life = 1.0;
  Vec3 step;  // per 1/30 s
  double s, w, rotation, spin;
  uint32_t billboardFlags = 0;
};

class FireSource : public WorldObject {
 public:
  FireSource(const Vec3* position, double size, double secondSize);
  int Update(double dt) override;

  double chance = 0.8;
  double size, secondSize;
};

class SmokePuff : public WorldObject {
 public:
  SmokePuff(const Vec3* position, double size);
  void Draw() override;
  int Update(double dt) override;

  double life = 1.0, size, rotation, spin;
  Vec3 drift;  // per step
  TextureRecord* texture;
};

class SourceSmokePuff : public WorldObject {
 public:
  SourceSmokePuff(const Vec3* position, double strength);
  void Draw() override;
  int Update(double dt) override;
  double Level() const;

  double life = 1.0, strength, level = 1.0, rotation, spin;
  Vec3 drift;  // per step
  TextureRecord* texture;
};

class SmokeSource : public WorldObject {
 public:
  SmokeSource(const Vec3* position, double strength);
  int Update(double dt) override;
  WorldObject* Clone(const Vec3& position, const Angles& angles) override;

  double interval = 0.1, accumulator = 1.0, strength;
};
