/*
 * Starts the landscape engine first and, if that succeeds, installs the function pointers through
 * which the sky and packet code reach the landscape's drawing, settings, tint and ground shadows.
 */
#include "world/landscape/LandscapeHooks.h"

#include "engine/frame/PacketDraw.h"
#include "world/landscape/LandscapeLod.h"
#include "world/landscape/LandscapeTextures.h"
#include "world/sky/Sky.h"
#include "world/terrain/Landscape.h"

int InitLandscapeDrawing() {
  if (!InitLandscapeEngine()) return 0;
  gSkyLandscapeHooks.setTerrainFactor = SetTerrainFactor;
  gSkyLandscapeHooks.setTerrainDetail = SetTerrainDetail;
  gSkyLandscapeHooks.drawLandscape = [](double x, double y, double z, double yaw, double pitch,
                                        double roll) { DrawLandscape(x, y, z, yaw, pitch, roll); };
  gPacketWorldHooks.setLandscapeTint = SetLandscapeTint;
  // Unpacks the position, which the hook takes as a pointer and DrawGroundShadow as three numbers;
  // p is dereferenced at once, so it must be valid.
  gPacketWorldHooks.drawGroundShadow = [](TextureRecord* texture, const Vec3* p, double rotation,
                                          double maxHeight, double width, double length,
                                          double brightness) {
    DrawGroundShadow(texture, p->x, p->y, p->z, rotation, maxHeight, width, length, brightness);
  };
  return 1;
}
