/*
 * Builds one template object per mesh and makes scene copies from the templates by name. Load runs
 * the mesh's script through BspScript, takes the special object it asks for or a plain
 * WorldObject, and chains the result through nextInCell. Place and Create then look a template up
 * with Find, clone it and copy over what Clone does not carry. Meshes must be loaded before Load,
 * and gMakeSpecialObject bound before it, because the kind of object is settled there.
 */
#include "world/scenery/Primitives.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/files/ResourceLists.h"
#include "engine/files/VFile.h"
#include "engine/math/MathLib.h"
#include "platform/AsciiCase.h"
#include "world/collision/CollisionSystem.h"
#include "world/objects/ObjectGrid.h"
#include "world/objects/WorldObject.h"
#include "world/scenery/SceneObjects.h"

PrimitiveLibrary gPrimitives;
WorldObject* (*gMakeSpecialObject)(const BspScript& script) = nullptr;

namespace {

constexpr int kScriptLineBytes = 1025;

}  // namespace

void BspScript::Clear() {
  std::memset(specialName, 0, sizeof specialName);
  personArea = {kZeroVector, kZeroVector, 0, 0, 0};
  hasPersonArea = 0;
  cargoPosition = kZeroVector;
  hasCargoPosition = 0;
  notImportant = 0;
  std::memset(lightTexture, 0, sizeof lightTexture);
  for (double& v : p) v = 0.0;
}

int BspScript::Parse(const char* path) {
  // Load uses one script object for all meshes. Clearing before the file is opened gives a mesh
  // without a script the defaults, not the values of the mesh before it.
  Clear();
  VFILE* f = vopen(path, "r");
  if (!f) return 1;
  int ok = 1;
  char line[kScriptLineBytes];
  while (ok && vgets(line, sizeof line, f)) {
    char word[64] = {};
    if (std::sscanf(line, "%63s", word) != 1) continue;
    // A ';' comment may be indented, but "//" counts only in the first two columns.
    if (word[0] == ';' || (line[0] == '/' && line[1] == '/')) continue;
    // The name is not checked against the known kinds; CreateSpecialObject returns null for an
    // unknown one and Load then makes a plain object. The 2.0 goes into the slot that a Smoke line
    // fills from its own number, so "AI smoke" and "Smoke 2" both hand on p[0] = 2.
    if (EqualNoCase(word, "AI")) {
      char name[64] = {};
      if (std::sscanf(line, "%*s %63s", name) != 1 ||
          std::strlen(name) >= size_t(kSpecialNameBytes)) {
        ok = 0;
        break;
      }
      std::snprintf(specialName, sizeof specialName, "%s", name);
      p[0] = 2.0;
    } else if (EqualNoCase(word, "Smoke")) {
      if (std::sscanf(line, "%*s %lf", &p[0]) != 1 || !AllFinite(p, 1)) {
        LogWith("Couldn\xB4t parse smoke %s", path);
        ok = 0;
        break;
      }
      std::snprintf(specialName, sizeof specialName, "Smoke");
    } else if (EqualNoCase(word, "Twister")) {
      // The slots of p have no fixed meaning: here 0 to 2 are the first orientation, 3 to 5 the
      // second and 6 the period. Each special command overwrites the slots and the name, so the
      // last one in the script decides the object.
      if (std::sscanf(line, "%*s (%lf,%lf,%lf) (%lf,%lf,%lf) %lf", &p[0], &p[1], &p[2], &p[3],
                      &p[4], &p[5], &p[6]) != 7 ||
          !AllFinite(p, 7)) {
        Log("Couldn\xB4t parse Tweister");
        ok = 0;
        break;
      }
      // Twister::Update divides by the period, so zero and negative values are refused here.
      if (!(p[6] > 0.0)) {
        LogWith("twister period must be above 0 in %s", path);
        ok = 0;
        break;
      }
      std::snprintf(specialName, sizeof specialName, "Twister");
    } else if (EqualNoCase(word, "Warninglight")) {
      char tex[64] = {};
      // For "Warninglight lamp 2 3 1.5 0.2 1" the factors for width and height are 2 and 3, the
      // period is 1.5, and the level moves between 0.2 and 1.
      if (std::sscanf(line, "%*s %63s %lf %lf %lf %lf %lf", tex, &p[0], &p[1], &p[2], &p[3],
                      &p[4]) != 6 ||
          std::strlen(tex) >= size_t(kSpecialNameBytes) || !AllFinite(p, 5)) {
        ok = 0;
        break;
      }
      if (!(p[2] > 0.0)) {
        LogWith("warning-light period must be above 0 in %s", path);
        ok = 0;
        break;
      }
      std::snprintf(lightTexture, sizeof lightTexture, "%s", tex);
      std::snprintf(specialName, sizeof specialName, "Warninglight");
    } else if (EqualNoCase(word, "PersonArea")) {
      Vec3 a, b, c;
      double v[9];
      if (std::sscanf(line, "%*s (%lf,%lf,%lf) (%lf,%lf,%lf) (%lf,%lf,%lf)", &v[0], &v[1], &v[2],
                      &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]) != 9 ||
          !AllFinite(v, 9)) {
        Log("failed parsing PersonArea");
        ok = 0;
        break;
      }
      a = {v[0], v[1], v[2]};
      b = {v[3], v[4], v[5]};
      c = {v[6], v[7], v[8]};
      RectFromCorners(&a, &b, &c, &personArea);
      hasPersonArea = 1;
    } else if (EqualNoCase(word, "CargoPos")) {
      double v[3];
      if (std::sscanf(line, "%*s (%lf,%lf,%lf)", &v[0], &v[1], &v[2]) != 3 || !AllFinite(v, 3)) {
        Log("failed parsing CargoPosition");
        ok = 0;
        break;
      }
      cargoPosition = {v[0], v[1], v[2]};
      hasCargoPosition = 1;
    } else if (EqualNoCase(word, "ObjectIsNotImportant")) {
      notImportant = 1;
    } else {
      // An unknown word fails the whole script, and with it PrimitiveLibrary::Load, so a new
      // command needs its own branch above.
      LogWith("%s is an unknown function in BSP-script", word);
      ok = 0;
    }
  }
  vclose(f);
  return ok;
}

// The caller owns the result. Names are compared without case, so the "Smoke" that Parse stores
// matches "smoke" here. While gMakeSpecialObject is unbound, ship and smoke give null like an
// unknown name.
WorldObject* BspScript::CreateSpecialObject() const {
  if (EqualNoCase(specialName, "airbag")) return new WindSock();
  if (EqualNoCase(specialName, "moelle")) return new Windmill();
  if (EqualNoCase(specialName, "warninglight"))
    return new WarningLight(FindTexture(lightTexture), p[0], p[1], p[2], p[3], p[4]);
  if (EqualNoCase(specialName, "Twister"))
    return new Twister({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, p[6]);
  if ((EqualNoCase(specialName, "ship") || EqualNoCase(specialName, "smoke")) &&
      gMakeSpecialObject)
    return gMakeSpecialObject(*this);
  return nullptr;
}

void PrimitiveLibrary::Clear() {
  while (head) {
    // The link is saved, then cleared before the delete, so the object is destroyed without a
    // neighbour attached.
    WorldObject* next = head->nextInCell;
    head->nextInCell = nullptr;
    delete head;
    head = next;
  }
  count = 0;
}

// Stops with 0 at the first mesh that fails; templates already chained stay until Clear.
int PrimitiveLibrary::Load() {
  BspScript script;
  int meshes = MeshCount();
  for (int i = 0; i < meshes; ++i) {
    const char* name = GetNameFromNumber(i);
    const char* file = name ? GetMeshFileName(name) : nullptr;
    if (!name || !file) return 0;
    if (std::strlen(name) >= size_t(kObjectNameBytes)) {
      LogWith("primitive name too long: %s", name);
      return 0;
    }
    char path[300];
    // Replaces a three-letter extension and its dot: "barn.bsp" has 8 characters, the stem is the
    // first 4, and the path becomes "models\barn.txt". snprintf returns the length it needed, so a
    // result of sizeof path or more means the path was cut.
    size_t stem = std::strlen(file);
    stem = stem > 4 ? stem - 4 : 0;
    if (std::snprintf(path, sizeof path, "models\\%.*s.txt", int(stem), file) >= int(sizeof path)) {
      LogWith("script path too long: %s", file);
      return 0;
    }
    if (!script.Parse(path)) {
      Log("failed parsing BSPscript");
      return 0;
    }
    WorldObject* o = script.CreateSpecialObject();
    if (!o) o = new WorldObject();
    o->nextInCell = head;
    head = o;
    // Set after construction on purpose of order: a WindSock picks the "airbag" mesh for itself,
    // and this replaces it with the mesh the template stands for.
    o->mesh = FindMesh(name);
    std::snprintf(o->name, sizeof o->name, "%s", name);
    if (script.hasPersonArea) {
      o->personArea = script.personArea;
    } else {
      // Without a PersonArea line the template gets this default area, not the all-zero one that
      // Clear leaves in the script.
      o->personArea = {kZeroVector, kUnitY, 0.0, 50.0, 50.0};
    }
    o->cargoPosition = script.hasCargoPosition ? script.cargoPosition : kZeroVector;
    if (script.notImportant) o->important = 0;
    if (!o->mesh) {
      LogWith("ERROR: mesh '%s' i not loaded", name);
      return 0;
    }
    ++count;
  }
  return 1;
}

// Compares without case and searches from the newest template, so of two equal names the one
// loaded last is found.
WorldObject* PrimitiveLibrary::Find(const char* name) const {
  if (!name) return nullptr;
  for (WorldObject* o = head; o; o = o->nextInCell)
    if (EqualNoCase(o->name, name)) return o;
  return nullptr;
}

WorldObject* PrimitiveLibrary::Place(ObjectGrid* grid, const char* name, const Vec3& position,
                                     const Angles& angles) {
  if (!grid) return nullptr;
  WorldObject* t = Find(name);
  if (!t) {
    LogWith("couldn\xB4t find wanted primitive: %s", name ? name : "");
    return nullptr;
  }
  // The clone is made at the origin and completed field by field. Position, angles and matrix are
  // all set before Add, so the grid receives the object at its real place.
  WorldObject* o = t->Clone(kZeroVector, {0, 0, 0});
  std::snprintf(o->name, sizeof o->name, "%s", name);
  o->cargoPosition = t->cargoPosition;
  o->personArea = t->personArea;
  o->mesh = t->mesh;
  o->body = new CollisionBody(o, FindCollisionMesh(name));
  o->SetPosition(position);
  o->angles = angles;
  o->UpdateMatrix();
  grid->Add(o, o->gridKind);
  return o;
}

// Unlike Place, this adds no collision body, position or grid entry; the object stays at the
// origin until the caller deals with it.
WorldObject* PrimitiveLibrary::Create(const char* name) {
  WorldObject* t = Find(name);
  if (!t) {
    LogWith("couldn\xB4t find wanted primitive: %s", name ? name : "");
    return nullptr;
  }
  WorldObject* o = t->Clone(kZeroVector, {0, 0, 0});
  std::snprintf(o->name, sizeof o->name, "%s", t->name);
  o->cargoPosition = t->cargoPosition;
  o->personArea = t->personArea;
  o->mesh = t->mesh;
  return o;
}
