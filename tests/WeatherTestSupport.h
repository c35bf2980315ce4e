#pragma once
#include <typeinfo>
#include <vector>

#include "world/objects/ObjectGrid.h"
#include "world/objects/WorldObject.h"

// Every dynamic object of a grid whose class is T.
template <class T>
std::vector<T*> DynamicObjects(ObjectGrid& grid) {
  std::vector<T*> out;
  for (int ix = 0; ix < kGridCells; ++ix)
    for (int iz = 0; iz < kGridCells; ++iz)
      for (WorldObject* o = grid.Cell(ix, iz).dynamicList; o; o = o->nextInCell)
        if (auto* t = dynamic_cast<T*>(o)) out.push_back(t);
  return out;
}

// gObjectGrid is a fresh grid for the object's lifetime.
struct ScopedObjectGrid {
  ScopedObjectGrid() {
    old = gObjectGrid;
    gObjectGrid = &grid;
  }
  ~ScopedObjectGrid() { gObjectGrid = old; }
  ObjectGrid grid;
  ObjectGrid* old;
};
