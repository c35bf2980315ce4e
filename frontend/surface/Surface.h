#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/PixelFormat.h"
#include "platform/Surface.h"

class Display;
class TextFont;

// A picture of the menus: pixels in the display's format, the part painters
// copy (source rectangle, null = the whole picture from (0, 0)) and the size
// they copy. Font sheets and text surfaces share the pixels of the bitmap
// below them.
class Surface {
 public:
  Surface() = default;
  // A black picture of that size whose colour key is black.
  Surface(Display* display, int width, int height);
  virtual ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  DisplaySurface* GetDDSurface() const { return surface_.get(); }
  // The pixels for a sharer (a font sheet, a text surface).
  std::shared_ptr<DisplaySurface> SharedSurface() const { return surface_; }
  void Clear(Display* display);
  // colour: a GDI colour, 0x00BBGGRR.
  void SetColorKey(uint32_t colour);
  void SetClipRect(int left, int top, int right, int bottom);
  void SetWholeClipRect() { SetClipRect(0, 0, width_, height_); }
  const SurfaceRect& GetClipRect() const { return clip_; }
  void SetSourceRect(const SurfaceRect* rect) { source_ = rect; }
  const SurfaceRect* GetSourceRect() const { return source_; }
  void SetWidth(int width) { width_ = width; }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }

 protected:
  std::shared_ptr<DisplaySurface> surface_;
  SurfaceRect clip_{};
  const SurfaceRect* source_ = nullptr;
  int width_ = 0, height_ = 0;
};

// A .bmp file converted to the display's format at load; the pixel at (0, 0)
// is its colour key. A file that is missing or cannot be read gives the
// "File NOT found!!" box and one log line, and leaves an empty picture that
// painters skip.
class BitmapSurface : public Surface {
 public:
  BitmapSurface(Display* display, const char* path);
  // Tests and tools: the format given instead of the display's.
  BitmapSurface(PixelFormat format, const char* path);
  const std::string& Path() const { return path_; }

 private:
  void Load(PixelFormat format, Display* display);
  std::string path_;
};

constexpr int kMaxGlyphs = 256;

// A strip of glyphs side by side, cut apart by marker pixels in row 0.
class FontSheet : public Surface {
 public:
  // marker: a GDI colour (0xFF is pure red).
  FontSheet(BitmapSurface* bitmap, uint32_t marker);
  int GetGlyphCount() const { return glyphCount_; }
  // Rectangle i; null outside 0 .. count - 1.
  const SurfaceRect* GetGlyphRect(int i) const;
  BitmapSurface* GetBitmap() const { return bitmap_; }

 private:
  BitmapSurface* bitmap_;
  SurfaceRect glyphs_[kMaxGlyphs] = {};
  int glyphCount_ = 0;
};

// A text drawn glyph by glyph from a font sheet; "|" breaks the line.
class TextSurface : public Surface {
 public:
  TextSurface(FontSheet* sheet, const char* glyphOrder);
  // Stores the pointer only; the width keeps its old value.
  virtual void SetTextPointer(const char* text);
  // Stores the pointer and measures the text.
  virtual void SetText(const char* text);
  // Copies source into destination (capacity bytes, terminator included)
  // with "|" breaks so that no line is wider than maxWidth pixels: after the
  // last blank before the overflow, or inside a word that alone is too wide
  // where it overflows. What does not fit the destination is cut. Returns
  // the length written.
  virtual int WrapText(const char* source, char* destination, int capacity, int maxWidth);

  const char* GetText() const { return text_; }
  int GetTextWidth() const { return textWidth_; }
  // Points the source rectangle and the size at the glyph of character i.
  void SelectGlyph(int i);
  int GlyphOf(unsigned char c) const { return glyphOf_[c]; }
  int CharWidth(unsigned char c) const;
  FontSheet* GetSheet() const { return sheet_; }

 private:
  void SelectGlyphIndex(int glyph);
  const char* text_ = "";
  FontSheet* sheet_;
  uint32_t glyphOf_[256] = {};
  int textWidth_ = 0;
};

// "|" characters in the text: it has that many lines plus one.
int CountTextLines(const char* text);
// The start of line n (0-based); the text itself when it has no such line.
const char* GetTextLine(const char* text, int n);

// A system font with its text and background colours (GDI colours).
class GdiFont {
 public:
  GdiFont(const char* face, int height, int weight, uint32_t textColour, uint32_t backColour);
  ~GdiFont();
  TextFont* Font() const { return font_.get(); }
  uint32_t textColour, backColour;
  const char* face;
  int height, weight;

 private:
  std::unique_ptr<TextFont> font_;
};

// A GDI colour from red, green and blue, and back to 0x00RRGGBB.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }
constexpr uint32_t ColorRefToRgb(uint32_t c) {
  return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

// A whole data file through the file layer (pack or disk), up to 64 MB;
// false when it cannot be opened or read.
bool ReadWholeDataFile(const char* path, std::vector<uint8_t>& out);
