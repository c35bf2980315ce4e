/*
 * Loads the mesh, texture and detail texture lists and answers lookups by name or number. Each
 * loader hands ReadList a parser; ReadList walks the file and the parser fills the next free slot
 * of a fixed table. Repeated loads append until ClearResourceLists resets the counts, and new
 * entries become visible only once their whole list has loaded. Name lookups ignore case and fall
 * back to the first entry on a miss. SetCollisionModelLoader has to run before LoadMeshList if the
 * list is to bring collision models.
 */
#include "engine/files/ResourceLists.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/files/VFile.h"
#include "engine/mesh/Mesh.h"
#include "engine/texture/Texture.h"
#include "platform/AsciiCase.h"

namespace {

// Each word of a line fits: lines hold at most 255 characters.
constexpr int kWordCapacity = kListLineCapacity;

struct MeshEntry {
  char name[kResourceNameCapacity];
  char file[kResourceNameCapacity];
  char collisionFile[kResourceNameCapacity];
  Mesh* mesh;
  CollisionModel* collision;
};

struct TextureEntry {
  char name[kResourceNameCapacity];
  TextureRecord* texture;
};

struct DetailEntry {
  char name[kResourceNameCapacity];
  char file[kResourceNameCapacity];
  TextureRecord* texture;
};

MeshEntry gMeshes[kMeshListCapacity];
TextureEntry gTextures[kTextureListCapacity];
DetailEntry gDetails[kDetailListCapacity];
int gMeshCount = 0;
int gTextureCount = 0;
int gDetailCount = 0;
// Every mesh the lists loaded, kept for the run: a packet, an object or a
// texture record may still point at a mesh after its entry is cleared or
// loaded again, so a reload never frees one.
std::vector<std::unique_ptr<Mesh>> gLoadedMeshes;

// While this is null, meshes load without collision models and that is not an error.
CollisionModelLoader gCollisionLoader = nullptr;

struct Words {
  char w[3][kWordCapacity];
  int count;
};

// Up to three blank- or tab-separated words, each width-limited.
Words Scan(const char* line) {
  Words out{};
  out.count = std::sscanf(line, "%255s %255s %255s", out.w[0], out.w[1], out.w[2]);
  // sscanf returns a negative count for a blank line; as 0 it makes the parsers skip the line for
  // having too few words.
  if (out.count < 0) out.count = 0;
  return out;
}

// Names longer than a field holds are refused rather than cut, which could
// merge two entries into one name.
bool FitsName(const char* word, const char* listPath) {
  if (std::strlen(word) < size_t(kResourceNameCapacity)) return true;
  char line[360];
  std::snprintf(line, sizeof line, "%.40s: name too long: %.255s", listPath, word);
  Log(line);
  return false;
}

void Copy(char (&out)[kResourceNameCapacity], const char* word) {
  std::snprintf(out, sizeof out, "%s", word);
}

void LogMiss(const char* format, const char* name) {
  char line[320];
  std::snprintf(line, sizeof line, format, name ? name : "");
  Log(line);
}

void LogEmpty(const char* listPath) {
  char line[128];
  std::snprintf(line, sizeof line, "%.80s holds no entries", listPath);
  Log(line);
}

// Linear search in which the first match wins, so a later duplicate of a name cannot be found by
// name. A null name finds nothing.
template <typename Entry>
const Entry* Find(const Entry* entries, int count, const char* name) {
  for (int i = 0; name && i < count; ++i)
    if (EqualNoCase(entries[i].name, name)) return &entries[i];
  return nullptr;
}

// The list-walking shared by the loaders: parse(words) returns 1 to take
// the line, 0 to skip it, -1 to fail the load.
template <typename Parse>
int ReadList(const char* path, int* count, int capacity, Parse parse) {
  VFILE* f = vopen(path, "r");
  if (!f) return 0;
  // Numbering goes on from the entries already there, and *count changes only on success: with 5
  // entries loaded, a failure on the third new one leaves 5, and the next load overwrites the
  // slots filled since.
  int n = *count;
  char line[kListLineCapacity];
  while (!veof(f)) {
    // A full table ends the walk without an error, and the remaining lines are ignored.
    if (n >= capacity) break;
    if (!vgets(line, sizeof line, f)) break;
    int r = parse(Scan(line), n);
    if (r < 0) {
      vclose(f);
      return 0;
    }
    n += r;
  }
  vclose(f);
  // n includes the entries of earlier loads, so this fails only when the whole table is empty.
  if (n == 0) {
    LogEmpty(path);
    return 0;
  }
  *count = n;
  return 1;
}

}  // namespace

void SetCollisionModelLoader(CollisionModelLoader loader) { gCollisionLoader = loader; }

// Resets the counts of the three tables, which hides their entries from lookups; the loaded meshes
// stay owned by gLoadedMeshes.
void ClearResourceLists() {
  gMeshCount = 0;
  gTextureCount = 0;
  gDetailCount = 0;
  ClearSoundList();
}

int LoadMeshList(const char* path) {
  return ReadList(path, &gMeshCount, kMeshListCapacity, [&](const Words& w, int slot) {
    if (w.count < 3) return 0;
    if (!FitsName(w.w[0], path) || !FitsName(w.w[1], path) || !FitsName(w.w[2], path)) return 0;
    MeshEntry& e = gMeshes[slot];
    Copy(e.name, w.w[0]);
    Copy(e.file, w.w[1]);
    Copy(e.collisionFile, w.w[2]);
    e.mesh = LoadMesh(w.w[1]);
    // Ownership is taken at once, so the mesh is kept even if its collision model then fails the
    // load.
    if (e.mesh) gLoadedMeshes.emplace_back(e.mesh);
    e.collision = gCollisionLoader ? gCollisionLoader(w.w[2]) : nullptr;
    if (!e.mesh || (gCollisionLoader && !e.collision)) {
      char line[160];
      std::snprintf(line, sizeof line, "ERROR: mesh '%s' is not loaded", e.file);
      Log(line);
      return -1;
    }
    return 1;
  });
}

int LoadTextureList(const char* path) {
  return ReadList(path, &gTextureCount, kTextureListCapacity, [&](const Words& w, int slot) {
    if (w.count < 2) return 0;
    if (!FitsName(w.w[0], path)) return 0;
    // Set anew for each texture, ahead of LoadTexture, so that an "alpha" line does not pass its
    // mode on to the next one.
    if (w.count >= 3 && EqualNoCase(w.w[2], "alpha")) SetTextureKeyMode(2, 0);
    else SetTextureKeyMode(1, 0xFF00FF);
    TextureEntry& e = gTextures[slot];
    Copy(e.name, w.w[0]);
    e.texture = LoadTexture(w.w[1]);
    if (!e.texture) {
      char line[320];
      std::snprintf(line, sizeof line, "ERROR: texture '%.255s' i not loaded", w.w[1]);
      Log(line);
      return -1;
    }
    return 1;
  });
}

int LoadDetailTextureList(const char* path) {
  SetTexturePath("map\\dtextures\\", 0);
  return ReadList(path, &gDetailCount, kDetailListCapacity, [&](const Words& w, int slot) {
    if (w.count < 2) return 0;
    if (!FitsName(w.w[0], path) || !FitsName(w.w[1], path)) return 0;
    SetTextureKeyMode(1, 0xFF00FF);
    DetailEntry& e = gDetails[slot];
    Copy(e.name, w.w[0]);
    Copy(e.file, w.w[1]);
    e.texture = LoadTexture(w.w[1]);
    if (!e.texture) {
      char line[160];
      std::snprintf(line, sizeof line, "DetailTexture: error loading %s", e.file);
      Log(line);
      return -1;
    }
    return 1;
  });
}

// A miss is logged and answered with the first mesh, so the caller still has one to use; null
// means that the list is empty.
Mesh* FindMesh(const char* name) {
  if (const MeshEntry* e = Find(gMeshes, gMeshCount, name)) return e->mesh;
  LogMiss("%.255s not found in meshlist", name);
  return gMeshCount ? gMeshes[0].mesh : nullptr;
}

// Null can also mean an entry loaded without a collision loader, or one given null through
// SetCollisionMesh.
CollisionModel* FindCollisionMesh(const char* name) {
  if (const MeshEntry* e = Find(gMeshes, gMeshCount, name)) return e->collision;
  LogMiss("%.255s not found in collision meshlist", name);
  return gMeshCount ? gMeshes[0].collision : nullptr;
}

TextureRecord* FindTexture(const char* name) {
  if (const TextureEntry* e = Find(gTextures, gTextureCount, name)) return e->texture;
  LogMiss("%.255s not found in texturelist", name);
  return gTextureCount ? gTextures[0].texture : nullptr;
}

TextureRecord* FindDetailTexture(const char* name) {
  if (const DetailEntry* e = Find(gDetails, gDetailCount, name)) return e->texture;
  LogMiss("%.255s not found in detaillist", name);
  return gDetailCount ? gDetails[0].texture : nullptr;
}

// Falls back to the first entry as FindMesh does, but without logging the miss.
const char* GetMeshFileName(const char* name) {
  if (const MeshEntry* e = Find(gMeshes, gMeshCount, name)) return e->file;
  return gMeshCount ? gMeshes[0].file : nullptr;
}

Mesh* getCollisionMesh(int n) {
  if (n >= 0 && n < gMeshCount) return gMeshes[n].mesh;
  Log("error in getCollisionMesh");
  return nullptr;
}

const char* GetCollisionFileName(int n) {
  return n >= 0 && n < gMeshCount ? gMeshes[n].collisionFile : nullptr;
}

// Replaces only the pointer: the former model is not freed here, and a number out of range is
// ignored.
void SetCollisionMesh(int n, CollisionModel* model) {
  if (n >= 0 && n < gMeshCount) gMeshes[n].collision = model;
}

// The result points into the table, so a later load that reuses the slot changes the text behind
// it.
const char* GetNameFromNumber(int n) {
  if (n >= 0 && n < gMeshCount) return gMeshes[n].name;
  Log("error in GetNameFromNumber");
  return nullptr;
}

int MeshCount() { return gMeshCount; }
int TextureCount() { return gTextureCount; }
int DetailTextureCount() { return gDetailCount; }
