#pragma once
#include <cstdint>

class DisplaySurface;
class Element;

// Painters copy an element's image to their target (the back buffer) at the
// element's position plus the menu origin. Every copy is clipped to the
// target and to the image.
class Painter {
 public:
  explicit Painter(DisplaySurface* target = nullptr) : target(target) {}
  virtual ~Painter() = default;
  virtual void Paint(Element& element) { (void)element; }
  DisplaySurface* target;
};

class BlitPainter : public Painter {
 public:
  using Painter::Painter;
  void Paint(Element& element) override;
};

// Skips the image's colour-key pixels.
class KeyedBlitPainter : public Painter {
 public:
  using Painter::Painter;
  void Paint(Element& element) override;
};

// Per channel: image x a / 255 plus target x b / 255, limited to the channel.
class BlendPainter : public Painter {
 public:
  // Factors of 256 and more are taken as 255.
  BlendPainter(DisplaySurface* target, uint32_t a, uint32_t b);
  void Paint(Element& element) override;
  uint32_t a, b;
};

// The element's text surface glyph by glyph through the inner painter.
class TextPainter : public Painter {
 public:
  explicit TextPainter(Painter* inner);
  void Paint(Element& element) override;
  Painter* inner;
  int spacing = 0;
  int alignment = 0;  // 0 left, 1 right, 2 centred
};
