// Every view mode in the running simulation, the Front view included (no
// key of the flight's map reaches it): hovering over the base, each
// outside view looks at the helicopter, and each frame is drawn through
// the render side and saved (in the folder KVL2_VIEW_SHOTS names, else in
// the test's own folder).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/frame/FrameMailbox.h"
#include "engine/math/MathLib.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/Renderer.h"
#include "mission/Simulation.h"
#include "tests/SimulationTestSupport.h"

namespace {

class ViewModesInFlight : public SimulationFixture {
 protected:
  // The newest packet drawn as the render thread draws it, and saved; a
  // step more when the newest is the slot drawn last time.
  bool Shot(const std::string& name) {
    if (DrawAndSaveFrame("KVL2_VIEW_SHOTS", name)) return true;
    Step();
    return DrawAndSaveFrame("KVL2_VIEW_SHOTS", name);
  }
};

TEST_F(ViewModesInFlight, EveryOutsideViewLooksAtTheHelicopter) {
  StartFlight(0);
  const Vec3 base = SimHelicopter().position;
  // Hovering 40 m over the base: the arcade collective holds the height.
  SimPlaceHelicopter(0, 1, 1, base.x, base.z, 40.0, 100.0, kZeroVector, Angles{0.6, 0.0, 0.0});
  const char* names[12] = {"cockpit", "chase", "front", "top",   "rightside", "leftside",
                           "below",   "trail", "orbit", "flyby", "door",      "instruments"};
  for (int mode = 0; mode < 12; ++mode) {
    SimSetViewMode(mode);
    // Past the blend of 1 s.
    for (int i = 0; i < 45; ++i) Step();
    if (HasFatalFailure()) return;
    ASSERT_EQ(SimViewMode(), mode);
    const SimEye eye = SimCameraEye();
    const Vec3 heli = SimHelicopter().position;
    const double dx = heli.x - eye.position.x, dy = heli.y - eye.position.y,
                 dz = heli.z - eye.position.z;
    const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    const bool inside = mode == 0 || mode == 10 || mode == 11;
    if (inside) {
      EXPECT_LT(distance, 3.0) << names[mode] << ": the eye is aboard";
    } else {
      // The helicopter lies within the view's cone, well off the edges.
      Transform m;
      OrientationFromAngles(&eye.angles, &m);
      const Vec3 ahead = {0.0, 0.0, 1.0};
      Vec3 forward;
      RotateVector(&m, &ahead, &forward);
      const double cosine = (forward.x * dx + forward.y * dy + forward.z * dz) / distance;
      EXPECT_GT(cosine, std::cos(0.4 * eye.fieldOfView * 3.14159265358979 / 180.0))
          << names[mode] << ": the helicopter off the view";
      EXPECT_GT(distance, 3.0) << names[mode];
    }
    EXPECT_TRUE(Shot(std::string("view_") + names[mode] + ".bmp")) << names[mode];
  }
}

}  // namespace
