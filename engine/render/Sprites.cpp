/*
 * Turns textured rectangles into rings of four clip vertices, clips them and emits what is left
 * with one flat colour. Sprites, screen quads and billboards all go through DrawScreenRect, which
 * works in pixels at a single depth. Oriented quads are built as world corners, transformed by
 * gProjMatrix and clipped by depth. The colour takes in gVertexAlpha, so the render pass and the
 * mesh transparency must be set before the draw call.
 */
#include "engine/render/Sprites.h"

#include <cmath>

#include "engine/render/Clip.h"
#include "engine/render/Lights.h"
#include "engine/render/Renderer.h"
#include "engine/render/View.h"

namespace {

struct Window {
  double u0, u1, v0, v1;
};

Window MakeWindow(double uOrigin, double uSize, double vOrigin, double vSize, uint32_t flags) {
  Window w{uOrigin, uOrigin + uSize, vOrigin, vOrigin + vSize};
  // Mirroring reflects about the middle of the whole texture, not of the window: 0 to 0.25 becomes
  // 1 to 0.75, at the other end of the texture.
  if (flags & kMirrorU) w.u0 = 1.0 - w.u0, w.u1 = 1.0 - w.u1;
  if (flags & kMirrorV) w.v0 = 1.0 - w.v0, w.v1 = 1.0 - w.v1;
  return w;
}

// Texture coordinates of the corners top left, bottom left, bottom right,
// top right.
void CornerUV(const Window& w, uint32_t flags, double uv[4][2]) {
  // Swapping exchanges the coordinates of the bottom left and top right corners; the other two
  // corners keep theirs.
  const bool swap = flags & kSwapUV;
  uv[0][0] = w.u0, uv[0][1] = w.v0;
  uv[1][0] = swap ? w.u1 : w.u0, uv[1][1] = swap ? w.v0 : w.v1;
  uv[2][0] = w.u1, uv[2][1] = w.v1;
  uv[3][0] = swap ? w.u0 : w.u1, uv[3][1] = swap ? w.v1 : w.v0;
}

uint32_t LevelColour(double level) {
  double l = level > 0 ? (level < 1 ? level : 1.0) : 0.0;  // NaN counts as 0
  // The multiplication copies one byte into all three channels: level 0.5 gives 127, so 0x7F7F7F.
  // The alpha has only its top byte set, so the sum cannot carry.
  return gVertexAlpha + uint32_t(255.0 * l) * 0x010101u;
}

// A rectangle on the screen around (x, y), half sizes in pixels, at one
// camera depth.
void DrawScreenRect(TextureRecord* texture, double x, double y, double hw, double hh,
                    double rotation, uint32_t flags, double level, const Window& window,
                    double depth) {
  // Half the diagonal bounds the rectangle at any rotation: half sizes 3 and 4 give 5. The negated
  // test below also rejects positions that are NaN.
  const double r = std::sqrt(hw * hw + hh * hh);
  if (!(x + r > gClipRect.left && x - r < gClipRect.right && y + r > gClipRect.top &&
        y - r < gClipRect.bottom))
    return;
  double uv[4][2];
  CornerUV(window, flags, uv);
  // Screen y grows downwards, so a positive angle turns the rectangle clockwise.
  const double c = std::cos(rotation), s = std::sin(rotation);
  const double offsets[4][2] = {{-hw, -hh}, {-hw, hh}, {hw, hh}, {hw, -hh}};
  ClipVertex v[4] = {};
  for (int i = 0; i < 4; ++i) {
    double dx = offsets[i][0], dy = offsets[i][1];
    v[i].sx = x + c * dx - s * dy;
    v[i].sy = y + s * dx + c * dy;
    v[i].cz = depth;
    // Camera coordinates are worked back from the pixel position, so that cx / cz gives sx again.
    v[i].cx = v[i].sx * depth;
    v[i].cy = v[i].sy * depth;
    v[i].u = uv[i][0];
    v[i].v = uv[i][1];
    v[i].light = 1.0;
    v[i].projected = 1;
  }
  LinkClipRing(v, 4);
  // The depth test is made with near itself: screen rectangles always pass.
  ClipVertex* ring = ClipScreenPolygon(v, gNearDistance);
  if (!ring) return;
  // Puts every vertex of the clipped ring back at the one depth of the rectangle.
  ClipVertex* p = ring;
  do {
    p->cz = depth;
    p = p->next;
  } while (p != ring);
  EmitPolygon(texture, ring, LevelColour(level));
}


}  // namespace

void DrawScreenSprite(TextureRecord* texture, double x, double y, double width, double height,
                      double rotation, uint32_t flags, double level, double uOrigin,
                      double uSize, double vOrigin, double vSize, double depth) {
  if (!(depth > 0) || !std::isfinite(depth)) return;  // 1/z would be infinite or negative
  DrawScreenRect(texture, x, y, width / 2.0, height / 2.0, rotation, flags, level,
                 MakeWindow(uOrigin, uSize, vOrigin, vSize, flags), depth);
}

void DrawScreenQuad(TextureRecord* texture, double x, double y, double width, double height,
                    double rotation, uint32_t flags, double level) {
  DrawScreenRect(texture, x, y, width / 2.0, height / 2.0, rotation, flags, level,
                 MakeWindow(0, 1, 0, 1, flags), gNearDistance + 0.01);
}

void DrawBillboard(TextureRecord* texture, double x, double y, double z, double width,
                   double height, double rotation, uint32_t flags, double level) {
  const Vec3 centre = {x, y, z};
  Vec3 p;
  TransformPoint(&gProjMatrix, &centre, &p);
  // Depth is tested at the centre alone, so a billboard is never cut by the near or far plane. A
  // NaN depth fails as well.
  if (!(p.z >= gNearDistance && p.z <= gFarDistance)) return;
  // With a scale of 800 and a depth of 10, one metre covers 80 pixels, so a width of 2 m passes on
  // a half width of 80.
  const double pixels = gProjScale / p.z;
  DrawScreenRect(texture, p.x / p.z, p.y / p.z, width * pixels / 2.0, height * pixels / 2.0,
                 rotation, flags, level, MakeWindow(0, 1, 0, 1, flags), p.z);
}

void DrawOrientedQuadUV(TextureRecord* texture, const Vec3* centre, const Vec3* normal,
                        const Vec3* up, double width, double height, double rotation,
                        uint32_t flags, double level, double uOrigin, double uSize,
                        double vOrigin, double vSize) {
  // Holds the reversed normal from here on, so a positive dot product with the direction to the
  // camera means the camera is behind. Only the sign matters, so the test can run before
  // normalizing; a camera exactly in the plane counts as in front.
  Vec3 n = {-normal->x, -normal->y, -normal->z};
  const Vec3 toCamera = {gCameraPosition.x - centre->x, gCameraPosition.y - centre->y,
                         gCameraPosition.z - centre->z};
  const bool back = DotProduct(toCamera, n) > 0;
  if (back && !(flags & kTwoSided)) return;

  Vec3 u = *up;
  if (!NormalizeInPlace(&n) || !NormalizeInPlace(&u)) return;
  // Removes the part of up that runs along the normal, so the rectangle stays square-cornered.
  // With n = (0.6, 0.8, 0) and up = (0, 1, 0), along is 0.8 and u becomes (-0.48, 0.36, 0),
  // normalized to (-0.8, 0.6, 0).
  const double along = DotProduct(u, n);
  u = {u.x - along * n.x, u.y - along * n.y, u.z - along * n.z};
  if (!NormalizeInPlace(&u)) return;  // up along the normal: no rectangle
  Vec3 side;
  // Both inputs are unit length and perpendicular, so side needs no normalizing.
  CrossProduct(&n, &u, &side);
  if (rotation != 0) {
    const double c = float(std::cos(rotation)), s = float(std::sin(rotation));
    // Turns both axes together within the plane: after a quarter turn u is the old side and side
    // is the old u reversed.
    const Vec3 u2 = {c * u.x + s * side.x, c * u.y + s * side.y, c * u.z + s * side.z};
    const Vec3 s2 = {c * side.x - s * u.x, c * side.y - s * u.y, c * side.z - s * u.z};
    u = u2;
    side = s2;
  }
  const double hh = height / 2.0, hw = width / 2.0;
  u = {u.x * hh, u.y * hh, u.z * hh};
  side = {side.x * hw, side.y * hw, side.z * hw};

  const Vec3& c = *centre;
  const Vec3 corners[4] = {
      {c.x - side.x + u.x, c.y - side.y + u.y, c.z - side.z + u.z},  // top left
      {c.x - side.x - u.x, c.y - side.y - u.y, c.z - side.z - u.z},  // bottom left
      {c.x + side.x - u.x, c.y + side.y - u.y, c.z + side.z - u.z},  // bottom right
      {c.x + side.x + u.x, c.y + side.y + u.y, c.z + side.z + u.z},  // top right
  };
  double uv[4][2];
  CornerUV(MakeWindow(uOrigin, uSize, vOrigin, vSize, flags), flags, uv);
  // Seen from the back the ring runs the other way to stay counter-clockwise.
  const int order[2][4] = {{0, 1, 2, 3}, {0, 3, 2, 1}};
  ClipVertex v[4] = {};
  for (int i = 0; i < 4; ++i) {
    // Position and texture coordinates use the same index, so the reversed ring still shows each
    // corner its own part of the texture.
    const int k = order[back][i];
    v[i].x = corners[k].x, v[i].y = corners[k].y, v[i].z = corners[k].z;
    Vec3 cam;
    TransformPoint(&gProjMatrix, &corners[k], &cam);
    v[i].cx = cam.x, v[i].cy = cam.y, v[i].cz = cam.z;
    v[i].u = uv[k][0];
    v[i].v = uv[k][1];
    v[i].light = 1.0;
  }
  LinkClipRing(v, 4);
  ClipVertex* ring = ClipPolygonDepth(v);
  if (!ring) return;
  uint32_t colour;
  // In the darken pass the colour says how much to take away from the picture, so light must not
  // scale it.
  if (!gLightsOn || gRenderPass == kPassDarken) {
    colour = LevelColour(level);
  } else {
    // n points away from the front face.
    const Vec3 facing = back ? n : Vec3{-n.x, -n.y, -n.z};
    // Light is sampled once, at the centre, and the whole quad takes that colour.
    colour = gVertexAlpha + LightQuadVertex(centre, &facing, level);
  }
  EmitPolygon(texture, ring, colour);
}

void DrawOrientedQuad(TextureRecord* texture, const Vec3* centre, const Vec3* normal,
                      const Vec3* up, double width, double height, double rotation,
                      uint32_t flags, double level) {
  DrawOrientedQuadUV(texture, centre, normal, up, width, height, rotation, flags, level, 0, 1, 0,
                     1);
}

int ProjectPoint(double* x, double* y, double* z) {
  double size;
  if (!ProjectPointDepth(x, y, z, &size)) return 0;
  *z = size;
  return 1;
}

int ProjectPointDepth(double* x, double* y, double* z, double* sizeFactor) {
  // Copied first, because the results overwrite the inputs.
  const Vec3 point = {*x, *y, *z};
  Vec3 p;
  TransformPoint(&gProjMatrix, &point, &p);
  // Only near is tested: points beyond far or off the screen still return 1.
  if (!(p.z >= gNearDistance)) return 0;
  *x = p.x / p.z;
  *y = p.y / p.z;
  *z = p.z;
  *sizeFactor = gProjScale / p.z;
  return 1;
}
