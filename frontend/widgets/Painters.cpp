/*
 * Puts an element's image on the target in one of two ways: the plain and keyed painters leave the
 * copying to the surface's Blit, while the blend painter locks both surfaces and mixes them pixel
 * by pixel. Text is drawn by moving the element itself from glyph to glyph and calling another
 * painter each time. An element without an image surface is skipped.
 */
#include "frontend/widgets/Painters.h"

#include <cstring>

#include "engine/window/Display.h"
#include "frontend/surface/Surface.h"
#include "frontend/widgets/Element.h"
#include "platform/Surface.h"

namespace {
// The part of the image painters copy: its source rectangle's corner with
// the image's width and height.
SurfaceRect CopiedPart(const Surface& image) {
  const SurfaceRect* s = image.GetSourceRect();
  int l = s ? s->left : 0, t = s ? s->top : 0;
  return SurfaceRect{l, t, l + image.GetWidth(), t + image.GetHeight()};
}

void CopyImage(DisplaySurface* target, Element& element, uint32_t flags) {
  Surface* image = element.GetImage();
  DisplaySurface* src = image ? image->GetDDSurface() : nullptr;
  if (!target || !src || image->GetWidth() <= 0 || image->GetHeight() <= 0) return;
  RestoreIfLost(target);
  SurfaceRect part = CopiedPart(*image);
  target->Blit(element.GetX() + gMenuOriginX, element.GetY() + gMenuOriginY, *src, &part, flags);
}

struct Masks {
  uint32_t r, g, b;
};
Masks MasksOf(PixelFormat f) {
  switch (f) {
    case PixelFormat::Rgb565: return {0xF800, 0x07E0, 0x001F};
    case PixelFormat::Rgb555: return {0x7C00, 0x03E0, 0x001F};
    default: return {0xFF0000, 0x00FF00, 0x0000FF};
  }
}

uint32_t ReadPixel(const uint8_t* p, int bytes) {
  if (bytes == 4) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

void WritePixel(uint8_t* p, int bytes, uint32_t v) {
  if (bytes == 4) {
    std::memcpy(p, &v, 4);
  } else {
    uint16_t s = uint16_t(v);
    std::memcpy(p, &s, 2);
  }
}

// Each product is cut back to its mask, so fractions are dropped before the sum: for 5-bit blue,
// 31 at 128 gives 15 and 20 at 127 gives 9, together 24. A sum above the target's mask is held at
// the mask, or it would spill out of the channel.
uint32_t BlendChannel(uint32_t s, uint32_t ms, uint32_t t, uint32_t mt, uint32_t a, uint32_t b) {
  uint64_t v = ((uint64_t(s & ms) * a / 255) & ms) + ((uint64_t(t & mt) * b / 255) & mt);
  return v > mt ? mt : uint32_t(v);
}
}  // namespace

void BlitPainter::Paint(Element& element) { CopyImage(target, element, 0); }

void KeyedBlitPainter::Paint(Element& element) {
  CopyImage(target, element, kBlitSourceColourKey);
}

BlendPainter::BlendPainter(DisplaySurface* t, uint32_t sourceFactor, uint32_t targetFactor)
    : Painter(t), a(sourceFactor > 255 ? 255 : sourceFactor),
      b(targetFactor > 255 ? 255 : targetFactor) {}

void BlendPainter::Paint(Element& element) {
  Surface* image = element.GetImage();
  DisplaySurface* src = image ? image->GetDDSurface() : nullptr;
  // Both surfaces are held locked at once below, so they must be two different ones.
  if (!target || !src || src == target) return;
  RestoreIfLost(target);
  SurfaceRect part = CopiedPart(*image);
  // 64-bit, so that a far-off position plus the menu origin cannot overflow before it is clipped.
  int64_t sx = part.left, sy = part.top;
  int64_t dx = int64_t(element.GetX()) + gMenuOriginX, dy = int64_t(element.GetY()) + gMenuOriginY;
  int64_t w = image->GetWidth(), h = image->GetHeight();
  // Clipped to both surfaces like the platform's blits, so an image partly
  // off the target never writes outside its memory.
  if (!ClipBlit(sx, sy, dx, dy, w, h, src->Width(), src->Height(), target->Width(),
                target->Height()))
    return;
  SurfacePixels s, t;
  if (src->Lock(&s) != kSurfaceOk) return;
  if (target->Lock(&t) != kSurfaceOk) {
    // The first lock is given back when the second fails, or the image would stay locked.
    src->Unlock();
    return;
  }
  const Masks ms = MasksOf(s.format), mt = MasksOf(t.format);
  const int sb = BytesPerPixel(s.format), tb = BytesPerPixel(t.format);
  for (int64_t y = 0; y < h; ++y) {
    const uint8_t* sp = s.pixels + (sy + y) * s.pitch + sx * sb;
    uint8_t* tp = t.pixels + (dy + y) * t.pitch + dx * tb;
    for (int64_t x = 0; x < w; ++x, sp += sb, tp += tb) {
      const uint32_t sv = ReadPixel(sp, sb), tv = ReadPixel(tp, tb);
      const uint32_t v = BlendChannel(sv, ms.r, tv, mt.r, a, b) |
                         BlendChannel(sv, ms.g, tv, mt.g, a, b) |
                         BlendChannel(sv, ms.b, tv, mt.b, a, b);
      WritePixel(tp, tb, v);
    }
  }
  target->Unlock();
  src->Unlock();
}

TextPainter::TextPainter(Painter* innerPainter)
    : Painter(innerPainter ? innerPainter->target : nullptr), inner(innerPainter) {}

void TextPainter::Paint(Element& element) {
  auto* text = dynamic_cast<TextSurface*>(element.GetImage());
  if (!text || !inner) return;
  const char* s = text->GetText();
  const int n = int(std::strlen(s));
  int offset = 0;
  // Text 100 wide with 5 characters and spacing 2 starts 110 left of the element when
  // right-aligned and 55 when centred.
  if (alignment == 1) offset = text->GetTextWidth() + spacing * n;
  if (alignment == 2) offset = (text->GetTextWidth() + spacing * n) / 2;
  const int x0 = element.GetX(), y0 = element.GetY();
  int dx = -offset, dy = 0;
  for (int i = 0; i < n; ++i) {
    if (s[i] == '|') {
      dy += text->GetSheet() ? text->GetSheet()->GetHeight() : 0;
      dx = -offset;
    } else {
      // The glyph is selected first because the inner painter and the GetWidth below both work on
      // the current glyph.
      text->SelectGlyph(i);
      element.SetX(x0 + dx);
      element.SetY(y0 + dy);
      inner->Paint(element);
      dx += text->GetWidth() + spacing;
    }
    // With a sheet 20 high, the 21st bar makes dy 420 and ends the text.
    if (dy > 400) break;
  }
  // The element was moved for each glyph; without this the next draw would start from the last
  // one's place.
  element.SetX(x0);
  element.SetY(y0);
}
