#include <gtest/gtest.h>

#include <cstring>

#include "engine/language/Language.h"
#include "heli/camera/Camera.h"
#include "heli/cockpit/Cockpit.h"
#include "mission/core/MissionState.h"
#include "mission/sim/MessageConsole.h"
#include "tests/SimulationTestSupport.h"

namespace {

// The cockpit wired to the running simulation: the HSVD's pages, its
// pointer and the camera's console line come from the real start-up.
class CockpitWiring : public SimulationFixture {
 protected:
  void TearDown() override {
    for (auto& page : gHsvdPages) page = nullptr;
  }
  // Console lines carry four leading spaces.
  static bool ConsoleHas(const char* text) {
    for (int i = 0; i < kConsoleSlots; ++i)
      if (text && *text && std::strncmp(gMessageConsole.lines[i] + 4, text, 12) == 0) return true;
    return false;
  }
};

TEST_F(CockpitWiring, StartUpLoadsEveryHsvdPage) {
  for (int i = 0; i < kHsvdPageCount; ++i) EXPECT_NE(gHsvdPages[i], nullptr) << i;
}

TEST_F(CockpitWiring, TheHsvdPointsWhereTheMissionPoints) {
  StartFlight(1);
  Step();
  EXPECT_EQ(gHsvdPointer.on, 1);
  EXPECT_DOUBLE_EQ(gHsvdPointer.target.x, gMission.pointerTarget.x);
  EXPECT_DOUBLE_EQ(gHsvdPointer.target.z, gMission.pointerTarget.z);
  // The mission's radii are the record's own, not a copy.
  gHsvdPointerOuter = 777.0;
  gHsvdPointerInner = 333.0;
  EXPECT_DOUBLE_EQ(gHsvdPointer.outerRadius, 777.0);
  EXPECT_DOUBLE_EQ(gHsvdPointer.innerRadius, 333.0);
  gHsvdShowDistance = 0;
  EXPECT_EQ(gHsvdPointer.on, 0);
  // A new target reaches the HSVD on the next step.
  gMission.stage = kStageReturnToBase;
  Step();
  EXPECT_DOUBLE_EQ(gHsvdPointer.target.x, gMission.pointerTarget.x);
  EXPECT_DOUBLE_EQ(gHsvdPointer.target.z, gMission.pointerTarget.z);
}

TEST_F(CockpitWiring, TheBrakeLineReachesTheConsole) {
  StartFlight(1);
  ASSERT_NE(gCameraServices.addConsoleMessage, nullptr);
  const char* text = gLanguage.Text(TXT_WheelBrakesOn);
  ASSERT_TRUE(text && *text);
  ASSERT_FALSE(ConsoleHas(text));
  gCameraServices.addConsoleMessage(TXT_WheelBrakesOn);
  EXPECT_TRUE(ConsoleHas(text));
}

}  // namespace
