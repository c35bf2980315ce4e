/*
 * Draws the sky, light, rain and smoke textures from formulas and writes them with the weather
 * definitions that use them. A shade function gives each pixel a palette index, WriteRamp turns
 * the indices into colours between two end points, and index 0 is reserved for the transparent
 * key. The weather text crosses each time of day with each kind of weather. GenerateDemoSky writes
 * the images, appends their names to the existing texture list and then writes the weather file,
 * so the list has to be there first.
 */
#include "tools/DemoSky.h"

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tools/DemoFiles.h"
#include "tools/PcxWriter.h"

namespace {
namespace fs = std::filesystem;

struct Rgb {
  int r, g, b;
};

// Integer hash noise, so the images are the same on every machine.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  // The arithmetic is unsigned, so overflow wraps in a defined way and the same inputs give the
  // same bits everywhere.
  uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// Smooth value noise over a grid of cell pixels, wrapping at size: 0..255.
int ValueNoise(int x, int y, int cell, int size, uint32_t seed) {
  // Size must be a multiple of cell, or the pattern won't close. With size 128 and cell 32 there
  // are 4 cells; at x = 127 the right neighbour is cell 4 % 4 = 0, which joins the image to its
  // own left edge.
  int n = size / cell;
  int cx = x / cell, cy = y / cell;
  double fx = double(x % cell) / cell, fy = double(y % cell) / cell;
  auto v = [&](int i, int j) { return double(Hash(uint32_t(i % n), uint32_t(j % n), seed) & 255); };
  // Easing the fractions makes the slope zero at the grid lines, which would show as creases with
  // plain linear blending.
  double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  double a = v(cx, cy) + (v(cx + 1, cy) - v(cx, cy)) * sx;
  double b = v(cx, cy + 1) + (v(cx + 1, cy + 1) - v(cx, cy + 1)) * sx;
  return int(a + (b - a) * sy);
}

// An image of indices 0..255 over a palette running from one colour to
// another in indices 1..255; index 0 is the key colour.
bool WriteRamp(const fs::path& path, int size, Rgb key, Rgb from, Rgb to,
               int (*shade)(int x, int y, int size), std::string& error) {
  uint8_t palette[768];
  palette[0] = uint8_t(key.r);
  palette[1] = uint8_t(key.g);
  palette[2] = uint8_t(key.b);
  for (int i = 1; i < 256; ++i) {
    // Index 1 is exactly the first colour and index 255 the last; dividing by 254 leaves index 0
    // out of the ramp.
    double t = (i - 1) / 254.0;
    palette[3 * i + 0] = uint8_t(std::lround(from.r + (to.r - from.r) * t));
    palette[3 * i + 1] = uint8_t(std::lround(from.g + (to.g - from.g) * t));
    palette[3 * i + 2] = uint8_t(std::lround(from.b + (to.b - from.b) * t));
  }
  std::vector<uint8_t> pixels(size_t(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      int v = shade(x, y, size);
      // Shade functions may run past 255 and depend on this clamp; a plain cast would wrap a
      // bright pixel round to a dark one. A result of 0 or less becomes the key.
      pixels[size_t(y) * size + x] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
    }
  return WriteDemoPcx8(path, size, size, pixels.data(), palette, error);
}

// Distance from the image centre, scaled so the middle of each edge is just under 1 and the
// corners about 1.4. Shapes that end by 1.0 are thus not cut off by the border.
double Radius(int x, int y, int size) {
  double c = (size - 1) / 2.0;
  return std::sqrt((x - c) * (x - c) + (y - c) * (y - c)) / (size / 2.0);
}

// Glows fall to 0 (the key) at their rim.
int Disc(int x, int y, int size) {
  double r = Radius(x, y, size);
  // Returning early also keeps the base of the power below positive, as a negative base with
  // exponent 0.6 gives no number.
  if (r >= 1.0) return 0;
  return 1 + int(254 * std::pow(1.0 - r, 0.6));
}
int SunShade(int x, int y, int size) {
  double r = Radius(x, y, size);
  if (r >= 1.0) return 0;
  // A solid core, then a deliberate step down to about 201 at its edge and a linear fall to 1 at
  // the rim.
  return r < 0.35 ? 255 : 1 + int(200 * (1.0 - r) / 0.65);
}
int Ring(int x, int y, int size) {
  double r = Radius(x, y, size);
  // Brightest at radius 0.75 and gone at 0.55 and 0.95, so the ring closes inside the image.
  double d = std::fabs(r - 0.75) / 0.2;
  return d >= 1.0 ? 0 : 1 + int(254 * (1.0 - d));
}
int Hexagon(int x, int y, int size) {
  double c = (size - 1) / 2.0, ax = std::fabs(x - c) / c, ay = std::fabs(y - c) / c;
  // The larger of the distances to the slanted and to the flat sides gives a hexagon with flat top
  // and bottom. It brightens from about 121 in the middle to about 210 at the edge.
  double h = std::max(ax * 0.866 + ay * 0.5, ay);
  return h >= 0.9 ? 0 : 1 + int(120 + 100 * h);
}
int Clouds(int x, int y, int size) {
  // The weights 2, 1 and 1/2 add up to 3.5, so * 2 / 7 brings the sum back to 0..255. The cells of
  // 32, 16 and 8 divide the 128-pixel sky evenly, which lets it tile. The result is at least 1, so
  // the sky has no key pixels.
  int n = (ValueNoise(x, y, 32, size, 1) * 2 + ValueNoise(x, y, 16, size, 2) +
           ValueNoise(x, y, 8, size, 3) / 2) * 2 / 7;
  // The sky's blue below a threshold, cloud above it.
  return n < 110 ? 1 + n / 8 : 1 + (n - 110) * 2 + 20;
}
int Streaks(int x, int y, int size) {
  // Hashing only the column decides about one column in eight gets a streak; other bits of the
  // same hash set its start and its length of 6 to 15.
  uint32_t h = Hash(uint32_t(x), 0, 7);
  if ((h & 7) != 0) return 0;
  int phase = int((h >> 8) % uint32_t(size));
  int len = 6 + int((h >> 16) % 10u);
  // Adding size before the remainder keeps it from going negative, so a streak that leaves the
  // bottom continues at the top.
  int d = (y - phase + size) % size;
  return d < len ? 1 + 120 + (len - d) * 12 : 0;
}
int Bolt(int x, int, int size) {
  // Only x counts, so the rows are identical and the texture can be stretched or repeated along
  // the bolt.
  double d = std::fabs(x - (size - 1) / 2.0) / (size / 2.0);
  return d >= 0.5 ? 0 : 1 + int(254 * (1.0 - d * 2.0));
}
int Flame(int x, int y, int size) {
  double c = (size - 1) / 2.0;
  double t = double(y) / size;  // 0 tip, 1 base
  // The half width grows from 0 at the tip to nearly 0.45 of the image at the base; the 0.5 added
  // below prevents a division by zero in the first row.
  double half = 0.5 * t * size * 0.9;
  double d = std::fabs(x - c) / (half + 0.5);
  if (d >= 1.0) return 0;
  return 1 + int(254 * (1.0 - d) * (0.4 + 0.6 * t));
}
int Puff(int x, int y, int size) {
  // The noise moves the rim in or out by up to about 0.14 of the radius. Near the centre this can
  // give a negative radius and an index over 255, which WriteRamp clamps.
  double r = Radius(x, y, size) + (ValueNoise(x, y, 8, size, 9) - 128) / 900.0;
  return r >= 0.95 ? 0 : 1 + int(254 * (1.0 - r / 0.95));
}

struct SkyTexture {
  const char* name;
  int size;
  bool alpha;  // black keyed; else magenta, which the pictures never use
  Rgb from, to;
  int (*shade)(int, int, int);
};

const Rgb kBlack{0, 0, 0}, kMagenta{255, 0, 255};

const SkyTexture kSkyTextures[] = {
    {"sky", 128, false, {70, 120, 200}, {255, 255, 255}, Clouds},
    {"sun", 64, true, {120, 90, 30}, {255, 255, 230}, SunShade},
    {"lens1", 64, true, {10, 8, 4}, {120, 110, 80}, Disc},
    {"lens2", 64, true, {6, 10, 14}, {90, 120, 140}, Ring},
    {"lens3", 64, true, {8, 12, 6}, {100, 140, 90}, Hexagon},
    {"lens4", 64, true, {12, 6, 10}, {150, 100, 140}, Disc},
    {"regn", 64, true, {30, 34, 40}, {200, 210, 230}, Streaks},
    {"lightning", 32, true, {60, 60, 120}, {255, 255, 255}, Bolt},
    {"lightsky2", 64, true, {20, 20, 50}, {230, 230, 255}, Disc},
    {"fire1", 64, true, {120, 20, 0}, {255, 230, 120}, Flame},
    {"bfire", 64, true, {110, 30, 0}, {255, 200, 80}, Disc},
    {"smoke", 64, false, {60, 60, 60}, {170, 170, 170}, Puff},
    // The darker smoke of a crash and of burning wreckage.
    {"smoke2", 64, false, {30, 28, 26}, {110, 105, 100}, Puff},
};

struct TimeOfDay {
  const char* name;
  double sun, ambient;
  Rgb sunColour, ambientColour, fogTint;
};
// Combined with a TimeOfDay: sunFactor scales the sun's strength and fog is tinted by fogTint,
// while the distances, rain, lightning and tiling are used unchanged.
struct Kind {
  const char* name;
  double sunFactor, fogStart, fogEnd, rain, lightning, tiling;
  // Dull weathers fog the dome from nearer, so their sky is grey.
  double heavenFogStart, heavenFogEnd;
  Rgb fog;
  bool lens;
};

const TimeOfDay kTimes[] = {
    {"Morning", 0.75, 0.45, {255, 225, 190}, {200, 205, 230}, {235, 215, 200}},
    {"Day", 0.85, 0.65, {255, 250, 240}, {235, 240, 250}, {255, 255, 255}},
    {"Evening", 0.7, 0.4, {255, 190, 140}, {200, 180, 200}, {230, 180, 150}},
    {"Night", 0.15, 0.35, {120, 130, 200}, {40, 50, 110}, {40, 50, 90}},
};
const Kind kKinds[] = {
    {"Clear", 1.0, 1500, 5000, 0, 0, 1.0, 1500, 5000, {160, 185, 210}, true},
    {"OverCast", 0.55, 1000, 4000, 0, 0, 1.5, 200, 3000, {150, 155, 165}, false},
    {"Fog", 0.35, 20, 400, 0, 0, 2.0, 0, 1200, {175, 178, 182}, false},
    {"Rain", 0.4, 300, 2000, 0.6, 0, 1.5, 100, 2500, {120, 125, 135}, false},
    {"Thunder", 0.35, 300, 2500, 0.4, 0.02, 1.5, 100, 2500, {95, 100, 115}, false},
    {"Storm", 0.25, 150, 1200, 1.0, 0.05, 2.0, 0, 1800, {80, 85, 95}, false},
};

std::string ColourLine(const char* key, Rgb c, double scale) {
  auto ch = [&](int v) {
    long s = std::lround(v * scale);
    return s > 255 ? 255L : s;
  };
  char line[96];
  std::snprintf(line, sizeof line, "  %s %ld %ld %ld\r\n", key, ch(c.r), ch(c.g), ch(c.b));
  return line;
}

// %g drops trailing zeros: 5000 stays "5000" and 0.85 * 0.55 becomes "0.4675".
std::string NumberLine(const char* key, double v) {
  char line[96];
  std::snprintf(line, sizeof line, "  %s %g\r\n", key, v);
  return line;
}

// Multiplies two colours with 255 as one, so the white tint of Day leaves the fog as it is. Clear
// at Night gives 160 * 40 / 255 = 25, 36 and 74.
Rgb Mix(Rgb a, Rgb b) { return {a.r * b.r / 255, a.g * b.g / 255, a.b * b.b / 255}; }
}  // namespace

std::string BuildWeatherText() {
  std::string s = "\\ Weather types: \"<time of day> <weather>\", read at start-up\r\n";
  for (const TimeOfDay& t : kTimes)
    for (const Kind& k : kKinds) {
      s += std::string("weather \"") + t.name + " " + k.name + "\"\r\n";
      s += ColourLine("suncolor", t.sunColour, 1.0);
      s += NumberLine("sunstrength", t.sun * k.sunFactor);
      s += ColourLine("ambientcolor", t.ambientColour, 1.0);
      s += NumberLine("ambientstrength", t.ambient);
      Rgb fog = Mix(k.fog, t.fogTint);
      s += ColourLine("fogcolor", fog, 1.0);
      s += NumberLine("fogstartdistance", k.fogStart);
      s += NumberLine("fogenddistance", k.fogEnd);
      // The dome gets the same colour as the ground fog, so the two meet at the horizon without a
      // seam; only the distances differ.
      s += ColourLine("heavenfogcolor", fog, 1.0);
      s += NumberLine("heavenfogstartdistance", k.heavenFogStart);
      s += NumberLine("heavenfogenddistance", k.heavenFogEnd);
      s += NumberLine("HeavenTiling", k.tiling);
      // Rain and lightning lines are written only when above zero, so dry weathers have no such
      // line.
      if (k.rain > 0) s += NumberLine("rainstrength", k.rain);
      if (k.lightning > 0) s += NumberLine("lightningstrength", k.lightning);
      s += "  heaventexture \"sky\"\r\n  suntexture \"sun\"\r\n";
      // A lens flare remains only in Clear weather by Morning, Day and Evening.
      if (!k.lens || std::string(t.name) == "Night") s += "  nolens\r\n";
      s += "weatherend\r\n\r\n";
    }
  return s;
}

// The list is read whole and rewritten with the new lines at its end. A repeated call on the same
// list would add them again, so it has to be freshly generated.
bool GenerateDemoSky(const std::string& dirName, std::string& error) {
  fs::path dir(dirName);
  std::string lines;
  for (const SkyTexture& t : kSkyTextures) {
    std::string file = std::string(t.name) + ".pcx";
    if (!WriteRamp(dir / "textures" / file, t.size, t.alpha ? kBlack : kMagenta, t.from, t.to,
                   t.shade, error))
      return false;
    lines += std::string(t.name) + " " + file + (t.alpha ? " alpha" : "") + "\r\n";
  }
  fs::path list = dir / "lists" / "textures.tx";
  // Binary mode keeps the CR LF line ends as they are when the text is read and written back.
  std::ifstream in(list, std::ios::binary);
  if (!in) {
    error = "cannot read " + list.string();
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return WriteDemoFile(list, text + lines, error) &&
         WriteDemoFile(dir / "lists" / "weather.txt", BuildWeatherText(), error);
}
