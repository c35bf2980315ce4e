/*
 * Creates the pictures, painters, fonts, behaviours and elements that the menu pages share, and
 * publishes them through FrontEndState. The global object owns them by unique_ptr, while the state
 * and the objects themselves link to each other by raw pointer. Create therefore works from the
 * bottom up: pictures and painters first, then the elements and fonts that use them, and the state
 * last.
 */
#include "frontend/screens/FrontEndObjects.h"

#include "engine/core/LoadSteps.h"
#include "frontend/FrontEndState.h"
#include "frontend/MousePointer.h"
#include "frontend/media/LoadingScreen.h"
#include "platform/Surface.h"

FrontEndObjects gFrontEndObjects;
BitmapSurface* gBackdropPicture = nullptr;

namespace {
constexpr uint32_t kMarkerRed = 0xFF;  // GDI colour of pure red
}

// The target's format is used only when there is no display but a target exists. With neither, the
// display constructor is called with a null display.
std::unique_ptr<BitmapSurface> LoadFrontEndBitmap(Display* display, DisplaySurface* target,
                                                  const char* path) {
  if (display || !target) return std::make_unique<BitmapSurface>(display, path);
  return std::make_unique<BitmapSurface>(target->Format(), path);
}

void FrontEndObjects::Create(FrontEndState& fe, Display* display, DisplaySurface* target,
                             Keyboard* keyboard, MousePointer* pointer) {
  backdropImage = LoadFrontEndBitmap(display, target, "FRONTEND\\sharedfiles\\background.bmp");
  LoadLoadingBarPictures(display, target);
  followMouse = std::make_unique<FollowMouse>(pointer);
  blitPainter = std::make_unique<BlitPainter>(target);
  keyedPainter = std::make_unique<KeyedBlitPainter>(target);
  blendPainterA = std::make_unique<BlendPainter>(target, 178, 76);
  blendPainterB = std::make_unique<BlendPainter>(target, 102, 153);
  emptySurface = std::make_unique<Surface>();
  cursorImage = LoadFrontEndBitmap(display, target, "FRONTEND\\SharedFiles\\mouse.bmp");
  // A plain Behaviour for elements and buttons that need one but should do nothing.
  idleBehaviour = std::make_unique<Behaviour>();
  backdropElement =
      std::make_unique<Element>(backdropImage.get(), blitPainter.get(), idleBehaviour.get());
  cursorElement =
      std::make_unique<Element>(cursorImage.get(), keyedPainter.get(), followMouse.get());
  // A 2 x 2 hot spot one pixel below the arrow's tip.
  cursorElement->SetRect(0, 1, 2, 3);
  bigBlueBitmap = LoadFrontEndBitmap(display, target, "FRONTEND\\fonts\\font_blue_big_int.bmp");
  bigOrangeBitmap =
      LoadFrontEndBitmap(display, target, "FRONTEND\\fonts\\font_orange_big_int.bmp");
  smallBitmap = LoadFrontEndBitmap(display, target, "FRONTEND\\fonts\\font_small_int.bmp");
  // Each font sheet is built from its bitmap with the marker colour, so the bitmap must be loaded
  // first and kept as long as the font.
  bigBlueFont = std::make_unique<FontSheet>(bigBlueBitmap.get(), kMarkerRed);
  bigOrangeFont = std::make_unique<FontSheet>(bigOrangeBitmap.get(), kMarkerRed);
  smallFont = std::make_unique<FontSheet>(smallBitmap.get(), kMarkerRed);
  textPainter = std::make_unique<TextPainter>(keyedPainter.get());
  quitOnEscape = std::make_unique<QuitOnEscape>(keyboard);
  font = std::make_unique<GdiFont>("verdana", 16, 700, Rgb(255, 255, 255), Rgb(55, 72, 80));
  rootPanel = std::make_unique<Container>();

  // From here on the state holds borrowed pointers only. Pages read them in their Build, so Create
  // has to run before any page is built.
  fe.display = display;
  fe.font = font.get();
  fe.blitPainter = blitPainter.get();
  fe.keyedPainter = keyedPainter.get();
  fe.textPainter = textPainter.get();
  fe.blendPainterA = blendPainterA.get();
  fe.blendPainterB = blendPainterB.get();
  fe.bigBlueFont = bigBlueFont.get();
  fe.bigOrangeFont = bigOrangeFont.get();
  fe.smallFont = smallFont.get();
  fe.quitOnEscape = quitOnEscape.get();
  fe.emptySurface = emptySurface.get();
  fe.idleBehaviour = idleBehaviour.get();
  fe.cursorImage = cursorImage.get();
  fe.backdropElement = backdropElement.get();
  fe.cursorElement = cursorElement.get();
  fe.pointer = pointer;
  fe.keyboard = keyboard;
  fe.rootPanel = rootPanel.get();
  fe.FillGlyphOrders();
  gBackdropPicture = backdropImage.get();
  gLoadStepCount = 0;
}
