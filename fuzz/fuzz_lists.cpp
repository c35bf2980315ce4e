// The mesh, texture and detail-texture list parsers over arbitrary text,
// with one mesh file of arbitrary bytes that the lists may name ("x.bsp").
// Input: the list text, a NUL, the mesh. Loaders must finish within their
// capacity and every lookup must answer.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/files/ResourceLists.h"
#include "engine/mesh/Mesh.h"
#include "engine/texture/Texture.h"
#include "fuzz/FuzzSupport.h"

namespace {

bool gReady = false;

void Setup() {
  fuzz::EnterTempFolder("fuzz_lists");
  if (::mkdir("lists", 0700) != 0 || ::mkdir("map", 0700) != 0 || ::mkdir("models", 0700) != 0) std::abort();
  gReady = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!gReady) Setup();
  fuzz::TextAndFile in = fuzz::SplitAtNul(data, size);
  for (const char* path : {"lists/models.tx", "lists/textures.tx", "map/detail.txt"})
    fuzz::WriteInput(path, in.text, in.textSize);
  fuzz::WriteFilePart("models/x.bsp", in);

  SetMeshPath("models\\", 0);
  SetTexturePath("textures\\", 0);
  for (const char* list : {kMeshListFile, kTextureListFile, kDetailListFile})
    fuzz::RequireReached(fuzz::Opens(list), list);
  if (in.file)
    fuzz::RequireReached(fuzz::FoundBySearch(gMeshSearchDir, gMeshSearchMode, "x.bsp"),
                         "x.bsp by the mesh search path");
  ClearResourceLists();
  LoadMeshList(kMeshListFile);
  LoadTextureList(kTextureListFile);
  LoadDetailTextureList(kDetailListFile);
  if (MeshCount() < 0 || MeshCount() > kMeshListCapacity) __builtin_trap();
  if (TextureCount() < 0 || TextureCount() > kTextureListCapacity) __builtin_trap();
  if (DetailTextureCount() < 0 || DetailTextureCount() > kDetailListCapacity) __builtin_trap();
  for (int n = 0;; ++n) {
    const char* name = GetNameFromNumber(n);
    if (!name) break;
    if (std::strlen(name) > 24) __builtin_trap();
    if (n == 0 && FindMesh(name) != getCollisionMesh(0)) __builtin_trap();
  }
  FindMesh("x");
  FindCollisionMesh("x");
  FindTexture("x");
  FindDetailTexture("x");
  GetMeshFileName("x");
  ResetTextures();
  return 0;
}
