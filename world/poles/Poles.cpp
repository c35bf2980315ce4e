/*
 * Turns pole types and area pole files into static objects joined by wires. The types must be
 * loaded first, since LoadAreaPoles looks up each line's id in gPoleTypes and keeps pointers into
 * that table. Reading an area leaves only placements with headings; BuildPoleLines later creates
 * the poles in a grid and links them, which fixes the wire ends in world space. The grid owns the
 * poles, so once it has deleted them ResetPoles must run before the lines are linked again.
 */
#include "world/poles/Poles.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/files/VFile.h"
#include "engine/frame/Recorders.h"
#include "engine/math/Geometry.h"
#include "engine/mesh/Mesh.h"
#include "engine/texture/Texture.h"
#include "world/collision/CollisionModel.h"
#include "world/collision/CollisionSystem.h"
#include "world/objects/ObjectGrid.h"
#include "platform/AsciiCase.h"

PoleTypes gPoleTypes;
int gPolesEnabled = 1;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kLineBytes = 256;
constexpr int kWordBytes = 128;

double FullBrightness() { return 1.0; }

// These own what the types, and the poles in the grid, point to. When the vectors grow only the
// owning pointers move, so the plain pointers stay valid.
std::vector<std::unique_ptr<Mesh>> gPoleMeshes;
std::vector<std::unique_ptr<CollisionModel>> gPoleModels;

bool ReadU32(VFILE* f, uint32_t* out) {
  uint8_t b[4];
  if (vread(b, 1, 4, f) != 4) return false;
  *out = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  return true;
}

bool ReadF64(VFILE* f, double* out) {
  uint8_t b[8];
  if (vread(b, 1, 8, f) != 8) return false;
  uint64_t v = 0;
  // Little-endian, so the last byte goes in first and ends on top: 00 00 00 00 00 00 F0 3F becomes
  // 0x3FF0000000000000, which is 1.0.
  for (int i = 7; i >= 0; --i) v = v << 8 | b[i];
  std::memcpy(out, &v, 8);
  // NaN and infinity count as a failed read, so they never become a position.
  return std::isfinite(*out);
}

}  // namespace

double (*gPoleWireBrightness)() = FullBrightness;

// Frees lines and placements but not the created poles, which belong to the grid.
void PoleLineList::Clear() {
  while (head) {
    PoleLine* next = head->next;
    for (PolePlacement* p = head->first; p;) {
      PolePlacement* n = p->next;
      delete p;
      p = n;
    }
    delete head;
    head = next;
  }
  count = 0;
}

// A seventh wire is refused with 0 and the six already held stay as they are.
int PowerPole::AddWire(double width, TextureRecord* texture, const Vec3& a, const Vec3& b) {
  if (wireCount >= kMaxPoleWires) return 0;
  wires[wireCount++] = {texture, width, a, b};
  return 1;
}

void PowerPole::Draw() {
  if (mesh) QueueMesh(mesh, &position, &angles, 1.0, 0);
  double level = gPoleWireBrightness();
  // A pole carries the wires that lead to the next one, so they appear and vanish with this pole's
  // own cell.
  for (int i = 0; i < wireCount; ++i)
    QueueLine(&wires[i].a, &wires[i].b, wires[i].texture, wires[i].width, level);
}

// Poles still in a grid would be left with freed meshes and models, and placements with zeroed
// types, so both must be out of use before this runs.
void PoleTypes::Reset() {
  std::memset(types, 0, sizeof types);
  count = 0;
  gPoleMeshes.clear();
  gPoleModels.clear();
}

PoleType* PoleTypes::FindById(int32_t id) {
  for (int i = 0; i < count; ++i)
    if (types[i].id == id) return &types[i];
  return nullptr;
}

int PoleTypes::Load(const char* path) {
  VFILE* f = vopen(path, "r");
  if (!f) {
    Log("error parsing pole-types");
    return 0;
  }
  int ok = 1;
  PoleType* type = nullptr;  // the type being read
  bool skipping = false;     // a block beyond the tenth type
  char line[kLineBytes];
  while (ok && vgets(line, sizeof line, f)) {
    char word[kWordBytes] = {}, arg[kWordBytes] = {};
    if (std::sscanf(line, "%127s %127s", word, arg) < 1) continue;
    if (word[0] == ';' || word[0] == '/') continue;
    if (EqualNoCase(word, "pole")) {
      if (count >= kMaxPoleTypes) {
        skipping = true;
        type = nullptr;
        continue;
      }
      // 19 characters fit beside the terminator; a name of 20 fails the load instead of being cut
      // short.
      if (!arg[0] || std::strlen(arg) >= size_t(kPoleNameBytes)) {
        LogWith("pole name too long or missing: %s", arg);
        ok = 0;
        break;
      }
      skipping = false;
      type = &types[count];
      std::memset(type, 0, sizeof *type);
      std::snprintf(type->name, sizeof type->name, "%s", arg);
      // The slot number serves as the id until an id line replaces it.
      type->id = count;
      ++count;
      continue;
    }
    if (EqualNoCase(word, "}")) {
      type = nullptr;
      skipping = false;
      continue;
    }
    // Properties count only inside a pole block. An opening brace matches none of the words below
    // and is passed over.
    if (skipping || !type) continue;
    if (EqualNoCase(word, "model")) {
      Mesh* m = arg[0] ? LoadMesh(arg) : nullptr;
      if (!m) {
        LogWith("missing pole model %s", arg);
        ok = 0;
        break;
      }
      gPoleMeshes.emplace_back(m);
      type->mesh = m;
    } else if (EqualNoCase(word, "colmodel")) {
      CollisionModel* c = arg[0] ? LoadCollisionModelOrReport(arg) : nullptr;
      if (!c) {
        ok = 0;
        break;
      }
      gPoleModels.emplace_back(c);
      type->model = c;
    } else if (EqualNoCase(word, "id")) {
      int id = 0;
      if (std::sscanf(line, "%*s %d", &id) != 1) {
        ok = 0;
        break;
      }
      type->id = id;
    } else if (EqualNoCase(word, "wire")) {
      char tex[kWordBytes];
      Vec3 a;
      double width;
      // The texture name ends at white space, so a space must stand before the bracket: "wire
      // cable (1.5, -8, 0) 0.05" yields the name, three offsets and the width, five values.
      if (std::sscanf(line, "%*s %127s (%lf, %lf, %lf) %lf", tex, &a.x, &a.y, &a.z, &width) !=
          5) {
        ok = 0;
        break;
      }
      if (type->wireCount >= kMaxPoleWires) continue;
      TextureRecord* t = LoadTexture(tex);
      if (!t) {
        ok = 0;
        break;
      }
      type->wires[type->wireCount++] = {a, t, width};
    }
  }
  vclose(f);
  if (!ok) Log("error parsing pole-types");
  return ok;
}

int LoadAreaPoles(const char* path, PoleLineList* into) {
  VFILE* f = vopen(path, "rb");
  if (!f) return 0;
  long long size = 0;
  if (vseek(f, 0, 2) == 0) size = vtell(f);
  vseek(f, 0, 0);
  uint32_t lines = 0;
  int ok = 1;
  if (!ReadU32(f, &lines)) {
    ok = lines = 0;
  }
  // A line takes at least its 8-byte head.
  if (lines > uint64_t(size) / 8) {
    ok = 0;
    lines = uint32_t(uint64_t(size) / 8);
  }
  for (uint32_t i = 0; i < lines && ok; ++i) {
    uint32_t id = 0, poles = 0;
    if (!ReadU32(f, &id) || !ReadU32(f, &poles)) {
      ok = 0;
      break;
    }
    // A line without poles is just its 8-byte head and gets no PoleLine.
    if (poles == 0) continue;
    long long left = size - vtell(f);
    // Three 8-byte doubles a pole, so 5 poles need 120 bytes. Checked in 64 bits, where the
    // product cannot overflow, before anything is allocated.
    if (uint64_t(poles) * 24 > uint64_t(left < 0 ? 0 : left)) {
      ok = 0;
      break;
    }
    PoleType* type = gPoleTypes.FindById(int32_t(id));
    if (!type) {
      Log("coulnd\xB4t find poletype????????");
      char text[40];
      std::snprintf(text, sizeof text, "wanted %d", int32_t(id));
      Log(text);
      if (gPoleTypes.count < 1) {
        // No type to fall back to: the line is skipped.
        if (vseek(f, (long long)poles * 24, 1) != 0) ok = 0;
        continue;
      }
      // An id that no type carries falls back to the first type, so the line is still built.
      type = &gPoleTypes.types[0];
    }
    PoleLine* line = new PoleLine();
    line->type = type;
    line->next = into->head;
    into->head = line;
    ++into->count;
    // tail is the pointer to fill next, so the poles keep their file order, which the wiring
    // follows. The lines are pushed at the head and end up reversed.
    PolePlacement** tail = &line->first;
    for (uint32_t k = 0; k < poles; ++k) {
      Vec3 p;
      if (!ReadF64(f, &p.x) || !ReadF64(f, &p.y) || !ReadF64(f, &p.z)) {
        ok = 0;
        break;
      }
      PolePlacement* placement = new PolePlacement();
      placement->position = p;
      placement->type = type;
      *tail = placement;
      tail = &placement->next;
      ++line->count;
    }
    // No pole exists yet, so this only sets the headings.
    LinkPoleWires(line);
  }
  vclose(f);
  if (!ok) LogWith("damaged pole file %s", path);
  return ok;
}

// Works in two passes because a wire's far end depends on the next pole's heading, which the first
// pass must have settled. It may be run again on the same line.
void LinkPoleWires(PoleLine* line) {
  if (!line) return;
  PolePlacement* prev = nullptr;
  for (PolePlacement* p = line->first; p; prev = p, p = p->next) {
    // An inner pole faces along the chord between its neighbours, an end pole along its only span.
    // For x, z of (0, 0), (10, 0) and (10, 10) the middle pole gets direction (10, 10), a heading
    // of 45 degrees.
    Vec3 a = prev ? prev->position : p->position;
    Vec3 b = p->next ? p->next->position : p->position;
    // Horizontal only: the slope between poles must not turn them.
    Vec3 dir = {b.x - a.x, 0.0, b.z - a.z};
    double heading = 0.0;
    if (dir.x != 0.0 || dir.z != 0.0) {
      heading = AngleBetween(&kUnitZ, &dir);
      // The angle alone does not tell left from right: direction -x measures 90 degrees from z and
      // becomes 270.
      if (dir.x < 0) heading = 2.0 * kPi - heading;
    }
    p->angles = {heading, 0.0, 0.0};
    if (p->created) {
      p->created->angles = p->angles;
      p->created->UpdateMatrix();
    }
  }
  for (PolePlacement* p = line->first; p; p = p->next) {
    if (!p->created) continue;
    // Without this, linking again would append to the old wires until the six slots were full.
    p->created->ClearWires();
    if (!p->next || !p->next->created || !p->type) continue;
    for (int w = 0; w < p->type->wireCount; ++w) {
      const PoleWire& wire = p->type->wires[w];
      Vec3 a, b;
      ParentToWorld(&a, wire.attach, &p->created->position, &p->created->angles);
      ParentToWorld(&b, wire.attach, &p->next->created->position, &p->next->created->angles);
      p->created->AddWire(wire.width, wire.texture, a, b);
    }
  }
}

void CreatePowerPole(PolePlacement* placement, ObjectGrid* grid) {
  if (!placement || !placement->type) return;
  if (!grid) grid = gObjectGrid;
  if (!grid) return;
  PowerPole* pole = new PowerPole();
  // Remembered so that LinkPoleWires can reach the pole.
  placement->created = pole;
  pole->SetPosition(placement->position);
  pole->angles = placement->angles;
  pole->mesh = placement->type->mesh;
  std::snprintf(pole->name, sizeof pole->name, "%s", placement->type->name);
  if (placement->type->model) pole->body = new CollisionBody(pole, placement->type->model);
  pole->UpdateMatrix();
  grid->Add(pole, 0);
}

void BuildPoleLines(PoleLineList* lines, ObjectGrid* grid) {
  if (!lines) return;
  for (PoleLine* line = lines->head; line; line = line->next) {
    for (PolePlacement* p = line->first; p; p = p->next) CreatePowerPole(p, grid);
    // Only after the whole line is created, since a wire needs the poles at both its ends.
    LinkPoleWires(line);
  }
}

// Otherwise LinkPoleWires would write through pointers to freed poles.
void ResetPoles(PoleLineList* lines) {
  if (!lines) return;
  for (PoleLine* line = lines->head; line; line = line->next)
    for (PolePlacement* p = line->first; p; p = p->next) p->created = nullptr;
}
