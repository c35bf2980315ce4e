/*
 * Checks the grid that files world objects and their collision bodies by cell, updates them, draws
 * them and frees them. Most tests use probes that write their id to a log when updated and the
 * negative id when destroyed, so one vector shows the order of both. Objects go into a cell's
 * dynamic or static list and their bodies into one list shared by both kinds. The tests pin down
 * what may change during an update, when moved objects are refiled, and which cells a query or a
 * drawing pass reaches.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "engine/frame/HandOverData.h"
#include "engine/frame/Recorders.h"
#include "engine/mesh/Mesh.h"
#include "world/collision/CollisionSystem.h"
#include "world/objects/ObjectGrid.h"
#include "world/objects/WorldObject.h"

namespace {

// The middle of a cell in world units: cell 3 gives 4096 + 256 * 3.5 = 4992. Probes placed there
// are well away from the cell borders.
double Centre(int cell) { return kGridOrigin + kGridCellSize * (cell + 0.5); }

// An object whose update runs a test's action; records the order of updates
// and of destructions.
struct Probe : WorldObject {
  Probe(std::vector<int>* log, int id) : log(log), id(id) {}
  // Writes to the log while being destroyed, so the log has to outlive the probe.
  ~Probe() override { log->push_back(-id); }
  int Update(double) override {
    log->push_back(id);
    // A result other than 0 asks the grid to delete the object.
    return action ? action() : 0;
  }
  std::vector<int>* log;
  int id;
  std::function<int()> action;
};

CollisionModel gEmptyModel;  // no nodes: radius 1.0, never touches

class ObjectGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    grid_ = std::make_unique<ObjectGrid>();
    // This row counter is global and outlives a grid, so each test sets it back.
    gObjectGridRebinRow = 0;
  }
  // The probe isn't freed here: the grid it is added to deletes it, together with its body.
  Probe* Make(int id, double x, double z, bool withBody = true) {
    Probe* p = new Probe(&log_, id);
    p->position = {x, 0, z};
    if (withBody) p->body = new CollisionBody(p, &gEmptyModel);
    return p;
  }
  int CountList(WorldObject* head) {
    int n = 0;
    for (; head; head = head->nextInCell) ++n;
    return n;
  }
  int CountBodies(CollisionBody* head) {
    int n = 0;
    for (; head; head = head->next) ++n;
    return n;
  }
  // Declared before the grid on purpose: members are destroyed in reverse order, and the grid's
  // probes still write to the log as they go.
  std::vector<int> log_;
  std::unique_ptr<ObjectGrid> grid_;
};

// The grid covers 4096 up to 4096 + 80 * 256 = 24576. For 6856 the result is 2760 / 256 = 10.8,
// cut to 10. Values beyond a border go to the border cell. NaN gives 0, which has to be settled
// before the conversion, since converting NaN to int is undefined in C++.
TEST(GridCellIndexTest, TruncatesThenClampsIntoTheGrid) {
  struct Case {
    double v;
    int cell;
  } cases[] = {
      {4096.0, 0}, {4351.9, 0}, {4352.0, 1}, {4096.0 + 256 * 10 + 200, 10}, {24575.0, 79},
      {24576.0, 79}, {1e9, 79},  {4000.0, 0}, {-1e9, 0},    {std::nan(""), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GridCellIndex(c.v), c.cell) << c.v;
}

TEST_F(ObjectGridTest, AddFilesDynamicAndStaticObjectsWithTheirBodiesAtTheHead) {
  EXPECT_EQ(grid_->Add(nullptr, 1), 0);
  Probe* a = Make(1, Centre(3), Centre(4));
  Probe* b = Make(2, Centre(3), Centre(4));
  Probe* s = Make(3, Centre(3), Centre(4));
  ASSERT_EQ(grid_->Add(a, 1), 1);
  ASSERT_EQ(grid_->Add(b, 1), 1);
  ASSERT_EQ(grid_->Add(s, 2), 1);
  GridCell& cell = grid_->Cell(3, 4);
  EXPECT_EQ(cell.ix, 3);
  EXPECT_EQ(cell.iz, 4);
  EXPECT_EQ(cell.dynamicList, b) << "newest first";
  EXPECT_EQ(b->nextInCell, a);
  EXPECT_EQ(cell.staticList, s);
  EXPECT_EQ(s->gridKind, 2);
  EXPECT_EQ(a->gridKind, 1);
  // Two dynamic objects and a static one: the body list doesn't separate the kinds.
  EXPECT_EQ(CountBodies(cell.bodyList), 3);
  EXPECT_EQ(cell.bodyList, s->body);

  // Filing again moves instead of tying two lists together.
  a->position = {Centre(9), 0, Centre(9)};
  grid_->Add(a, 1);
  EXPECT_EQ(CountList(cell.dynamicList), 1);
  EXPECT_EQ(CountBodies(cell.bodyList), 2);
  EXPECT_EQ(grid_->Cell(9, 9).dynamicList, a);

  // Deleting an object also takes it and its body out of the cell's lists, which leaves the static
  // body alone.
  DeleteWorldObject(b);
  EXPECT_EQ(cell.dynamicList, nullptr);
  EXPECT_EQ(CountBodies(cell.bodyList), 1);
  EXPECT_EQ(log_, (std::vector<int>{-2}));
}

// The point's offset from its cell's centre picks one side in x and one in z. The column on the
// one side and the row on the other share a corner, which makes five neighbours. In the first case
// x is 200 into a cell 256 wide, so column 11 and row 19 are taken around cell (10, 20).
// Neighbours outside the grid are left out.
TEST_F(ObjectGridTest, GatherBodiesTakesTheOwnCellAndTheFiveOnThePointsSides) {
  // Each cell carries one body whose owner's id is 1000 ix + iz.
  auto cellId = [&](CollisionBody* head) { return head ? static_cast<Probe*>(head->owner)->id : -1; };
  for (int ix = 0; ix < kGridCells; ++ix)
    for (int iz = 0; iz < kGridCells; ++iz) grid_->Add(Make(1000 * ix + iz, Centre(ix), Centre(iz)), 2);

  struct Case {
    double x, z;
    std::vector<int> cells;
  } cases[] = {
      // Right of the centre in x, on the centre line in z: the negative side.
      {kGridOrigin + 256 * 10 + 200, Centre(20), {10020, 9019, 10019, 11019, 11020, 11021}},
      {Centre(40) - 1, Centre(40) + 1, {40040, 39039, 39040, 39041, 40041, 41041}},
      {kGridOrigin + 10, kGridOrigin + 10, {0}},  // cell (0, 0), below-left: own cell only
      // Far outside: the border cell with the side signs of its centre.
      {1e7, -1e7, {79000}},
      {1e7, Centre(40), {79040, 78039, 79039}},
  };
  for (const Case& c : cases) {
    CollisionBody* out[10];
    // Filled with a pointer that isn't null and is never followed, to show that the unused entries
    // are cleared.
    for (auto& o : out) o = reinterpret_cast<CollisionBody*>(1);
    int n = grid_->GatherBodies(c.x, c.z, out);
    std::vector<int> got;
    for (int i = 0; i < n; ++i) got.push_back(cellId(out[i]));
    EXPECT_EQ(got, c.cells) << c.x << ", " << c.z;
    for (int i = n; i < 10; ++i) EXPECT_EQ(out[i], nullptr);
  }
}

TEST_F(ObjectGridTest, AnObjectThatAsksToGoIsDeletedWithItsBodyAndTheWalkGoesOn) {
  Probe* first = Make(1, Centre(5), Centre(5));
  Probe* leaving = Make(2, Centre(5), Centre(5));
  Probe* last = Make(3, Centre(5), Centre(5));
  grid_->Add(first, 1);
  grid_->Add(leaving, 1);
  grid_->Add(last, 1);  // list: 3, 2, 1
  leaving->action = [] { return 1; };
  grid_->Update(1 / 30.0);
  // The object that asks to go is freed only after the one behind it has been updated, so the walk
  // never steps from freed memory.
  EXPECT_EQ(log_, (std::vector<int>{3, 2, 1, -2}));
  EXPECT_EQ(CountList(grid_->Cell(5, 5).dynamicList), 2);
  EXPECT_EQ(CountBodies(grid_->Cell(5, 5).bodyList), 2);
}

TEST_F(ObjectGridTest, DeletionsAndRefilesDuringTheWalkTouchNoFreedObject) {
  // Under AddressSanitizer a walk through a freed successor fails here.
  struct Case {
    const char* what;
    std::function<void(ObjectGrid&, Probe* a, Probe* b, Probe* c)> arrange;
    std::vector<int> log;
  } cases[] = {
      {"head deletes its successor",
       [](ObjectGrid&, Probe* a, Probe* b, Probe*) {
         // The deleted successor isn't updated any more, and its destructor runs only after the
         // third object's update.
         a->action = [b] {
           DeleteWorldObject(b);
           return 0;
         };
       },
       {1, 3, -2}},
      {"head deletes itself and asks to go",
       [](ObjectGrid&, Probe* a, Probe*, Probe*) {
         // Asking twice, by the call and by the result, must still destroy the object once.
         a->action = [a] {
           DeleteWorldObject(a);
           return 1;
         };
       },
       {1, 2, 3, -1}},
      {"head re-files its successor elsewhere",
       [](ObjectGrid& g, Probe* a, Probe* b, Probe*) {
         // The successor lands in cell (0, 0), which the walk has already passed. It is still
         // updated once, and the third object isn't lost.
         a->action = [&g, b] {
           b->position = {Centre(0), 0, Centre(0)};
           g.Rebin(b);
           return 0;
         };
       },
       {1, 2, 3}},
      {"middle empties every dynamic list",
       [](ObjectGrid& g, Probe*, Probe* b, Probe*) {
         // The middle object deletes itself while its own action runs, so freeing it must wait.
         // The third object is gone before its turn and isn't updated.
         b->action = [&g] {
           g.DeleteAllDynamic();
           return 0;
         };
       },
       {1, 2, -1, -2, -3}},
  };
  for (const Case& c : cases) {
    log_.clear();
    grid_ = std::make_unique<ObjectGrid>();
    // Added in reverse, because a new object goes to the head of its list.
    Probe* third = Make(3, Centre(6), Centre(6));
    Probe* second = Make(2, Centre(6), Centre(6));
    Probe* head = Make(1, Centre(6), Centre(6));
    grid_->Add(third, 1);
    grid_->Add(second, 1);
    grid_->Add(head, 1);
    c.arrange(*grid_, head, second, third);
    grid_->Update(1 / 30.0);
    EXPECT_EQ(log_, c.log) << c.what;
    log_.clear();
    grid_.reset();
  }
}

TEST_F(ObjectGridTest, ObjectsAddedDuringTheWalkAreUpdatedWhenTheirCellComesLater) {
  Probe* spawner = Make(1, Centre(10), Centre(10));
  grid_->Add(spawner, 1);
  // Cells are walked row by row in z. Only the object in row 11 still lies ahead, so it is updated
  // in the same pass; the one in row 9 and the one put at the head of the current cell wait for
  // the next.
  spawner->action = [this] {
    grid_->Add(Make(2, Centre(10), Centre(11)), 1);  // a later row
    grid_->Add(Make(3, Centre(10), Centre(9)), 1);   // an earlier row
    grid_->Add(Make(4, Centre(10), Centre(10)), 1);  // its own cell, behind the walk
    return 0;
  };
  grid_->Update(1 / 30.0);
  EXPECT_EQ(log_, (std::vector<int>{1, 2}));
  spawner->action = nullptr;
  log_.clear();
  grid_->Update(1 / 30.0);
  EXPECT_EQ(log_.size(), 4u);
}

TEST_F(ObjectGridTest, AMovedObjectStaysInItsOldCellUntilItsRowIsRefiled) {
  Probe* p = Make(1, Centre(7), Centre(3));
  grid_->Add(p, 1);
  p->position = {Centre(8), 0, Centre(3)};
  // Each update refiles one row and moves on, wrapping after the last. From 4, the first 79
  // updates cover rows 4 to 79 and 0 to 2, so row 3 is reached by the 80th.
  gObjectGridRebinRow = 4;
  for (int step = 0; step < kGridCells - 1; ++step) {
    grid_->Update(1 / 30.0);
    ASSERT_EQ(grid_->Cell(7, 3).dynamicList, p) << "step " << step;
  }
  EXPECT_EQ(gObjectGridRebinRow, 3);
  grid_->Update(1 / 30.0);
  EXPECT_EQ(gObjectGridRebinRow, 4);
  EXPECT_EQ(grid_->Cell(7, 3).dynamicList, nullptr);
  EXPECT_EQ(grid_->Cell(7, 3).bodyList, nullptr);
  EXPECT_EQ(grid_->Cell(8, 3).dynamicList, p);
  EXPECT_EQ(grid_->Cell(8, 3).bodyList, p->body);
}

TEST_F(ObjectGridTest, DeleteAllEmptiesOneKindAndTheGridFreesTheRest) {
  grid_->Add(Make(1, Centre(1), Centre(1)), 1);
  // Kind 0 is static as well: it survives DeleteAllDynamic and goes with DeleteAllStatic.
  grid_->Add(Make(2, Centre(1), Centre(1)), 0);
  grid_->Add(Make(3, Centre(2), Centre(1)), 1);
  grid_->DeleteAllDynamic();
  EXPECT_EQ(log_.size(), 2u);
  EXPECT_EQ(CountBodies(grid_->Cell(1, 1).bodyList), 1);
  grid_->DeleteAllStatic();
  EXPECT_EQ(log_.size(), 3u);
  EXPECT_EQ(grid_->Cell(1, 1).bodyList, nullptr);
  grid_->Add(Make(4, Centre(1), Centre(1)), 0);
  grid_.reset();
  EXPECT_EQ(log_.back(), -4);
}

class GridDrawTest : public ObjectGridTest {
 protected:
  void SetUp() override {
    // The base must run first, because it makes the grid that the markers are placed in.
    ObjectGridTest::SetUp();
    SetHandOverData(packet_.get());
    gObjectDrawRange = 1500.0;
    // A marker in every column of row 0 (static) and in cell (5, 1)
    // (dynamic after a static one).
    for (int ix = 0; ix < kGridCells; ++ix) Place(ix, 0, 0, ix);
    Place(5, 1, 0, 1000);
    Place(5, 1, 1, 1001);
  }
  void TearDown() override {
    // The packet is freed with the fixture, so the global pointer to it is cleared first.
    SetHandOverData(nullptr);
    gObjectDrawRange = 1500.0;
  }
  void Place(int ix, int iz, int kind, int id) {
    Probe* p = Make(id, Centre(ix), Centre(iz), false);
    p->mesh = &mesh_;
    p->angles.yaw = id;  // tells the requests apart
    grid_->Add(p, kind);
  }
  std::vector<int> Drawn(double x, double z) {
    // Empties the packet, so the count covers this one call to Render.
    ClearHandOverData();
    grid_->Render({x, -100, z});
    std::vector<int> ids;
    for (int i = 0; i < packet_->meshCount; ++i) ids.push_back(int(packet_->meshes[i].angles.yaw));
    return ids;
  }
  Mesh mesh_;
  std::unique_ptr<HandOverData> packet_{new HandOverData};
};

// A range of 1500 is 5.86 cells. From 25976 the first column is 85.47 - 5.86 = 79.6, cut to 79,
// while from 26176 it is 80.4 and nothing is drawn. In the row case x is 5.5 cells in, so columns
// 0 to 11 are reached, and z is -4.5, so -4.5 + 5.86 = 1.36 takes in rows 0 and 1. The last case
// lies far outside the range of int and must simply draw nothing.
TEST_F(GridDrawTest, TheRangeEndsAreTruncatedAndOnlyTheGridSideIsClamped) {
  struct Case {
    double x, z;
    std::vector<int> ids;
  } cases[] = {
      // cx = -6.25, cx + r = -0.39: truncated to column 0, still drawn.
      {2496.0, Centre(0), {0}},
      // cx + r = -2.3: no column.
      {2000.0, Centre(0), {}},
      // Beyond the far border: the first column would be past 79.
      {24576.0 + 1600.0, Centre(0), {}},
      {24576.0 + 1400.0, Centre(0), {79}},
      // Row by row, static before dynamic.
      {Centre(5), kGridOrigin - 1152.0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 1000, 1001}},
      {Centre(5), -1e300, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Drawn(c.x, c.z), c.ids) << c.x << ", " << c.z;
}

}  // namespace
