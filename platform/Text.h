#pragma once
#include <cstdint>
#include <memory>

#include "platform/Surface.h"

// Text where the game draws with system fonts: FreeType faces from the
// system's font files ("Arial" is Liberation Sans, "verdana" DejaVu Sans),
// drawn without smoothing. Strings are code page 1252; they are turned into
// characters only here. A font is safe to use from any thread.
class TextFont {
 public:
  // height: the cell height in pixels (ascent plus descent); weight: 400
  // normal, 600 and above bold. Face names are compared without case; an
  // unknown face takes DejaVu Sans. Null when no font file can be loaded.
  static std::unique_ptr<TextFont> Create(const char* face, int height, int weight);
  ~TextFont();
  TextFont(const TextFont&) = delete;
  TextFont& operator=(const TextFont&) = delete;

  int Height() const;  // the cell height
  int Ascent() const;  // from the top of the cell to the baseline
  int TextWidth(const char* cp1252) const;

  // Draws the text with the top-left of its cell at (x, y), clipped to the
  // target. With a background (0xRRGGBB) the cell behind the text is filled
  // first (opaque); without one only the glyphs are drawn (transparent).
  int Draw(const SurfacePixels& target, int x, int y, const char* cp1252, uint32_t rgb,
           const uint32_t* background = nullptr) const;
  // The same on a surface it locks; kSurfaceLost when the surface is lost.
  int Draw(DisplaySurface& target, int x, int y, const char* cp1252, uint32_t rgb,
           const uint32_t* background = nullptr) const;

  struct Impl;

 private:
  explicit TextFont(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};
