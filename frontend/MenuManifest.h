#pragma once
#include <cstdint>

// Every front-end bitmap the menus load: file, size, position in the menu
// area, role and caption. The demo generator draws each from its row, and a
// test builds every screen against the generated installation with it.

enum class MenuRole : uint8_t {
  Backdrop,         // the 640 x 480 menu background
  Pointer,          // the menus' arrow (keyed)
  Box,              // a question box
  ButtonNormal,     // name_0.bmp
  ButtonHighlight,  // name_1.bmp
  Headline,         // a page's title picture (keyed)
  Notice,           // the start screen's notice line
  Font,             // a glyph strip: height only, the width follows the glyphs
};

struct MenuBitmap {
  const char* path;
  int width, height;
  int x, y;
  MenuRole role;
  const char* caption;
  uint32_t ink;  // 0x00RRGGBB of the caption or the glyphs
};

// The key colour of the keyed pictures: magenta, distinct at 565 and 555
// from every colour the pictures use.
constexpr uint32_t kMenuKeyColour = 0xFF00FF;

// Buttons of the stand-in pages: back on the left, on into the game on the
// right, both on the bottom row.
constexpr int kStandInBackX = 28, kStandInOnX = 412, kStandInButtonY = 420;

inline constexpr MenuBitmap kMenuBitmaps[] = {
    {"FRONTEND\\sharedfiles\\background.bmp", 640, 480, 0, 0, MenuRole::Backdrop, "", 0},
    {"FRONTEND\\SharedFiles\\mouse.bmp", 12, 19, 0, 0, MenuRole::Pointer, "", 0xFFFFFF},
    {"FRONTEND\\SharedFiles\\exitbox.bmp", 282, 110, 179, 173, MenuRole::Box, "Quit the game?",
     0xFFFFFF},
    {"FRONTEND\\sharedfiles\\boxyes_0.bmp", 84, 28, 223, 237, MenuRole::ButtonNormal, "Yes",
     0xE0E0E0},
    {"FRONTEND\\sharedfiles\\boxyes_1.bmp", 84, 28, 223, 237, MenuRole::ButtonHighlight, "Yes",
     0xFFD040},
    {"FRONTEND\\sharedfiles\\boxno_0.bmp", 84, 28, 333, 237, MenuRole::ButtonNormal, "No",
     0xE0E0E0},
    {"FRONTEND\\sharedfiles\\boxno_1.bmp", 84, 28, 333, 237, MenuRole::ButtonHighlight, "No",
     0xFFD040},
    {"FRONTEND\\startscreen\\SingleMission_0.bmp", 200, 30, 28, 164, MenuRole::ButtonNormal,
     "Single mission", 0xE0E0E0},
    {"FRONTEND\\startscreen\\SingleMission_1.bmp", 200, 30, 28, 164, MenuRole::ButtonHighlight,
     "Single mission", 0xFFD040},
    {"FRONTEND\\startscreen\\campaign_0.bmp", 200, 30, 28, 200, MenuRole::ButtonNormal,
     "Campaign", 0xE0E0E0},
    {"FRONTEND\\startscreen\\campaign_1.bmp", 200, 30, 28, 200, MenuRole::ButtonHighlight,
     "Campaign", 0xFFD040},
    {"FRONTEND\\startscreen\\options_0.bmp", 200, 30, 28, 236, MenuRole::ButtonNormal, "Options",
     0xE0E0E0},
    {"FRONTEND\\startscreen\\options_1.bmp", 200, 30, 28, 236, MenuRole::ButtonHighlight,
     "Options", 0xFFD040},
    {"FRONTEND\\startscreen\\HelicopterInfo_0.bmp", 200, 30, 28, 272, MenuRole::ButtonNormal,
     "Helicopter info", 0xE0E0E0},
    {"FRONTEND\\startscreen\\HelicopterInfo_1.bmp", 200, 30, 28, 272, MenuRole::ButtonHighlight,
     "Helicopter info", 0xFFD040},
    {"FRONTEND\\startscreen\\quit_0.bmp", 200, 30, 28, 308, MenuRole::ButtonNormal, "Quit",
     0xE0E0E0},
    {"FRONTEND\\startscreen\\quit_1.bmp", 200, 30, 28, 308, MenuRole::ButtonHighlight, "Quit",
     0xFFD040},
    {"FRONTEND\\startscreen\\headline.bmp", 400, 48, 28, 36, MenuRole::Headline, "Main menu",
     0xFFFFFF},
    {"FRONTEND\\startscreen\\notice.bmp", 310, 24, 165, 445, MenuRole::Notice,
     "Demo installation: generated pictures", 0xB0C0C8},
    {"FRONTEND\\fonts\\font_small_int.bmp", 0, 13, 0, 0, MenuRole::Font, "", 0xF0F0F0},
    {"FRONTEND\\fonts\\font_blue_big_int.bmp", 0, 22, 0, 0, MenuRole::Font, "", 0x60A8FF},
    {"FRONTEND\\fonts\\font_orange_big_int.bmp", 0, 22, 0, 0, MenuRole::Font, "", 0xFF9830},
    // Stand-in pages until their screens arrive.
    {"FRONTEND\\standins\\missions_headline.bmp", 400, 48, 28, 36, MenuRole::Headline,
     "Single mission", 0xFFFFFF},
    {"FRONTEND\\standins\\campaign_headline.bmp", 400, 48, 28, 36, MenuRole::Headline, "Campaign",
     0xFFFFFF},
    {"FRONTEND\\standins\\setup_headline.bmp", 400, 48, 28, 36, MenuRole::Headline, "Options",
     0xFFFFFF},
    {"FRONTEND\\standins\\heliinfo_headline.bmp", 400, 48, 28, 36, MenuRole::Headline,
     "Helicopter info", 0xFFFFFF},
    {"FRONTEND\\standins\\briefing_headline.bmp", 400, 48, 28, 36, MenuRole::Headline,
     "Briefing", 0xFFFFFF},
    {"FRONTEND\\standins\\debriefing_headline.bmp", 400, 48, 28, 36, MenuRole::Headline,
     "Debriefing", 0xFFFFFF},
    {"FRONTEND\\standins\\back_0.bmp", 200, 30, kStandInBackX, kStandInButtonY,
     MenuRole::ButtonNormal, "Back", 0xE0E0E0},
    {"FRONTEND\\standins\\back_1.bmp", 200, 30, kStandInBackX, kStandInButtonY,
     MenuRole::ButtonHighlight, "Back", 0xFFD040},
    {"FRONTEND\\standins\\fly_0.bmp", 200, 30, kStandInOnX, kStandInButtonY,
     MenuRole::ButtonNormal, "Fly", 0xE0E0E0},
    {"FRONTEND\\standins\\fly_1.bmp", 200, 30, kStandInOnX, kStandInButtonY,
     MenuRole::ButtonHighlight, "Fly", 0xFFD040},
    {"FRONTEND\\standins\\takeoff_0.bmp", 200, 30, kStandInOnX, kStandInButtonY,
     MenuRole::ButtonNormal, "Take off", 0xE0E0E0},
    {"FRONTEND\\standins\\takeoff_1.bmp", 200, 30, kStandInOnX, kStandInButtonY,
     MenuRole::ButtonHighlight, "Take off", 0xFFD040},
    {"FRONTEND\\standins\\leave_0.bmp", 200, 30, kStandInBackX, kStandInButtonY,
     MenuRole::ButtonNormal, "Leave the mission", 0xE0E0E0},
    {"FRONTEND\\standins\\leave_1.bmp", 200, 30, kStandInBackX, kStandInButtonY,
     MenuRole::ButtonHighlight, "Leave the mission", 0xFFD040},
    {"FRONTEND\\standins\\menu_0.bmp", 200, 30, kStandInBackX, kStandInButtonY,
     MenuRole::ButtonNormal, "Back to the menu", 0xE0E0E0},
    {"FRONTEND\\standins\\menu_1.bmp", 200, 30, kStandInBackX, kStandInButtonY,
     MenuRole::ButtonHighlight, "Back to the menu", 0xFFD040},
    {"FRONTEND\\standins\\again_0.bmp", 200, 30, kStandInOnX, kStandInButtonY,
     MenuRole::ButtonNormal, "Fly it again", 0xE0E0E0},
    {"FRONTEND\\standins\\again_1.bmp", 200, 30, kStandInOnX, kStandInButtonY,
     MenuRole::ButtonHighlight, "Fly it again", 0xFFD040},
};
