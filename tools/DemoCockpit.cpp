#include "tools/DemoCockpit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "heli/cockpit/Cockpit.h"
#include "tools/DemoFiles.h"
#include "tools/PcxWriter.h"

namespace {

namespace fs = std::filesystem;
constexpr double kPi = 3.14159265358979323846;

constexpr uint32_t kKey = 0xFF00FF;  // colour key of the opaque pass
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xF0F0F0;
constexpr uint32_t kDial = 0x181818;
constexpr uint32_t kBezel = 0x3A3A3E;
constexpr uint32_t kSky = 0x3C8CE0;
constexpr uint32_t kGround = 0x8A5A2A;
constexpr uint32_t kGreen = 0x30E040;
constexpr uint32_t kAmber = 0xF0B020;
constexpr uint32_t kRed = 0xF02020;

// A paletted picture drawn with a few primitives; colours get palette
// entries as they are used.
class Canvas {
 public:
  Canvas(int w, int h, uint32_t background) : w_(w), h_(h), pixels_(size_t(w) * h) {
    Fill(background);
  }
  int W() const { return w_; }
  int H() const { return h_; }
  void Set(int x, int y, uint32_t c) {
    if (x >= 0 && y >= 0 && x < w_ && y < h_) pixels_[size_t(y) * w_ + x] = Index(c);
  }
  void Fill(uint32_t c) { std::fill(pixels_.begin(), pixels_.end(), Index(c)); }
  void Rect(double x0, double y0, double x1, double y1, uint32_t c) {
    for (int y = int(std::floor(y0)); y < int(std::ceil(y1)); ++y)
      for (int x = int(std::floor(x0)); x < int(std::ceil(x1)); ++x) Set(x, y, c);
  }
  // The ring between radii r0 and r1 (a disc with r0 = 0).
  void Ring(double cx, double cy, double r0, double r1, uint32_t c) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
        if (d >= r0 && d < r1) Set(x, y, c);
      }
  }
  // Everything outside radius r.
  void Outside(double cx, double cy, double r, uint32_t c) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x)
        if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) >= r) Set(x, y, c);
  }
  void Line(double x0, double y0, double x1, double y1, double width, uint32_t c) {
    double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    int minX = int(std::min(x0, x1) - width), maxX = int(std::max(x0, x1) + width) + 1;
    int minY = int(std::min(y0, y1) - width), maxY = int(std::max(y0, y1) + width) + 1;
    for (int y = minY; y <= maxY; ++y)
      for (int x = minX; x <= maxX; ++x) {
        double px = x + 0.5 - x0, py = y + 0.5 - y0;
        double t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0.0;
        if (std::hypot(px - t * dx, py - t * dy) <= width / 2) Set(x, y, c);
      }
  }
  // A 3 x 5 glyph of the digits, letters used on the faces, at a scale.
  void Glyph(double x, double y, double s, char ch, uint32_t c) {
    static const std::map<char, const char*> kFont = {
        {'0', "111101101101111"}, {'1', "010110010010111"}, {'2', "111001111100111"},
        {'3', "111001111001111"}, {'4', "101101111001001"}, {'5', "111100111001111"},
        {'6', "111100111101111"}, {'7', "111001010010010"}, {'8', "111101111101111"},
        {'9', "111101111001111"}, {'N', "101111111111101"}, {'E', "111100110100111"},
        {'S', "111100111001111"}, {'W', "101101111111101"}, {'Q', "111101101111011"},
        {'R', "110101110101101"}, {'T', "111010010010010"}, {'G', "111100101101111"},
        {'%', "101001010100101"}, {'-', "000000111000000"}, {'U', "101101101101111"},
        {'P', "111101111100100"}, {'D', "110101101101110"}, {'O', "111101101101111"},
    };
    auto it = kFont.find(ch);
    if (it == kFont.end()) return;
    for (int r = 0; r < 5; ++r)
      for (int k = 0; k < 3; ++k)
        if (it->second[r * 3 + k] == '1') Rect(x + k * s, y + r * s, x + (k + 1) * s, y + (r + 1) * s, c);
  }
  // Text centred on (x, y).
  void Text(double x, double y, double s, const std::string& text, uint32_t c) {
    double w = text.size() * 4 * s - s;
    for (size_t i = 0; i < text.size(); ++i) Glyph(x - w / 2 + i * 4 * s, y - 2.5 * s, s, text[i], c);
  }
  bool Write(const fs::path& path, std::string& error) const {
    uint8_t palette[768] = {};
    for (const auto& [colour, index] : indices_) {
      palette[3 * index] = uint8_t(colour >> 16);
      palette[3 * index + 1] = uint8_t(colour >> 8);
      palette[3 * index + 2] = uint8_t(colour);
    }
    return WriteDemoPcx8(path, w_, h_, pixels_.data(), palette, error);
  }

 private:
  uint8_t Index(uint32_t c) {
    auto it = indices_.find(c);
    if (it != indices_.end()) return it->second;
    // Index 0 is the loader's key slot: colours start at 1.
    uint8_t i = uint8_t(std::min<size_t>(indices_.size() + 1, 255));
    indices_.emplace(c, i);
    return i;
  }
  int w_, h_;
  std::vector<uint8_t> pixels_;
  std::map<uint32_t, uint8_t> indices_;
};

// A point at radius r and needle angle a (0 up, clockwise) around (cx, cy).
void Polar(double cx, double cy, double r, double a, double* x, double* y) {
  *x = cx + r * std::sin(a);
  *y = cy - r * std::cos(a);
}

struct Tick {
  double value;
  const char* label;  // null: a minor tick
};

// A round dial face: bezel, black face, ticks at the gauge's needle angles
// and labels inside them.
Canvas DialFace(const CockpitGauge& g, const std::vector<Tick>& ticks, const char* title) {
  Canvas c(128, 128, kBezel);
  const double cx = 64, cy = 64;
  c.Ring(cx, cy, 0, 60, kDial);
  c.Ring(cx, cy, 58, 60, 0x707078);
  for (const Tick& t : ticks) {
    double a = NeedleAngle(g, t.value);
    double x0, y0, x1, y1;
    Polar(cx, cy, t.label ? 44 : 50, a, &x0, &y0);
    Polar(cx, cy, 56, a, &x1, &y1);
    c.Line(x0, y0, x1, y1, t.label ? 3.0 : 1.6, kWhite);
    if (t.label) {
      double lx, ly;
      Polar(cx, cy, 34, a, &lx, &ly);
      c.Text(lx, ly, 2, t.label, kWhite);
    }
  }
  if (title) c.Text(cx, cy + 22, 2, title, 0xC0C0C0);
  return c;
}

// A needle pointing towards the bottom edge (v = 1) from the centre, on the
// colour key.
Canvas Needle(uint32_t colour) {
  Canvas c(64, 64, kKey);
  c.Line(32, 32, 32, 57, 3.0, colour);
  c.Line(32, 32, 32, 22, 4.0, colour);
  c.Ring(32, 32, 0, 4, 0x909090);
  return c;
}

Canvas DrumDigits() {
  // Digits 0..9 and then 0, 1, 2 again down the left sixteenth, 9 texels
  // each, so the window rolls through 9 into 0.
  Canvas c(128, 128, kBlack);
  const char digits[] = "0123456789012";
  for (int i = 0; i < 13; ++i) c.Text(4, i * 9.0 + 4.5, 1.4, std::string(1, digits[i]), kWhite);
  return c;
}

Canvas AttitudeBall() {
  // Sky over ground, the horizon at v = 0.5, with a pitch ladder.
  Canvas c(128, 128, kSky);
  c.Rect(0, 64, 128, 128, kGround);
  c.Rect(0, 63, 128, 65, kWhite);
  for (int k = 1; k <= 4; ++k) {
    double w = k % 2 ? 16 : 28;
    c.Rect(64 - w, 64 - 12.0 * k, 64 + w, 65 - 12.0 * k, kWhite);
    c.Rect(64 - w, 63 + 12.0 * k, 64 + w, 64 + 12.0 * k, kWhite);
  }
  return c;
}

Canvas AdiMask() {
  // Darkens everything outside the ball's circle to black.
  Canvas c(128, 128, kBlack);
  c.Outside(64, 64, 50, kWhite);
  return c;
}

Canvas AdiFront() {
  // Bezel around a keyed window, the fixed aircraft symbol and roll index.
  Canvas c(128, 128, kBezel);
  c.Ring(64, 64, 0, 50, kKey);
  c.Ring(64, 64, 50, 52, 0x707078);
  c.Rect(30, 63, 52, 66, kAmber);
  c.Rect(76, 63, 98, 66, kAmber);
  c.Rect(62, 62, 66, 67, kAmber);
  for (double a : {-60.0, -30.0, 0.0, 30.0, 60.0}) {
    double x0, y0, x1, y1;
    Polar(64, 64, 52, a * kPi / 180, &x0, &y0);
    Polar(64, 64, 60, a * kPi / 180, &x1, &y1);
    c.Line(x0, y0, x1, y1, 2.0, kWhite);
  }
  return c;
}

Canvas RadarBar() {
  Canvas c(128, 128, kKey);
  c.Rect(0, 0, 84, 20, kAmber);
  return c;
}

Canvas HsvdBack() {
  Canvas c(128, 128, 0x081008);
  for (int k = 16; k < 128; k += 16) {
    c.Rect(k, 0, k + 1, 128, 0x102010);
    c.Rect(0, k, 128, k + 1, 0x102010);
  }
  return c;
}

Canvas HsvdBezel() {
  Canvas c(128, 128, kBezel);
  c.Rect(8, 8, 120, 120, kKey);
  for (int k = 0; k < 4; ++k) c.Rect(20 + 26 * k, 122, 34 + 26 * k, 126, 0x606068);
  return c;
}

Canvas CompassRose() {
  // Drawn additively: black adds nothing.
  Canvas c(128, 128, kBlack);
  c.Ring(64, 64, 60, 62, kGreen);
  for (int d = 0; d < 360; d += 10) {
    double a = d * kPi / 180, x0, y0, x1, y1;
    Polar(64, 64, d % 30 ? 56 : 52, a, &x0, &y0);
    Polar(64, 64, 60, a, &x1, &y1);
    c.Line(x0, y0, x1, y1, d % 30 ? 1.2 : 2.0, kGreen);
  }
  const char* const cardinal[4] = {"N", "E", "S", "W"};
  for (int k = 0; k < 4; ++k) {
    double x, y;
    Polar(64, 64, 42, k * kPi / 2, &x, &y);
    c.Text(x, y, 3, cardinal[k], kGreen);
  }
  return c;
}

Canvas HsvdSymbols() {
  // The arrow in the window u, v 0..0.34375 (44 of 128 texels), pointing up.
  Canvas c(128, 128, kBlack);
  for (int y = 4; y < 40; ++y) {
    double half = (y - 4) * 0.45;
    c.Rect(22 - half, y, 22 + half + 1, y + 1, kAmber);
  }
  return c;
}

Canvas Lights(bool on) {
  // Two lamps stacked: the master warning in the upper half, the gear
  // warning in the lower half.
  Canvas c(64, 64, 0x202020);
  uint32_t master = on ? kRed : 0x401010, gear = on ? kAmber : 0x403010;
  c.Rect(3, 3, 61, 27, master);
  c.Text(32, 15, 2, on ? "WRN" : "", kBlack);
  c.Rect(3, 37, 61, 61, gear);
  c.Text(32, 49, 2, "GR", on ? kBlack : 0x605030);
  return c;
}

Canvas TapeFaces() {
  // Torque face in u 0..0.4453125 (57 of 128 texels), speed face from
  // 0.453125; each with three scale columns and its label.
  Canvas c(128, 128, 0x101010);
  for (int face = 0; face < 2; ++face) {
    double x0 = face ? 58 : 0;
    c.Rect(x0, 0, x0 + 57, 128, 0x141418);
    for (int col = 0; col < 3; ++col) {
      double cx = x0 + 10 + col * 15;
      c.Rect(cx, 20, cx + 10, 104, 0x303038);
    }
    for (int t = 20; t <= 104; t += 12) c.Rect(x0 + 4, t, x0 + 8, t + 1, kWhite);
    c.Text(x0 + 28, 112, 2, face ? "RPM" : "TQ", kWhite);
  }
  return c;
}

Canvas TapeLights() {
  // Lit segments (columns at u 0..0.77) and the lamps at their windows.
  Canvas c(128, 128, kBlack);
  c.Rect(0, 0, 98, 128, kGreen);
  for (int y = 0; y < 128; y += 4) c.Rect(0, y, 98, y + 1, 0x186020);
  c.Rect(113, 0, 128, 15, kRed);        // over-torque and low-speed lamps
  c.Rect(103, 93, 124, 124, kGreen);    // gear down and locked
  c.Rect(99, 33, 127, 51, kAmber);      // gear in transit
  return c;
}

Canvas GearIndicator() {
  Canvas c(64, 64, kBezel);
  c.Ring(32, 32, 0, 28, kDial);
  c.Rect(8, 30, 24, 48, 0x202020);
  c.Rect(40, 30, 56, 48, 0x202020);
  c.Rect(25, 22, 39, 38, 0x202020);
  c.Text(32, 10, 2, "GR", kWhite);
  return c;
}

Canvas Cross() {
  Canvas c(64, 64, kGreen);
  return c;
}

Canvas NightLight() {
  Canvas c(64, 64, kBlack);
  c.Ring(32, 32, 0, 30, 0x402008);
  c.Ring(32, 32, 0, 12, 0x804010);
  return c;
}

Canvas LeverTexture() {
  Canvas c(64, 64, 0x202024);
  c.Rect(0, 0, 64, 20, 0xD0D0D0);
  return c;
}

struct Named {
  const char* name;
  Canvas (*make)();
};

// Dial faces take their scales from the real gauge records.
CockpitGauge Gauge(int i) {
  CockpitGauge g[kCockpitGaugeCount];
  InitCockpitGauges(g);
  return g[i];
}
Canvas RadarFace() {
  return DialFace(Gauge(0),
                  {{0, "0"}, {50, nullptr}, {100, "1"}, {150, nullptr}, {200, "2"},
                   {500, "5"}, {1000, nullptr}, {1500, nullptr}, {2000, nullptr}, {2500, nullptr}},
                  "R");
}
Canvas AltFace() {
  std::vector<Tick> t;
  // One turn per 1000 ft: a label every 100 ft, a tick every 20.
  static const char* const labels[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  for (int k = 0; k < 50; ++k) t.push_back({k * 20.0, k % 5 ? nullptr : labels[k / 5]});
  return DialFace(Gauge(1), t, nullptr);
}
Canvas VsiFace() {
  return DialFace(Gauge(2),
                  {{-4, "4"}, {-3, nullptr}, {-2, "2"}, {-1, "1"}, {-0.5, nullptr}, {0, "0"},
                   {0.5, nullptr}, {1, "1"}, {2, "2"}, {3, nullptr}, {4, "4"}},
                  "UP");
}
Canvas AirspeedFace() {
  std::vector<Tick> t;
  static const char* const labels[] = {"4", "6", "8", "10", "12", "14", "16"};
  for (int k = 40; k <= 160; k += 10) {
    int i = (k - 40) / 20;
    t.push_back({AirspeedNeedleAngle(k), (k % 20 == 0) ? labels[i] : nullptr});
  }
  return DialFace(Gauge(3), t, nullptr);
}
Canvas WhiteNeedle() { return Needle(kWhite); }
Canvas LightsOff() { return Lights(false); }
Canvas LightsOn() { return Lights(true); }

const Named kCanvases[] = {
    {"r_alt_back", RadarFace},     {"r_alt_needle", WhiteNeedle}, {"alt_back", AltFace},
    {"alt_needle", WhiteNeedle},   {"vertv_back", VsiFace},       {"vertv_needle", WhiteNeedle},
    {"airs_back", AirspeedFace},   {"airs_needle", WhiteNeedle},  {"alt_light", NightLight},
    {"tal", DrumDigits},           {"gyro_land", AttitudeBall},   {"ADI_alpha", AdiMask},
    {"ADI_front", AdiFront},       {"gyro_front2", RadarBar},     {"computer_back", HsvdBack},
    {"computer", HsvdBezel},       {"lights_off", LightsOff},     {"lights_on", LightsOn},
    {"tt_back", TapeFaces},        {"tt_light", TapeLights},      {"i_gear", GearIndicator},
    {"heading", CompassRose},      {"computer_color", Cross},     {"hsvd_symbols", HsvdSymbols},
    {"lever", LeverTexture},
};

// A lever: a thin shaft up from its pivot and a knob, pointing along -y
// (up in the helicopter's frame).
MeshDesc Lever(double shaft, double knob, double knobWidth) {
  MeshDesc m;
  m.materials = {"lever.pcx"};
  AddBox(&m, {-0.006, -shaft, -0.006}, {0.006, 0.0, 0.006}, 0);
  AddBox(&m, {-knobWidth / 2, -shaft - knob, -knob / 2}, {knobWidth / 2, -shaft, knob / 2}, 0);
  return m;
}

}  // namespace

const char* const kDemoCockpitTextures[] = {
    "r_alt_back", "r_alt_needle", "alt_back",    "alt_needle",    "vertv_back",
    "vertv_needle", "airs_back",  "airs_needle", "alt_light",     "tal",
    "gyro_land",  "ADI_alpha",    "ADI_front",   "gyro_front2",   "computer_back",
    "computer",   "lights_off",   "lights_on",   "tt_back",       "tt_light",
    "i_gear",     "heading",      "computer_color", "hsvd_symbols", "lever",
};
const int kDemoCockpitTextureCount = int(std::size(kDemoCockpitTextures));

MeshDesc DemoCockpitLever(const std::string& file) {
  if (file == "gearlev.bsp") return Lever(0.06, 0.02, 0.02);
  if (file == "helengh.bsp") return Lever(0.09, 0.012, 0.04);
  if (file == "clever.bsp") return Lever(0.08, 0.015, 0.03);
  return {};
}

bool GenerateDemoCockpit(const std::string& dirName, std::string& error) {
  fs::path dir(dirName);
  std::string lines;
  for (const Named& n : kCanvases) {
    std::string file = std::string(n.name) + ".pcx";
    if (!n.make().Write(dir / "textures" / file, error)) return false;
    lines += std::string(n.name) + " " + file + "\r\n";
  }
  for (const char* file : {"gearlev.bsp", "helengh.bsp", "clever.bsp"}) {
    fs::path path = dir / "models" / file;
    if (!WriteBsp(path.string(), BuildBsp(DemoCockpitLever(file)))) {
      error = "cannot write " + path.string();
      return false;
    }
  }
  fs::path list = dir / "lists" / "textures.tx";
  std::ifstream in(list, std::ios::binary);
  if (!in) {
    error = "cannot read " + list.string();
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return WriteDemoFile(list, text + lines, error);
}
