/*
 * Draws the demo helicopter through the rasterizer and turns the result into palette pictures: an
 * animation, two 640 x 480 posters and an overlay for other pictures. RenderIndices packs material
 * and shade into the drawn colours, then unpacks them to one byte a pixel, 0 where nothing was
 * drawn. HelicopterPalette gives those bytes their colours, so the two must agree on the index
 * layout. Poster fills the zero pixels with sky and sea from the palette entries behind the
 * helicopter's shades, while DrawDemoHelicopter leaves its target alone there.
 */
#include "tools/DemoIntroPictures.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <memory>

#include "platform/RenderDevice.h"
#include "platform/Text.h"
#include "tools/BmpWriter.h"
#include "tools/DemoFiles.h"
#include "tools/DemoHelicopter.h"
#include "tools/FlicWriter.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kLevels = 32;  // shades per material
// Colours of the helicopter's materials, by texture name.
struct MaterialColour {
  const char* texture;
  uint32_t rgb;
};
constexpr MaterialColour kMaterials[] = {
    {"helwhite.pcx", 0xE6E8EA}, {"helred.pcx", 0xC42A22},  {"helglass.pcx", 0x3A5A78},
    {"heldark.pcx", 0x3A3C40},  {"helcabin.pcx", 0x6A6250}, {"helsuit.pcx", 0xE07828},
    {"helhelmet.pcx", 0xF0F0F0},
};
// Seven materials of 32 shades take indices 1 to 224, which leaves 31 entries for Poster: 24 of
// sky, 4 of sea and 3 of captions. An eighth material would need index 256, more than a byte
// holds.
constexpr int kMaterialCount = int(sizeof kMaterials / sizeof kMaterials[0]);
// Index 0 is the background; the shades follow: 1 + material x 32 + level.
constexpr int kFirstFree = 1 + kMaterialCount * kLevels;  // 225
// The same value as kPanelFill in tools/DemoMenus.cpp. Change both together, or the animation
// shows as a rectangle on the panel.
constexpr uint32_t kPanelFill = 0x2A3A42;  // the menu panels' colour

// Scales each channel by 0.18 at level 0 up to 1.0 at level 31. For 0xC42A22 at level 0 the
// channels come to 35, 8 and 6, and the last is raised to 8.
uint32_t Shade(uint32_t rgb, int level) {
  const double f = 0.18 + 0.82 * level / (kLevels - 1);
  uint32_t out = 0;
  for (int s = 0; s < 24; s += 8) {
    // Never pure black: black is the pictures' transparent colour.
    const int c = std::max(8, int(((rgb >> s) & 255) * f + 0.5));
    out |= uint32_t(std::min(255, c)) << s;
  }
  return out;
}

// The match is exact and case matters; an unknown texture falls back to material 0.
int MaterialOf(const std::string& texture) {
  for (int i = 0; i < kMaterialCount; ++i)
    if (texture == kMaterials[i].texture) return i;
  return 0;
}

// The offset is added while y still points down, so the rotor's -1.0985 lifts it above the body.
struct Part {
  const char* file;
  Vec3 offset;
  bool rotor;
};
// The airframe, its glass and cockpit, the main rotor on its hub.
constexpr Part kParts[] = {{"helbody.bsp", {0, 0, 0}, false},
                           {"helwindo.bsp", {0, 0, 0}, false},
                           {"helcock.bsp", {0, 0, 0}, false},
                           {"helimrot.bsp", {0, -1.0985, 0}, true}};

struct View {
  int width, height;
  double yaw;       // the helicopter's turn
  double rotor;     // the blades' angle
  double distance;  // metres from the camera
  double elevation; // radians the camera looks down
  double focal;     // pixels
  double centreX, centreY;
};

// The order matters: the blades spin first, then the whole helicopter yaws, then the tilt is
// applied and the distance pushes the point out along z. Spinning after the yaw or tilt would turn
// the blades about the wrong axis.
Vec3 Rotate(Vec3 p, double yaw, double spin, bool rotor, const View& v) {
  if (rotor) {
    const double c = std::cos(spin), s = std::sin(spin);
    p = {c * p.x + s * p.z, p.y, -s * p.x + c * p.z};
  }
  const double c = std::cos(yaw), s = std::sin(yaw);
  p = {c * p.x + s * p.z, p.y, -s * p.x + c * p.z};
  // The camera looks down at the helicopter.
  const double ce = std::cos(v.elevation), se = std::sin(v.elevation);
  return {p.x, ce * p.y - se * p.z, se * p.y + ce * p.z + v.distance};
}

// Draws the helicopter as colour indices (0 where nothing is) through the
// rasterizer: each face flat, its material in red and its shade in green.
std::vector<uint8_t> RenderIndices(const View& v) {
  // Zero means "nothing drawn" when the pixels are read back below, so the buffer has to start at
  // zero.
  std::vector<uint32_t> pixels(size_t(v.width) * v.height, 0);
  RenderDevice device;
  RenderTargetView target;
  target.pixels = pixels.data();
  target.pitch = v.width * 4;
  target.width = v.width;
  target.height = v.height;
  target.format = PixelFormat::Xrgb8888;
  device.SetTarget(target);
  device.ResetStates();
  device.SetCullMode(CullMode::None);
  // The drawn colours are codes, not shades to look at. Interpolation, dither or specular light
  // would alter them and yield wrong indices.
  device.SetShadeMode(ShadeMode::Flat);
  device.SetDither(false);
  device.SetSpecularEnable(false);
  device.SetColourKeyEnable(false);
  device.BeginScene();
  device.ClearDepth({0, 0, v.width, v.height}, 0.0f);
  // The light is compared with normals in camera space, so it stays fixed to the viewer and the
  // shading changes as the helicopter turns.
  const Vec3 light = {-0.45, 0.75, -0.5};
  const double ll = std::sqrt(light.x * light.x + light.y * light.y + light.z * light.z);
  for (const Part& part : kParts) {
    const MeshDesc mesh = DemoHelicopterMesh(part.file);
    for (const MeshDescPolygon& poly : mesh.polygons) {
      // The normal below needs three corners to read.
      if (poly.corners.size() < 3) continue;
      std::vector<Vec3> cam;
      for (const MeshDescCorner& c : poly.corners) {
        Vec3 p = mesh.vertices[size_t(c.vertex)];
        // The meshes have y down; turned half round z to stand upright.
        p = {-(p.x + part.offset.x), -(p.y + part.offset.y), p.z + part.offset.z + 1.75};
        cam.push_back(Rotate(p, v.yaw, v.rotor, part.rotor, v));
      }
      // The first three corners give the normal for the whole face, so polygons are taken to be
      // flat; if those three lie on one line, the face is dropped before the division by its
      // length.
      const Vec3 a = {cam[1].x - cam[0].x, cam[1].y - cam[0].y, cam[1].z - cam[0].z};
      const Vec3 b = {cam[2].x - cam[0].x, cam[2].y - cam[0].y, cam[2].z - cam[0].z};
      Vec3 n = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
      const double nl = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
      if (nl < 1e-12) continue;
      // Towards the camera, which sits at the origin.
      if (n.x * cam[0].x + n.y * cam[0].y + n.z * cam[0].z > 0) n = {-n.x, -n.y, -n.z};
      const double lambert = std::max(0.0, (n.x * light.x + n.y * light.y + n.z * light.z) / (nl * ll));
      // Unlit faces get 0.22 x 31 + 0.5 = 7.32, so level 7, and fully lit ones level 31. Levels 0
      // to 6 are not produced here.
      const int level = std::clamp(int((0.22 + 0.78 * lambert) * (kLevels - 1) + 0.5), 0, kLevels - 1);
      const int material = MaterialOf(mesh.materials[size_t(poly.material)]);
      // The codes sit in the middle of their steps, so a small rounding error still decodes.
      // Material 2 at level 20 gives red 80 and green 164; 80 / 32 and 164 / 8 return 2 and 20.
      // Red is at least 16, so a drawn pixel cannot be mistaken for background.
      const uint32_t colour = 0xFF000000u | uint32_t(material * 32 + 16) << 16 | uint32_t(level * 8 + 4) << 8;
      std::vector<RenderVertex> fan;
      for (const Vec3& p : cam) {
        RenderVertex rv{};
        // A plain perspective divide: v.distance must exceed the model's reach, so that p.z stays
        // positive for every corner.
        rv.sx = float(v.centreX + v.focal * p.x / p.z);
        rv.sy = float(v.centreY - v.focal * p.y / p.z);
        // Nearer points have the larger depth: 0.88 at 24 metres, 0 from 200 metres on. That is
        // why the depth buffer is cleared to 0.
        rv.sz = float(std::clamp(1.0 - p.z / 200.0, 0.0, 1.0));
        rv.rhw = float(1.0 / p.z);
        rv.diffuse = colour;
        rv.specular = 0xFF000000u;
        fan.push_back(rv);
      }
      device.DrawTriangleFan(fan.data(), int(fan.size()));
    }
  }
  device.EndScene();
  device.Finish();
  std::vector<uint8_t> out(pixels.size(), 0);
  for (size_t i = 0; i < pixels.size(); ++i) {
    const uint32_t p = pixels[i];
    if (!(p & 0xFFFFFF)) continue;
    // Red from 224 up would decode as material 7; the clamp below keeps the index at 224 or less,
    // out of the entries Poster uses.
    const int material = int((p >> 16) & 255) / 32, level = int((p >> 8) & 255) / 8;
    out[i] = uint8_t(1 + std::min(material, kMaterialCount - 1) * kLevels + level);
  }
  return out;
}

// Entry 0 takes the caller's background; entries behind the shades stay near-black until a caller
// such as Poster sets them.
std::vector<uint32_t> HelicopterPalette(uint32_t background) {
  std::vector<uint32_t> palette(256, 0x080808);
  palette[0] = background;
  for (int m = 0; m < kMaterialCount; ++m)
    for (int l = 0; l < kLevels; ++l) palette[size_t(1 + m * kLevels + l)] = Shade(kMaterials[m].rgb, l);
  return palette;
}

// Writes the text's pixels into an index picture.
bool Text(std::vector<uint8_t>& px, int w, int h, const char* text, int x, int y, int size,
          int weight, uint8_t index) {
  auto font = TextFont::Create("verdana", size, weight);
  if (!font) return false;
  // The canvas serves only as a mask: any pixel the font touched takes the full index colour, so
  // soft edges turn solid.
  std::vector<uint32_t> canvas(size_t(w) * h, 0);
  SurfacePixels view;
  view.pixels = reinterpret_cast<uint8_t*>(canvas.data());
  view.pitch = w * 4;
  view.width = w;
  view.height = h;
  view.format = PixelFormat::Xrgb8888;
  if (x < 0) x = (w - font->TextWidth(text)) / 2;
  font->Draw(view, x, y, text, 0xFFFFFF);
  for (size_t i = 0; i < canvas.size(); ++i)
    if (canvas[i]) px[i] = index;
  return true;
}

// A 640 x 480 picture: a sky and sea of their own palette entries behind the
// helicopter, and the captions.
bool Poster(bool dusk, std::vector<uint8_t>& px, std::vector<uint32_t>& palette) {
  constexpr int w = 640, h = 480, horizon = 330;
  // Focal 560 at distance 24 makes about 23 pixels a metre. RenderIndices and HelicopterPalette
  // replace the old contents, so the caller may pass the same vectors for both posters.
  View v{w, h, dusk ? -2.3 : 0.62, 0.4, 24.0, 0.16, 560.0, 320.0, dusk ? 250.0 : 215.0};
  px = RenderIndices(v);
  palette = HelicopterPalette(0x080808);
  // Sky 225..248, sea 249..252, captions 253..255.
  const uint32_t top = dusk ? 0x0A0A12 : 0x0C1430, low = dusk ? 0x3A2430 : 0xB87850;
  // Entry 225 is the top colour and entry 248 the horizon's, mixed channel by channel.
  for (int i = 0; i < 24; ++i) {
    const double t = i / 23.0;
    uint32_t c = 0;
    for (int s = 0; s < 24; s += 8)
      c |= uint32_t(std::max(8, int(((top >> s) & 255) * (1 - t) + ((low >> s) & 255) * t))) << s;
    palette[size_t(kFirstFree + i)] = c;
  }
  const uint32_t sea[4] = {0x10283C, 0x0E2234, 0x0C1C2C, 0x0A1624};
  for (int i = 0; i < 4; ++i) palette[size_t(kFirstFree + 24 + i)] = dusk ? Shade(sea[i], 8) : sea[i];
  palette[253] = 0xF4F4F4;
  palette[254] = 0xB4C0C8;
  palette[255] = 0xFFB040;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t& p = px[size_t(y) * w + x];
      // Pixels of the helicopter are already set, so sky and sea only go behind it.
      if (p) continue;
      // Integer division makes the bands: row 329 gives 329 x 24 / 330 = 23, the last sky entry,
      // and row 400 gives 70 x 4 / 150 = 1, the second sea entry.
      p = y < horizon ? uint8_t(kFirstFree + std::min(23, y * 24 / horizon))
                      : uint8_t(kFirstFree + 24 + std::min(3, (y - horizon) * 4 / (h - horizon)));
    }
  if (dusk) {
    return Text(px, w, h, "Thanks for flying", -1, 40, 40, 700, 253) &&
           Text(px, w, h, "Corvale 2", -1, 100, 22, 700, 255);
  }
  return Text(px, w, h, "Corvale 2", -1, 28, 56, 700, 253) &&
         Text(px, w, h, "Rescue helicopter simulator", -1, 100, 22, 700, 255) &&
         Text(px, w, h, "Demo installation: generated pictures", -1, 440, 14, 400, 254);
}

}  // namespace

void DrawDemoHelicopter(std::vector<uint32_t>& rgb, int width, int height, double yaw,
                        double rotor, double focal, double x, double y) {
  // The distance is fixed, so focal alone sets the size.
  View v{width, height, yaw, rotor, 24.0, 0.10, focal, x, y};
  const std::vector<uint8_t> px = RenderIndices(v);
  const std::vector<uint32_t> palette = HelicopterPalette(0);
  for (size_t i = 0; i < px.size() && i < rgb.size(); ++i)
    if (px[i]) rgb[i] = palette[px[i]];
}

void BuildHeliAnimation(std::vector<std::vector<uint8_t>>& frames, std::vector<uint32_t>& palette) {
  frames.clear();
  // Yaw advances 5.625 degrees a frame, so 64 frames make one full turn and the last leads back
  // into the first. The blades advance 27 degrees a frame, 1728 in all; that closes too for a
  // rotor that looks the same every 72 degrees.
  for (int i = 0; i < kHeliAnimationFrames; ++i) {
    View v{kHeliAnimationWidth, kHeliAnimationHeight, 2 * kPi * i / kHeliAnimationFrames,
           i * 27.0 * kPi / 180.0, 21.0, 0.30, 420.0, 160.0, 150.0};
    frames.push_back(RenderIndices(v));
  }
  palette = HelicopterPalette(kPanelFill);
}

std::string BuildHeliFlc() {
  std::vector<std::vector<uint8_t>> frames;
  std::vector<uint32_t> palette;
  BuildHeliAnimation(frames, palette);
  return EncodeFlc(kHeliAnimationWidth, kHeliAnimationHeight, frames, palette);
}

bool GenerateDemoIntroPictures(const std::string& dirName, std::string& error) {
  const std::filesystem::path dir(dirName);
  if (!WriteDemoFile(dir / "frontend" / "heli.flc", BuildHeliFlc(), error)) return false;
  std::vector<uint8_t> px;
  std::vector<uint32_t> palette;
  if (!Poster(false, px, palette)) {
    error = "no font for Intro.bmp";
    return false;
  }
  if (!WriteDemoFile(dir / "Intro.bmp", EncodeBmp8(640, 480, px, palette), error)) return false;
  if (!Poster(true, px, palette)) {
    error = "no font for Outro.bmp";
    return false;
  }
  // This picture is stored without a palette, so each index is resolved to its colour first.
  std::vector<uint32_t> rgb(px.size());
  for (size_t i = 0; i < px.size(); ++i) rgb[i] = palette[px[i]];
  return WriteDemoFile(dir / "Outro.bmp", EncodeBmp24(640, 480, rgb), error);
}
