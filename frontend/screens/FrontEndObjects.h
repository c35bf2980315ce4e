#pragma once
#include <memory>

#include "frontend/surface/Surface.h"
#include "frontend/widgets/Behaviours.h"
#include "frontend/widgets/Element.h"
#include "frontend/widgets/Painters.h"

struct FrontEndState;
class Display;
class DisplaySurface;
class Keyboard;
class MousePointer;

// The objects every menu page shares, made once at start-up: painters on
// the back buffer, the three font sheets, the system font, the no-op and
// follow-mouse behaviours, the empty surface, the backdrop and pointer
// elements and the root panel. They live until the program ends.
class FrontEndObjects {
 public:
  // Fills the members of the front-end state. Without a display (tests) the
  // pictures are made in the target's format.
  void Create(FrontEndState& fe, Display* display, DisplaySurface* target, Keyboard* keyboard,
              MousePointer* pointer);

  std::unique_ptr<GdiFont> font;
  std::unique_ptr<BlitPainter> blitPainter;
  std::unique_ptr<KeyedBlitPainter> keyedPainter;
  std::unique_ptr<TextPainter> textPainter;
  std::unique_ptr<BlendPainter> blendPainterA, blendPainterB;
  std::unique_ptr<BitmapSurface> bigBlueBitmap, bigOrangeBitmap, smallBitmap;
  std::unique_ptr<FontSheet> bigBlueFont, bigOrangeFont, smallFont;
  std::unique_ptr<QuitOnEscape> quitOnEscape;
  std::unique_ptr<Surface> emptySurface;
  std::unique_ptr<Behaviour> idleBehaviour;
  std::unique_ptr<FollowMouse> followMouse;
  std::unique_ptr<BitmapSurface> cursorImage, backdropImage;
  std::unique_ptr<Element> backdropElement, cursorElement;
  std::unique_ptr<Container> rootPanel;
};

// A front-end picture in the display's format, or the target's without one.
std::unique_ptr<BitmapSurface> LoadFrontEndBitmap(Display* display, DisplaySurface* target,
                                                  const char* path);

extern FrontEndObjects gFrontEndObjects;
// The menu background the loading screen shows (step 9 loads it first).
extern BitmapSurface* gBackdropPicture;
