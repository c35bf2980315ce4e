#pragma once
#include "world/objects/WorldObject.h"

// A strike finds the ground under a point and starts a bolt there; a bolt
// is a jagged line into the sky with a flash in the clouds, forking into
// smaller bolts. Both live in gObjectGrid as dynamic objects.

struct TextureRecord;

constexpr int kMaxBoltPoints = 14;

class LightningStrike : public WorldObject {
 public:
  // x and z of the point are used; y becomes the ground height.
  explicit LightningStrike(Vec3 point);
  int Update(double dt) override;
};

class LightningBolt : public WorldObject {
 public:
  // A count above 14 is taken as 14, below 1 as 1.
  LightningBolt(Vec3 from, Vec3 to, int count, TextureRecord* texture, double jitter);
  void Draw() override;
  int Update(double dt) override;
  double Level() const;

  TextureRecord* texture;
  Vec3 points[kMaxBoltPoints];
  double fade = 1.0;
  double jitter;
  int count;
};
