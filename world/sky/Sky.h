#pragma once
#include <cstdint>

#include "engine/frame/HandOverData.h"
#include "engine/math/MathLib.h"

// The background of every viewport: heaven dome, landscape, sun and lens
// flare. The simulation sets gSky every step and Publish copies it into the
// frame packet; the render thread draws from gRenderSky, its own copy taken
// from the packet, so it never reads values the step is changing.

struct TextureRecord;

enum SkyFlags : uint32_t {
  kSkyLandscape = 1,
  kSkyHeavenDome = 2,
  kSkyLensFlare = 4,
  kSkySun = 8,
};

// What the landscape drawing offers the sky; null entries are skipped, so
// the sky draws without a landscape until one registers.
struct SkyLandscapeHooks {
  void (*setTerrainFactor)(double factor) = nullptr;
  void (*setTerrainDetail)(int32_t detail) = nullptr;
  void (*drawLandscape)(double x, double y, double z, double yaw, double pitch,
                        double roll) = nullptr;
};
extern SkyLandscapeHooks gSkyLandscapeHooks;

struct LensFlareRow {
  double offset;  // along the line from the centre through the sun
  double size;    // pixels
  double alpha;
  int lens;       // lensTexture index
};
inline constexpr int kLensFlareRows = 14;
extern const LensFlareRow kLensFlareTable[kLensFlareRows];

struct Sky {
  uint32_t flags;
  double terrainFactor;
  int32_t terrainDetail;
  TextureRecord* heavenTexture;
  TextureRecord* sunTexture;
  TextureRecord* lensTexture[4];
  double heavenFogStart;
  double heavenFogEnd;
  uint32_t heavenFogColour;
  double heavenTiling;
  double sunStrength;
  Vec3 sunVector;

  void Init();
  int LoadHeavenTexture(const char* name);
  int LoadSunTexture(const char* name);
  int LoadLensTextures(const char* a, const char* b, const char* c, const char* d);
  void SetFlags(uint32_t mask) { flags |= mask; }
  void ClearFlags(uint32_t mask) { flags &= ~mask; }
  void SetTerrainFactor(double factor);
  void SetTerrainDetail(int32_t detail);
  void SetSunVector(double x, double y, double z) { sunVector = {x, y, z}; }
  void SetHeavenTiling(double tiling) { heavenTiling = tiling; }
  void SetSunStrength(double strength);
  void SetHeavenFog(double start, double end, uint32_t colour);

  // Main thread: into the current frame packet.
  void Publish() const;
  void FromFrame(const FrameSky& frame);

  // Render side, per viewport.
  void DrawBackground(const Vec3* camera, const Angles* angles) const;
  void DrawLensFlare(const Vec3* camera, double x, double y, double width, double height) const;
};

extern Sky gSky;
extern Sky gRenderSky;

// The flare sprites for a sun at p; the rows drawn (tests).
int DrawLensFlareSprites(const Sky& sky, const Vec3* p, double near, double far, double vx,
                         double vy, double vw, double vh, double intensity);

// Binds the packet drawing's background, lens-flare and sky hooks to
// gRenderSky.
void RegisterSkyHooks();
