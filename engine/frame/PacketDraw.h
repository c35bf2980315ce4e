#pragma once
#include <cstdint>

#include "engine/frame/HandOverData.h"

// Drawing one published frame packet on the render thread: the per-frame
// settings first, then the whole packet once per recorded viewport in the
// passes 0, 2, 4, 1, 3. The packet is only read: it may be drawn again (a
// second viewport, a replayed frame) with the same result.

// What the world draws inside a viewport from its own objects rather than
// from the packet. Null entries are skipped.
struct PacketWorldHooks {
  // Dome, landscape and sun, before any list.
  void (*drawBackground)(const Vec3* cameraPosition, const Angles* cameraAngles) = nullptr;
  void (*drawLensFlare)(const Vec3* cameraPosition, double x, double y, double width,
                        double height) = nullptr;
  void (*drawGroundShadow)(TextureRecord* texture, const Vec3* position, double rotation,
                           double maxHeight, double width, double length,
                           double brightness) = nullptr;
  void (*setLandscapeTint)(uint32_t colour) = nullptr;
  // The packet's sky settings, before the viewports; only when recorded.
  void (*setSky)(const FrameSky* sky) = nullptr;
};
extern PacketWorldHooks gPacketWorldHooks;

// The order the passes are drawn in.
inline constexpr int kPacketPassOrder[5] = {0, 2, 4, 1, 3};

void RenderHandOverData(const HandOverData* packet);
// Every glow of the packet into the current pass (the executor: pass 3).
void DrawGlows(const HandOverData* packet);
