#include "world/objects/ObjectGrid.h"

#include <algorithm>
#include <cmath>

#include "world/collision/CollisionSystem.h"
#include "world/objects/WorldObject.h"

ObjectGrid* gObjectGrid = nullptr;
int gObjectGridRebinRow = 0;
double gObjectDrawRange = 1500.0;

namespace {

void PushObject(WorldObject** head, WorldObject* object) {
  object->nextInCell = *head;
  if (*head) (*head)->backLink = &object->nextInCell;
  object->backLink = head;
  *head = object;
}

void PushBody(CollisionBody** head, CollisionBody* body) {
  body->next = *head;
  if (*head) (*head)->backLink = &body->next;
  body->backLink = head;
  *head = body;
}

// A range end in cells, truncated toward zero; far-off values are held in
// a range that int can take and that lies outside 0..79 on the same side.
int TruncCells(double v) {
  if (!(v > -1000.0)) return -1000;
  if (v > 1000.0) return 1000;
  return int(v);
}

}  // namespace

int GridCellIndex(double v) {
  double c = (v - kGridOrigin) / kGridCellSize;
  // Also catches NaN: the comparison is false.
  if (!(c >= 0.0)) return 0;
  if (c >= kGridCells - 1) return kGridCells - 1;
  return int(c);
}

ObjectGrid::ObjectGrid() : cells_(size_t(kGridCells) * kGridCells) {
  for (int ix = 0; ix < kGridCells; ++ix)
    for (int iz = 0; iz < kGridCells; ++iz) {
      Cell(ix, iz).ix = ix;
      Cell(ix, iz).iz = iz;
    }
}

ObjectGrid::~ObjectGrid() {
  DeleteAll(true);
  DeleteAll(false);
  if (gObjectGrid == this) gObjectGrid = nullptr;
}

void ObjectGrid::File(WorldObject* object, bool dynamic) {
  GridCell& cell = Cell(GridCellIndex(object->position.x), GridCellIndex(object->position.z));
  PushObject(dynamic ? &cell.dynamicList : &cell.staticList, object);
  if (object->body) PushBody(&cell.bodyList, object->body);
  object->grid = this;
}

int ObjectGrid::Add(WorldObject* object, int kind) {
  if (!object) return 0;
  // Filing an object twice would tie two lists into one.
  object->UnlinkFromCell();
  if (object->body) object->body->Unlink();
  object->gridKind = uint8_t(kind);
  File(object, kind == 1);
  return 1;
}

void ObjectGrid::Rebin(WorldObject* object) {
  if (!object || object->deletePending) return;
  object->UnlinkFromCell();
  if (object->body) object->body->Unlink();
  File(object, true);
}

void ObjectGrid::DeleteAll(bool dynamic) {
  for (GridCell& cell : cells_) {
    WorldObject** head = dynamic ? &cell.dynamicList : &cell.staticList;
    // Always the head: a destructor may delete other objects of the list.
    while (*head) DeleteWorldObject(*head);
  }
}

void ObjectGrid::DeleteAllDynamic() { DeleteAll(true); }
void ObjectGrid::DeleteAllStatic() { DeleteAll(false); }

bool ObjectGrid::DeferDelete(WorldObject* object) {
  if (!walking_) return false;
  if (!object->deletePending) {
    object->UnlinkFromCell();
    if (object->body) object->body->Unlink();
    object->deletePending = true;
    pending_.push_back(object);
  }
  return true;
}

void DeleteWorldObject(WorldObject* object) {
  // A queued object is freed by the end of its grid's walk.
  if (!object || object->deletePending) return;
  if (object->grid && object->grid->DeferDelete(object)) return;
  delete object;
}

int ObjectGrid::GatherBodies(double x, double z, CollisionBody* out[10]) const {
  for (int i = 0; i < 10; ++i) out[i] = nullptr;
  int ix = GridCellIndex(x), iz = GridCellIndex(z);
  int sx = (x - kGridOrigin) - (ix + 0.5) * kGridCellSize > 0 ? 1 : -1;
  int sz = (z - kGridOrigin) - (iz + 0.5) * kGridCellSize > 0 ? 1 : -1;
  int count = 0;
  out[count++] = Cell(ix, iz).bodyList;
  for (int dz = -1; dz <= 1; ++dz)
    for (int dx = -1; dx <= 1; ++dx) {
      if (dz != sz && dx != sx) continue;
      int cx = ix + dx, cz = iz + dz;
      if (cx < 0 || cx >= kGridCells || cz < 0 || cz >= kGridCells) continue;
      out[count++] = Cell(cx, cz).bodyList;
    }
  return count;
}

void ObjectGrid::Render(const Vec3& camera) {
  double r = gObjectDrawRange / kGridCellSize;
  double cx = (camera.x - kGridOrigin) / kGridCellSize;
  double cz = (camera.z - kGridOrigin) / kGridCellSize;
  // Truncate first, then clamp only the end that can leave the grid, so a
  // camera beyond the border draws no border cells.
  int firstX = std::max(0, TruncCells(cx - r)), lastX = std::min(kGridCells - 1, TruncCells(cx + r));
  int firstZ = std::max(0, TruncCells(cz - r)), lastZ = std::min(kGridCells - 1, TruncCells(cz + r));
  for (int iz = firstZ; iz <= lastZ; ++iz)
    for (int ix = firstX; ix <= lastX; ++ix) {
      GridCell& cell = Cell(ix, iz);
      for (WorldObject* o = cell.staticList; o; o = o->nextInCell) o->Draw();
      for (WorldObject* o = cell.dynamicList; o; o = o->nextInCell) o->Draw();
    }
}

void ObjectGrid::Update(double dt) {
  // Re-filing, one row a step; nothing but the grid runs here.
  for (int ix = 0; ix < kGridCells; ++ix) {
    GridCell& cell = Cell(ix, gObjectGridRebinRow);
    WorldObject* next = nullptr;
    for (WorldObject* o = cell.dynamicList; o; o = next) {
      next = o->nextInCell;
      if (GridCellIndex(o->position.x) != cell.ix || GridCellIndex(o->position.z) != cell.iz)
        Rebin(o);
    }
  }
  gObjectGridRebinRow = (gObjectGridRebinRow + 1) % kGridCells;

  walking_ = true;
  for (int iz = 0; iz < kGridCells; ++iz)
    for (int ix = 0; ix < kGridCells; ++ix) {
      GridCell& cell = Cell(ix, iz);
      if (!cell.dynamicList) continue;
      // Updates may delete or re-file any object, this cell's too: walk the
      // list as it stands now, skipping what was deleted meanwhile.
      walk_.clear();
      for (WorldObject* o = cell.dynamicList; o; o = o->nextInCell) walk_.push_back(o);
      for (WorldObject* o : walk_) {
        if (o->deletePending) continue;
        if (o->Update(dt) == 1) DeferDelete(o);
      }
    }
  walking_ = false;
  // Destructors may delete further objects; those go at once now.
  for (size_t i = 0; i < pending_.size(); ++i) delete pending_[i];
  pending_.clear();
}
