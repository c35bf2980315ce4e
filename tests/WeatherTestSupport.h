#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>
#include <vector>

#include "engine/core/Log.h"
#include "engine/files/ResourceLists.h"
#include "engine/frame/HandOverData.h"
#include "engine/frame/Recorders.h"
#include "tests/TestSupport.h"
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

// A fresh grid, empty resource lists and a cleared packet to record into.
class RecordingWorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenLog("test.log", "start");
    ClearResourceLists();
    packet = std::make_unique<HandOverData>();
    SetHandOverData(packet.get());
    ClearHandOverData();
  }
  void TearDown() override { SetHandOverData(nullptr); }
  ScopedTempDir dir_;
  ScopedObjectGrid grid_;
  std::unique_ptr<HandOverData> packet;
};
