/*
 * Fills the current HandOverData packet with draw requests and per-frame settings. The recorders
 * share the pointer gHandOverData: SetHandOverData chooses the packet, ClearHandOverData empties
 * it, and the Queue functions then append records through Append. Trails and ribbons take two
 * steps, a Begin call that opens a record and Add calls that extend the last one opened. The line
 * and drum digit helpers at the end only work out arguments and go through the same recorders.
 */
#include "engine/frame/Recorders.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"

// Null means that nothing is being recorded. Only the pointer is kept; the packet is neither
// allocated nor freed here.
HandOverData* gHandOverData = nullptr;

namespace {

// The next free record of a list, counted in; null when the list is full or
// nothing is being recorded.
template <typename T, int N>
T* Append(int32_t& count, T (&list)[N]) {
  // N is deduced from the array itself, so the limit always matches its real size. A negative
  // count is refused as well, since it would index before the list.
  if (!gHandOverData || count < 0 || count >= N) return nullptr;
  // The record is counted before the caller fills it and still holds whatever an earlier frame
  // left there, so the caller must write its fields at once.
  return &list[count++];
}

// Trails and ribbons start alike; only their point storage differs.
template <typename T, int N>
void BeginStrip(int32_t& count, T (&list)[N], TextureRecord* texture, double width, double level,
                uint32_t flags, uint32_t pass) {
  T* r = Append(count, list);
  if (!r) return;
  r->texture = texture;
  // Needed because the record is reused: a leftover count would put old points in front of the new
  // ones.
  r->pointCount = 0;
  r->width = width;
  r->level = level;
  r->flags = flags;
  r->pass = pass;
}

}  // namespace

void SetHandOverData(HandOverData* packet) { gHandOverData = packet; }

// Resets only counts and set flags. The records themselves keep their old contents, which the
// drawing loops do not reach because they stop at the counts.
void ClearHandOverData() {
  HandOverData* p = gHandOverData;
  if (!p) return;
  p->viewportCount = 0;
  p->meshCount = 0;
  p->screenSpriteCount = 0;
  p->billboardCount = 0;
  p->quadCount = 0;
  p->glowCount = 0;
  p->texturedQuadCount = 0;
  p->trailCount = 0;
  // Covers all trail records, not just the used ones. Ribbons do without such a loop because
  // BeginStrip zeroes the point count of each strip it opens.
  for (TrailRequest& t : p->trails) t.pointCount = 0;
  p->ribbonCount = 0;
  p->groundShadowCount = 0;
  p->fog.set = 0;
  p->ambient.set = 0;
  p->sun.set = 0;
  p->sky.set = 0;
  p->fade.set = 0;
}

void LogHandOverDataSize() {
  char line[80];
  std::snprintf(line, sizeof line, "SIM callback function set up! HandOverData is %d bytes",
                int(sizeof(HandOverData)));
  Log(line);
}

void QueueViewport(const Vec3* position, const Angles* angles, double x, double y, double width,
                   double height, double clipX, double clipY, double clipWidth, double clipHeight,
                   double fieldOfView, double nearDistance, double farDistance, uint32_t clear,
                   uint32_t clearColour) {
  // This test has to come before Append, whose arguments already dereference the packet. The other
  // recorders repeat it for the same reason.
  if (!gHandOverData) return;
  ViewportRequest* r = Append(gHandOverData->viewportCount, gHandOverData->viewports);
  if (!r) return;
  *r = ViewportRequest{*position, *angles, x, y, width, height, clipX, clipY, clipWidth,
                       clipHeight, fieldOfView, nearDistance, farDistance, clear, clearColour};
}

// The position and angles are dereferenced and must not be null, while the mesh is stored as a
// bare pointer and so must still exist when the packet is drawn.
void QueueMesh(Mesh* mesh, const Vec3* position, const Angles* angles, double level,
               uint32_t pass) {
  if (!gHandOverData) return;
  MeshRequest* r = Append(gHandOverData->meshCount, gHandOverData->meshes);
  if (!r) return;
  *r = MeshRequest{mesh, *position, *angles, level, pass};
}

// The record is filled by position, and its order differs from the parameters: depth moves up to
// follow y, and level comes before flags. A change to the struct's field order must be matched
// here, as swapped doubles would still compile.
void QueueScreenSprite(TextureRecord* texture, double x, double y, double width, double height,
                       double rotation, uint32_t flags, double level, uint32_t pass,
                       double uOrigin, double uSize, double vOrigin, double vSize, double depth) {
  if (!gHandOverData) return;
  ScreenSpriteRequest* r = Append(gHandOverData->screenSpriteCount, gHandOverData->screenSprites);
  if (!r) return;
  *r = ScreenSpriteRequest{texture, x,       y,     depth,   width, height, rotation,
                           level,   uOrigin, uSize, vOrigin, vSize, flags,  pass};
}

void QueueBillboard(TextureRecord* texture, const Vec3* centre, double width, double height,
                    double rotation, uint32_t flags, double level, uint32_t pass) {
  if (!gHandOverData) return;
  BillboardRequest* r = Append(gHandOverData->billboardCount, gHandOverData->billboards);
  if (!r) return;
  *r = BillboardRequest{texture, *centre, width, height, rotation, level, flags, pass};
}

// The parameters give normal before up, but the record stores up before normal. QueueTexturedQuad
// makes the same exchange.
void QueueQuad(TextureRecord* texture, const Vec3* centre, const Vec3* normal, const Vec3* up,
               double width, double height, double rotation, uint32_t flags, double level,
               uint32_t pass) {
  if (!gHandOverData) return;
  QuadRequest* r = Append(gHandOverData->quadCount, gHandOverData->quads);
  if (!r) return;
  *r = QuadRequest{texture, *centre, *up, *normal, width, height, rotation, level, flags, pass};
}

// No pass is recorded, as DrawPass sends glows to the additive pass. The size is given as factors
// because DrawGlows scales it by the depth found in each viewport.
void QueueGlow(TextureRecord* texture, const Vec3* centre, double widthFactor, double heightFactor,
               double maxDistance, double intensity) {
  if (!gHandOverData) return;
  GlowRequest* r = Append(gHandOverData->glowCount, gHandOverData->glows);
  if (!r) return;
  *r = GlowRequest{texture, *centre, intensity, maxDistance, widthFactor, heightFactor};
}

void QueueTexturedQuad(TextureRecord* texture, const Vec3* centre, const Vec3* normal,
                       const Vec3* up, double width, double height, double rotation,
                       uint32_t flags, double level, double uOrigin, double uSize,
                       double vOrigin, double vSize, uint32_t pass) {
  if (!gHandOverData) return;
  TexturedQuadRequest* r =
      Append(gHandOverData->texturedQuadCount, gHandOverData->texturedQuads);
  if (!r) return;
  *r = TexturedQuadRequest{texture, *centre, *up,    *normal,  width, height, rotation,
                           level,   uOrigin, uSize,  vOrigin,  vSize, flags,  pass};
}

void BeginTrail(TextureRecord* texture, double width, double level, uint32_t flags,
                uint32_t pass) {
  if (!gHandOverData) return;
  BeginStrip(gHandOverData->trailCount, gHandOverData->trails, texture, width, level, flags,
             pass);
}

void AddTrailPoint(const Vec3* point) {
  HandOverData* p = gHandOverData;
  // With no trail begun since the last clear there is no record to extend, and the point is
  // dropped.
  if (!p || p->trailCount < 1) return;
  TrailRequest& t = p->trails[p->trailCount - 1];
  if (t.pointCount < 0 || t.pointCount >= kTrailPointCapacity) return;
  t.points[t.pointCount++] = *point;
}

void BeginRibbon(TextureRecord* texture, double width, double level, uint32_t flags,
                 uint32_t pass) {
  if (!gHandOverData) return;
  BeginStrip(gHandOverData->ribbonCount, gHandOverData->ribbons, texture, width, level, flags,
             pass);
}

void AddRibbonPoint(const Vec3* point, double u) {
  HandOverData* p = gHandOverData;
  if (!p || p->ribbonCount < 1) return;
  RibbonRequest& r = p->ribbons[p->ribbonCount - 1];
  if (r.pointCount < 0 || r.pointCount >= kRibbonPointCapacity) return;
  // points and u are parallel arrays sharing one index, so the count may advance only after both
  // have been written.
  r.points[r.pointCount] = *point;
  r.u[r.pointCount] = u;
  ++r.pointCount;
}

// The pitch is stored unchanged; DrawPass derives the shadow's width and length from it when
// drawing.
void QueueGroundShadow(TextureRecord* texture, const Vec3* position, double heading, double pitch,
                       double maxHeight, double brightness, uint32_t pass) {
  if (!gHandOverData) return;
  GroundShadowRequest* r =
      Append(gHandOverData->groundShadowCount, gHandOverData->groundShadows);
  if (!r) return;
  *r = GroundShadowRequest{texture, *position, heading, pitch, maxHeight, brightness, pass};
}

void SetFrameFog(uint32_t enabled, double start, double end, uint32_t colour) {
  if (!gHandOverData) return;
  // The leading 1 is the set flag that ApplySettings tests. The whole block is replaced, so
  // nothing of an earlier call survives.
  gHandOverData->fog = FrameFog{1, start, end, enabled, colour};
}

void SetFrameAmbientLight(Light* light, uint32_t enabled, uint32_t colour, double intensity) {
  if (!gHandOverData) return;
  gHandOverData->ambient = FrameAmbientLight{1, light, enabled, colour, intensity};
}

// The direction is copied through the pointer and must not be null.
void SetFrameSunLight(Light* light, uint32_t enabled, uint32_t colour, double intensity,
                      const Vec3* direction) {
  if (!gHandOverData) return;
  gHandOverData->sun = FrameSunLight{1, light, enabled, colour, intensity, *direction};
}

void SetFrameSky(const FrameSky* sky) {
  if (!gHandOverData || !sky) return;
  gHandOverData->sky = *sky;
  // Must follow the copy, which brings the caller's own set value along and could leave the sky
  // unset.
  gHandOverData->sky.set = 1;
}

void SetFrameLandscapeTint(uint32_t colour) {
  if (gHandOverData) gHandOverData->landscapeTint = colour;
}

void SetFrameFade(uint32_t colour, double level) {
  if (!gHandOverData || gHandOverData->fade.set) return;
  // The nested comparisons also turn NaN into 0, because NaN > 0 is false. A level of 1.7 becomes
  // 1 and -0.2 becomes 0.
  double l = level > 0 ? (level < 1 ? level : 1.0) : 0.0;
  gHandOverData->fade = FrameFade{1, l, colour};
}

void QueueLine(const Vec3* a, const Vec3* b, TextureRecord* texture, double width, double level) {
  HandOverData* p = gHandOverData;
  // BeginTrail does not report a dropped trail, so the room has to be checked beforehand.
  if (!p || p->trailCount >= kMaxTrailRequests) return;  // points would land on another trail
  BeginTrail(texture, width, level, 0, 0);
  AddTrailPoint(a);
  AddTrailPoint(b);
}

// Example with value 12.25, digitHeight 0.1 and three visible digits: t = 11.25, i = 11, d = 1, so
// the origin is 1.25 * 0.1 = 0.125 and the size 0.3. The window's middle is then 0.275, a quarter
// digit past the centre of digit 2 at 0.25.
void DrumDigitWindow(double value, double digitHeight, double visibleDigits, double* vOrigin,
                     double* vSize) {
  // Moves the start up by half of the extra digits, so the value sits in the middle; one visible
  // digit gives no shift.
  double t = value - (visibleDigits - 1.0) * 0.5;
  double i = std::trunc(t);
  // Dropping whole tens keeps the origin small for large values. As trunc and fmod both keep the
  // sign, the origin runs smoothly through zero: value 0 with three visible digits gives t = -1
  // and an origin of one digit height below 0.
  double d = std::fmod(i, 10.0);  // keeps the sign of i
  *vOrigin = (d + (t - i)) * digitHeight;
  *vSize = visibleDigits * digitHeight;
}

// Recorded in pass 0, unrotated and at full level, with u running from 0 over uSize; only the v
// window changes with the value.
void QueueDrumDigitQuad(double value, const Vec3* centre, const Vec3* normal, const Vec3* up,
                        double width, double height, TextureRecord* texture, double uSize,
                        double digitHeight, double visibleDigits) {
  double v0, vs;
  DrumDigitWindow(value, digitHeight, visibleDigits, &v0, &vs);
  QueueTexturedQuad(texture, centre, normal, up, width, height, 0.0, 0, 1.0, 0.0, uSize, v0, vs,
                    0);
}

// Uses the same window as the quad version, but places it in screen coordinates at a fixed depth.
void QueueDrumDigitSprite(double value, double x, double y, double width, double height,
                          TextureRecord* texture, double uSize, double digitHeight,
                          double visibleDigits) {
  double v0, vs;
  DrumDigitWindow(value, digitHeight, visibleDigits, &v0, &vs);
  QueueScreenSprite(texture, x, y, width, height, 0.0, 0, 1.0, 0, 0.0, uSize, v0, vs,
                    kDrumSpriteDepth);
}
