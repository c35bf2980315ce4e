/*
 * Paints the bitmaps of the kMenuBitmaps table and writes them as BMP files. GenerateDemoMenus
 * walks the rows, BuildMenuBitmap picks a painter by the row's role, and the painter draws on a
 * Canvas and returns the encoded bytes. Text reaches the same pixels through Canvas::View. An
 * empty string from a painter means that no font could be made, and it ends the run with an error.
 */
#include "tools/DemoMenus.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "frontend/MenuManifest.h"
#include "frontend/surface/GlyphOrder.h"
#include "platform/Text.h"
#include "tools/BmpWriter.h"
#include "tools/DemoFiles.h"

namespace {

constexpr uint32_t kBackdropFill = 0x374850;
constexpr uint32_t kBandFill = 0x1E282E;
constexpr uint32_t kPanelFill = 0x2A3A42;
constexpr uint32_t kFrameLine = 0x7890A0;
constexpr uint32_t kButtonFill = 0x202C32;
constexpr uint32_t kButtonLit = 0x465A64;
constexpr uint32_t kButtonEdge = 0x6E828C;
constexpr uint32_t kLitEdge = 0xFFD040;
constexpr uint32_t kShadow = 0x101418;

// A picture of 0x00RRGGBB pixels, top row first. Rectangles include x0 and y0 but not x1 and y1.
struct Canvas {
  int w, h;
  std::vector<uint32_t> px;
  // Members are initialised in the order they are declared, so w and h must stay ahead of px,
  // whose size comes from them.
  Canvas(int width, int height, uint32_t fill) : w(width), h(height), px(size_t(w) * h, fill) {}
  // Clipped to the canvas, so callers may pass rectangles that stick out; an empty or reversed one
  // paints nothing.
  void Fill(int x0, int y0, int x1, int y1, uint32_t c) {
    for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(w, x1); ++x) px[size_t(y) * w + x] = c;
  }
  // The lines lie inside the rectangle, t pixels thick, so a frame of the whole canvas stays
  // visible.
  void Frame(int x0, int y0, int x1, int y1, int t, uint32_t c) {
    Fill(x0, y0, x1, y0 + t, c);
    Fill(x0, y1 - t, x1, y1, c);
    Fill(x0, y0, x0 + t, y1, c);
    Fill(x1 - t, y0, x1, y1, c);
  }
  // The view points into px and owns nothing: drawing on it changes the canvas, and it must not
  // outlive it.
  SurfacePixels View() {
    SurfacePixels v;
    v.pixels = reinterpret_cast<uint8_t*>(px.data());
    v.pitch = w * 4;
    v.width = w;
    v.height = h;
    v.format = PixelFormat::Xrgb8888;
    return v;
  }
};

std::unique_ptr<TextFont> Font(int height, int weight) {
  return TextFont::Create("verdana", height, weight);
}

// The caption at (x, y), or centred on the canvas's width when x < 0.
bool Caption(Canvas& c, const char* text, int x, int y, int height, int weight, uint32_t ink,
             bool shadow) {
  auto font = Font(height, weight);
  if (!font) return false;
  if (x < 0) x = (c.w - font->TextWidth(text)) / 2;
  // A negative y centres the caption between top and bottom, as a negative x does across.
  if (y < 0) y = (c.h - font->Height()) / 2;
  SurfacePixels v = c.View();
  // The shadow goes down first so that the ink covers it where they overlap.
  if (shadow) font->Draw(v, x + 2, y + 2, text, kShadow);
  font->Draw(v, x, y, text, ink);
  return true;
}

std::string Backdrop(const MenuBitmap& m) {
  Canvas c(m.width, m.height, kBackdropFill);
  // The headline band above the panels, which start at y 92.
  c.Fill(0, 0, c.w, 88, kBandFill);
  c.Fill(0, 88, c.w, 90, kFrameLine);
  // The panel the menu buttons stand in, and the bottom row.
  c.Fill(16, 152, 244, 350, kPanelFill);
  c.Frame(16, 152, 244, 350, 1, kFrameLine);
  c.Fill(0, 408, c.w, 410, kFrameLine);
  c.Fill(0, 410, c.w, c.h, kBandFill);
  return EncodeBmp24(c.w, c.h, c.px);
}

std::string Pointer(const MenuBitmap& m) {
  Canvas c(m.width, m.height, kMenuKeyColour);
  // An arrow with its tip at (0, 0): a black outline around a white body.
  auto inside = [](int x, int y) {
    // Row 7 of the head reaches x = 5 and row 13 reaches x = 9. Below it the tail is three pixels
    // wide and moves right one pixel every two rows: 3 to 5 in row 14, 6 to 8 in row 20.
    if (y < 14) return x <= y * 10 / 14;
    return x >= (y - 14) / 2 + 3 && x <= (y - 14) / 2 + 5;  // the tail
  };
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      if (!inside(x, y)) continue;
      // Column 0 is tested by itself because inside() also accepts x = -1 in the head, so the
      // neighbour test would miss the left outline.
      bool edge = x == 0 || !inside(x + 1, y) || !inside(x - 1, y) || y + 1 >= c.h ||
                  !inside(x, y + 1) || (y > 0 && !inside(x, y - 1));
      c.px[size_t(y) * c.w + x] = edge ? 0x000000 : m.ink;
    }
  // The top-left pixel is the key; the tip starts one row below it.
  c.px[0] = kMenuKeyColour;
  return EncodeBmp24(c.w, c.h, c.px);
}

std::string Button(const MenuBitmap& m) {
  const bool lit = m.role == MenuRole::ButtonHighlight;
  Canvas c(m.width, m.height, lit ? kButtonLit : kButtonFill);
  c.Frame(0, 0, c.w, c.h, lit ? 2 : 1, lit ? kLitEdge : kButtonEdge);
  // Narrow buttons centre their caption; from 120 pixels on it starts 12 pixels in.
  bool small = c.w < 120;
  if (!Caption(c, m.caption, small ? -1 : 12, -1, 16, 700, m.ink, false)) return {};
  return EncodeBmp24(c.w, c.h, c.px);
}

std::string Box(const MenuBitmap& m) {
  Canvas c(m.width, m.height, kPanelFill);
  c.Frame(0, 0, c.w, c.h, 2, 0xC8D2D7);
  if (!Caption(c, m.caption, -1, 18, 18, 700, m.ink, true)) return {};
  return EncodeBmp24(c.w, c.h, c.px);
}

std::string Headline(const MenuBitmap& m) {
  Canvas c(m.width, m.height, kMenuKeyColour);
  if (!Caption(c, m.caption, 0, 4, 34, 700, m.ink, true)) return {};
  return EncodeBmp24(c.w, c.h, c.px);
}

// A headline on the band's own colour, for pages that copy it unkeyed.
std::string Title(const MenuBitmap& m) {
  Canvas c(m.width, m.height, kBandFill);
  if (!Caption(c, m.caption, 0, 4, 34, 700, m.ink, true)) return {};
  return EncodeBmp24(c.w, c.h, c.px);
}

// A tab: the key outside its cut top corners, a frame on three sides; the
// lit one (name_1) with the highlight's edge.
std::string Tab(const MenuBitmap& m) {
  // The lit state comes from the path here, not from the role as in Button, so a tab's file name
  // has to keep its "_1.bmp" ending.
  const bool lit = std::string(m.path).find("_1.bmp") != std::string::npos;
  Canvas c(m.width, m.height, kMenuKeyColour);
  const uint32_t fill = lit ? kButtonLit : kButtonFill, edge = lit ? kLitEdge : kButtonEdge;
  for (int y = 0; y < c.h; ++y) {
    // Row 0 is cut by 6 pixels on each side and row 5 by 1, which makes slanted corners; from row
    // 6 on the sides are straight.
    const int cut = y < 6 ? 6 - y : 0;
    c.Fill(cut, y, c.w - cut, y + 1, fill);
    c.Fill(cut, y, cut + 1, y + 1, edge);
    c.Fill(c.w - cut - 1, y, c.w - cut, y + 1, edge);
    if (y == 0) c.Fill(cut, 0, c.w - cut, 1, edge);
  }
  if (!Caption(c, m.caption, -1, -1, 15, 700, m.ink, false)) return {};
  return EncodeBmp24(c.w, c.h, c.px);
}

std::string Notice(const MenuBitmap& m) {
  Canvas c(m.width, m.height, kBandFill);
  if (!Caption(c, m.caption, -1, -1, 13, 400, m.ink, false)) return {};
  return EncodeBmp24(c.w, c.h, c.px);
}

// Small captions for the choice boxes and labels.
bool SmallCaption(Canvas& c, const char* text, int x, int y, int w, int h, uint32_t ink) {
  // Boxes under 60 pixels wide get the smaller type. A text wider than its box is still centred
  // and hangs over on both sides.
  auto font = Font(w < 60 ? 11 : 15, 700);
  if (!font) return false;
  SurfacePixels v = c.View();
  font->Draw(v, x + (w - font->TextWidth(text)) / 2, y + (h - font->Height()) / 2, text, ink);
  return true;
}

std::string Panel(const MenuBitmap& m) {
  Canvas c(m.width, m.height, kPanelFill);
  c.Frame(0, 0, c.w, c.h, 1, kFrameLine);
  // The caption is a small drawing list. Items are split at '|'; each has a kind letter, one
  // skipped character, an optional text ended by '@', then x,y,w,h. "T Rotor@20,30|F 10,10,100,50"
  // writes "Rotor" at (20, 30) and frames (10, 10) to (110, 60). A text therefore cannot contain
  // '|' or '@'.
  std::string items = m.caption;
  size_t at = 0;
  while (at <= items.size()) {
    size_t end = items.find('|', at);
    if (end == std::string::npos) end = items.size();
    std::string item = items.substr(at, end - at);
    // After the last item, at becomes one more than the size, which ends the loop.
    at = end + 1;
    // Skips empty items, as from an empty caption, and keeps substr(2) from throwing on a single
    // character.
    if (item.size() < 2) continue;
    std::string body = item.substr(2);
    size_t sign = body.find('@');
    std::string text = sign == std::string::npos ? "" : body.substr(0, sign);
    // Numbers absent from the item keep these zeros; a 'T' item needs only x and y.
    int x = 0, y = 0, w = 0, h = 0;
    std::sscanf(sign == std::string::npos ? body.c_str() : body.c_str() + sign + 1, "%d,%d,%d,%d",
                &x, &y, &w, &h);
    if (item[0] == 'T' && !Caption(c, text.c_str(), x, y, 16, 700, m.ink, false)) return {};
    if (item[0] == 'F') c.Frame(x, y, x + w, y + h, 1, kFrameLine);
    if (item[0] == 'B') {
      c.Fill(x, y, x + w, y + h, kButtonFill);
      c.Frame(x, y, x + w, y + h, 1, kButtonEdge);
      if (!SmallCaption(c, text.c_str(), x, y, w, h, 0x90A0A8)) return {};
    }
  }
  return EncodeBmp24(c.w, c.h, c.px);
}

std::string Icon(const MenuBitmap& m) {
  Canvas c(m.width, m.height, kButtonLit);
  c.Frame(0, 0, c.w, c.h, 2, kLitEdge);
  if (!SmallCaption(c, m.caption, 0, 0, c.w, c.h, m.ink)) return {};
  return EncodeBmp24(c.w, c.h, c.px);
}

std::string Slot(const MenuBitmap& m) {
  Canvas c(m.width, m.height, m.ink);
  c.Frame(0, 0, c.w, c.h, 1, kLitEdge);
  return EncodeBmp24(c.w, c.h, c.px);
}

std::string CheckMark(const MenuBitmap& m) {
  Canvas c(m.width, m.height, kMenuKeyColour);
  // A tick: a short stroke down to the right, a long one up to the right.
  for (int t = 0; t < 3; ++t) {
    // The short stroke runs from (3, 12) to (9, 18), where the long one starts and climbs to (20,
    // 2). The long one rises one or two rows a column, and the three passes close the gaps.
    for (int i = 0; i < 7; ++i) c.Fill(3 + i, 12 + i + t, 4 + i, 13 + i + t, m.ink);
    for (int i = 0; i < 12; ++i) c.Fill(9 + i, 18 - i * 3 / 2 + t, 10 + i, 19 - i * 3 / 2 + t, m.ink);
  }
  return EncodeBmp24(c.w, c.h, c.px);
}

// A skull: round cranium, two dark eyes, a nose and a toothed jaw.
std::string Skull(const MenuBitmap& m) {
  Canvas c(m.width, m.height, kPanelFill);
  // The measures are fractions of the canvas, so the skull scales with it. Later shapes cover
  // earlier ones: eyes, nose and teeth must follow the cranium and jaw. At 40 x 40 the teeth lines
  // stand at x = 14, 17, 20, 23 and 26.
  const double cx = c.w / 2.0, cy = c.h * 0.42, r = c.w * 0.36;
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      if (dx * dx + dy * dy <= r * r) c.px[size_t(y) * c.w + x] = m.ink;
    }
  const int w = c.w, h = c.h;
  c.Fill(w * 3 / 10, int(cy + r * 0.6), w * 7 / 10, h * 17 / 20, m.ink);  // jaw
  c.Fill(w * 9 / 40, h * 7 / 20, w * 18 / 40, h * 21 / 40, kShadow);    // eyes
  c.Fill(w * 22 / 40, h * 7 / 20, w * 31 / 40, h * 21 / 40, kShadow);
  c.Fill(w * 19 / 40, h * 23 / 40, w * 21 / 40, h * 26 / 40, kShadow);  // nose
  for (int x = w * 3 / 10 + 2; x < w * 7 / 10; x += 3)                  // teeth
    c.Fill(x, h * 29 / 40, x + 1, h * 17 / 20, kShadow);
  return EncodeBmp24(c.w, c.h, c.px);
}

std::string Fill(const MenuBitmap& m) {
  Canvas c(m.width, m.height, m.ink);
  return EncodeBmp24(c.w, c.h, c.px);
}

// A glyph strip in the built-in order: row 0 carries a red marker after
// each glyph and the key elsewhere; the glyphs stand in rows 1 and below.
std::string FontStrip(const MenuBitmap& m) {
  // Row 0 belongs to the markers, so the glyphs get one row less than the bitmap.
  const int cell = m.height - 1;
  auto font = Font(cell, m.height > 16 ? 700 : 400);
  if (!font) return {};
  std::vector<int> widths;
  int total = 0;
  for (int i = 0; i < kGlyphOrderLength; ++i) {
    char s[2] = {kGlyphOrder[i], 0};
    // The minimum of 2 keeps a column range for a glyph that the font gives little or no width.
    widths.push_back(std::max(font->TextWidth(s), 2));
    total += widths.back() + 1;
  }
  // Index 0 is the key, 1 the marker and 2 the ink, in the order of the palette passed to
  // EncodeBmp8 below.
  std::vector<uint8_t> idx(size_t(total) * m.height, 0);
  std::vector<uint32_t> cellPx;
  int x = 0;
  for (int i = 0; i < kGlyphOrderLength; ++i) {
    const int w = widths[size_t(i)];
    // Each glyph is drawn on a canvas of its own, so one that overhangs its width cannot run into
    // its neighbour or the marker column.
    Canvas g(w, cell, 0);
    char s[2] = {kGlyphOrder[i], 0};
    SurfacePixels v = g.View();
    font->Draw(v, 0, 0, s, 0xFFFFFF);
    for (int y = 0; y < cell; ++y)
      for (int cx = 0; cx < w; ++cx)
        if (g.px[size_t(y) * w + cx]) idx[size_t(y + 1) * total + x + cx] = 2;
    x += w;
    // Glyphs of widths 8 and 5 put markers at x = 8 and x = 14 in a strip 15 wide. The widths must
    // be the ones summed into total.
    idx[size_t(x)] = 1;  // the marker after the glyph
    ++x;
  }
  return EncodeBmp8(total, m.height, idx, {kMenuKeyColour, 0xFF0000, m.ink});
}

// "FRONTEND\SharedFiles\mouse.bmp" -> "frontend/sharedfiles/mouse.bmp".
std::filesystem::path HostPath(const std::string& dir, const char* gamePath) {
  // Only the folders are lowered; the file name keeps its case, so "FRONTEND\Main.bmp" becomes
  // "frontend/Main.bmp". The cast to unsigned char is needed because tolower is undefined for
  // other negative values.
  std::string p = gamePath;
  size_t lastSlash = p.rfind('\\');
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] == '\\') p[i] = '/';
    else if (lastSlash != std::string::npos && i < lastSlash)
      p[i] = char(std::tolower(static_cast<unsigned char>(p[i])));
  }
  return std::filesystem::path(dir) / p;
}

}  // namespace

// The index is not checked: i must be a valid row of kMenuBitmaps.
std::string BuildMenuBitmap(int i) {
  const MenuBitmap& m = kMenuBitmaps[i];
  switch (m.role) {
    case MenuRole::Backdrop: return Backdrop(m);
    case MenuRole::Pointer: return Pointer(m);
    case MenuRole::Box: return Box(m);
    case MenuRole::ButtonNormal:
    case MenuRole::ButtonHighlight: return Button(m);
    case MenuRole::Headline: return Headline(m);
    case MenuRole::Notice: return Notice(m);
    case MenuRole::Font: return FontStrip(m);
    case MenuRole::Panel: return Panel(m);
    case MenuRole::Icon: return Icon(m);
    case MenuRole::Slot: return Slot(m);
    case MenuRole::CheckMark: return CheckMark(m);
    case MenuRole::Fill: return Fill(m);
    case MenuRole::Skull: return Skull(m);
    case MenuRole::Tab: return Tab(m);
    case MenuRole::Title: return Title(m);
  }
  // A new role without a case ends here, and GenerateDemoMenus would report it as a missing font.
  return {};
}

bool GenerateDemoMenus(const std::string& dir, std::string& error) {
  const int n = int(sizeof kMenuBitmaps / sizeof kMenuBitmaps[0]);
  for (int i = 0; i < n; ++i) {
    std::string bytes = BuildMenuBitmap(i);
    // The run stops at the first failure; bitmaps written before it stay on disk.
    if (bytes.empty()) {
      error = std::string("no font to draw ") + kMenuBitmaps[i].path;
      return false;
    }
    if (!WriteDemoFile(HostPath(dir, kMenuBitmaps[i].path), bytes, error)) return false;
  }
  return true;
}
