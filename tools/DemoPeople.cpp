#include "tools/DemoPeople.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tools/DemoFiles.h"
#include "tools/PcxWriter.h"

namespace fs = std::filesystem;

namespace {

const char* const kPoseFiles[18] = {
    "laying.bsp",           "OnKnee.bsp",           "Kneeling.bsp",
    "Sitting.bsp",          "SittingOnEdge.bsp",    "Standing.bsp",
    "Walking.bsp",          "Running.bsp",          "InAir.bsp",
    "OnRope.bsp",           "OnRope_Walk.bsp",      "OnRope_CMSecondary.bsp",
    "onrope_RSPrimary.bsp", "OnRope_WithSling.bsp", "Swimming.bsp",
    "LayingInWater.bsp",    "StationaryWater.bsp",  "SignalingWater.bsp"};

struct Figure {
  MeshDesc d;
  // y grows downward; the figure faces -z.
  void Box(double x0, double y0, double z0, double x1, double y1, double z1) {
    AddBox(&d, {x0, y0, z0}, {x1, y1, z1}, 0);
  }
  // Upright from the given foot level: legs (with a stride), torso, head,
  // arms hanging or raised.
  void Upright(double feet, double stride, bool armsUp, bool oneArmUp = false) {
    double hip = feet - 0.9;
    Box(-0.19, hip, -0.08 - stride, -0.02, feet, 0.08 - stride);
    Box(0.02, hip, -0.08 + stride, 0.19, feet, 0.08 + stride);
    Torso(hip);
    Arms(hip, armsUp, oneArmUp, stride);
  }
  void Torso(double hip) {
    Box(-0.2, hip - 0.6, -0.12, 0.2, hip, 0.12);
    Box(-0.11, hip - 0.85, -0.11, 0.11, hip - 0.62, 0.11);
  }
  void Arms(double hip, bool up, bool oneUp, double swing) {
    double top = hip - 0.58, bottom = hip - 0.05;
    double upTop = hip - 1.05, upBottom = hip - 0.6;
    if (up || oneUp)
      Box(-0.3, upTop, -0.06, -0.21, upBottom, 0.06);
    else
      Box(-0.3, top, -0.06 + swing, -0.21, bottom, 0.06 + swing);
    if (up)
      Box(0.21, upTop, -0.06, 0.3, upBottom, 0.06);
    else
      Box(0.21, top, -0.06 - swing, 0.3, bottom, 0.06 - swing);
  }
  // Flat along z, head toward -z, between the two levels.
  void Flat(double top, double bottom, double headTop) {
    Box(-0.2, top, -0.75, 0.2, bottom, -0.15);   // torso
    Box(-0.11, headTop, -1.0, 0.11, bottom, -0.77);  // head
    Box(-0.19, top + 0.03, -0.15, -0.02, bottom, 0.75);  // legs
    Box(0.02, top + 0.03, -0.15, 0.19, bottom, 0.75);
    Box(-0.32, top + 0.05, -0.72, -0.22, bottom, -0.2);  // arms along the body
    Box(0.22, top + 0.05, -0.72, 0.32, bottom, -0.2);
  }
};

}  // namespace

MeshDesc DemoHumanPose(int slot) {
  Figure f;
  f.d.materials = {"body.pcx"};
  switch (slot) {
    case 0:  // lying on the ground
      f.Flat(-0.25, 0.0, -0.25);
      break;
    case 1:  // on one knee: one shin on the ground behind, one foot ahead
    case 2: {  // kneeling: both shins on the ground behind
      double hip = -0.5;
      f.Box(-0.19, -0.12, 0.0, -0.02, 0.0, 0.45);   // shins
      f.Box(-0.19, hip, -0.08, -0.02, -0.1, 0.08);  // thighs upright
      if (slot == 1) {
        f.Box(0.02, hip, -0.5, 0.19, hip + 0.12, -0.08);  // thigh forward
        f.Box(0.02, hip + 0.1, -0.5, 0.19, 0.0, -0.36);   // shin down
      } else {
        f.Box(0.02, -0.12, 0.0, 0.19, 0.0, 0.45);
        f.Box(0.02, hip, -0.08, 0.19, -0.1, 0.08);
      }
      f.Torso(hip);
      f.Arms(hip, false, false, 0.0);
      break;
    }
    case 3: {  // sitting on the ground, legs out ahead
      double hip = -0.14;
      f.Box(-0.19, hip, -0.85, -0.02, 0.0, 0.0);
      f.Box(0.02, hip, -0.85, 0.19, 0.0, 0.0);
      f.Box(-0.2, hip - 0.6, -0.05, 0.2, hip, 0.19);
      f.Box(-0.11, hip - 0.85, -0.04, 0.11, hip - 0.62, 0.18);
      f.Box(-0.3, hip - 0.58, -0.1, -0.21, hip - 0.05, 0.04);
      f.Box(0.21, hip - 0.58, -0.1, 0.3, hip - 0.05, 0.04);
      break;
    }
    case 4: {  // on an edge at y = 0, lower legs hanging below it
      f.Box(-0.19, -0.12, -0.45, -0.02, 0.0, 0.0);
      f.Box(0.02, -0.12, -0.45, 0.19, 0.0, 0.0);
      f.Box(-0.19, 0.0, -0.45, -0.02, 0.45, -0.31);
      f.Box(0.02, 0.0, -0.45, 0.19, 0.45, -0.31);
      f.Torso(-0.12);
      f.Arms(-0.12, false, false, 0.0);
      break;
    }
    case 5:
      f.Upright(0.0, 0.0, false);
      break;
    case 6:
      f.Upright(0.0, 0.15, false);
      break;
    case 7:
      f.Upright(0.0, 0.3, false);
      break;
    case 8:  // falling, arms up
      f.Upright(0.0, 0.1, true);
      break;
    case 14: {  // swimming: the body flat under the surface, head out
      f.Flat(0.05, 0.3, -0.18);
      // Arms reaching ahead.
      f.Box(-0.32, 0.02, -1.5, -0.22, 0.14, -0.75);
      f.Box(0.22, 0.08, -1.35, 0.32, 0.2, -0.75);
      break;
    }
    case 15:  // floating on the back, face just out of the water
      f.Flat(-0.02, 0.22, -0.12);
      break;
    case 16:  // upright in the water up to the shoulders
    case 17:  // the same, one arm waving
      f.Upright(1.45, 0.05, false, slot == 17);
      // Arms out to the sides just under the surface.
      if (slot == 16) f.Box(-0.75, -0.02, -0.06, -0.3, 0.08, 0.06);
      f.Box(0.3, -0.02, -0.06, 0.75, 0.08, 0.06);
      break;
    case 10:  // walking with the hook: one hand up on the cable
      f.Upright(0.0, 0.15, false, true);
      break;
    case 11: {  // the survivor a crew member holds: turned to face him, just ahead
      f.Upright(0.0, 0.0, false);
      for (Vec3& v : f.d.vertices) {
        v.x = -v.x;
        v.z = -v.z - 0.32;
        v.y += 0.12;
      }
      break;
    }
    case 12: {  // the crew member holding a survivor ahead of him: one hand on
                // the cable, the other arm round the survivor's back
      f.Upright(0.0, 0.0, false, true);
      const double hip = -0.9;
      f.Box(0.21, hip - 0.5, -0.46, 0.3, hip - 0.4, -0.1);
      f.Box(-0.24, hip - 0.5, -0.52, 0.3, hip - 0.4, -0.46);
      break;
    }
    case 13: {  // hanging in the sling: the strap under the arms
      f.Upright(0.0, 0.0, true);
      const double hip = -0.9;
      f.Box(-0.24, hip - 0.5, -0.15, 0.24, hip - 0.38, 0.15);
      break;
    }
    default:  // 9: hanging on the rope, arms up
      f.Upright(0.0, 0.0, true);
      break;
  }
  return f.d;
}

namespace {

// A soft white ring on black, which keys and fades it out.
bool WriteRing(const fs::path& path, std::string& error) {
  constexpr int kSize = 64;
  uint8_t palette[768] = {};
  for (int i = 1; i < 256; ++i) palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = uint8_t(i);
  std::vector<uint8_t> pixels(kSize * kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      double c = (kSize - 1) / 2.0;
      double r = std::hypot(x - c, y - c) / (kSize / 2.0);
      double d = std::fabs(r - 0.72) / 0.22;
      pixels[size_t(y) * kSize + x] = d >= 1.0 ? 0 : uint8_t(1 + 254 * (1.0 - d) * (1.0 - d));
    }
  return WriteDemoPcx8(path, kSize, kSize, pixels.data(), palette, error);
}

}  // namespace

bool GenerateDemoPeople(const std::string& dirName, std::string& error) {
  fs::path dir(dirName);
  std::error_code ec;
  fs::create_directories(dir / "models", ec);
  for (const char* prefix : {"cm_", "rs_", "rsns_"})
    for (int slot = 0; slot < 18; ++slot) {
      fs::path path = dir / "models" / (std::string(prefix) + kPoseFiles[slot]);
      if (!WriteBsp(path.string(), BuildConvexBsp(DemoHumanPose(slot)))) {
        error = "cannot write " + path.string();
        return false;
      }
    }
  if (!WriteRing(dir / "textures" / "watereye.pcx", error)) return false;
  fs::path list = dir / "lists" / "textures.tx";
  std::ifstream in(list, std::ios::binary);
  if (!in) {
    error = "cannot read " + list.string();
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return WriteDemoFile(list, text + "watereye watereye.pcx alpha\r\n", error);
}
