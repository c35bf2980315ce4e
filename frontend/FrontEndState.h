#pragma once
#include <cstdint>

#include "engine/game/ConfigBlock.h"
#include "engine/game/MissionRequest.h"
#include "engine/game/MissionResult.h"
#include "frontend/campaign/Pilot.h"
#include "frontend/surface/GlyphOrder.h"
#include "mission/Mission.h"

class Display;
class Keyboard;
class AppWindow;
class Container;
class GdiFont;
class BlitPainter;
class KeyedBlitPainter;
class TextPainter;
class BlendPainter;
class FontSheet;
class QuitOnEscape;
class Surface;
class Behaviour;
class BitmapSurface;
class Element;
class MousePointer;
class Screen;


// The game context shared by the skeleton, the front end and the mission
// set-up. Members the later subsystems fill are added as they arrive.
struct FrontEndState {
  FrontEndState();

  void* window = nullptr;
  void* instance = nullptr;
  Display* display = nullptr;
  void* directInput = nullptr;
  Keyboard* keyboard = nullptr;
  GdiFont* font = nullptr;
  BlitPainter* blitPainter = nullptr;
  KeyedBlitPainter* keyedPainter = nullptr;
  TextPainter* textPainter = nullptr;
  BlendPainter* blendPainterA = nullptr;  // weights 178, 76
  BlendPainter* blendPainterB = nullptr;  // weights 102, 153
  FontSheet* bigBlueFont = nullptr;
  FontSheet* bigOrangeFont = nullptr;
  FontSheet* smallFont = nullptr;
  char smallGlyphOrder[256] = {};
  char bigBlueGlyphOrder[256] = {};
  char bigOrangeGlyphOrder[256] = {};
  QuitOnEscape* quitOnEscape = nullptr;
  Surface* emptySurface = nullptr;
  Behaviour* idleBehaviour = nullptr;
  BitmapSurface* cursorImage = nullptr;
  Element* backdropElement = nullptr;
  Element* cursorElement = nullptr;
  MousePointer* pointer = nullptr;
  AppWindow* appWindow = nullptr;
  Container* rootPanel = nullptr;
  MissionResult missionResult;
  double time = 0.0;
  int32_t quitRequested = 0;
  int32_t requestedState = 0;
  MissionRequest missionRequest;
  MissionRequest activeRequest;
  MissionDefinition* mission = nullptr;
  ConfigBlock config;
  Pilot pilot;
  // The last scan of the save slots.
  char slotNames[Pilot::kSlots][30] = {};
  uint8_t slotUsed[Pilot::kSlots] = {};
  uint8_t slotDead[Pilot::kSlots] = {};
  int32_t campaignRunning = 0;
  // The campaign page: the selected slot and the overwrite question; the
  // new-pilot page's name editing (0 off, 1 editing, 2 requested).
  int32_t currentSlot = 0;
  int32_t overwriteBoxShown = 0;
  int32_t nameEditState = 0;
  int32_t screenEntered = 0;
  int32_t missionEnded = 0;
  int32_t trainingMission = 0;
  int32_t frontEndFlags[9] = {};
  int32_t missionPaused = 0;
  int32_t inFlight = 0;
  // The wind the mission start drew, for the briefing: knots, knots, degrees.
  double windSpeed = 0.0;
  double windGust = 0.0;
  double windDirection = 0.0;
  // An arrow or the track moved the mission list this frame.
  int32_t listScrolled = 0;
  Screen* missionListScreen = nullptr;
  Screen* runningCampaignScreen = nullptr;
  Screen* campaignScreen = nullptr;
  // The menu tree: the start screen, the panel of the last menu page
  // entered that the mission screens return to, and the exit box's flag.
  Screen* startScreen = nullptr;
  Container* currentMenuPanel = nullptr;
  int32_t exitBoxShown = 0;
  // The setup pages: their pointers, set by their Builds, and the knobs'
  // drag flags (graphics sliders 0 to 4, sound sliders 0 to 2).
  Screen* graphicsPage = nullptr;
  Screen* controlPage = nullptr;
  int32_t sliderDragging[5] = {};
  Container* switchFrom = nullptr;
  Container* switchTo = nullptr;

  // Fills the three glyph-order strings with the built-in order.
  void FillGlyphOrders();
  // Reads the settings (defaults when missing or damaged) and copies the
  // last request into missionRequest.
  void LoadConfig(const char* path);
  // Reads every save slot for the campaign page and the high scores; the
  // current pilot is not touched.
  void ScanSaveSlots();
  // Copies missionRequest into the settings and writes them.
  void SaveConfig(const char* path);
};

extern FrontEndState gFrontEndState;
