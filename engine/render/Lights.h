#pragma once
#include <cstdint>

#include "engine/math/MathLib.h"

// Long-lived lights in two lists (on and off). The renderer lights its
// vertices itself from the lights that are on.

enum LightType : uint32_t { kAmbientLight = 1, kDirectionalLight = 2 };

struct Light {
  Light* prev = nullptr;
  Light* next = nullptr;
  uint32_t enabled = 0;
  uint32_t type = 0;
  uint32_t colour = 0;  // 0xRRGGBB
  double intensity = 0;
  double effectiveIntensity = 0;
  Vec3 direction = {0, 1, 0};  // unit, the way the light travels (world)
  Vec3 meshDirection = {0, 1, 0};
  uint32_t effectiveType = 0;
};

extern Light* gLightsOn;
extern Light* gLightsOff;

// The current mesh's world-to-mesh transform, set by the mesh drawing
// before SetupMeshLights.
extern Transform gMeshInverseWorld;

// With null: creates a light at the head of the on or off list. Otherwise
// moves it to the head of the other list when the flag changes.
Light* SetLightEnabled(Light* light, uint32_t enabled);
Light* SetAmbientLight(Light* light, uint32_t enabled, uint32_t colour, double intensity);
// A zero direction keeps the previous one.
Light* SetDirectionalLight(Light* light, uint32_t enabled, uint32_t colour, double intensity,
                           const Vec3* direction);

// Rotates the directional lights into the current mesh's space.
void SetupMeshLights(const Vec3* centre, double radius);
// 0xRRGGBB from every light that is on, each channel trunc(sum x factor)
// clamped to 0..255. Mesh-space and world-space directions respectively.
uint32_t LightMeshVertex(const Vec3* position, const Vec3* normal, double factor);
uint32_t LightQuadVertex(const Vec3* position, const Vec3* normal, double factor);

// Frees every light and empties both lists (tests and a new run).
void ResetLights();
