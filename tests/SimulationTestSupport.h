#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "engine/frame/FrameMailbox.h"
#include "engine/game/ConfigBlock.h"
#include "engine/game/GameState.h"
#include "engine/language/Language.h"
#include "engine/input/RawInput.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/Renderer.h"
#include "heli/flight/FlightAxes.h"
#include "mission/Mission.h"
#include "mission/Simulation.h"
#include "mission/sim/FlightFlags.h"
#include "mission/sim/SimKeys.h"
#include "mission/sim/SimParts.h"
#include "tests/RendererTestSupport.h"
#include "tests/TestSupport.h"
#include "tools/DemoInstall.h"
#include "world/terrain/Landscape.h"

// The whole simulation on the demo installation, headless: InitSimulation,
// one mission started on the ground at the base, and steps driven like the
// main loop's (a poll, then SimCallback). The flight axes belong to the
// test: it writes them before each step.
// The scripted pilot's collective, pedal and cyclic for one step, -1..1.
struct SimStick {
  double collective = 0, pedal = 0, pitch = 0, bank = 0;
};

class SimulationFixture : public ::testing::Test {
 protected:
  using Stick = SimStick;

  void SetUp() override {
    ASSERT_TRUE(renderer_.ok);
    std::string error;
    ASSERT_TRUE(GenerateDemoInstallation(".", error)) << error;
    OpenLog("dat\\kvl2.log", "Log created....");
    gLanguageIndex = 0;
    ASSERT_EQ(gLanguage.Load("dat\\language.ini"), 1);
    requested() = GameState(0);
    gSimulationServices.requestState = [](GameState s) { requested() = s; };
    ASSERT_EQ(InitSimulation(nullptr, "", 0), 1) << ReadTestFile("dat/kvl2.log");
  }

  void StartFlight(int physicsMode) {
    MissionRequest request;
    request.physicsMode = physicsMode;
    request.timeOfDay = 1;
    request.weather = 0;
    request.startPosition = 0;
    MissionDefinition* mission = PrepareMission(&request);
    ASSERT_NE(mission, nullptr);
    ASSERT_EQ(StartMission(request, mission), 1);
    // The script is a stick: values as given, not smoothed key presses.
    for (int id = kCrewCollective; id <= kCrewCyclicBank; ++id)
      gCrewKeys->bindings[id].kind = InputBindingKind::Empty;
    gPilotControls.collectiveFromKeys = gPilotControls.pedalFromKeys = 0;
    gPilotControls.pitchFromKeys = gPilotControls.bankFromKeys = 0;
  }

  static GameState& requested() {
    static GameState state = GameState(0);
    return state;
  }

  static bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
  }

  // One main-loop pass: the poll with the keys as they are, the stick, the
  // step. Every value of the helicopter must stay finite.
  void Step(const Stick& s = Stick{}) {
    PollInput();
    gCrewKeyStates[kCrewCollective].value = s.collective;
    gCrewKeyStates[kCrewPedal].value = s.pedal;
    gCrewKeyStates[kCrewCyclicPitch].value = s.pitch;
    gCrewKeyStates[kCrewCyclicBank].value = s.bank;
    SimCallback(1.0 / 30.0);
    ++steps_;
    SimHelicopterPose p = SimHelicopter();
    ASSERT_TRUE(Finite(p.position) && Finite(p.velocity) && std::isfinite(p.angles.yaw) &&
                std::isfinite(p.angles.pitch) && std::isfinite(p.angles.roll))
        << "step " << steps_;
  }
  // Keys down for one step, then up for one.
  void Tap(int key, int modifier = 0, const Stick& s = Stick{}) {
    if (modifier) gKeyTable[modifier] = 1;
    gKeyTable[key] = 1;
    Step(s);
    gKeyTable[key] = 0;
    if (modifier) gKeyTable[modifier] = 0;
    Step(s);
  }
  double Height() const {
    SimHelicopterPose p = SimHelicopter();
    return TerrainHeight(p.position.x, p.position.z) - p.position.y;
  }
  // The arcade stick that holds a hover over (x, z), `height` m above the
  // ground; given a heading, the pedals hold it too.
  Stick HoverHoldStick(double x, double z, double height, double yaw = NAN) const {
    SimHelicopterPose p = SimHelicopter();
    auto clamp = [](double v, double limit) { return std::fmax(-limit, std::fmin(limit, v)); };
    const double h = p.angles.yaw;
    const double vx = p.velocity.x - clamp(0.3 * (x - p.position.x), 3.0);
    const double vz = p.velocity.z - clamp(0.3 * (z - p.position.z), 3.0);
    const double forward = vx * std::sin(h) + vz * std::cos(h);
    const double right = vx * std::cos(h) - vz * std::sin(h);
    Stick s;
    s.collective = clamp(0.1 * (height - Height()) + 0.15 * p.velocity.y, 0.8);
    s.pitch = clamp(3.0 * (clamp(0.03 * forward, 0.25) - p.angles.pitch), 1.0);
    s.bank = clamp(3.0 * (clamp(-0.03 * right, 0.25) - p.angles.roll), 1.0);
    if (std::isfinite(yaw))
      s.pedal = clamp(2.0 * std::remainder(p.angles.yaw - yaw, 2.0 * 3.14159265358979), 1.0);
    return s;
  }
  // The last step's packet drawn as the render thread draws it, and saved
  // as a screenshot into the folder the environment variable names (here
  // when unset). False when no packet is waiting.
  static bool DrawAndSaveFrame(const char* folderVariable, const std::string& name) {
    FrameSlot* slot = TakeFrameSlotForDrawing();
    if (!slot) return false;
    BeginRenderFrame();
    RenderCallback(0, 0, slot->buffer);
    EndRenderFrame();
    FinishDrawnSlot(slot);
    gRenderFrameCount.fetch_add(1);  // as the render thread counts its frames
    const char* dir = std::getenv(folderVariable);
    const std::string path = (dir && *dir ? std::string(dir) + "/" : std::string()) + name;
    return SaveScreenshot(path.c_str()) == 1;
  }

  ScopedTempDir dir_;
  ScopedRenderer renderer_{640, 480, PixelFormat::Xrgb8888, RenderDeviceOptions()};
  int steps_ = 0;
};
