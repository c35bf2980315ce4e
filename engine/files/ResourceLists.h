#pragma once
#include "engine/sound/SoundList.h"

// The name tables of meshes (with their collision models), textures and
// detail textures: filled from list files at start-up, then searched by
// name (ASCII case ignored, first match wins). A miss falls back to entry 0,
// so every list file begins with a resource that can stand in for any
// other. The sound list lives in SoundList.h. Main thread fills, anyone
// reads afterwards; no lock. The meshes the list loads stay alive for the
// whole run, past a clear or a reload of their entries.

struct Mesh;
struct TextureRecord;
struct CollisionModel;

constexpr int kMeshListCapacity = 1000;
constexpr int kTextureListCapacity = 1000;
constexpr int kDetailListCapacity = 1000;
constexpr int kListLineCapacity = 256;

constexpr char kMeshListFile[] = "lists\\models.tx";
constexpr char kTextureListFile[] = "lists\\textures.tx";
constexpr char kDetailListFile[] = "map\\detail.txt";

// Loads a collision model file; null on failure (the loader reports).
using CollisionModelLoader = CollisionModel* (*)(const char* file);
// Until one is set the mesh list keeps a null collision slot and does not
// count it as a failure.
void SetCollisionModelLoader(CollisionModelLoader loader);

// Empties all four lists (the sound list included).
void ClearResourceLists();

// Each appends to its list: 1 when the file was read to its end (lines past
// the capacity ignored), 0 when it cannot be opened (no log line), a
// resource fails to load, or the list is still empty at the end. On 0 the
// count keeps its value from before the call.
int LoadMeshList(const char* path);
int LoadTextureList(const char* path);
int LoadDetailTextureList(const char* path);

// Entry 0's pointer on a miss, with a log line; null while the list is
// empty.
Mesh* FindMesh(const char* name);
CollisionModel* FindCollisionMesh(const char* name);
TextureRecord* FindTexture(const char* name);
TextureRecord* FindDetailTexture(const char* name);
// Entry 0's file name on a miss, without a log line; null while empty.
const char* GetMeshFileName(const char* name);

// The render mesh of entry n, or null with a log line when n is out of
// range.
Mesh* getCollisionMesh(int n);
// The name of entry n, or null with a log line when n is out of range.
const char* GetNameFromNumber(int n);
// The collision-model file of entry n (the line's third word), or null
// when n is out of range. The world loads the models (the engine cannot
// reach up to it) and hands each back to its entry; out of range: ignored.
const char* GetCollisionFileName(int n);
void SetCollisionMesh(int n, CollisionModel* model);

int MeshCount();
int TextureCount();
int DetailTextureCount();
