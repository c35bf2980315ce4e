#pragma once
#include <cstdint>

#include "engine/math/Geometry.h"
#include "engine/math/MathLib.h"

// The root of everything placed in the world: scenery, poles, effects, the
// helicopter and the missions' people, vehicles and objects. Main thread
// only; the render thread sees only what Draw records into the frame packet.

struct Mesh;
struct CollisionBody;
class ObjectGrid;

// 24 characters and a terminator: every resource name fits.
constexpr int kObjectNameBytes = 25;

struct Message {
  int32_t id;
  int32_t param;
  void* pointer;
};

class WorldObject {
 public:
  // Defaults, then UpdateMatrix: identity orientation at the origin.
  WorldObject();
  // Virtual: grids delete objects of every class through this base. Unlinks
  // the object from its cell list and deletes its body.
  virtual ~WorldObject();
  WorldObject(const WorldObject&) = delete;
  WorldObject& operator=(const WorldObject&) = delete;

  virtual void SetPosition(const Vec3& p);
  // A plain WorldObject at the pose with this object's mesh, person area and
  // cargo position; name, important flag, mass and grid kind keep their
  // defaults. Classes that must keep their class override it.
  virtual WorldObject* Clone(const Vec3& position, const Angles& angles);
  // The mesh at the object's pose, level 1.0, pass 0; nothing without one.
  virtual void Draw();
  // One simulation step; 1 asks the owning grid to delete the object.
  virtual int Update(double dt);
  virtual void HandleMessage(Message* message);

  // Axes from the angles: R = Ry(yaw) Rx(pitch) Rz(roll).
  void BuildAxes();
  // BuildAxes, then world (axes as columns, position) and its inverse.
  void UpdateMatrix();
  // Axes, position and angles from world; world and inverse stay as they are.
  void SetFromMatrix();

  int32_t important = 1;  // 0: thinned by the object-density setting
  PersonArea personArea = {kZeroVector, kZeroVector, 0, 0, 0};
  WorldObject* parent = nullptr;
  Vec3 parentPosition = kZeroVector;  // in the parent's axes while riding on it
  Angles parentAngles = {0, 0, 0};
  Vec3 cargoPosition = kZeroVector;  // object space
  Mesh* mesh = nullptr;
  char name[kObjectNameBytes] = {};
  double mass = 1.0;                      // kg
  Transform world = kIdentityTransform;
  Transform inverse = kIdentityTransform;
  uint8_t gridKind = 0;  // 1: dynamic, updated every step; else static
  Vec3 position = kZeroVector;
  Vec3 velocity = kZeroVector;  // displacement over the last step
  Vec3 acceleration = kZeroVector;  // free for subclasses
  Angles angles = {0, 0, 0};
  Vec3 angularRate = kZeroVector;  // change of yaw, pitch, roll over the last step
  Vec3 angularAcceleration = kZeroVector;  // free for subclasses
  Vec3 axisX = kUnitX, axisY = kUnitY, axisZ = kUnitZ;
  CollisionBody* body = nullptr;  // owned

  // The grid's links: the next object of the cell list and the pointer that
  // points at this object, so it unlinks itself in constant time.
  WorldObject* nextInCell = nullptr;
  WorldObject** backLink = nullptr;
  // The grid that filed it; set while filed or waiting for deletion.
  ObjectGrid* grid = nullptr;
  // Deleted during a grid's update walk: unlinked, freed after the walk.
  bool deletePending = false;

  // Leaves the cell list (nothing when in none).
  void UnlinkFromCell();
};
