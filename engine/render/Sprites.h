#pragma once
#include <cstdint>

#include "engine/math/MathLib.h"

// Textured rectangles: screen sprites (pixels at a chosen depth), screen
// quads (just beyond the near plane), billboards (camera-facing around a
// world point) and oriented quads (world rectangles with their own normal
// and up). Each becomes a four-corner ring that is clipped and emitted into
// its texture's batch. Render thread only.
//
// Flags: 1 mirror u, 2 mirror v, 4 swap u and v; quads also 8, draw the
// back face too. Colour: the vertex alpha plus trunc(255 level) per channel.

struct TextureRecord;

enum RectangleFlags : uint32_t {
  kMirrorU = 1,
  kMirrorV = 2,
  kSwapUV = 4,
  kTwoSided = 8,
};

// Depth must be above 0; anything else is refused.
void DrawScreenSprite(TextureRecord* texture, double x, double y, double width, double height,
                      double rotation, uint32_t flags, double level, double uOrigin,
                      double uSize, double vOrigin, double vSize, double depth);
// The whole texture at depth near + 0.01.
void DrawScreenQuad(TextureRecord* texture, double x, double y, double width, double height,
                    double rotation, uint32_t flags, double level);
// Sizes in metres; nothing when the centre lies outside near..far.
void DrawBillboard(TextureRecord* texture, double x, double y, double z, double width,
                   double height, double rotation, uint32_t flags, double level);
void DrawOrientedQuad(TextureRecord* texture, const Vec3* centre, const Vec3* normal,
                      const Vec3* up, double width, double height, double rotation,
                      uint32_t flags, double level);
void DrawOrientedQuadUV(TextureRecord* texture, const Vec3* centre, const Vec3* normal,
                        const Vec3* up, double width, double height, double rotation,
                        uint32_t flags, double level, double uOrigin, double uSize,
                        double vOrigin, double vSize);

// A world point on the screen. 0, values untouched, when its camera depth
// is below near; else 1 with x, y the screen position and z the pixels per
// metre at that depth.
int ProjectPoint(double* x, double* y, double* z);
// As ProjectPoint, but z becomes the depth and sizeFactor the pixels per
// metre.
int ProjectPointDepth(double* x, double* y, double* z, double* sizeFactor);
