/*
 * Keeps the settings of the sky and draws the background and lens flare from them. Setters and
 * texture loaders fill a Sky, Publish copies it into a FrameSky, and the setSky hook unpacks that
 * with FromFrame into the Sky the drawing hooks use. The flags decide which parts are drawn, and
 * the texture loaders raise the matching flag on success. A new field has to be added to Init,
 * Publish and FromFrame alike, or it is lost on the way.
 */
#include "world/sky/Sky.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/files/ResourceLists.h"
#include "engine/frame/PacketDraw.h"
#include "engine/frame/Recorders.h"
#include "engine/render/HeavenDome.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprites.h"

SkyLandscapeHooks gSkyLandscapeHooks;
Sky gSky = [] {
  Sky s{};
  s.Init();
  return s;
}();
// Must stay below gSky: objects in one source file are initialised in the order of their
// definitions, and this copies the finished gSky.
Sky gRenderSky = gSky;

// The order matters, since a weak flare draws only the first rows. Offset 1.0 lies on the sun, and
// -1.0 mirrors it through the centre of the viewport.
const LensFlareRow kLensFlareTable[kLensFlareRows] = {
    {1.0, 200, 0.5, 0},  {-1.0, 300, 0.2, 1}, {1.7, 75, 0.1, 2},   {-1.1, 70, 0.3, 3},
    {0.3, 35, 1.0, 3},   {-0.7, 55, 1.0, 2},  {0.5, 30, 0.8, 2},   {-0.5, 50, 0.8, 3},
    {0.7, 25, 0.7, 3},   {-0.3, 65, 0.7, 2},  {0.4, 20, 0.6, 2},   {-0.4, 30, 0.6, 3},
    {0.8, 40, 0.5, 2},   {-0.9, 20, 0.5, 3},
};

namespace {
double Clamp(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }

// Overwrites the slot even on failure, which leaves it null. The %.40s keeps a long texture name
// from crowding the message out of its buffer.
int LoadOne(TextureRecord** slot, const char* name, const char* what) {
  *slot = name ? FindTexture(name) : nullptr;
  if (*slot) return 1;
  char line[96];
  std::snprintf(line, sizeof line, "couldn\xB4t load %s %.40s", what, name ? name : "");
  Log(line);
  return 0;
}
}  // namespace

void Sky::Init() {
  flags = 0;
  terrainFactor = 0.5;
  terrainDetail = 2;
  heavenTexture = nullptr;
  sunTexture = nullptr;
  for (TextureRecord*& t : lensTexture) t = nullptr;
  heavenFogStart = 100000.0;
  heavenFogEnd = 100000.0;
  heavenFogColour = 0xFFFFFF;
  heavenTiling = 1.0;
  sunStrength = 1.0;
  sunVector = kZeroVector;
}

int Sky::LoadHeavenTexture(const char* name) {
  if (!LoadOne(&heavenTexture, name, "heaventexture")) return 0;
  SetFlags(kSkyHeavenDome);
  return 1;
}

int Sky::LoadSunTexture(const char* name) {
  if (!LoadOne(&sunTexture, name, "suntexture")) return 0;
  SetFlags(kSkySun);
  return 1;
}

int Sky::LoadLensTextures(const char* a, const char* b, const char* c, const char* d) {
  const char* names[4] = {a, b, c, d};
  // The flare table uses all four textures, so the first one missing ends the load before the flag
  // is raised.
  for (int i = 0; i < 4; ++i) {
    lensTexture[i] = names[i] ? FindTexture(names[i]) : nullptr;
    if (!lensTexture[i]) return 0;
  }
  SetFlags(kSkyLensFlare);
  return 1;
}

void Sky::SetTerrainFactor(double factor) { terrainFactor = Clamp(factor, 0.0, 1.0); }

void Sky::SetTerrainDetail(int32_t detail) {
  // Details outside 0 to 4 take the nearest end: 7 becomes 4.
  terrainDetail = detail < 0 ? 0 : detail > 4 ? 4 : detail;
}

void Sky::SetSunStrength(double strength) { sunStrength = Clamp(strength, 0.0, 1.0); }

void Sky::SetHeavenFog(double start, double end, uint32_t colour) {
  heavenFogStart = start;
  heavenFogEnd = end;
  heavenFogColour = colour;
}

void Sky::Publish() const {
  FrameSky f{};
  f.flags = flags;
  f.terrainFactor = terrainFactor;
  f.terrainDetail = terrainDetail;
  f.heavenTexture = heavenTexture;
  f.sunTexture = sunTexture;
  for (int i = 0; i < 4; ++i) f.lensTexture[i] = lensTexture[i];
  f.heavenFogStart = heavenFogStart;
  f.heavenFogEnd = heavenFogEnd;
  f.heavenFogColour = heavenFogColour;
  f.heavenTiling = heavenTiling;
  f.sunStrength = sunStrength;
  f.sunVector = sunVector;
  SetFrameSky(&f);
}

void Sky::FromFrame(const FrameSky& f) {
  flags = f.flags;
  terrainFactor = f.terrainFactor;
  terrainDetail = f.terrainDetail;
  heavenTexture = f.heavenTexture;
  sunTexture = f.sunTexture;
  for (int i = 0; i < 4; ++i) lensTexture[i] = f.lensTexture[i];
  heavenFogStart = f.heavenFogStart;
  heavenFogEnd = f.heavenFogEnd;
  heavenFogColour = f.heavenFogColour;
  heavenTiling = f.heavenTiling;
  sunStrength = f.sunStrength;
  sunVector = f.sunVector;
}

void Sky::DrawBackground(const Vec3* cam, const Angles* angles) const {
  // Dome and landscape are drawn in pass 0 and the sun after them in pass 1.
  SetRenderPass(0);
  if (flags & kSkyHeavenDome)
    DrawHeavenDome(heavenTexture, heavenTiling * 5000.0, 1500.0, 5000.0, heavenFogStart,
                   heavenFogEnd, heavenFogColour);
  if (flags & kSkyLandscape) {
    // Factor and detail are handed over before the landscape is drawn, so they apply to this
    // viewport's drawing.
    if (gSkyLandscapeHooks.setTerrainFactor) gSkyLandscapeHooks.setTerrainFactor(terrainFactor);
    if (gSkyLandscapeHooks.setTerrainDetail) gSkyLandscapeHooks.setTerrainDetail(terrainDetail);
    if (gSkyLandscapeHooks.drawLandscape)
      gSkyLandscapeHooks.drawLandscape(cam->x, cam->y, cam->z, angles->yaw, angles->pitch,
                                       angles->roll);
  }
  SetRenderPass(1);
  // At a fixed offset from the camera, so the sun never comes closer.
  if (flags & kSkySun)
    DrawBillboard(sunTexture, cam->x - sunVector.x, cam->y - sunVector.y, cam->z - sunVector.z,
                  200.0, 200.0, 0.0, 0, sunStrength);
}

void Sky::DrawLensFlare(const Vec3* cam, double x, double y, double width, double height) const {
  // The same point as the sun's billboard in DrawBackground; sunVector is subtracted, so it points
  // from the sun towards the camera.
  Vec3 p{cam->x - sunVector.x, cam->y - sunVector.y, cam->z - sunVector.z};
  SetRenderPass(1);
  if (!(flags & kSkyLensFlare)) return;
  // The factor is 1 / 0.7, which stretches strengths 0.3 to 1 over 0 to 1: a strength of 0.65
  // gives 0.5. Weaker suns come out negative and are set to 0.
  double intensity = (sunStrength - 0.3) * 1.4285714285714286;
  if (intensity < 0) intensity = 0;
  DrawLensFlareSprites(*this, &p, 500.0, 100000.0, x, y, width, height, intensity);
}

int DrawLensFlareSprites(const Sky& sky, const Vec3* p, double, double far, double vx, double vy,
                         double vw, double vh, double intensity) {
  // Copies, because ProjectPoint writes its results back through the pointers.
  double sx = p->x, sy = p->y, w = p->z;
  if (!ProjectPoint(&sx, &sy, &w) || !(w > 0)) return 0;
  int half = int(vw) / 2, halfH = int(vh) / 2;
  // Protects the division below; a viewport less than 2 pixels wide gets no flare.
  if (half <= 0) return 0;
  double r = far / half;
  double q = 1.0 / w;
  if (q > r) return 0;
  // Offset of the sun from the viewport's centre, in pixels.
  double dx = sx - half - vx, dy = sy - halfH - vy;
  double dist = std::sqrt(dx * dx + dy * dy);
  if (dist >= 400.0) return 0;
  // Fades with the sun's distance from the centre, since 0.0025 is 1/400: at 100 pixels that
  // factor is 0.75, and it reaches 0 at the 400 where the function gives up. The first factor
  // fades the flare as q nears its limit r.
  double a = ((r - q) / r) * (1.0 - dist * 0.0025);
  double n = 14.0 * a;
  int drawn = 0;
  // n is how many rows are still due, and its fraction dims the last one. With a = 0.25, n starts
  // at 3.5: three rows are drawn in full and the fourth at half level, so rows fade in and out
  // without popping.
  for (int i = 0; i < kLensFlareRows && n > 0; ++i, n -= 1.0) {
    const LensFlareRow& row = kLensFlareTable[i];
    double level = a * row.alpha * intensity;
    if (n < 1.0) level *= n;
    DrawScreenQuad(sky.lensTexture[row.lens], vx + half + dx * row.offset,
                   vy + halfH + dy * row.offset, row.size, row.size, 0.0, 0, level);
    ++drawn;
  }
  return drawn;
}

void RegisterSkyHooks() {
  // The two drawing hooks use whatever setSky stored last, so it has to run before them for a
  // frame to show its own sky.
  gPacketWorldHooks.setSky = [](const FrameSky* f) { gRenderSky.FromFrame(*f); };
  gPacketWorldHooks.drawBackground = [](const Vec3* cam, const Angles* angles) {
    gRenderSky.DrawBackground(cam, angles);
  };
  gPacketWorldHooks.drawLensFlare = [](const Vec3* cam, double x, double y, double w, double h) {
    gRenderSky.DrawLensFlare(cam, x, y, w, h);
  };
}
