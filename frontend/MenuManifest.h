/*
 * Ties each menu picture's file name to its size, place, look and caption in one constant table,
 * so that drawing the files and checking the screens rest on the same numbers. A row's role
 * decides how its other fields are read: a font row has no width, a panel row's caption is a small
 * layout list, and a button row has a partner for its highlighted state. Row positions are
 * absolute in the 640 x 480 area, while positions inside a panel's caption count from that panel's
 * corner, so moving a panel means moving the separate pictures on it as well.
 */
#pragma once
#include <cstdint>

// Every front-end bitmap the menus load: file, size, position in the menu
// area, role and caption. The demo generator draws each from its row, and a
// test builds every screen against the generated installation with it.

enum class MenuRole : uint8_t {
  // The single row with this role starts at (0, 0) and has an empty caption and ink 0. The pages'
  // own background.bmp files are panels, not backdrops, despite their name. As the first
  // enumerator it has the value 0, so a zeroed role reads as Backdrop.
  Backdrop,         // the 640 x 480 menu background
  // The row's place is (0, 0) because the arrow follows the mouse. MousePointer stops at x 626 and
  // y 455, so the 12 x 19 picture drawn from there ends at 638 and 474, still inside the area. An
  // arrow wider than 14 or higher than 25 would cross the edge.
  Pointer,          // the menus' arrow (keyed)
  // The box is centred: (640 - 282) / 2 = 179. Its Yes and No buttons are separate rows with
  // absolute positions, Yes starting 44 pixels in from the left edge and No ending at 417, 44
  // short of the right edge at 461. Moving the box therefore means moving four button rows too.
  Box,              // a question box
  // Each row of this role is followed by its ButtonHighlight partner with the same size, place and
  // caption; only the file suffix and the ink differ. Keep the two equal, or the button would seem
  // to jump and could leave an edge of the other picture visible when the state changes.
  ButtonNormal,     // name_0.bmp
  // Buttons that replace each other also share a place: Reject and Abort both lie at (28, 420),
  // Take off and Resume both at (214, 420). Just one of each two can be shown at a time, so the
  // briefing page has to choose between them.
  ButtonHighlight,  // name_1.bmp
  // These lie at (28, 36) and are 48 high, so they end at y 84, above the page panels, the highest
  // of which starts at 92. Pixels of the key colour are left out when drawn and the backdrop shows
  // through, so the caption's ink must differ from kMenuKeyColour.
  Headline,         // a page's title picture (keyed)
  // Centred like the question box, (640 - 310) / 2 = 165, and reaching from y 445 to 469. That
  // overlaps the band of the bottom-row buttons, which end at 450 on other pages; the start screen
  // has no button there, its lowest one ending at 338.
  Notice,           // the start screen's notice line
  // A width of 0 here means not fixed, so code that allocates or compares by width must treat this
  // role apart. The place is (0, 0) because a strip is never laid out as a whole. FrontEndState
  // fills all three glyph orders from one string, so the three strips need their glyphs in the
  // same sequence.
  Font,             // a glyph strip: height only, the width follows the glyphs
  // Coordinates in the caption count from the panel's top-left corner. The box
  // "B:Clr@186,36,34,34" in the panel at (28, 92) lands on (214, 128), exactly where
  // weatherpos1_1.bmp lies, so the lit picture covers the dim box. Change both together. An empty
  // caption is allowed, as for the loading bar's trough, and a panel may be small:
  // StartPositionPos3_gone.bmp is a 34 x 34 one that takes the place of the lit Site choice.
  Panel,            // a page's framed area; caption: "|"-separated items, "T:text@x,y"
                    // a label, "F:x,y,w,h" a frame, "B:text@x,y,w,h" a dim choice box
  Icon,             // a lit choice or picture with its name centred
  // The nine list bars are 28 high and start 32 apart: slot9 is at 129 + 8 * 32 = 385 and ends at
  // 413, inside the list frame that ends at 92 + 35 + 290 = 417. A tenth bar would not fit. The
  // filled loading bar uses this role too, with the size and place of its trough.
  Slot,             // a list row's highlight bar
  // Both colours have the same place, 4 pixels to the right of the first list bar, which ends at x
  // 395, and inside the frame's right edge at 427. The y given is that of the first bar, 129;
  // beside the third bar the tick belongs at 129 + 2 * 32 = 193.
  CheckMark,        // a keyed tick
  // The one such picture is 32 wide at x 29, so it leaves a pixel free on either side of the 34
  // pixel track frame that starts at x 28. That frame runs from y 147 to 401, between the up arrow
  // ending at 146 and the down arrow starting at 402. With no caption to draw, its colour is the
  // ink.
  Fill,             // one colour throughout
  // Tabs come in _0 and _1 pairs as buttons do, with the same two inks, but need the key colour
  // for their corners. They end at y 125, just above the graphics and sound panels at 128. The
  // control panel starts at y 96 and so lies behind them; its Invert label, at x 28 + 499 = 527,
  // stays clear of the last tab, which ends at 377.
  Tab,              // a page tab with keyed corners
  // Same size and place as a Headline, but used where the page copies every pixel. A magenta
  // ground would then be seen on screen, so the picture has to bring the band's colour itself.
  // Giving a row the wrong one of these two roles shows up only in the drawn page.
  Title,            // a headline on the band's colour, for pages that blit it
};

// A plain aggregate, filled by position in the table. The four integers stand side by side, so
// swapping a size with a place still compiles. Fields left off the end become zero, which means a
// null caption and black ink. The strings are literals, so a row can be copied freely and owns
// nothing.
struct MenuBitmap {
  // Each double backslash is one character. The folder is spelt both sharedfiles and SharedFiles;
  // Windows takes them as one, but an exact string comparison or a case-sensitive file system does
  // not, so look-ups must ignore case. Use the path to identify a row, since places and captions
  // repeat.
  const char* path;
  // In pixels. The wide page panels keep equal margins: 28 + 584 = 612, which leaves 28 on the
  // right. Most stop above the buttons at y 420, such as 92 + 324 = 416, but the debriefing's
  // reaches 92 + 360 = 452, so its buttons lie on the panel and must be drawn after it.
  int width, height;
  // The top-left corner. Rows with the same place are alternatives, such as the six briefing
  // weather pictures at (214, 92). For a picture that moves it is only one of its places: the
  // slider knob at x 233 is 14 wide, so its middle is at 240, beside the track's first stop at 28
  // + 211 = 239.
  int x, y;
  // Set explicitly because the file name does not settle it: headline.bmp occurs as Headline and
  // as Title, and background.bmp as Backdrop and as Panel.
  MenuRole role;
  // Empty rather than null in every row, so a reader may look at the first character without a
  // null test. For a Panel it is the layout list, otherwise plain text. The option page has a "?"
  // choice for weather and time of day but the briefing has no such picture, so one of the named
  // values must be settled by then.
  const char* caption;
  // The top byte stays 0; there is no alpha. Rows without a caption use it as well, for example
  // 0x465A64 for the list bars. On a keyed picture it must not equal kMenuKeyColour, or what is
  // drawn in it would vanish.
  uint32_t ink;  // 0x00RRGGBB of the caption or the glyphs
};

// The key colour of the keyed pictures: magenta, distinct at 565 and 555
// from every colour the pictures use.
constexpr uint32_t kMenuKeyColour = 0xFF00FF;

// Buttons of the stand-in pages: back on the left, on into the game on the
// right, both on the bottom row.
constexpr int kStandInBackX = 28, kStandInOnX = 412, kStandInButtonY = 420;

// Being inline, the table is one object shared by every source file that includes it, and its
// length follows from the rows, so walk it with a range loop instead of a written count. Rows are
// grouped by page. A new button needs two rows, and a new lit choice needs its icon row plus a
// matching box in the panel's caption. On the control page the rows are 36 apart, so pitch, roll,
// collective and tail rotor stand at y 128, 164, 200 and 236, and the panel's boxes follow the
// same step.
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
    {"FRONTEND\\standins\\campaign_headline.bmp", 400, 48, 28, 36, MenuRole::Headline, "Campaign",
     0xFFFFFF},
    {"FRONTEND\\standins\\setup_headline.bmp", 400, 48, 28, 36, MenuRole::Headline, "Options",
     0xFFFFFF},
    {"FRONTEND\\standins\\heliinfo_headline.bmp", 400, 48, 28, 36, MenuRole::Headline,
     "Helicopter info", 0xFFFFFF},
    {"FRONTEND\\standins\\back_0.bmp", 200, 30, kStandInBackX, kStandInButtonY,
     MenuRole::ButtonNormal, "Back", 0xE0E0E0},
    {"FRONTEND\\standins\\back_1.bmp", 200, 30, kStandInBackX, kStandInButtonY,
     MenuRole::ButtonHighlight, "Back", 0xFFD040},
    // The single-mission pages, the briefing and the debriefing.
    {"FRONTEND\\SingleMissionSettings1\\background.bmp", 584, 324, 28, 92, MenuRole::Panel, "F:35,35,364,290|F:0,55,34,254|T:Missions@40,8", 0xB0C0C8},
    {"FRONTEND\\SingleMissionSettings1\\headline.bmp", 400, 48, 28, 36, MenuRole::Headline, "Single mission", 0xFFFFFF},
    {"FRONTEND\\SingleMissionSettings1\\cancel_0.bmp", 180, 30, 28, 420, MenuRole::ButtonNormal, "Cancel", 0xE0E0E0},
    {"FRONTEND\\SingleMissionSettings1\\cancel_1.bmp", 180, 30, 28, 420, MenuRole::ButtonHighlight, "Cancel", 0xFFD040},
    {"FRONTEND\\SingleMissionSettings1\\next_0.bmp", 180, 30, 214, 420, MenuRole::ButtonNormal, "Next", 0xE0E0E0},
    {"FRONTEND\\SingleMissionSettings1\\next_1.bmp", 180, 30, 214, 420, MenuRole::ButtonHighlight, "Next", 0xFFD040},
    {"FRONTEND\\SingleMissionSettings1\\arrowup_0.bmp", 33, 18, 28, 128, MenuRole::ButtonNormal, "^", 0xE0E0E0},
    {"FRONTEND\\SingleMissionSettings1\\arrowup_1.bmp", 33, 18, 28, 128, MenuRole::ButtonHighlight, "^", 0xFFD040},
    {"FRONTEND\\SingleMissionSettings1\\arrowdown_0.bmp", 33, 18, 28, 402, MenuRole::ButtonNormal, "v", 0xE0E0E0},
    {"FRONTEND\\SingleMissionSettings1\\arrowdown_1.bmp", 33, 18, 28, 402, MenuRole::ButtonHighlight, "v", 0xFFD040},
    {"FRONTEND\\SingleMissionSettings1\\slot1.bmp", 330, 28, 65, 129, MenuRole::Slot, "", 0x465A64},
    {"FRONTEND\\SingleMissionSettings1\\slot2.bmp", 330, 28, 65, 161, MenuRole::Slot, "", 0x465A64},
    {"FRONTEND\\SingleMissionSettings1\\slot3.bmp", 330, 28, 65, 193, MenuRole::Slot, "", 0x465A64},
    {"FRONTEND\\SingleMissionSettings1\\slot4.bmp", 330, 28, 65, 225, MenuRole::Slot, "", 0x465A64},
    {"FRONTEND\\SingleMissionSettings1\\slot5.bmp", 330, 28, 65, 257, MenuRole::Slot, "", 0x465A64},
    {"FRONTEND\\SingleMissionSettings1\\slot6.bmp", 330, 28, 65, 289, MenuRole::Slot, "", 0x465A64},
    {"FRONTEND\\SingleMissionSettings1\\slot7.bmp", 330, 28, 65, 321, MenuRole::Slot, "", 0x465A64},
    {"FRONTEND\\SingleMissionSettings1\\slot8.bmp", 330, 28, 65, 353, MenuRole::Slot, "", 0x465A64},
    {"FRONTEND\\SingleMissionSettings1\\slot9.bmp", 330, 28, 65, 385, MenuRole::Slot, "", 0x465A64},
    {"FRONTEND\\SingleMissionSettings1\\CheckMarkBlue.bmp", 24, 24, 399, 129, MenuRole::CheckMark, "", 0x60A8FF},
    {"FRONTEND\\SingleMissionSettings1\\CheckMarkYel.bmp", 24, 24, 399, 129, MenuRole::CheckMark, "", 0xFFD040},
    {"FRONTEND\\SharedFiles\\white.bmp", 32, 40, 29, 147, MenuRole::Fill, "", 0xFFFFFF},
    {"FRONTEND\\SingleMissionSettings2\\background.bmp", 584, 324, 28, 92, MenuRole::Panel, "T:Physics@8,8|T:Weather@8,44|T:Time of day@8,80|T:Start position@8,116|T:Crashes@8,152|T:Time limit@8,188|B:Clr@186,36,34,34|B:Cld@222,36,34,34|B:Ovc@258,36,34,34|B:Rain@294,36,34,34|B:Fog@330,36,34,34|B:Strm@366,36,34,34|B:?@402,36,34,34|B:Morn@186,72,34,34|B:Day@222,72,34,34|B:Eve@258,72,34,34|B:Ngt@294,72,34,34|B:?@330,72,34,34|B:Gnd@186,108,34,34|B:Air@222,108,34,34|B:Site@258,108,34,34|B:Off@186,144,34,34|B:On@222,144,34,34|B:Off@186,180,34,34|B:On@222,180,34,34", 0xB0C0C8},
    {"FRONTEND\\SingleMissionSettings2\\headline.bmp", 400, 48, 28, 36, MenuRole::Headline, "Mission options", 0xFFFFFF},
    {"FRONTEND\\SingleMissionSettings2\\cancel_0.bmp", 180, 30, 28, 420, MenuRole::ButtonNormal, "Cancel", 0xE0E0E0},
    {"FRONTEND\\SingleMissionSettings2\\cancel_1.bmp", 180, 30, 28, 420, MenuRole::ButtonHighlight, "Cancel", 0xFFD040},
    {"FRONTEND\\SingleMissionSettings2\\next_0.bmp", 180, 30, 214, 420, MenuRole::ButtonNormal, "Fly", 0xE0E0E0},
    {"FRONTEND\\SingleMissionSettings2\\next_1.bmp", 180, 30, 214, 420, MenuRole::ButtonHighlight, "Fly", 0xFFD040},
    {"FRONTEND\\SingleMissionSettings2\\physicsup_0.bmp", 34, 18, 214, 92, MenuRole::ButtonNormal, "^", 0xE0E0E0},
    {"FRONTEND\\SingleMissionSettings2\\physicsup_1.bmp", 34, 18, 214, 92, MenuRole::ButtonHighlight, "^", 0xFFD040},
    {"FRONTEND\\SingleMissionSettings2\\physicsdown_0.bmp", 34, 18, 214, 110, MenuRole::ButtonNormal, "v", 0xE0E0E0},
    {"FRONTEND\\SingleMissionSettings2\\physicsdown_1.bmp", 34, 18, 214, 110, MenuRole::ButtonHighlight, "v", 0xFFD040},
    {"FRONTEND\\SingleMissionSettings2\\physicsmode1.bmp", 150, 36, 250, 92, MenuRole::Icon, "Arcade", 0xFFD040},
    {"FRONTEND\\SingleMissionSettings2\\physicsmode2.bmp", 150, 36, 250, 92, MenuRole::Icon, "Realistic", 0xFFD040},
    {"FRONTEND\\SingleMissionSettings2\\weatherpos1_1.bmp", 34, 34, 214, 128, MenuRole::Icon, "Clr", 0xFFD040},
    {"FRONTEND\\SingleMissionSettings2\\weatherpos2_1.bmp", 34, 34, 250, 128, MenuRole::Icon, "Cld", 0xFFD040},
    {"FRONTEND\\SingleMissionSettings2\\weatherpos3_1.bmp", 34, 34, 286, 128, MenuRole::Icon, "Ovc", 0xFFD040},
    {"FRONTEND\\SingleMissionSettings2\\weatherpos4_1.bmp", 34, 34, 322, 128, MenuRole::Icon, "Rain", 0xFFD040},
    {"FRONTEND\\SingleMissionSettings2\\weatherpos5_1.bmp", 34, 34, 358, 128, MenuRole::Icon, "Fog", 0xFFD040},
    {"FRONTEND\\SingleMissionSettings2\\weatherpos6_1.bmp", 34, 34, 394, 128, MenuRole::Icon, "Strm", 0xFFD040},
    {"FRONTEND\\SingleMissionSettings2\\weatherpos7_1.bmp", 34, 34, 430, 128, MenuRole::Icon, "?", 0xFFD040},
    {"FRONTEND\\SingleMissionSettings2\\timeofdaypos1_1.bmp", 34, 34, 214, 164, MenuRole::Icon, "Morn", 0xFFD040},
    {"FRONTEND\\SingleMissionSettings2\\timeofdaypos2_1.bmp", 34, 34, 250, 164, MenuRole::Icon, "Day", 0xFFD040},
    {"FRONTEND\\SingleMissionSettings2\\timeofdaypos3_1.bmp", 34, 34, 286, 164, MenuRole::Icon, "Eve", 0xFFD040},
    {"FRONTEND\\SingleMissionSettings2\\timeofdaypos4_1.bmp", 34, 34, 322, 164, MenuRole::Icon, "Ngt", 0xFFD040},
    {"FRONTEND\\SingleMissionSettings2\\timeofdaypos5_1.bmp", 34, 34, 358, 164, MenuRole::Icon, "?", 0xFFD040},
    {"FRONTEND\\SingleMissionSettings2\\startpositionpos1_1.bmp", 34, 34, 214, 200, MenuRole::Icon, "Gnd", 0xFFD040},
    {"FRONTEND\\SingleMissionSettings2\\startpositionpos2_1.bmp", 34, 34, 250, 200, MenuRole::Icon, "Air", 0xFFD040},
    {"FRONTEND\\SingleMissionSettings2\\startpositionpos3_1.bmp", 34, 34, 286, 200, MenuRole::Icon, "Site", 0xFFD040},
    {"FRONTEND\\SingleMissionSettings2\\crashespos1_1.bmp", 34, 34, 214, 236, MenuRole::Icon, "Off", 0xFFD040},
    {"FRONTEND\\SingleMissionSettings2\\crashespos2_1.bmp", 34, 34, 250, 236, MenuRole::Icon, "On", 0xFFD040},
    {"FRONTEND\\SingleMissionSettings2\\timelimitpos1_1.bmp", 34, 34, 214, 272, MenuRole::Icon, "Off", 0xFFD040},
    {"FRONTEND\\SingleMissionSettings2\\timelimitpos2_1.bmp", 34, 34, 250, 272, MenuRole::Icon, "On", 0xFFD040},
    {"FRONTEND\\SingleMissionSettings2\\StartPositionPos3_gone.bmp", 34, 34, 286, 200, MenuRole::Panel, "T:--@10,8", 0x707070},
    {"FRONTEND\\Briefing\\background.bmp", 584, 324, 28, 92, MenuRole::Panel, "T:Weather@8,8|T:Time of day@8,44|T:Wind@8,79|T:Mission@8,115|F:0,176,584,148", 0xB0C0C8},
    {"FRONTEND\\Briefing\\headline.bmp", 400, 48, 28, 36, MenuRole::Headline, "Briefing", 0xFFFFFF},
    {"FRONTEND\\Briefing\\rejectmission_0.bmp", 180, 30, 28, 420, MenuRole::ButtonNormal, "Reject", 0xE0E0E0},
    {"FRONTEND\\Briefing\\rejectmission_1.bmp", 180, 30, 28, 420, MenuRole::ButtonHighlight, "Reject", 0xFFD040},
    {"FRONTEND\\Briefing\\takeoff_0.bmp", 180, 30, 214, 420, MenuRole::ButtonNormal, "Take off", 0xE0E0E0},
    {"FRONTEND\\Briefing\\takeoff_1.bmp", 180, 30, 214, 420, MenuRole::ButtonHighlight, "Take off", 0xFFD040},
    {"FRONTEND\\Briefing\\abortmission_0.bmp", 180, 30, 28, 420, MenuRole::ButtonNormal, "Abort", 0xE0E0E0},
    {"FRONTEND\\Briefing\\abortmission_1.bmp", 180, 30, 28, 420, MenuRole::ButtonHighlight, "Abort", 0xFFD040},
    {"FRONTEND\\Briefing\\resume_0.bmp", 180, 30, 214, 420, MenuRole::ButtonNormal, "Resume", 0xE0E0E0},
    {"FRONTEND\\Briefing\\resume_1.bmp", 180, 30, 214, 420, MenuRole::ButtonHighlight, "Resume", 0xFFD040},
    {"FRONTEND\\Briefing\\weather1.bmp", 150, 34, 214, 92, MenuRole::Icon, "Clear", 0xFFFFFF},
    {"FRONTEND\\Briefing\\weather2.bmp", 150, 34, 214, 92, MenuRole::Icon, "Cloudy", 0xFFFFFF},
    {"FRONTEND\\Briefing\\weather3.bmp", 150, 34, 214, 92, MenuRole::Icon, "Overcast", 0xFFFFFF},
    {"FRONTEND\\Briefing\\weather4.bmp", 150, 34, 214, 92, MenuRole::Icon, "Rain", 0xFFFFFF},
    {"FRONTEND\\Briefing\\weather5.bmp", 150, 34, 214, 92, MenuRole::Icon, "Fog", 0xFFFFFF},
    {"FRONTEND\\Briefing\\weather6.bmp", 150, 34, 214, 92, MenuRole::Icon, "Storm", 0xFFFFFF},
    {"FRONTEND\\Briefing\\timeofday1.bmp", 150, 34, 214, 128, MenuRole::Icon, "Morning", 0xFFFFFF},
    {"FRONTEND\\Briefing\\timeofday2.bmp", 150, 34, 214, 128, MenuRole::Icon, "Day", 0xFFFFFF},
    {"FRONTEND\\Briefing\\timeofday3.bmp", 150, 34, 214, 128, MenuRole::Icon, "Evening", 0xFFFFFF},
    {"FRONTEND\\Briefing\\timeofday4.bmp", 150, 34, 214, 128, MenuRole::Icon, "Night", 0xFFFFFF},
    {"FRONTEND\\DeBriefing\\background.bmp", 584, 360, 28, 92, MenuRole::Panel, "T:Outcome@8,6|T:Goals@8,42|T:Time@8,78|T:Damage@8,114|T:Errors@8,150|F:0,176,584,112|T:Realism@400,299|T:Score@400,335", 0xB0C0C8},
    {"FRONTEND\\DeBriefing\\headline.bmp", 400, 48, 28, 36, MenuRole::Headline, "Debriefing", 0xFFFFFF},
    {"FRONTEND\\DeBriefing\\ok_0.bmp", 180, 30, 235, 420, MenuRole::ButtonNormal, "OK", 0xE0E0E0},
    {"FRONTEND\\DeBriefing\\ok_1.bmp", 180, 30, 235, 420, MenuRole::ButtonHighlight, "OK", 0xFFD040},
    {"FRONTEND\\DeBriefing\\replaymission_0.bmp", 180, 30, 28, 420, MenuRole::ButtonNormal, "Replay", 0xE0E0E0},
    {"FRONTEND\\DeBriefing\\replaymission_1.bmp", 180, 30, 28, 420, MenuRole::ButtonHighlight, "Replay", 0xFFD040},
    {"FRONTEND\\standins\\scores_0.bmp", 200, 30, kStandInOnX, kStandInButtonY,
     MenuRole::ButtonNormal, "High scores", 0xE0E0E0},
    {"FRONTEND\\standins\\scores_1.bmp", 200, 30, kStandInOnX, kStandInButtonY,
     MenuRole::ButtonHighlight, "High scores", 0xFFD040},
    // The campaign's high-score list.
    {"FRONTEND\\HiScore\\background.bmp", 582, 300, 29, 103, MenuRole::Panel,
     "T:Name@3,0|T:Rank@159,0|T:Time@315,0|T:Status@407,0|T:Score@497,0", 0xB0C0C8},
    {"FRONTEND\\HiScore\\headline.bmp", 400, 48, 28, 36, MenuRole::Headline, "High scores",
     0xFFFFFF},
    {"FRONTEND\\HiScore\\Back_0.bmp", 180, 30, 28, 420, MenuRole::ButtonNormal, "Back", 0xE0E0E0},
    {"FRONTEND\\HiScore\\Back_1.bmp", 180, 30, 28, 420, MenuRole::ButtonHighlight, "Back", 0xFFD040},
    // The setup pages: tabs, slider tracks with their stops, switches, knob.
    {"FRONTEND\\setup\\graphics_0.bmp", 110, 28, 28, 97, MenuRole::Tab, "Graphics", 0xE0E0E0},
    {"FRONTEND\\setup\\graphics_1.bmp", 110, 28, 28, 97, MenuRole::Tab, "Graphics", 0xFFD040},
    {"FRONTEND\\setup\\sound_0.bmp", 110, 28, 138, 97, MenuRole::Tab, "Sound", 0xE0E0E0},
    {"FRONTEND\\setup\\sound_1.bmp", 110, 28, 138, 97, MenuRole::Tab, "Sound", 0xFFD040},
    {"FRONTEND\\setup\\control_0.bmp", 130, 28, 247, 97, MenuRole::Tab, "Controls", 0xE0E0E0},
    {"FRONTEND\\setup\\control_1.bmp", 130, 28, 247, 97, MenuRole::Tab, "Controls", 0xFFD040},
    {"FRONTEND\\setup\\graphics\\background.bmp", 584, 280, 28, 128, MenuRole::Panel, "T:Terrain@8,2|T:Terrain detail@8,38|T:View range@8,74|T:Tree detail@8,110|T:Object density@8,146|T:Lens flare@8,188|T:Power lines@8,224|F:210,10,155,5|F:210,46,155,5|F:210,82,155,5|F:210,118,155,5|F:210,154,155,5|F:211,40,1,16|F:247,40,1,16|F:284,40,1,16|F:321,40,1,16|F:358,40,1,16|B:On@204,180,34,34|B:Off@240,180,34,34|B:On@204,216,34,34|B:Off@240,216,34,34", 0xB0C0C8},
    {"FRONTEND\\setup\\graphics\\headline.bmp", 400, 48, 28, 36, MenuRole::Title, "Options", 0xFFFFFF},
    {"FRONTEND\\setup\\graphics\\ok_0.bmp", 180, 30, 28, 420, MenuRole::ButtonNormal, "OK", 0xE0E0E0},
    {"FRONTEND\\setup\\graphics\\ok_1.bmp", 180, 30, 28, 420, MenuRole::ButtonHighlight, "OK", 0xFFD040},
    {"FRONTEND\\setup\\graphics\\Slider70Visible.bmp", 14, 24, 233, 129, MenuRole::Icon, "", 0xFFD040},
    {"FRONTEND\\setup\\graphics\\lensflarepos1_1.bmp", 34, 34, 232, 308, MenuRole::Icon, "On", 0xFFD040},
    {"FRONTEND\\setup\\graphics\\lensflarepos2_1.bmp", 34, 34, 268, 308, MenuRole::Icon, "Off", 0xFFD040},
    {"FRONTEND\\setup\\graphics\\polespos1_1.bmp", 34, 34, 232, 344, MenuRole::Icon, "On", 0xFFD040},
    {"FRONTEND\\setup\\graphics\\polespos1_2.bmp", 34, 34, 268, 344, MenuRole::Icon, "Off", 0xFFD040},
    {"FRONTEND\\setup\\sound\\background.bmp", 584, 280, 28, 128, MenuRole::Panel, "T:Speech@8,2|T:Effects@8,38|T:Music@8,74|F:210,10,155,5|F:210,46,155,5|F:210,82,155,5", 0xB0C0C8},
    {"FRONTEND\\setup\\sound\\headline.bmp", 400, 48, 28, 36, MenuRole::Title, "Options", 0xFFFFFF},
    {"FRONTEND\\setup\\control\\background.bmp", 584, 312, 28, 96, MenuRole::Panel, "T:Pitch@8,35|T:Roll@8,71|T:Collective@8,107|T:Tail rotor@8,143|F:244,32,246,34|F:244,68,246,34|F:244,104,246,34|F:244,140,246,34|T:Invert@499,8|B:Inv@499,32,34,34|B:Off@535,32,34,34|B:Inv@499,68,34,34|B:Off@535,68,34,34|B:Inv@499,104,34,34|B:Off@535,104,34,34|B:Inv@499,140,34,34|B:Off@535,140,34,34|T:Presets@8,215|B:1@204,212,34,34|B:2@240,212,34,34|B:3@276,212,34,34|B:4@312,212,34,34|B:5@348,212,34,34|B:Own@384,212,34,34", 0xB0C0C8},
    {"FRONTEND\\setup\\control\\headline.bmp", 400, 48, 28, 36, MenuRole::Title, "Options", 0xFFFFFF},
    {"FRONTEND\\setup\\control\\pitcharrowup_0.bmp", 34, 18, 232, 128, MenuRole::ButtonNormal, "^", 0xE0E0E0},
    {"FRONTEND\\setup\\control\\pitcharrowup_1.bmp", 34, 18, 232, 128, MenuRole::ButtonHighlight, "^", 0xFFD040},
    {"FRONTEND\\setup\\control\\pitcharrowdown_0.bmp", 34, 18, 232, 146, MenuRole::ButtonNormal, "v", 0xE0E0E0},
    {"FRONTEND\\setup\\control\\pitcharrowdown_1.bmp", 34, 18, 232, 146, MenuRole::ButtonHighlight, "v", 0xFFD040},
    {"FRONTEND\\setup\\control\\pitchpos1_1.bmp", 34, 34, 527, 128, MenuRole::Icon, "Inv", 0xFFD040},
    {"FRONTEND\\setup\\control\\pitchpos2_1.bmp", 34, 34, 563, 128, MenuRole::Icon, "Off", 0xFFD040},
    {"FRONTEND\\setup\\control\\rollarrowup_0.bmp", 34, 18, 232, 164, MenuRole::ButtonNormal, "^", 0xE0E0E0},
    {"FRONTEND\\setup\\control\\rollarrowup_1.bmp", 34, 18, 232, 164, MenuRole::ButtonHighlight, "^", 0xFFD040},
    {"FRONTEND\\setup\\control\\rollarrowdown_0.bmp", 34, 18, 232, 182, MenuRole::ButtonNormal, "v", 0xE0E0E0},
    {"FRONTEND\\setup\\control\\rollarrowdown_1.bmp", 34, 18, 232, 182, MenuRole::ButtonHighlight, "v", 0xFFD040},
    {"FRONTEND\\setup\\control\\rollpos1_1.bmp", 34, 34, 527, 164, MenuRole::Icon, "Inv", 0xFFD040},
    {"FRONTEND\\setup\\control\\rollpos2_1.bmp", 34, 34, 563, 164, MenuRole::Icon, "Off", 0xFFD040},
    {"FRONTEND\\setup\\control\\collectivearrowup_0.bmp", 34, 18, 232, 200, MenuRole::ButtonNormal, "^", 0xE0E0E0},
    {"FRONTEND\\setup\\control\\collectivearrowup_1.bmp", 34, 18, 232, 200, MenuRole::ButtonHighlight, "^", 0xFFD040},
    {"FRONTEND\\setup\\control\\collectivearrowdown_0.bmp", 34, 18, 232, 218, MenuRole::ButtonNormal, "v", 0xE0E0E0},
    {"FRONTEND\\setup\\control\\collectivearrowdown_1.bmp", 34, 18, 232, 218, MenuRole::ButtonHighlight, "v", 0xFFD040},
    {"FRONTEND\\setup\\control\\collectivepos1_1.bmp", 34, 34, 527, 200, MenuRole::Icon, "Inv", 0xFFD040},
    {"FRONTEND\\setup\\control\\collectivepos2_1.bmp", 34, 34, 563, 200, MenuRole::Icon, "Off", 0xFFD040},
    {"FRONTEND\\setup\\control\\tailrotorarrowup_0.bmp", 34, 18, 232, 236, MenuRole::ButtonNormal, "^", 0xE0E0E0},
    {"FRONTEND\\setup\\control\\tailrotorarrowup_1.bmp", 34, 18, 232, 236, MenuRole::ButtonHighlight, "^", 0xFFD040},
    {"FRONTEND\\setup\\control\\tailrotorarrowdown_0.bmp", 34, 18, 232, 254, MenuRole::ButtonNormal, "v", 0xE0E0E0},
    {"FRONTEND\\setup\\control\\tailrotorarrowdown_1.bmp", 34, 18, 232, 254, MenuRole::ButtonHighlight, "v", 0xFFD040},
    {"FRONTEND\\setup\\control\\tailrotorpos1_1.bmp", 34, 34, 527, 236, MenuRole::Icon, "Inv", 0xFFD040},
    {"FRONTEND\\setup\\control\\tailrotorpos2_1.bmp", 34, 34, 563, 236, MenuRole::Icon, "Off", 0xFFD040},
    {"FRONTEND\\setup\\control\\presetpos1_1.bmp", 34, 34, 232, 308, MenuRole::Icon, "1", 0xFFD040},
    {"FRONTEND\\setup\\control\\presetpos2_1.bmp", 34, 34, 268, 308, MenuRole::Icon, "2", 0xFFD040},
    {"FRONTEND\\setup\\control\\presetpos3_1.bmp", 34, 34, 304, 308, MenuRole::Icon, "3", 0xFFD040},
    {"FRONTEND\\setup\\control\\presetpos4_1.bmp", 34, 34, 340, 308, MenuRole::Icon, "4", 0xFFD040},
    {"FRONTEND\\setup\\control\\presetpos5_1.bmp", 34, 34, 376, 308, MenuRole::Icon, "5", 0xFFD040},
    {"FRONTEND\\setup\\control\\presetpos6_1.bmp", 34, 34, 412, 308, MenuRole::Icon, "Own", 0xFFD040},
    // The helicopter-information page and the loading bar.
    {"FRONTEND\\HelicopterInfo\\background.bmp", 582, 306, 29, 102, MenuRole::Panel, "T:Rescue helicopter@10,8|T:Twin engines@10,44|T:Four-blade rotor@10,80|T:Crew of four@10,116|T:Cruise 140 kt@10,152|T:Range 450 nm@10,188|T:Hoist cable 29 m@10,224|T:Seats for 12@10,260|F:240,0,342,306", 0xB0C0C8},
    {"FRONTEND\\HelicopterInfo\\headline.bmp", 400, 48, 28, 36, MenuRole::Title, "Helicopter info", 0xFFFFFF},
    {"FRONTEND\\HelicopterInfo\\Back_0.bmp", 180, 30, 28, 420, MenuRole::ButtonNormal, "Back", 0xE0E0E0},
    {"FRONTEND\\HelicopterInfo\\Back_1.bmp", 180, 30, 28, 420, MenuRole::ButtonHighlight, "Back", 0xFFD040},
    {"FRONTEND\\SharedFiles\\loading_0.bmp", 180, 16, 230, 235, MenuRole::Panel, "", 0xB0C0C8},
    {"FRONTEND\\SharedFiles\\loading_1.bmp", 180, 16, 230, 235, MenuRole::Slot, "", 0xE0A020},
};
