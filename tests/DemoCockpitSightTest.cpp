// The demo airframe seen from the pilot's seat: nothing the renderer draws
// (a face turned toward the eye) stands between the cockpit eye and the
// world ahead, or between the instrument-view eye and the panel's gauges.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "heli/cockpit/Cockpit.h"
#include "tools/DemoHelicopter.h"

namespace {

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Newell's normal: the corner order's right-hand normal, which the demo
// meshes turn outward, so a face is drawn when the eye lies on its side.
Vec3 Normal(const MeshDesc& m, const MeshDescPolygon& p) {
  Vec3 n = kZeroVector;
  for (size_t i = 0; i < p.corners.size(); ++i) {
    const Vec3& a = m.vertices[size_t(p.corners[i].vertex)];
    const Vec3& b = m.vertices[size_t(p.corners[(i + 1) % p.corners.size()].vertex)];
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  return n;
}

// The first drawn face the segment from eye to target crosses, or "".
std::string Blocker(const char* file, const Vec3& eye, const Vec3& target) {
  const MeshDesc m = DemoHelicopterMesh(file);
  const Vec3 d = Sub(target, eye);
  for (size_t k = 0; k < m.polygons.size(); ++k) {
    const MeshDescPolygon& p = m.polygons[k];
    if (p.corners.size() < 3) continue;
    const Vec3 n = Normal(m, p);
    const Vec3& p0 = m.vertices[size_t(p.corners[0].vertex)];
    const double side = Dot(n, Sub(eye, p0));
    if (side <= 0.0) continue;  // faces away: culled
    const double along = Dot(n, d);
    if (along >= 0.0) continue;
    const double t = -side / along;
    if (t <= 0.0 || t >= 1.0) continue;
    const Vec3 hit = {eye.x + d.x * t, eye.y + d.y * t, eye.z + d.z * t};
    bool inside = true;
    for (size_t i = 0; i < p.corners.size() && inside; ++i) {
      const Vec3& a = m.vertices[size_t(p.corners[i].vertex)];
      const Vec3& b = m.vertices[size_t(p.corners[(i + 1) % p.corners.size()].vertex)];
      inside = Dot(Cross(Sub(b, a), Sub(hit, a)), n) >= 0.0;
    }
    if (inside)
      return std::string(file) + " polygon " + std::to_string(k) + " at z " + std::to_string(hit.z);
  }
  return "";
}

const char* const kInsideMeshes[] = {"helbody.bsp", "helcock.bsp", "helinsba.bsp", "helwindo.bsp"};

std::string FirstBlocker(const Vec3& eye, const Vec3& target) {
  for (const char* file : kInsideMeshes) {
    std::string b = Blocker(file, eye, target);
    if (!b.empty()) return b;
  }
  return "";
}

// The cockpit view's eye with the glance centred, and the instrument view's.
constexpr Vec3 kCockpitEye = {0.46, 0.5, 2.25};
constexpr Vec3 kInstrumentEye = {0.4895, 0.8296, 2.21};

TEST(DemoCockpitSight, TheCockpitEyeLooksOutAheadAndDownToTheHorizon) {
  const Vec3 targets[] = {
      {0.46, 0.5, 30.0},    // straight ahead
      {-8.0, 0.5, 30.0},    // ahead left
      {8.0, 0.5, 30.0},     // ahead right
      {0.46, -8.0, 30.0},   // up into the sky
      {0.46, 4.0, 30.0},    // down toward the ground
  };
  for (const Vec3& t : targets)
    EXPECT_EQ(FirstBlocker(kCockpitEye, t), "") << "toward " << t.x << ", " << t.y << ", " << t.z;
}

TEST(DemoCockpitSight, TheInstrumentEyeSeesEveryGaugeOfThePanel) {
  CockpitGauge gauges[kCockpitGaugeCount];
  InitCockpitGauges(gauges);
  for (const CockpitGauge& g : gauges) {
    // The needle lies on the face, 1 mm in front of it.
    const Vec3 face = {g.panelPosition.x, g.panelPosition.y, g.panelPosition.z - 0.002};
    EXPECT_EQ(FirstBlocker(kInstrumentEye, face), "")
        << "gauge at " << face.x << ", " << face.y << ", " << face.z;
  }
}

// The pilot sees the panel when glancing down from the cockpit eye: the
// nose below the windscreen hides none of its gauges or lights (the eye at
// a full glance down leans 0.2 m forward and 0.1 m up).
TEST(DemoCockpitSight, TheCockpitEyeSeesThePanelBelowIt) {
  CockpitGauge gauges[kCockpitGaugeCount];
  InitCockpitGauges(gauges);
  std::vector<Vec3> items;
  for (const CockpitGauge& g : gauges) items.push_back(g.panelPosition);
  // ADI, HSVD, the two warning lights, torque and rotor speed tapes.
  for (const Vec3& p : {Vec3{0.5217, 0.8623, 2.7042}, Vec3{0.5217, 1.0375, 2.6733},
                        Vec3{0.4721, 0.7679, 2.7174}, Vec3{0.53, 0.7679, 2.7174},
                        Vec3{0.3322, 0.974, 2.6819}, Vec3{0.4022, 0.974, 2.6819}})
    items.push_back(p);
  for (const Vec3& eye : {kCockpitEye, Vec3{0.46, 0.4, 2.45}})
    for (const Vec3& p : items) {
      const Vec3 face = {p.x, p.y, p.z - 0.002};
      EXPECT_EQ(FirstBlocker(eye, face), "")
          << "from " << eye.y << ", " << eye.z << " to " << face.x << ", " << face.y;
    }
}

// The panel is there behind the gauges: a gauge's face has the panel at
// its back, so the instruments do not hang in the air.
TEST(DemoCockpitSight, ThePanelStandsBehindTheGauges) {
  CockpitGauge gauges[kCockpitGaugeCount];
  InitCockpitGauges(gauges);
  for (const CockpitGauge& g : gauges) {
    const Vec3 beyond = {g.panelPosition.x, g.panelPosition.y + 0.03, g.panelPosition.z + 0.2};
    EXPECT_NE(Blocker("helcock.bsp", g.panelPosition, beyond), "")
        << "gauge at " << g.panelPosition.x << ", " << g.panelPosition.y;
  }
}

}  // namespace
