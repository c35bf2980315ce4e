/*
 * Replays the recorded lists of one HandOverData packet as calls on the renderer.
 * RenderHandOverData applies the frame-wide settings once, then sets up each viewport and runs
 * DrawPass over the same lists for each pass, so a request is picked out by its pass number and no
 * list is sorted. Glows have no pass number and are drawn at the end of the additive pass. Drawing
 * that belongs to the world goes through the function pointers in gPacketWorldHooks.
 */
#include "engine/frame/PacketDraw.h"

#include <cmath>

#include "engine/mesh/MeshDraw.h"
#include "engine/render/Lights.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprites.h"
#include "engine/render/Trails.h"
#include "engine/render/View.h"

PacketWorldHooks gPacketWorldHooks;

namespace {

// Fog, sun, ambient light and sky are touched only when their set flag is up, so an unset block
// leaves the renderer's earlier setting in force. The landscape tint has no such flag and is
// passed on for each packet.
void ApplySettings(const HandOverData* p) {
  if (p->fog.set) SetFog(p->fog.enabled, p->fog.start, p->fog.end, p->fog.colour);
  if (p->sun.set)
    SetDirectionalLight(p->sun.light, p->sun.enabled, p->sun.colour, p->sun.intensity,
                        &p->sun.direction);
  if (p->ambient.set)
    SetAmbientLight(p->ambient.light, p->ambient.enabled, p->ambient.colour,
                    p->ambient.intensity);
  // A frame without a fade request draws no fade.
  if (p->fade.set) SetFade(p->fade.level, p->fade.colour);
  else SetFade(0.0, 0);
  if (gPacketWorldHooks.setLandscapeTint) gPacketWorldHooks.setLandscapeTint(p->landscapeTint);
  if (p->sky.set && gPacketWorldHooks.setSky) gPacketWorldHooks.setSky(&p->sky);
}

// Counts recorded beyond a list's capacity are never trusted.
int Count(int32_t n, int capacity) { return n < 0 ? 0 : n > capacity ? capacity : n; }

// The order of the loops is the draw order inside a pass, from meshes to screen sprites. Each loop
// scans its whole list and skips other passes, so a request whose pass is not in kPacketPassOrder
// is never drawn.
void DrawPass(const HandOverData* p, uint32_t pass) {
  SetRenderPass(int(pass));

  const int meshes = Count(p->meshCount, kMaxMeshRequests);
  for (int i = 0; i < meshes; ++i) {
    const MeshRequest& m = p->meshes[i];
    if (m.pass != pass) continue;
    double level = m.level;
    if (pass == kPassAlpha) {
      // The level is the transparency; the mesh itself is drawn white.
      SetMeshTransparency(m.level);
      level = 1.0;
    }
    DrawMesh(m.mesh, m.position.x, m.position.y, m.position.z, m.angles.yaw, m.angles.pitch,
             m.angles.roll, level);
  }
  // What follows in this pass is opaque in its own right.
  if (pass == kPassAlpha) SetMeshTransparency(0.0);

  const int quads = Count(p->quadCount, kMaxQuadRequests);
  for (int i = 0; i < quads; ++i) {
    const QuadRequest& q = p->quads[i];
    if (q.pass != pass) continue;
    DrawOrientedQuad(q.texture, &q.centre, &q.normal, &q.up, q.width, q.height, q.rotation,
                     q.flags, q.level);
  }
  const int texturedQuads = Count(p->texturedQuadCount, kMaxTexturedQuadRequests);
  for (int i = 0; i < texturedQuads; ++i) {
    const TexturedQuadRequest& q = p->texturedQuads[i];
    if (q.pass != pass) continue;
    DrawOrientedQuadUV(q.texture, &q.centre, &q.normal, &q.up, q.width, q.height, q.rotation,
                       q.flags, q.level, q.uOrigin, q.uSize, q.vOrigin, q.vSize);
  }
  const int shadows = Count(p->groundShadowCount, kMaxGroundShadowRequests);
  for (int i = 0; i < shadows; ++i) {
    const GroundShadowRequest& g = p->groundShadows[i];
    if (g.pass != pass || !gPacketWorldHooks.drawGroundShadow) continue;
    // The shadow's size follows the pitch, in radians: level (c = 1) gives width 14 and length 14,
    // vertical (c = 0) gives width 19 and length 4. The absolute value keeps the length at 4 or
    // more when the cosine is negative.
    const double c = std::fabs(std::cos(g.pitch));
    gPacketWorldHooks.drawGroundShadow(g.texture, &g.position, g.heading, g.maxHeight,
                                       (1.0 - c) * 5.0 + 14.0, c * 10.0 + 4.0, g.brightness);
  }
  const int billboards = Count(p->billboardCount, kMaxBillboardRequests);
  for (int i = 0; i < billboards; ++i) {
    const BillboardRequest& b = p->billboards[i];
    if (b.pass != pass) continue;
    DrawBillboard(b.texture, b.centre.x, b.centre.y, b.centre.z, b.width, b.height, b.rotation,
                  b.flags, b.level);
  }
  const int trails = Count(p->trailCount, kMaxTrailRequests);
  for (int i = 0; i < trails; ++i) {
    const TrailRequest& t = p->trails[i];
    if (t.pass != pass) continue;
    const int n = Count(t.pointCount, kTrailPointCapacity);
    // Points are handed over one at a time and DrawStrip then takes only the texture, so each
    // strip must be finished before the next one adds points.
    for (int k = 0; k < n; ++k) AddStripPoint(&t.points[k], t.width, t.flags, t.level);
    DrawStrip(t.texture);
  }
  const int ribbons = Count(p->ribbonCount, kMaxRibbonRequests);
  for (int i = 0; i < ribbons; ++i) {
    const RibbonRequest& r = p->ribbons[i];
    if (r.pass != pass) continue;
    const int n = Count(r.pointCount, kRibbonPointCapacity);
    // Unlike a trail, a ribbon passes its own recorded u for each point.
    for (int k = 0; k < n; ++k) AddStripPointValue(&r.points[k], r.width, r.flags, r.level, r.u[k]);
    DrawStrip(r.texture);
  }
  const int sprites = Count(p->screenSpriteCount, kMaxScreenSpriteRequests);
  for (int i = 0; i < sprites; ++i) {
    const ScreenSpriteRequest& s = p->screenSprites[i];
    if (s.pass != pass) continue;
    DrawScreenSprite(s.texture, s.x, s.y, s.width, s.height, s.rotation, s.flags, s.level,
                     s.uOrigin, s.uSize, s.vOrigin, s.vSize, s.depth);
  }
  // The glow loop has no pass test, so without this condition the glows would be drawn again in
  // each pass.
  if (pass == kPassAdditive) DrawGlows(p);
}

}  // namespace

void DrawGlows(const HandOverData* p) {
  if (!p) return;
  const int glows = Count(p->glowCount, kMaxGlowRequests);
  for (int i = 0; i < glows; ++i) {
    const GlowRequest& g = p->glows[i];
    // The three coordinates go in as the glow's position; d starts as z and is replaced by the
    // projected depth, which is the distance used below.
    double x = g.centre.x, y = g.centre.y, d = g.centre.z, size;
    if (!ProjectPointDepth(&x, &y, &d, &size)) continue;
    // Written as a negated test so that a NaN depth is skipped too. With maxDistance 2000,
    // widthFactor 40 and d = 500, the billboard is 500 * 40 * 0.001 = 20 wide and drawn at 0.75 of
    // the intensity.
    if (!(d < g.maxDistance)) continue;
    // Constant size on the screen, fading out towards the maximum distance.
    DrawBillboard(g.texture, g.centre.x, g.centre.y, g.centre.z, d * g.widthFactor * 0.001,
                  d * g.heightFactor * 0.001, 0.0, 0, (1.0 - d / g.maxDistance) * g.intensity);
  }
}

void RenderHandOverData(const HandOverData* p) {
  if (!p) return;
  ApplySettings(p);
  const int viewports = Count(p->viewportCount, kMaxViewportRequests);
  for (int v = 0; v < viewports; ++v) {
    const ViewportRequest& r = p->viewports[v];
    // A viewport that is refused here, or whose projection is refused below, is skipped alone; the
    // remaining ones are still drawn.
    if (!SetViewport(r.x, r.y, r.width, r.height)) continue;
    SetClipRect(r.clipX, r.clipY, r.clipWidth, r.clipHeight);
    if (!SetProjection(r.fieldOfView, r.nearDistance, r.farDistance)) continue;
    SetRenderCamera(r.cameraPosition.x, r.cameraPosition.y, r.cameraPosition.z,
                    r.cameraAngles.yaw, r.cameraAngles.pitch, r.cameraAngles.roll);
    // Cleared for each viewport, so depths left by an earlier one cannot hide what this one draws
    // in a shared area.
    ClearDepth();
    // Only the clear colour's low byte counts, and as blue: deliberately kept.
    if (r.clear) ClearColour(0, 0, int(r.clearColour & 0xFF));
    if (gPacketWorldHooks.drawBackground)
      gPacketWorldHooks.drawBackground(&r.cameraPosition, &r.cameraAngles);
    // Deliberately the full screen, not the viewport, as the flare's frame.
    if (gPacketWorldHooks.drawLensFlare)
      gPacketWorldHooks.drawLensFlare(&r.cameraPosition, 0, 0, gScreenWidth, gScreenHeight);
    for (int pass : kPacketPassOrder) DrawPass(p, uint32_t(pass));
  }
}
