#pragma once
#include "world/objects/WorldObject.h"

// A large vertical sheet of tiled rain streaks in front of the eye, living
// two steps; the weather server makes one every second step.

struct TextureRecord;

class RainDrop : public WorldObject {
 public:
  RainDrop(TextureRecord* texture, Vec3 back, Vec3* eyePosition, Vec3* eyeVelocity, Vec3 right,
           Vec3 down, Vec3 forward, double strength);
  void Draw() override;
  int Update(double dt) override;
  // The level the sheet is drawn at from its distance to the eye.
  double ComputeLevel() const;

  double life = 0.05;
  Vec3 normal;
  Vec3 up{0, -1, 0};
  double size = 126.0;
  double repeat;
  double level = 1.0;
  TextureRecord* texture;
  Vec3* eyePosition;
  Vec3* eyeVelocity;
  Vec3 right, down, forward;
};
