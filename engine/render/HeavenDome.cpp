/*
 * Builds a square dome around the camera from four triangles that meet at the top and four quads
 * that run down to the rim. Each piece goes through the ordinary clipper and batches. Fog, depth
 * and colour-key states are saved and changed before the pieces are emitted, and put back only
 * after the batches are flushed.
 */
#include "engine/render/HeavenDome.h"

#include <cmath>

#include "engine/render/Clip.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/Renderer.h"
#include "engine/render/View.h"
#include "engine/texture/Texture.h"

namespace {

struct DomePoint {
  double x, y, z;
};

void EmitDomePolygon(TextureRecord* texture, const DomePoint* const* points, int n,
                     double repeatLength) {
  ClipVertex v[4] = {};
  for (int i = 0; i < n; ++i) {
    const Vec3 world = {points[i]->x, points[i]->y, points[i]->z};
    Vec3 cam;
    TransformPoint(&gProjMatrix, &world, &cam);
    v[i].x = world.x, v[i].y = world.y, v[i].z = world.z;
    v[i].cx = cam.x, v[i].cy = cam.y, v[i].cz = cam.z;
    // World-fixed coordinates: the clouds stay put while the dome moves.
    v[i].u = world.x / repeatLength;
    // With repeatLength 500, z = 1250 gives v = 2.5; moving the camera by 500 shifts the pattern
    // by exactly one tile.
    v[i].v = world.z / repeatLength;
    v[i].light = 1.0;
  }
  LinkClipRing(v, n);
  if (ClipVertex* ring = ClipAlphaPolygon(v, 1)) EmitPolygon(texture, ring, 0x00FFFFFF);
}

}  // namespace

void DrawHeavenDome(TextureRecord* texture, double repeatLength, double height, double radius,
                    double fogStart, double fogEnd, uint32_t fogColour) {
  // Both values are divisors: repeatLength for the texture coordinates, radius for the slope k.
  if (!(repeatLength != 0) || !(radius > 0)) return;
  const double s = std::sin(gCameraAngles.yaw), c = std::cos(gCameraAngles.yaw);
  const double cx = gCameraPosition.x, cz = gCameraPosition.z;
  // Up is negative y. The slope runs from -H at the centre to +50 at the rim: H = 450 and R = 1000
  // give k = 0.5, so r = 200 lies at y = -350.
  const double R = radius, H = height, k = (H + 50.0) / R;
  // A fog start beyond the rim would turn the inner square outside the
  // outer one; the geometry stops at the rim, the fog keeps its range.
  double a = fogStart > 0 ? fogStart : 0.0;
  if (a > R) a = R;

  // Corner directions of a square with half-side 1, turned by the yaw. At yaw 0 they are (-1, 1)
  // and (1, 1), so r is the distance to a side, not to a corner.
  const double d1x = s - c, d1z = c + s;  // front left
  const double d2x = c + s, d2z = c - s;  // front right
  const DomePoint centre = {cx, -H, cz};
  auto ring = [&](double r, DomePoint out[4]) {
    const double y = -H + k * r;
    out[0] = {cx + r * d1x, y, cz + r * d1z};
    out[1] = {cx + r * d2x, y, cz + r * d2z};
    out[2] = {cx - r * d1x, y, cz - r * d1z};
    out[3] = {cx - r * d2x, y, cz - r * d2z};
  };
  DomePoint inner[4], outer[4];
  ring(a, inner);
  ring(R, outer);

  const FogState savedFog = gFog;
  if (gFog.mode) SetFog(1, fogStart, fogEnd, fogColour);
  const int savedDepth = gDepthMode;
  const uint32_t savedKey = gColourKeyEnable;
  SetDepthMode(3);
  SetColorKeyEnable(0);

  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    const DomePoint* tri[3] = {&inner[i], &inner[j], &centre};
    EmitDomePolygon(texture, tri, 3, repeatLength);
  }
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    const DomePoint* quad[4] = {&outer[i], &outer[j], &inner[j], &inner[i]};
    EmitDomePolygon(texture, quad, 4, repeatLength);
  }
  // Until this flush the polygons only wait in their batches, so restoring the states earlier
  // would draw them with the wrong ones.
  FlushAllTextures();  // drawn now, under its own fog

  SetDepthMode(savedDepth);
  SetColorKeyEnable(savedKey);
  if (savedFog.mode) SetFog(1, savedFog.start, savedFog.end, savedFog.colour);
}
