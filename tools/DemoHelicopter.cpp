#include "tools/DemoHelicopter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "tools/DemoFiles.h"
#include "tools/PcxWriter.h"
#include "world/terrain/Landscape.h"

namespace {

namespace fs = std::filesystem;

// Helicopter axes: x to the right side, y down, z forward; metres from the
// helicopter origin, which lies about 2.25 m above the ground when it
// stands on its wheels. The rotor hub is at (0, -1.1, 0), the tail rotor at
// (0, 0.57, -6.45), the cabin door on the right.

// Materials of the airframe.
enum Material { kWhite = 0, kRed, kGlass, kDark, kCabin, kSuit, kHelmet, kMaterialCount };
const char* const kMaterialFiles[kMaterialCount] = {
    "helwhite.pcx", "helred.pcx", "helglass.pcx", "heldark.pcx",
    "helcabin.pcx", "helsuit.pcx", "helhelmet.pcx",
};

MeshDesc NewMesh() {
  MeshDesc m;
  m.materials.assign(kMaterialFiles, kMaterialFiles + kMaterialCount);
  return m;
}

// Eight corners in AddBox's order (bit 0: x high, bit 1: y high, bit 2: z
// high); each face turned to face away from the centre.
void AddHexa(MeshDesc* m, const Vec3 (&c)[8], int material) {
  const int base = int(m->vertices.size());
  Vec3 centre = kZeroVector;
  for (const Vec3& v : c) {
    m->vertices.push_back(v);
    centre = {centre.x + v.x / 8, centre.y + v.y / 8, centre.z + v.z / 8};
  }
  const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                           {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
  const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (const auto& f : faces) {
    MeshDescPolygon p{material, {}};
    for (int i = 0; i < 4; ++i) p.corners.push_back({base + f[i], uv[i][0], uv[i][1]});
    const Vec3 &p0 = c[f[0]], &p1 = c[f[1]], &p2 = c[f[2]], &p3 = c[f[3]];
    Vec3 e1{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z}, e2{p3.x - p0.x, p3.y - p0.y, p3.z - p0.z};
    // Where a face is degenerate at one corner, the other diagonal tells.
    Vec3 n;
    CrossProduct(&e1, &e2, &n);
    if (n.x == 0 && n.y == 0 && n.z == 0) {
      Vec3 e3{p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
      CrossProduct(&e1, &e3, &n);
    }
    const Vec3 fc{(p0.x + p1.x + p2.x + p3.x) / 4 - centre.x, (p0.y + p1.y + p2.y + p3.y) / 4 - centre.y,
                  (p0.z + p1.z + p2.z + p3.z) / 4 - centre.z};
    if (n.x * fc.x + n.y * fc.y + n.z * fc.z < 0) std::reverse(p.corners.begin() + 1, p.corners.end());
    m->polygons.push_back(std::move(p));
  }
}

// A box shifted by -o (a part modelled about its own local point).
void Box(MeshDesc* m, Vec3 lo, Vec3 hi, int material, Vec3 o = kZeroVector) {
  AddBox(m, {lo.x - o.x, lo.y - o.y, lo.z - o.z}, {hi.x - o.x, hi.y - o.y, hi.z - o.z}, material);
}

// A loft between two rectangles across z: at z0 x within +-w0 and y within
// [t0, b0], at z1 the same with w1, t1, b1, centred on x = cx.
struct Section {
  double z, w, top, bottom;
};
void Loft(MeshDesc* m, Section a, Section b, int material, Vec3 o = kZeroVector, double cx = 0.0) {
  Vec3 c[8];
  for (int i = 0; i < 8; ++i) {
    const Section& s = (i & 4) ? b : a;
    c[i] = {cx + ((i & 1) ? s.w : -s.w) - o.x, ((i & 2) ? s.bottom : s.top) - o.y, s.z - o.z};
  }
  if (a.z > b.z)  // keep bit 2 the high z
    for (int i = 0; i < 4; ++i) std::swap(c[i], c[i + 4]);
  AddHexa(m, c, material);
}

// A loft whose low-z end stays open: the end that meets the cabin's front,
// which the cockpit eye would otherwise see as a wall across the view.
void LoftOpenBack(MeshDesc* m, Section a, Section b, int material, Vec3 o = kZeroVector) {
  Loft(m, a, b, material, o);
  m->polygons.erase(m->polygons.end() - 2);  // AddHexa's low-z face
}

// A wheel: an octagonal drum about the x axis at the origin.
void Wheel(MeshDesc* m, double radius, double halfWidth, int material) {
  const int base = int(m->vertices.size());
  const int n = 8;
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < n; ++i) {
      const double a = 2.0 * 3.14159265358979 * (i + 0.5) / n;
      m->vertices.push_back({side ? halfWidth : -halfWidth, radius * std::cos(a), radius * std::sin(a)});
    }
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    m->polygons.push_back({material, {{base + i, 0, 0}, {base + j, 1, 0}, {base + n + j, 1, 1}, {base + n + i, 0, 1}}});
  }
  MeshDescPolygon left{material, {}}, right{material, {}};
  for (int i = 0; i < n; ++i) {
    left.corners.push_back({base + i, 0.5f, 0.5f});
    right.corners.push_back({base + n + (n - 1 - i), 0.5f, 0.5f});
  }
  m->polygons.push_back(left);
  m->polygons.push_back(right);
  // Faces outward: the drum's faces are checked against its axis.
  for (size_t k = m->polygons.size() - n - 2; k < m->polygons.size(); ++k) {
    MeshDescPolygon& p = m->polygons[k];
    const Vec3& p0 = m->vertices[size_t(p.corners[0].vertex)];
    const Vec3& p1 = m->vertices[size_t(p.corners[1].vertex)];
    const Vec3& p2 = m->vertices[size_t(p.corners[2].vertex)];
    Vec3 e1{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z}, e2{p2.x - p0.x, p2.y - p0.y, p2.z - p0.z}, nrm;
    CrossProduct(&e1, &e2, &nrm);
    Vec3 out = p0;
    if (k >= m->polygons.size() - 2) out = {p0.x, 0, 0};
    else out.x = 0;
    if (nrm.x * out.x + nrm.y * out.y + nrm.z * out.z < 0) std::reverse(p.corners.begin() + 1, p.corners.end());
  }
}

// --- airframe parts ---------------------------------------------------------

void Cabin(MeshDesc* m, Vec3 o = kZeroVector) {
  Box(m, {-0.9, -0.55, -1.8}, {0.9, 1.65, 2.6}, kWhite, o);
  // The red cheat line along both sides.
  Box(m, {0.9, 0.95, -1.8}, {0.93, 1.3, 2.6}, kRed, o);
  Box(m, {-0.93, 0.95, -1.8}, {-0.9, 1.3, 2.6}, kRed, o);
  // The red nose below the windscreen.
  // Its top starts below the instrument panel (1.12 m down) and rises to
  // the chin, so neither the cockpit view nor a glance down at the panel
  // meets its upper face.
  LoftOpenBack(m, {2.6, 0.9, 1.15, 1.65}, {3.75, 0.4, 0.95, 1.5}, kRed, o);
  // Engine deck with the two engines' exhausts, one each side.
  Box(m, {-0.62, -1.0, -1.6}, {0.62, -0.55, 1.6}, kWhite, o);
  Box(m, {0.62, -0.92, -1.45}, {0.78, -0.66, -0.75}, kDark, o);
  Box(m, {-0.78, -0.92, -1.45}, {-0.62, -0.66, -0.75}, kDark, o);
  // Sponsons over the main wheels.
  Box(m, {0.9, 1.05, -1.3}, {1.3, 1.55, 0.1}, kWhite, o);
  Box(m, {-1.3, 1.05, -1.3}, {-0.9, 1.55, 0.1}, kWhite, o);
}

void RotorTop(MeshDesc* m, Vec3 o = kZeroVector) {
  Box(m, {-0.12, -1.1, -0.12}, {0.12, -1.0, 0.12}, kDark, o);
}

void TailBoom(MeshDesc* m, Vec3 o = kZeroVector) {
  Loft(m, {-7.3, 0.18, 0.35, 0.75}, {-1.8, 0.5, -0.3, 0.9}, kWhite, o);
  Loft(m, {-4.6, 0.34, 0.06, 0.84}, {-4.0, 0.37, -0.01, 0.85}, kRed, o);
  // The fin, red, leaning back.
  // One thickness throughout keeps every face flat.
  Vec3 fin[8] = {{-0.06, -1.0, -6.6}, {0.06, -1.0, -6.6}, {-0.06, 0.5, -6.3}, {0.06, 0.5, -6.3},
                 {-0.06, -1.95, -6.9}, {0.06, -1.95, -6.9}, {-0.06, 0.6, -7.35}, {0.06, 0.6, -7.35}};
  for (Vec3& v : fin) v = {v.x - o.x, v.y - o.y, v.z - o.z};
  // Corner 4..7 are the rear; bit 2 must be the higher z, so swap halves.
  Vec3 c[8];
  for (int i = 0; i < 4; ++i) c[i] = fin[i + 4], c[i + 4] = fin[i];
  AddHexa(m, c, kRed);
}

void TailWing(MeshDesc* m, bool left, Vec3 o = kZeroVector) {
  if (left)
    Box(m, {-1.6, 0.9, -5.1}, {-0.18, 0.98, -4.5}, kWhite, o);
  else
    Box(m, {0.18, 0.9, -5.1}, {1.6, 0.98, -4.5}, kWhite, o);
  const double tip = left ? -1.6 : 1.45;
  Box(m, {tip, 0.88, -5.1}, {tip + 0.15, 1.0, -4.5}, kRed, o);
}

void Hub(MeshDesc* m, Vec3 o) { Box(m, {-0.3, -0.06, -0.3}, {0.3, 0.06, 0.3}, kDark, {o.x, o.y, o.z}); }

// Four blades from the hub at the origin, 5.97 m to the tips.
void Blades(MeshDesc* m, int count, Vec3 o = kZeroVector) {
  Box(m, {-0.3, -0.06, -0.3}, {0.3, 0.06, 0.3}, kDark, o);
  const struct {
    Vec3 lo, hi;
  } blade[4] = {{{0.3, -0.03, -0.16}, {5.97, 0.01, 0.16}},
                {{-5.97, -0.03, -0.16}, {-0.3, 0.01, 0.16}},
                {{-0.16, -0.03, 0.3}, {0.16, 0.01, 5.97}},
                {{-0.16, -0.03, -5.97}, {0.16, 0.01, -0.3}}};
  for (int i = 0; i < count; ++i) Box(m, blade[i].lo, blade[i].hi, kDark, o);
  // White tips, so the turning blades read at a distance.
  const struct {
    Vec3 lo, hi;
  } tips[4] = {{{5.5, -0.035, -0.165}, {5.97, 0.015, 0.165}},
               {{-5.97, -0.035, -0.165}, {-5.5, 0.015, 0.165}},
               {{-0.165, -0.035, 5.5}, {0.165, 0.015, 5.97}},
               {{-0.165, -0.035, -5.97}, {0.165, 0.015, -5.5}}};
  for (int i = 0; i < count; ++i) Box(m, tips[i].lo, tips[i].hi, kRed, o);
}

void Door(MeshDesc* m, Vec3 o = kZeroVector) {
  Box(m, {0.93, -0.35, 1.0}, {0.97, 1.4, 2.2}, kWhite, o);
  Box(m, {0.97, 0.95, 1.0}, {0.99, 1.3, 2.2}, kRed, o);
}

void HoistBoom(MeshDesc* m, Vec3 o = kZeroVector) {
  // The boom over the door: a post and an arm reaching out.
  Box(m, {0.92, -0.45, 1.0}, {1.02, 0.2, 1.1}, kDark, o);
  Box(m, {0.92, -0.45, 1.0}, {1.6, -0.35, 1.1}, kDark, o);
  Box(m, {1.5, -0.35, 0.98}, {1.62, -0.2, 1.12}, kRed, o);
}

void HoistHatch(MeshDesc* m, Vec3 o = kZeroVector) {
  Box(m, {0.9, 0.1, 1.2}, {0.96, 0.3, 1.6}, kWhite, o);
}

MeshDesc Part(const std::function<void(MeshDesc*, Vec3)>& add, Vec3 local) {
  MeshDesc m = NewMesh();
  add(&m, local);
  return m;
}

MeshDesc Airframe() {
  MeshDesc m = NewMesh();
  Cabin(&m);
  RotorTop(&m);
  TailBoom(&m);
  TailWing(&m, true);
  TailWing(&m, false);
  return m;
}

MeshDesc Windows() {
  MeshDesc m = NewMesh();
  LoftOpenBack(&m, {2.6, 0.89, -0.5, 1.15}, {3.55, 0.42, 0.55, 0.95}, kGlass);
  // The cabin's side windows, both sides, just proud of the skin.
  Box(&m, {0.9, -0.3, -1.4}, {0.92, 0.5, -0.3}, kGlass);
  Box(&m, {-0.92, -0.3, -1.4}, {-0.9, 0.5, -0.3}, kGlass);
  Box(&m, {-0.92, -0.3, 0.9}, {-0.9, 0.5, 2.3}, kGlass);
  return m;
}

MeshDesc Cockpit() {
  MeshDesc m = NewMesh();
  // The panel sits below the pilot's eye line, 1 cm behind the tilted
  // plane the gauges are drawn in (through (0.5217, 0.8623, 2.7042), 0.1715 m
  // back per metre down), so the instrument view (eye 0.83 m down) sees the
  // gauges on it instead of its back.
  {
    auto front = [](double y) { return 2.7042 - 0.1715 * (y - 0.8623) + 0.01; };
    Vec3 c[8];
    for (int i = 0; i < 8; ++i) {
      const double y = (i & 2) ? 1.12 : 0.62;
      c[i] = {(i & 1) ? 0.75 : -0.75, y, front(y) + ((i & 4) ? 0.06 : 0.0)};
    }
    AddHexa(&m, c, kDark);  // instrument panel
  }
  Box(&m, {-0.1, 1.0, 2.2}, {0.1, 1.4, 2.58}, kDark);   // centre console
  for (double x : {-0.46, 0.46}) {
    Box(&m, {x - 0.25, 0.95, 1.8}, {x + 0.25, 1.05, 2.3}, kCabin);  // seat pan
    Box(&m, {x - 0.25, 0.0, 1.75}, {x + 0.25, 1.0, 1.85}, kCabin);   // seat back
  }
  return m;
}

MeshDesc CabinInterior() {
  MeshDesc m = NewMesh();
  Box(&m, {-0.86, 1.35, -1.75}, {0.86, 1.4, 2.5}, kCabin);    // floor
  Box(&m, {-0.86, 0.6, -1.75}, {-0.3, 1.35, -1.2}, kCabin);   // crew bench
  Box(&m, {-0.86, -0.5, -1.78}, {0.86, 1.35, -1.75}, kCabin);  // rear wall
  return m;
}

MeshDesc DoorWindow() {
  // About the door window's own point (0.92012, 1.01144, 1.53567).
  MeshDesc m = NewMesh();
  Box(&m, {0.06, -1.15, -0.4}, {0.075, -0.45, 0.45}, kGlass);
  return m;
}

MeshDesc TailRotorMesh() {
  MeshDesc m = NewMesh();
  Box(&m, {-0.16, -0.08, -0.08}, {-0.08, 0.08, 0.08}, kDark);
  Box(&m, {-0.14, -0.53, -0.05}, {-0.11, 0.53, 0.05}, kDark);
  Box(&m, {-0.14, -0.05, -0.53}, {-0.11, 0.05, 0.53}, kDark);
  Box(&m, {-0.145, -0.53, -0.055}, {-0.105, -0.4, 0.055}, kRed);
  Box(&m, {-0.145, 0.4, -0.055}, {-0.105, 0.53, 0.055}, kRed);
  return m;
}

// Struts hang from their mount points down to the wheel offset; the wheel
// sits at its own origin.
MeshDesc Strut(Vec3 wheel) {
  MeshDesc m = NewMesh();
  const double w = 0.05;
  Vec3 c[8];
  for (int i = 0; i < 8; ++i) {
    const bool low = (i & 2) != 0;
    c[i] = {(low ? wheel.x : 0.0) + ((i & 1) ? w : -w), low ? wheel.y : 0.0,
            (low ? wheel.z : 0.0) + ((i & 4) ? w : -w)};
  }
  AddHexa(&m, c, kDark);
  Box(&m, {wheel.x - 0.02, wheel.y - 0.03, wheel.z - 0.03}, {wheel.x + 0.02, wheel.y + 0.03, wheel.z + 0.03}, kDark);
  return m;
}

MeshDesc WheelMesh(double radius) {
  MeshDesc m = NewMesh();
  Wheel(&m, radius, 0.09, kDark);
  Box(&m, {-0.1, -0.06, -0.06}, {0.1, 0.06, 0.06}, kWhite);  // hub cap
  return m;
}

MeshDesc CrewBody() {
  // Seated at the seat point: torso up (negative y), thighs forward.
  MeshDesc m = NewMesh();
  Box(&m, {-0.2, -0.62, -0.2}, {0.2, 0.0, 0.05}, kSuit);
  Box(&m, {-0.19, -0.08, 0.0}, {0.19, 0.08, 0.5}, kSuit);
  Box(&m, {-0.19, 0.08, 0.4}, {0.19, 0.5, 0.55}, kSuit);
  return m;
}

MeshDesc CrewHead() {
  MeshDesc m = NewMesh();
  Box(&m, {-0.13, -0.92, -0.13}, {0.13, -0.64, 0.13}, kHelmet);
  Box(&m, {-0.1, -0.84, 0.13}, {0.1, -0.72, 0.15}, kGlass);  // visor
  return m;
}

MeshDesc Small(Vec3 lo, Vec3 hi, int material) {
  MeshDesc m = NewMesh();
  Box(&m, lo, hi, material);
  return m;
}

// The body's collision model: cabin, engine deck, boom and fin as boxes.
MeshDesc BodyCollision() {
  MeshDesc m = NewMesh();
  Box(&m, {-0.95, -0.55, -1.8}, {0.95, 1.65, 3.7}, kWhite);
  Box(&m, {-0.62, -1.1, -1.6}, {0.62, -0.55, 1.6}, kWhite);
  Box(&m, {-0.45, -0.3, -7.4}, {0.45, 0.9, -1.8}, kWhite);
  Box(&m, {-0.08, -1.95, -7.4}, {0.08, -0.3, -6.3}, kWhite);
  return m;
}

MeshDesc RotorCollision() { return Small({-5.97, -1.16, -5.97}, {5.97, -1.04, 5.97}, kDark); }

struct NamedMesh {
  const char* file;
  std::function<MeshDesc()> make;
};

const std::vector<NamedMesh>& Meshes() {
  static const std::vector<NamedMesh> meshes = {
      {"helbody.bsp", Airframe},
      {"helcock.bsp", Cockpit},
      {"helinsba.bsp", CabinInterior},
      {"helwindo.bsp", Windows},
      {"helsliwi.bsp", DoorWindow},
      {"helslide.bsp", [] { return Part([](MeshDesc* m, Vec3 o) { Door(m, o); }, kZeroVector); }},
      {"helimrot.bsp", [] { return Part([](MeshDesc* m, Vec3 o) { Blades(m, 4, o); }, kZeroVector); }},
      {"helitrot.bsp", TailRotorMesh},
      {"helhoist.bsp", [] { return Part([](MeshDesc* m, Vec3 o) { HoistBoom(m, o); }, {1.0, -0.35, 1.05}); }},
      {"helhoiha.bsp", [] { return Part([](MeshDesc* m, Vec3 o) { HoistHatch(m, o); }, {0.93, 0.2, 1.4}); }},
      {"helfrost.bsp", [] { return Strut({0.0706, 0.374, -0.2261}); }},
      {"helstle.bsp", [] { return Strut({0.13, 0.63, 0.005}); }},
      {"helstri.bsp", [] { return Strut({-0.13, 0.63, 0.005}); }},
      {"helfrowe.bsp", [] { return WheelMesh(0.17); }},
      {"helwele.bsp", [] { return WheelMesh(0.24); }},
      {"helweri.bsp", [] { return WheelMesh(0.24); }},
      {"copilot_body.bsp", CrewBody},
      {"copilot_head.bsp", CrewHead},
      {"col_dau.bsp", BodyCollision},
      {"col_rot.bsp", RotorCollision},
      {"lyskegle.bsp", [] { return Small({-0.1, 1.9, 2.5}, {0.1, 1.95, 2.7}, kGlass); }},
      {"helilight.bsp", [] { return Small({-0.05, 1.88, 2.55}, {0.05, 1.93, 2.65}, kHelmet); }},
      // The break-up parts, each about the point the break-up places it at.
      {"Heli-part01-body.BSP", [] { return Part([](MeshDesc* m, Vec3 o) { Cabin(m, o); }, {0, 0.86526, 0.84867}); }},
      {"Heli-part02-RotorTop.BSP", [] { return Part([](MeshDesc* m, Vec3 o) { RotorTop(m, o); }, {0, -0.37307, -0.17055}); }},
      {"Heli-part03-Tale.BSP", [] { return Part([](MeshDesc* m, Vec3 o) { TailBoom(m, o); }, {0, 0.67721, -4.36737}); }},
      {"Heli-part04-TaleWingL.BSP", [] { return Part([](MeshDesc* m, Vec3 o) { TailWing(m, true, o); }, {-0.84507, 0.90235, -5.05379}); }},
      {"Heli-part05-TaleWingR.BSP", [] { return Part([](MeshDesc* m, Vec3 o) { TailWing(m, false, o); }, {0.82183, 0.93779, -5.01281}); }},
      {"Heli-part06-rotorthing.BSP", [] { return Part(Hub, {0, 0, 0}); }},
      {"Heli-part07-hoist.BSP", [] { return Part([](MeshDesc* m, Vec3 o) { HoistBoom(m, o); }, {1.00486, -0.133928, 1.0275}); }},
      {"Heli-part08-slidedoor.BSP", [] { return Part([](MeshDesc* m, Vec3 o) { Door(m, o); }, {1.10005, 0.96512, 1.53567}); }},
      {"Heli-part09-hoisthatch.BSP", [] { return Part([](MeshDesc* m, Vec3 o) { HoistHatch(m, o); }, {0.70288, 0.16232, 1.41}); }},
      {"Heli-part10-blades.BSP", [] { return Part([](MeshDesc* m, Vec3 o) { Blades(m, 2, o); }, kZeroVector); }},
      {"Heli-part11-blade.BSP", [] { return Part([](MeshDesc* m, Vec3 o) { Blades(m, 1, o); }, {3.0, 0, 0}); }},
  };
  return meshes;
}

// --- textures --------------------------------------------------------------

struct Rgb {
  int r, g, b;
};

// A picture from a shade function giving a palette index 0..255 per pixel;
// the palette runs from black (0) through `from` to `to`.
bool WriteShaded(const fs::path& path, int size, Rgb from, Rgb to,
                 const std::function<int(int, int)>& shade, std::string& error) {
  uint8_t palette[768] = {};
  for (int i = 1; i < 256; ++i) {
    const double t = (i - 1) / 254.0;
    palette[3 * i + 0] = uint8_t(from.r + (to.r - from.r) * t);
    palette[3 * i + 1] = uint8_t(from.g + (to.g - from.g) * t);
    palette[3 * i + 2] = uint8_t(from.b + (to.b - from.b) * t);
  }
  std::vector<uint8_t> pixels(size_t(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) pixels[size_t(y) * size + x] = uint8_t(std::clamp(shade(x, y), 0, 255));
  return WriteDemoPcx8(path, size, size, pixels.data(), palette, error);
}

double Radius(int x, int y, int size) {
  const double c = (size - 1) / 2.0;
  return std::hypot(x - c, y - c) / c;
}

// Painted skin: even colour with faint panel lines.
int Panel(int x, int y) { return (x % 32 == 0 || y % 32 == 0) ? 200 : 250; }
int Plain(int, int) { return 255; }
// Glass: a diagonal sheen.
int Sheen(int x, int y) { return ((x + y) % 48 < 6) ? 255 : 120; }
// Rotor disc seen from above or below: a faint blur with a brighter tip ring
// and the hub, black (no effect in the darkening pass) outside.
int Disc(int x, int y) {
  const double r = Radius(x, y, 128);
  if (r > 1.0) return 0;
  if (r > 0.92) return 110;
  if (r < 0.08) return 160;
  return 55 + int(15 * std::cos(std::atan2(y - 63.5, x - 63.5) * 4.0));
}
// The helicopter's shadow from above: body, boom and rotor disc.
int ShadowShape(int x, int y) {
  const double u = (x - 63.5) / 63.5, v = (y - 63.5) / 63.5;  // v forward up the picture
  const bool body = std::fabs(u) < 0.16 && v > -0.45 && v < 0.6;
  const bool boom = std::fabs(u) < 0.05 && v > -1.0 && v <= -0.45;
  const bool disc = std::hypot(u, v - 0.05) < 0.95;
  return body || boom ? 230 : (disc ? 60 : 0);
}
// A round glow, brightest in the middle.
int Glow(int x, int y) {
  const double r = Radius(x, y, 32);
  return r >= 1.0 ? 0 : int(255 * (1.0 - r) * (1.0 - r));
}
int Ring(int x, int y) {
  const double r = Radius(x, y, 64);
  const double d = std::fabs(r - 0.8);
  return d > 0.15 ? 0 : int(255 * (1.0 - d / 0.15));
}
int Puff(int x, int y) {
  const double r = Radius(x, y, 32);
  return r >= 1.0 ? 0 : 1 + int(200 * (1.0 - r));
}
// The ship's helideck: a white H in a yellow circle on dark green.
int Helideck(int x, int y) {
  const double r = Radius(x, y, 128);
  const int ax = std::abs(x - 64), ay = std::abs(y - 64);
  const bool h = (ay < 32 && ax >= 18 && ax < 28) || (ax < 18 && ay < 5);
  if (h) return 255;
  if (r > 0.72 && r < 0.8) return 200;
  return 30;
}

struct HeliTexture {
  const char* name;
  int size;
  bool alpha;
  Rgb from, to;
  int (*shade)(int, int);
};

const HeliTexture kHeliTextures[] = {
    {"helwhite", 64, false, {150, 150, 150}, {245, 245, 240}, Panel},
    {"helred", 64, false, {120, 10, 10}, {215, 30, 25}, Panel},
    {"helglass", 64, false, {30, 45, 60}, {140, 170, 200}, Sheen},
    {"heldark", 32, false, {30, 30, 32}, {60, 60, 64}, Plain},
    {"helcabin", 32, false, {60, 60, 55}, {110, 110, 100}, Plain},
    {"helsuit", 32, false, {200, 90, 10}, {240, 120, 20}, Plain},
    {"helhelmet", 32, false, {200, 200, 200}, {250, 250, 250}, Plain},
    {"propel", 128, true, {0, 0, 0}, {255, 255, 255}, Disc},
    {"propel_bottom", 128, true, {0, 0, 0}, {255, 255, 255}, Disc},
    {"propel_back", 128, true, {0, 0, 0}, {255, 255, 255}, Disc},
    {"shadow", 128, true, {0, 0, 0}, {255, 255, 255}, ShadowShape},
    {"plight_white", 32, true, {40, 40, 40}, {255, 255, 255}, Glow},
    {"plight_red", 32, true, {40, 0, 0}, {255, 40, 30}, Glow},
    {"plight_green", 32, true, {0, 40, 0}, {40, 255, 60}, Glow},
    {"llight", 32, true, {50, 50, 40}, {255, 255, 230}, Glow},
    {"waterring", 64, true, {20, 25, 30}, {200, 220, 235}, Ring},
    {"dust_cloud", 32, true, {30, 25, 15}, {170, 150, 110}, Puff},
    {"dust", 32, true, {25, 20, 10}, {140, 120, 80}, Puff},
    {"helideck", 128, false, {30, 60, 40}, {250, 250, 250}, Helideck},
    {"shiphull", 64, false, {20, 30, 70}, {40, 60, 120}, Panel},
    {"shipwhite", 64, false, {160, 160, 160}, {235, 235, 235}, Panel},
};

// --- the helideck ship -------------------------------------------------------

MeshDesc HelideckShip() {
  // Bow toward +z; waterline at y = 0; the deck 4 m up at the stern.
  MeshDesc m;
  m.materials = {"shiphull.pcx", "shipwhite.pcx", "helideck.pcx", "helglass.pcx"};
  AddBox(&m, {-5.5, -3.0, -22.0}, {5.5, 1.5, 16.0}, 0);
  Loft(&m, {16.0, 5.5, -3.2, 1.5}, {26.0, 0.6, -3.8, 0.5}, 0);
  AddBox(&m, {-4.5, -9.0, 2.0}, {4.5, -3.0, 12.0}, 1);      // superstructure
  AddBox(&m, {-4.6, -8.2, 11.9}, {4.6, -7.2, 12.05}, 3);    // bridge windows
  AddBox(&m, {-0.4, -16.0, 6.0}, {0.4, -9.0, 6.8}, 1);      // mast
  AddBox(&m, {-6.0, -kDemoHelideckHeight, -22.0}, {6.0, -3.0, -6.0}, 2);  // helideck
  return m;
}

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

bool Append(const fs::path& list, const std::string& lines, std::string& error) {
  std::ifstream in(list, std::ios::binary);
  if (!in) {
    error = "cannot read " + list.string();
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return WriteDemoFile(list, text + lines, error);
}

}  // namespace

const char* const kDemoHelicopterMeshFiles[] = {
    "helbody.bsp",  "helcock.bsp",  "helinsba.bsp",  "helwindo.bsp",  "helsliwi.bsp",
    "helslide.bsp", "helimrot.bsp", "helitrot.bsp",  "helhoist.bsp",  "helhoiha.bsp",
    "helfrost.bsp", "helstle.bsp",  "helstri.bsp",   "helfrowe.bsp",  "helwele.bsp",
    "helweri.bsp",  "copilot_body.bsp", "copilot_head.bsp", "col_dau.bsp", "lyskegle.bsp",
    "helilight.bsp", "Heli-part01-body.BSP", "Heli-part02-RotorTop.BSP", "Heli-part03-Tale.BSP",
    "Heli-part04-TaleWingL.BSP", "Heli-part05-TaleWingR.BSP", "Heli-part06-rotorthing.BSP",
    "Heli-part07-hoist.BSP", "Heli-part08-slidedoor.BSP", "Heli-part09-hoisthatch.BSP",
    "Heli-part10-blades.BSP", "Heli-part11-blade.BSP",
};
const int kDemoHelicopterMeshFileCount =
    int(sizeof kDemoHelicopterMeshFiles / sizeof kDemoHelicopterMeshFiles[0]);

MeshDesc DemoHelicopterMesh(const std::string& file) {
  for (const NamedMesh& n : Meshes())
    if (file == n.file) return n.make();
  if (file == "ship_helideck.bsp") return HelideckShip();
  return {};
}

std::string BuildDemoHelideckShip(double x, double z) {
  // The open water nearest the base, with the sea all round the hull, and
  // more than 3 km inside the area's square so flying to it never leaves
  // the area: the island's coast leaves sea in the square's corners.
  const double low = 7096.0 + 100.0, high = 21576.0 - 100.0;
  double best = -1.0, bx = 0.0, bz = 0.0;
  for (double pz = low; pz <= high; pz += 64.0)
    for (double px = low; px <= high; px += 64.0) {
      const double d = std::hypot(px - x, pz - z);
      if ((best >= 0.0 && d >= best) || TerrainHeight(px, pz) < 0.0) continue;
      bool open = true;
      for (double ox = -40.0; ox <= 40.0 && open; ox += 10.0)
        for (double oz = -60.0; oz <= 60.0 && open; oz += 10.0)
          if (TerrainHeight(px + ox, pz + oz) < 0.0) open = false;
      if (open) best = d, bx = px, bz = pz;
    }
  if (best < 0.0) return "";
  return "object ship_helideck " + Number(bx) + " 0.00 " + Number(bz) + " 0 0 0\r\n";
}

bool GenerateDemoHelicopter(const std::string& dirName, std::string& error) {
  fs::path dir(dirName);
  std::string textures;
  for (const HeliTexture& t : kHeliTextures) {
    const std::string file = std::string(t.name) + ".pcx";
    if (!WriteShaded(dir / "textures" / file, t.size, t.from, t.to, t.shade, error)) return false;
    textures += std::string(t.name) + " " + file + (t.alpha ? " alpha" : "") + "\r\n";
  }
  std::error_code ec;
  fs::create_directories(dir / "models", ec);
  for (const NamedMesh& n : Meshes()) {
    const MeshDesc desc = n.make();
    const fs::path path = dir / "models" / n.file;
    if (!WriteBsp(path.string(), BuildBsp(desc))) {
      error = "cannot write " + path.string();
      return false;
    }
    // Gear struts, wheels and break-up parts also serve as their own
    // collision models; the break-up parts' have "_col" in the name.
    std::string file = n.file;
    if (file.rfind("Heli-part", 0) == 0) {
      const size_t dot = file.rfind('.');
      const fs::path col = dir / "models" / (file.substr(0, dot) + "_col" + file.substr(dot));
      if (!WriteBsp(col.string(), BuildBsp(desc))) {
        error = "cannot write " + col.string();
        return false;
      }
    }
  }
  const fs::path ship = dir / "models" / "ship_helideck.bsp";
  const fs::path shipCol = dir / "models" / "ship_helideck_col.bsp";
  if (!WriteBsp(ship.string(), BuildBsp(HelideckShip())) ||
      !WriteBsp(shipCol.string(), BuildBsp(HelideckShip()))) {
    error = "cannot write " + ship.string();
    return false;
  }
  // The helideck ship rocks on the swell like the harbour's coaster.
  if (!WriteDemoFile(dir / "models" / "ship_helideck.txt", "; the helideck ship\r\nAI ship\r\n", error))
    return false;
  // "debris1" in the mesh list is what lets a crash break the airframe up.
  MeshDesc chunk = NewMesh();
  Box(&chunk, {-0.3, -0.2, -0.4}, {0.3, 0.2, 0.4}, kDark);
  if (!WriteBsp((dir / "models" / "debris1.bsp").string(), BuildBsp(chunk)) ||
      !WriteBsp((dir / "models" / "debris1_col.bsp").string(), BuildBsp(chunk))) {
    error = "cannot write debris1.bsp";
    return false;
  }
  return Append(dir / "lists" / "textures.tx", textures, error) &&
         Append(dir / "lists" / "models.tx",
                "ship_helideck ship_helideck.bsp ship_helideck_col.bsp\r\n"
                "debris1 debris1.bsp debris1_col.bsp\r\n",
                error);
}
