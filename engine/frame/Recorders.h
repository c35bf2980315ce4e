#pragma once
#include <cstdint>

#include "engine/frame/HandOverData.h"

// Recording into the current frame packet. Main thread only, inside the
// simulation step, between SetHandOverData and the mailbox's publish. A
// request to a full list is dropped without a word; nothing is recorded
// while no packet is current. Vectors and angles are copied.

void SetHandOverData(HandOverData* packet);
// Every list empty and the fog, light and fade blocks unset; the landscape
// tint keeps its value.
void ClearHandOverData();

// "SIM callback function set up! HandOverData is %d bytes".
void LogHandOverDataSize();

void QueueViewport(const Vec3* position, const Angles* angles, double x, double y, double width,
                   double height, double clipX, double clipY, double clipWidth, double clipHeight,
                   double fieldOfView, double nearDistance, double farDistance, uint32_t clear,
                   uint32_t clearColour);
void QueueMesh(Mesh* mesh, const Vec3* position, const Angles* angles, double level,
               uint32_t pass);
void QueueScreenSprite(TextureRecord* texture, double x, double y, double width, double height,
                       double rotation, uint32_t flags, double level, uint32_t pass,
                       double uOrigin, double uSize, double vOrigin, double vSize, double depth);
void QueueBillboard(TextureRecord* texture, const Vec3* centre, double width, double height,
                    double rotation, uint32_t flags, double level, uint32_t pass);
void QueueQuad(TextureRecord* texture, const Vec3* centre, const Vec3* normal, const Vec3* up,
               double width, double height, double rotation, uint32_t flags, double level,
               uint32_t pass);
void QueueGlow(TextureRecord* texture, const Vec3* centre, double widthFactor, double heightFactor,
               double maxDistance, double intensity);
void QueueTexturedQuad(TextureRecord* texture, const Vec3* centre, const Vec3* normal,
                       const Vec3* up, double width, double height, double rotation,
                       uint32_t flags, double level, double uOrigin, double uSize,
                       double vOrigin, double vSize, uint32_t pass);
// Points go to the last begun trail (ribbon) of this packet; beyond its
// capacity they are dropped.
void BeginTrail(TextureRecord* texture, double width, double level, uint32_t flags, uint32_t pass);
void AddTrailPoint(const Vec3* point);
void BeginRibbon(TextureRecord* texture, double width, double level, uint32_t flags,
                 uint32_t pass);
void AddRibbonPoint(const Vec3* point, double u);
void QueueGroundShadow(TextureRecord* texture, const Vec3* position, double heading, double pitch,
                       double maxHeight, double brightness, uint32_t pass);

// Later calls of a step overwrite fog, lights and tint; the first fade of a
// step wins, its level clamped to 0..1.
void SetFrameFog(uint32_t enabled, double start, double end, uint32_t colour);
void SetFrameAmbientLight(Light* light, uint32_t enabled, uint32_t colour, double intensity);
void SetFrameSunLight(Light* light, uint32_t enabled, uint32_t colour, double intensity,
                      const Vec3* direction);
void SetFrameLandscapeTint(uint32_t colour);
// The sky's settings of this step, copied whole.
void SetFrameSky(const FrameSky* sky);
void SetFrameFade(uint32_t colour, double level);

// Helpers over the recorders.

// A two-point trail in the opaque pass.
void QueueLine(const Vec3* a, const Vec3* b, TextureRecord* texture, double width, double level);

// The window of a rolling digit drum: digits 0..9 stacked in the texture,
// each digitHeight high; the visible digits are centred on the value and
// roll with its fraction (9 rolls into 0 through the texture's wrap).
void DrumDigitWindow(double value, double digitHeight, double visibleDigits, double* vOrigin,
                     double* vSize);
void QueueDrumDigitQuad(double value, const Vec3* centre, const Vec3* normal, const Vec3* up,
                        double width, double height, TextureRecord* texture, double uSize,
                        double digitHeight, double visibleDigits);
// Drawn just beyond the cockpit's near distance.
constexpr double kDrumSpriteDepth = 0.17875;
void QueueDrumDigitSprite(double value, double x, double y, double width, double height,
                          TextureRecord* texture, double uSize, double digitHeight,
                          double visibleDigits);
