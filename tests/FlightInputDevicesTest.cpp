// The platform's joystick and mouse reach the flight controls through the
// real step: the settings choose the sources, the mission start binds them,
// the poll reads the virtual stick or the moved cursor, and the helicopter
// answers.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/input/RawInput.h"
#include "engine/window/FocusState.h"
#include "platform/Cursor.h"
#include "tests/SimulationTestSupport.h"
#include "tests/VirtualJoystick.h"

namespace {

class FlightInputDevices : public SimulationFixture {
 protected:
  void SetUp() override {
    if (!VirtualJoystick::NoRealSticks()) GTEST_SKIP() << "a real joystick is attached";
    // Sticks are captured when the input layer starts, before the maps.
    stick_ = std::make_unique<VirtualJoystick>(4, 4, 0);
    ASSERT_TRUE(stick_->Ok());
    InitInput(&window_);
    SimulationFixture::SetUp();
  }
  void TearDown() override {
    if (!stick_) return;
    ShutdownInput();
    stick_.reset();
    SetConfigDefaults(*gSimulationServices.config());
    gFocusState = 0;
  }

  // A mission in the air by the base, arcade physics, the axes bound from
  // the settings as the mission start binds them.
  void StartWithSources(int32_t collective, int32_t pedal, int32_t pitch, int32_t roll) {
    ConfigBlock& c = *gSimulationServices.config();
    const int32_t sources[4] = {collective, pedal, pitch, roll};
    for (int i = 0; i < 4; ++i) {
      c.axisSource[i] = sources[i];
      c.axisInvert[i] = 0;
    }
    MissionRequest request;
    request.physicsMode = 0;
    request.timeOfDay = 1;
    request.weather = 0;
    request.startPosition = 1;
    MissionDefinition* mission = PrepareMission(&request);
    ASSERT_NE(mission, nullptr);
    ASSERT_EQ(StartMission(request, mission), 1);
  }

  // One main-loop pass with the axes as the devices give them.
  void DeviceStep() {
    PollInput();
    SimCallback(1.0 / 30.0);
    SimHelicopterPose p = SimHelicopter();
    ASSERT_TRUE(Finite(p.position) && std::isfinite(p.angles.pitch) && std::isfinite(p.angles.roll));
  }

  std::unique_ptr<VirtualJoystick> stick_;
  int window_ = 0;
};

TEST_F(FlightInputDevices, JoystickAxesFlyTheHelicopter) {
  // Joystick 1: Z collective, R pedal, Y pitch, X roll.
  StartWithSources(3, 4, 2, 1);
  for (int i = 0; i < 10; ++i) DeviceStep();
  const SimHelicopterPose before = SimHelicopter();

  stick_->Axis(2, 62768);  // Z to its end: the collective at +1
  for (int i = 0; i < 45; ++i) DeviceStep();
  EXPECT_NEAR(gPilotControls.collective, 1.0, 1e-6);
  EXPECT_EQ(gPilotControls.collectiveFromKeys, 0);
  EXPECT_LT(SimHelicopter().position.y, before.position.y - 2.0) << "the collective lifts";

  stick_->Axis(2, 32768);
  stick_->Axis(1, 62768);  // Y to its end: the cyclic pitch at +1
  for (int i = 0; i < 30; ++i) DeviceStep();
  EXPECT_NEAR(gPilotControls.cyclicPitch, 1.0, 1e-6);
  EXPECT_EQ(gPilotControls.pitchFromKeys, 0);
  EXPECT_GT(SimHelicopter().angles.pitch, before.angles.pitch + 0.1) << "the nose follows the stick";

  stick_->Axis(1, 32768);
  stick_->Axis(0, 2768);  // X to its other end: the cyclic roll at -1
  for (int i = 0; i < 30; ++i) DeviceStep();
  EXPECT_NEAR(gPilotControls.cyclicBank, -1.0, 1e-6);
  EXPECT_LT(SimHelicopter().angles.roll, before.angles.roll - 0.1) << "it rolls with the stick";
}

TEST_F(FlightInputDevices, MouseMovesTheCyclic) {
  // Keys for collective, pedal and pitch; mouse X rolls.
  StartWithSources(0, 0, 0, 9);
  gFocusState = kFocusFull;
  for (int i = 0; i < 10; ++i) {
    SetCursorPos(kMouseCentreX, kMouseCentreY);
    DeviceStep();
  }
  const double roll = SimHelicopter().angles.roll;
  // The pointer pushed right every step: the mouse stick runs to +1.
  for (int i = 0; i < 30; ++i) {
    SetCursorPos(kMouseCentreX + 100, kMouseCentreY);
    DeviceStep();
  }
  EXPECT_EQ(gPilotControls.cyclicBank, 1.0);
  EXPECT_EQ(gPilotControls.bankFromKeys, 0);
  EXPECT_GT(SimHelicopter().angles.roll, roll + 0.1) << "it rolls with the mouse";
}

}  // namespace
