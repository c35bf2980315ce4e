#pragma once
#include <cstdint>

#include "engine/math/MathLib.h"

// The frame packet: everything the render thread needs to draw one
// simulation step, recorded on the main thread into a mailbox slot and drawn
// later on the render thread. One flat block of fixed-capacity request lists
// and a few per-frame settings. It holds no pointers into itself, only to
// long-lived shared objects (textures, meshes, lights) that outlive every
// packet naming them. Its size is sizeof(HandOverData), whatever the
// platform makes of it.
//
// Texture fields: null is untextured. Pass fields: 0..4; anything else is
// never drawn. Flags: 1 mirror u, 2 mirror v, 4 swap u and v; on quads also
// 8, draw the back face too.

struct Mesh;
struct Light;
struct TextureRecord;

constexpr int kMaxViewportRequests = 2;
constexpr int kMaxMeshRequests = 1500;
constexpr int kMaxScreenSpriteRequests = 64;  // the full 2D cockpit (28) and the overlays
constexpr int kMaxBillboardRequests = 500;
constexpr int kMaxQuadRequests = 1000;
constexpr int kMaxGlowRequests = 250;
constexpr int kMaxTexturedQuadRequests = 128;  // the 3D panel (28), rain and the helicopter
constexpr int kMaxTrailRequests = 1500;
constexpr int kMaxRibbonRequests = 4;
constexpr int kMaxGroundShadowRequests = 1;
constexpr int kTrailPointCapacity = 10;
constexpr int kRibbonPointCapacity = 40;

struct ViewportRequest {
  Vec3 cameraPosition;
  Angles cameraAngles;
  double x, y, width, height;              // pixels
  double clipX, clipY, clipWidth, clipHeight;
  double fieldOfView;                      // degrees
  double nearDistance, farDistance;
  uint32_t clear;                          // non-zero: fill the clip rectangle first
  uint32_t clearColour;                    // only the low byte counts, as blue
};

struct MeshRequest {
  Mesh* mesh;
  Vec3 position;
  Angles angles;
  double level;  // grey level; in pass 4 the transparency
  uint32_t pass;
};

struct ScreenSpriteRequest {
  TextureRecord* texture;
  double x, y;    // centre, pixels
  double depth;   // camera-space distance it is drawn at
  double width, height;
  double rotation;
  double level;
  double uOrigin, uSize, vOrigin, vSize;
  uint32_t flags;
  uint32_t pass;
};

struct BillboardRequest {
  TextureRecord* texture;
  Vec3 centre;
  double width, height, rotation, level;
  uint32_t flags;
  uint32_t pass;
};

struct QuadRequest {
  TextureRecord* texture;
  Vec3 centre;
  Vec3 up;
  Vec3 normal;
  double width, height, rotation, level;
  uint32_t flags;
  uint32_t pass;
};

// Drawn in pass 3 only.
struct GlowRequest {
  TextureRecord* texture;
  Vec3 centre;
  double intensity;
  double maxDistance;
  double widthFactor;
  double heightFactor;
};

struct TexturedQuadRequest {
  TextureRecord* texture;
  Vec3 centre;
  Vec3 up;
  Vec3 normal;
  double width, height, rotation, level;
  double uOrigin, uSize, vOrigin, vSize;
  uint32_t flags;
  uint32_t pass;
};

struct TrailRequest {
  TextureRecord* texture;
  int32_t pointCount;  // 0..10
  double width;
  double level;
  uint32_t flags;
  Vec3 points[kTrailPointCapacity];
  uint32_t pass;
};

struct RibbonRequest {
  TextureRecord* texture;
  int32_t pointCount;  // 0..40
  double width;
  double level;
  uint32_t flags;
  Vec3 points[kRibbonPointCapacity];
  double u[kRibbonPointCapacity];  // texture coordinate along the ribbon
  uint32_t pass;
};

struct GroundShadowRequest {
  TextureRecord* texture;
  Vec3 position;  // of the object casting it
  double heading;
  double pitch;
  double maxHeight;
  double brightness;
  uint32_t pass;
};

struct FrameFog {
  uint32_t set;
  double start, end;
  uint32_t enabled;
  uint32_t colour;  // 0xRRGGBB
};

struct FrameAmbientLight {
  uint32_t set;
  Light* light;
  uint32_t enabled;
  uint32_t colour;
  double intensity;
};

struct FrameSunLight {
  uint32_t set;
  Light* light;
  uint32_t enabled;
  uint32_t colour;
  double intensity;
  Vec3 direction;  // the way the light travels
};

struct FrameFade {
  uint32_t set;
  double level;     // 0..1
  uint32_t colour;  // 0xRRGGBB
};

// The sky's settings as the step left them, so the render side never reads
// the simulation's copy while it changes.
struct FrameSky {
  uint32_t set;
  uint32_t flags;  // 1 landscape, 2 heaven dome, 4 lens flare, 8 sun
  double terrainFactor;
  int32_t terrainDetail;
  TextureRecord* heavenTexture;
  TextureRecord* sunTexture;
  TextureRecord* lensTexture[4];
  double heavenFogStart, heavenFogEnd;
  uint32_t heavenFogColour;  // 0xRRGGBB
  double heavenTiling;
  double sunStrength;
  Vec3 sunVector;  // the way the sunlight travels
};
struct HandOverData {
  int32_t viewportCount;
  ViewportRequest viewports[kMaxViewportRequests];
  int32_t meshCount;
  MeshRequest meshes[kMaxMeshRequests];
  int32_t screenSpriteCount;
  ScreenSpriteRequest screenSprites[kMaxScreenSpriteRequests];
  int32_t billboardCount;
  BillboardRequest billboards[kMaxBillboardRequests];
  int32_t quadCount;
  QuadRequest quads[kMaxQuadRequests];
  int32_t glowCount;
  GlowRequest glows[kMaxGlowRequests];
  int32_t texturedQuadCount;
  TexturedQuadRequest texturedQuads[kMaxTexturedQuadRequests];
  int32_t trailCount;
  TrailRequest trails[kMaxTrailRequests];
  int32_t ribbonCount;
  RibbonRequest ribbons[kMaxRibbonRequests];
  int32_t groundShadowCount;
  GroundShadowRequest groundShadows[kMaxGroundShadowRequests];

  FrameFog fog;
  FrameAmbientLight ambient;
  FrameSunLight sun;
  uint32_t landscapeTint;  // 0xRRGGBB
  FrameFade fade;
  FrameSky sky;

  // Step counter and flight time of the step that recorded the packet.
  uint32_t frameNumber;
  double gameTime;  // seconds of flight
};

// The packet being recorded (main thread).
extern HandOverData* gHandOverData;
