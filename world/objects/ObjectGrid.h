#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/math/MathLib.h"

// The world objects of one area and their collision bodies, filed by
// position in 80 x 80 square cells of 256 m covering x and z from 4096 to
// 24576; points outside go to the nearest border cell. The grid owns the
// objects filed in it, updates the dynamic ones every step and draws those
// near the camera. Main thread only.

class WorldObject;
struct CollisionBody;

constexpr int kGridCells = 80;
constexpr double kGridCellSize = 256.0;
constexpr double kGridOrigin = 4096.0;

struct GridCell {
  WorldObject* dynamicList = nullptr;  // updated every step
  WorldObject* staticList = nullptr;   // never updated or re-filed
  CollisionBody* bodyList = nullptr;
  int32_t ix = 0, iz = 0;
};

// The cell index (0..79) of a coordinate: truncated, then clamped.
int GridCellIndex(double v);

class ObjectGrid {
 public:
  ObjectGrid();
  // Destroys and frees every object filed.
  ~ObjectGrid();
  ObjectGrid(const ObjectGrid&) = delete;
  ObjectGrid& operator=(const ObjectGrid&) = delete;

  // Files the object (and its body) at the head of its cell's dynamic list
  // for kind 1, else its static list. An object filed elsewhere leaves its
  // old list first. 1, or 0 for a null object.
  int Add(WorldObject* object, int kind);
  // Files the object (always as dynamic) and its body in the cell of its
  // current position. Null: nothing.
  void Rebin(WorldObject* object);
  void DeleteAllDynamic();
  void DeleteAllStatic();
  // The body-list heads of the point's cell and the five neighbours on its
  // sides of the cell centre, fewer at the border; out[10] is cleared
  // first. Returns the count written (1..6).
  int GatherBodies(double x, double z, CollisionBody* out[10]) const;
  // Draws the objects of the square of cells within gObjectDrawRange of
  // the camera, row by row, static lists before dynamic ones.
  void Render(const Vec3& camera);
  // Re-files the dynamic objects of one cell row, then updates every
  // dynamic object. Deletions asked for during the walk (an update's 1, or
  // DeleteWorldObject) unlink at once and free after the walk, so the walk
  // never touches freed memory; each cell's list is walked as it stood when
  // the walk reached it.
  void Update(double dt);

  GridCell& Cell(int ix, int iz) { return cells_[size_t(ix) * kGridCells + size_t(iz)]; }
  const GridCell& Cell(int ix, int iz) const { return cells_[size_t(ix) * kGridCells + size_t(iz)]; }

  // For DeleteWorldObject: queues the object when this grid is walking.
  bool DeferDelete(WorldObject* object);

 private:
  void File(WorldObject* object, bool dynamic);
  void DeleteAll(bool dynamic);

  std::vector<GridCell> cells_;
  bool walking_ = false;
  std::vector<WorldObject*> walk_;     // the current cell's list
  std::vector<WorldObject*> pending_;  // deletions waiting for the walk's end
};

// Destroys (unlinking it and its body) and frees the object; null allowed.
// During its grid's update walk the freeing waits until the walk ends.
void DeleteWorldObject(WorldObject* object);

// The active area's grid.
extern ObjectGrid* gObjectGrid;
// The cell row re-filed in the next update, 0..79.
extern int gObjectGridRebinRow;
// The radius of ObjectGrid::Render in metres; 1500 until a mission sets it.
extern double gObjectDrawRange;
