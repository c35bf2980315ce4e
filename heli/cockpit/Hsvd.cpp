/*
 * Draws a cockpit display with a turning heading card, a pointer towards a target and three text
 * readings. DrawHsvd records one layout up to twice: as quads in the world when flying is set, and
 * as screen sprites when twoD is set. HsvdBearing and HsvdFade turn gHsvdPointer into the
 * pointer's angle, distance and visibility. Each reading is formatted and pushed to its own text
 * page, whose texture is then drawn, so the texts need LoadHsvdFont to have run.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/frame/Recorders.h"
#include "engine/math/Geometry.h"
#include "engine/texture/TextDrawQueue.h"
#include "engine/texture/TextPage.h"
#include "heli/cockpit/Cockpit.h"

TextPage* gHsvdPages[kHsvdPageCount] = {};
HsvdPointer gHsvdPointer;

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kSymbolWindow = 0.34375;
constexpr double kMetresToNauticalMiles = 0.0005399568034557236;

Vec3 Along(const Vec3& c, const Vec3& a, double sa, const Vec3& b, double sb) {
  return {c.x + a.x * sa + b.x * sb, c.y + a.y * sa + b.y * sb, c.z + a.z * sa + b.z * sb};
}

// 2D sprites of the HSVD stack front to back as they are recorded.
struct SpriteDepth {
  double depth = 0.275;
  // Hands out 0.275, then 0.265, 0.255 and so on, so the order of the sprite calls decides the
  // stacking.
  double Next() {
    double d = depth;
    depth -= 0.01;
    return d;
  }
};

TextureRecord* PushText(int page, const char* text) {
  TextPage* p = gHsvdPages[page];
  if (!p) return nullptr;
  gTextDrawQueue.Push(p, 1, 0, 0, 0, 0, 1, text);
  return GetTextPageTexture(p);
}
}  // namespace

// Stops at the first page that can't be made; the pages before it stay usable, since PushText
// checks each page by itself.
int LoadHsvdFont() {
  for (auto& page : gHsvdPages) {
    page = CreateTextPage("HSVDfont.pcx", 64);
    if (!page) return 0;
  }
  return 1;
}

// Works in the flat x-z plane, so height counts in neither the bearing nor the distance. A
// non-finite distance is reported as 0.
double HsvdBearing(const Vec3& centre, const Vec3& target, const Vec3& forward,
                   double* distance) {
  double dx = target.x - centre.x, dz = target.z - centre.z;
  double d = std::sqrt(dx * dx + dz * dz);
  if (distance) *distance = std::isfinite(d) ? d : 0.0;
  // On top of the target there is no direction to point at.
  if (!(d >= 1e-6) || !std::isfinite(d)) return 0.0;
  return -HeadingDifference(dx / d, dz / d, forward.x, forward.z);
}

// With radii 1000 and 2000 a distance of 1500 gives 0.5. A band narrower than 0.1, or a reversed
// one, becomes a step at r0, which keeps the division away from zero.
double HsvdFade(double distance, double r0, double r1) {
  if (r1 - r0 >= 0.1) return std::clamp((distance - r0) / (r1 - r0), 0.0, 1.0);
  return distance < r0 ? 0.0 : 1.0;
}

void FormatHsvdIas(char* out, int capacity, double knots) {
  std::snprintf(out, capacity, " IAS\n %3.0f", knots);
}
void FormatHsvdGspd(char* out, int capacity, double knots) {
  std::snprintf(out, capacity, " GSPD\n %3.0f", knots);
}
void FormatHsvdDist(char* out, int capacity, double metres) {
  std::snprintf(out, capacity, "DIST\n%3.1f", metres * kMetresToNauticalMiles);
}

void DrawHsvd(const CockpitTextures& t, const HsvdInputs& in, const Vec3* centre, const Vec3* n,
              const Vec3* u, const Vec3* x, double size, uint8_t twoD, uint8_t flying) {
  const double W = in.width, H = in.height;
  // S2 stands in for S in the sprites, which use the same fractions as the quads. A width of 1000
  // gives a backing 200 wide and an S2 of 180.
  const double S = size, S2 = 0.9 * 0.2 * W;
  const double cx = 0.1 * W, cy = H - 0.1 * W;
  SpriteDepth depth;
  auto sprite = [&](TextureRecord* tex, double px, double py, double w, double h, double rot,
                    double level, uint32_t pass, double us, double vs) {
    QueueScreenSprite(tex, px, py, w, h, rot, 0, level, pass, 0.0, us, 0.0, vs, depth.Next());
  };

  if (twoD) {
    sprite(t.computerBack, cx, cy, 0.2 * W, 0.2 * W, 0.0, 1.0, 0, 1.0, 1.0);
    sprite(t.computer, cx, cy, 0.2 * W, 0.2 * W, 0.0, 1.0, 0, 1.0, 1.0);
  }

  // Only the quads shift the rose by 0.075 S against u; the sprites keep it at cx, cy.
  Vec3 rose = Along(*centre, *u, -0.075 * S, *u, 0.0);
  if (flying) QueueQuad(t.heading, &rose, n, u, 0.7 * S, 0.7 * S, -in.yaw, 0, 1.0, 3);
  if (twoD) sprite(t.heading, cx, cy, 0.7 * S2, 0.7 * S2, -in.yaw, 1.0, 3, 1.0, 1.0);

  if (flying) {
    QueueQuad(t.computerColor, &rose, n, u, 0.02 * S, 0.1 * S, 0.0, 0, 0.5, 3);
    QueueQuad(t.computerColor, &rose, n, u, 0.1 * S, 0.02 * S, 0.0, 0, 0.5, 3);
  }

  double distance = 0.0;
  double b = HsvdBearing(*centre, gHsvdPointer.target, in.forward, &distance);
  double fade = HsvdFade(distance, gHsvdPointer.innerRadius, gHsvdPointer.outerRadius);
  double sb = std::sin(b), cb = std::cos(b);

  if (gHsvdPointer.on) {
    if (flying) {
      // Sits on a circle of radius 0.175 S: bearing 0 lies along u, a quarter turn along x. The
      // sprite subtracts its cosine term because screen y runs against u.
      Vec3 c = Along(rose, *x, 0.175 * S * sb, *u, 0.175 * S * cb);
      QueueTexturedQuad(t.hsvdSymbols, &c, n, u, 0.1 * S, 0.1 * S, b, 0, fade, 0.0,
                        kSymbolWindow, 0.0, kSymbolWindow, 3);
    }
    if (twoD)
      sprite(t.hsvdSymbols, cx + 0.175 * S2 * sb, cy - 0.175 * S2 * cb, 0.1 * S2, 0.1 * S2, b,
             fade, 3, kSymbolWindow, kSymbolWindow);
  }

  if (flying) {
    // A fixed mark, given a half turn and drawn even with the pointer off.
    Vec3 c = Along(*centre, *u, 0.4 * S, *x, 0.0);
    QueueTexturedQuad(t.hsvdSymbols, &c, n, u, 0.06 * S, 0.06 * S, kPi, 0, 1.0, 0.0,
                      kSymbolWindow, 0.0, kSymbolWindow, 3);
  }
  if (twoD)
    sprite(t.hsvdSymbols, cx, cy - 0.4 * S2, 0.06 * S2, 0.06 * S2, kPi, 1.0, 3, kSymbolWindow,
           kSymbolWindow);

  char text[32];
  FormatHsvdIas(text, sizeof text, in.indicatedAirspeed);
  // Without its page (the font not loaded) a text is left out, not drawn
  // as a blank quad.
  TextureRecord* page = PushText(0, text);
  if (page && flying) {
    Vec3 c = Along(*centre, *u, -0.1 * S, *x, -0.1 * S);
    // Quad and texture window keep one ratio in both directions (0.25 / 0.625 = 0.125 / 0.3125 =
    // 0.4), as do the other two texts, so the letters are equally large in all three.
    QueueTexturedQuad(page, &c, n, u, 0.25 * S, 0.125 * S, 0.0, 0, 1.0, 0.0, 0.625, 0.0, 0.3125,
                      3);
  }
  if (page && twoD)
    sprite(page, cx - 0.1 * S2, cy + 0.1 * S2, 0.25 * S2, 0.125 * S2, 0.0, 1.0, 3, 0.625, 0.3125);

  FormatHsvdGspd(text, sizeof text, in.groundSpeed);
  page = PushText(1, text);
  if (page && flying) {
    Vec3 c = Along(*centre, *u, 0.25 * S, *x, -0.3 * S);
    QueueTexturedQuad(page, &c, n, u, 0.3125 * S, 0.125 * S, 0.0, 0, 1.0, 0.0, 0.78125, 0.0,
                      0.3125, 3);
  }
  if (page && twoD)
    sprite(page, cx - 0.3 * S2, cy - 0.25 * S2, 0.3125 * S2, 0.125 * S2, 0.0, 1.0, 3, 0.78125,
           0.3125);

  if (gHsvdPointer.on) {
    FormatHsvdDist(text, sizeof text, distance);
    page = PushText(2, text);
    if (page && flying) {
      Vec3 c = Along(*centre, *u, 0.25 * S, *x, 0.4 * S);
      QueueTexturedQuad(page, &c, n, u, 0.25 * S, 0.125 * S, 0.0, 0, fade, 0.0, 0.625, 0.0,
                        0.3125, 3);
    }
    if (page && twoD)
      sprite(page, cx + 0.4 * S2, cy - 0.25 * S2, 0.25 * S2, 0.125 * S2, 0.0, fade, 3, 0.625,
             0.3125);
  }
}
