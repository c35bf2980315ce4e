// One camera step as the simulation runs it: the keys, the rig and the
// whole cockpit (2D strip, HSVD and 3D panel) recorded into a packet, and
// the rig alone per view mode.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "engine/frame/HandOverData.h"
#include "engine/frame/Recorders.h"
#include "engine/texture/TextDrawQueue.h"
#include "heli/camera/Camera.h"
#include "heli/flight/FlightModel.h"

namespace {

// Puts the ground at y = 0 under any point, so the cameras need no terrain data loaded.
double FlatGround(double, double) { return 0.0; }

// The camera is handed the addresses of view, rig and keys, and view that of output. All four are
// declared ahead of camera, so reverse destruction removes the camera while they still exist.
struct Scene {
  Scene() {
    SetViewTerrainQuery(FlatGround);
    // y grows downwards: -150 is 150 m above the flat ground at 0, in step with radarAltitude
    // below.
    view.position = {100.0, -150.0, 200.0};
    view.output = &output;
    output.radarAltitude = 150.0;
    output.altitude = 1500.0;
    output.airspeed = 90.0;
    output.masterWarning = 1;
    output.engineTorque[0] = output.engineTorque[1] = output.totalTorque = 105.0;
    camera = std::make_unique<Camera>(&view);
    camera->SetViewports(0, 0, 1024, 768);
    rig.Init(ViewMode::Chase);
    camera->AttachViewCamera(&rig);
    SetCameraClampHook(&rig, nullptr);
    std::memset(static_cast<void*>(keys), 0, sizeof keys);
    camera->crewKeys = keys;
    camera->show2dInstruments = 1;
    gHsvdPointer.on = 1;
    gHsvdPointer.target = {900.0, 0.0, 1400.0};
    packet = std::make_unique<HandOverData>();
    SetHandOverData(packet.get());
  }
  // Runs before the members are destroyed, so the global packet pointer is cleared while packet is
  // still alive.
  ~Scene() {
    SetHandOverData(nullptr);
    SetViewTerrainQuery(nullptr);
  }
  // A climbing turn: the pose moves a little every step.
  void Move(int step) {
    // Steps last 1/30 s. Step 300 gives t = 10 and a position near (121.6, -160, 233.7): a circle
    // of 40 m radius, rising 1 m a second.
    double t = step / 30.0;
    view.position = {100.0 + 40.0 * std::cos(0.1 * t), -150.0 - t, 200.0 + 40.0 * std::sin(0.1 * t)};
    view.angles = {0.1 * t, -0.1, 0.3};
    Transform m;
    OrientationFromAngles(&view.angles, &m);
    // The three axes are derived from the same angles on each step, so the rig never gets a
    // direction that disagrees with view.angles.
    RotateVector(&m, &kUnitX, &view.right);
    RotateVector(&m, &kUnitY, &view.down);
    RotateVector(&m, &kUnitZ, &view.forward);
  }
  FlightModelOutput output = {};
  CameraHelicopterView view;
  ViewCamera rig;
  ActionState keys[CrewKey::kCount];
  std::unique_ptr<Camera> camera;
  std::unique_ptr<HandOverData> packet;
};

void BM_CameraStepWithCockpit(benchmark::State& state) {
  Scene s;
  int step = 0;
  for (auto _ : state) {
    // Drops the previous step's records, which would otherwise pile up in the one packet over the
    // iterations.
    ClearHandOverData();
    InitTextDrawQueue();  // nobody drains it here
    s.Move(step++);
    s.camera->Update(1.0 / 30.0);
    s.camera->Render();
    benchmark::DoNotOptimize(s.packet->screenSpriteCount);
  }
}
BENCHMARK(BM_CameraStepWithCockpit);

void BM_ViewCameraUpdate(benchmark::State& state) {
  Scene s;
  // Replaces the Chase mode set by the Scene constructor with the mode under test.
  s.rig.Init(static_cast<ViewMode>(state.range(0)));
  int step = 0;
  for (auto _ : state) {
    s.Move(step++);
    const CameraHelicopterView& v = s.view;
    s.rig.Update(1.0 / 30.0, &v.position, &v.angles, &v.right, &v.down, &v.forward, 0.2, 0.1,
                 1.4, &v.position);
    benchmark::DoNotOptimize(s.rig.eye);
  }
}
// DenseRange includes both ends, hence the - 1.
BENCHMARK(BM_ViewCameraUpdate)->DenseRange(0, kViewModeCount - 1);

}  // namespace
