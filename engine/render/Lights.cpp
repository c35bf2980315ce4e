/*
 * Keeps lights in two doubly linked lists and sums those that are on into a vertex colour. The
 * setters create a light or move it between lists, and the enabled flag names the list it is in.
 * For meshes, SetupMeshLights first turns the directions into mesh space by gMeshInverseWorld, and
 * LightMeshVertex then reads the result; LightQuadVertex uses world directions directly.
 */
#include "engine/render/Lights.h"

#include <initializer_list>
#include <new>

Light* gLightsOn = nullptr;
Light* gLightsOff = nullptr;
Transform gMeshInverseWorld = kIdentityTransform;

namespace {

Light*& ListOf(uint32_t enabled) { return enabled ? gLightsOn : gLightsOff; }

void Unlink(Light* l) {
  // The head is found through the flag, so enabled must still name the old list here and change
  // only before PushHead.
  Light*& head = ListOf(l->enabled);
  if (l->prev) l->prev->next = l->next;
  else head = l->next;
  if (l->next) l->next->prev = l->prev;
  l->prev = l->next = nullptr;
}

void PushHead(Light* l) {
  Light*& head = ListOf(l->enabled);
  l->prev = nullptr;
  l->next = head;
  if (head) head->prev = l;
  head = l;
}

uint32_t SumLights(bool meshSpace, const Vec3* normal, double factor) {
  double r = 0, g = 0, b = 0;
  for (const Light* l = gLightsOn; l; l = l->next) {
    double cr = (l->colour >> 16) & 255, cg = (l->colour >> 8) & 255, cb = l->colour & 255;
    double i = l->effectiveIntensity;
    if (l->effectiveType == kAmbientLight) {
      r += cr * i;
      g += cg * i;
      b += cb * i;
    } else if (l->effectiveType == kDirectionalLight) {
      const Vec3& d = meshSpace ? l->meshDirection : l->direction;
      // The direction is the way the light travels, so a surface facing it has an opposed normal:
      // (0, 1, 0) against (0, -1, 0) gives k = 1. Surfaces turned away give k <= 0 and receive
      // nothing.
      double k = -(d.x * normal->x + d.y * normal->y + d.z * normal->z);
      if (k > 0) {
        r += cr * i * k;
        g += cg * i * k;
        b += cb * i * k;
      }
    }
  }
  auto channel = [factor](double c) -> uint32_t {
    // Clamping waits until the sum is scaled: two lights of 200 at factor 0.5 give 200, where
    // clamping first would give 127.
    double v = c * factor;
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return static_cast<uint32_t>(v);
  };
  return (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

}  // namespace

Light* SetLightEnabled(Light* light, uint32_t enabled) {
  // Reduced to 0 or 1, so that another non-zero value does not relink a light that is already on.
  uint32_t on = enabled ? 1 : 0;
  if (!light) {
    light = new (std::nothrow) Light();
    if (!light) return nullptr;
    light->enabled = on;
    PushHead(light);
    return light;
  }
  if (light->enabled != on) {
    Unlink(light);
    light->enabled = on;
    PushHead(light);
  }
  return light;
}

Light* SetAmbientLight(Light* light, uint32_t enabled, uint32_t colour, double intensity) {
  light = SetLightEnabled(light, enabled);
  // Switching off leaves colour and intensity as they were; a light created while off keeps type 0
  // until it is set with enabled on.
  if (light && enabled) {
    light->type = light->effectiveType = kAmbientLight;
    light->colour = colour;
    light->intensity = light->effectiveIntensity = intensity;
  }
  return light;
}

Light* SetDirectionalLight(Light* light, uint32_t enabled, uint32_t colour, double intensity,
                           const Vec3* direction) {
  light = SetLightEnabled(light, enabled);
  if (light && enabled) {
    light->type = light->effectiveType = kDirectionalLight;
    light->colour = colour;
    light->intensity = light->effectiveIntensity = intensity;
    Vec3 d;
    if (direction && Normalize(direction, &d)) light->direction = d;
  }
  return light;
}

void SetupMeshLights(const Vec3* centre, double radius) {
  // Has to run again after the mesh transform or a light's direction changes, as meshDirection is
  // a stored copy.
  for (Light* l = gLightsOn; l; l = l->next)
    if (l->effectiveType == kDirectionalLight)
      RotateVector(&gMeshInverseWorld, &l->direction, &l->meshDirection);
}

uint32_t LightMeshVertex(const Vec3* position, const Vec3* normal, double factor) {
  return SumLights(true, normal, factor);
}

uint32_t LightQuadVertex(const Vec3* position, const Vec3* normal, double factor) {
  return SumLights(false, normal, factor);
}

// Pointers the callers still hold from the setters dangle after this.
void ResetLights() {
  for (Light** head : {&gLightsOn, &gLightsOff}) {
    while (*head) {
      Light* l = *head;
      *head = l->next;
      delete l;
    }
  }
}
