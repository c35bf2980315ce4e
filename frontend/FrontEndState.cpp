#include "frontend/FrontEndState.h"

#include <cstring>

FrontEndState gFrontEndState;

// One blank, the letters with the Nordic ones, digits 1-9 then 0, the
// punctuation, then the accented letters (é stands twice), code page 1252.
const char kGlyphOrder[] =
    " abcdefghijklmnopqrstuvwxyz\xE6\xF8\xE5"
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ\xC6\xD8\xC5"
    "1234567890"
    "!\"#\xA4%&/()=?@+"
    "\xE9\xE4\xC4\xEB\xCB\xF6\xD6\xFC\xDC\xDF"
    "'.,:;-\\_"
    "\xF4\xEA\xE2\xFB\xEE\xD4\xCA\xC2\xDB\xCE"
    "\xE9\xFA\xE1\xED\xF3\xFD\xC9\xDA\xC1\xCD\xD3\xDD"
    "\xE8\xF9\xE0\xEC\xF2\xC8\xD9\xC0\xCC\xD2"
    "\xF1\xD1\x9C\xE7\xC7";
static_assert(sizeof(kGlyphOrder) - 1 == kGlyphOrderLength);

FrontEndState::FrontEndState() {
  screenEntered = 1;
  SetConfigDefaults(config);
}

void FrontEndState::FillGlyphOrders() {
  std::memcpy(smallGlyphOrder, kGlyphOrder, sizeof kGlyphOrder);
  std::memcpy(bigBlueGlyphOrder, kGlyphOrder, sizeof kGlyphOrder);
  std::memcpy(bigOrangeGlyphOrder, kGlyphOrder, sizeof kGlyphOrder);
}

void FrontEndState::LoadConfig(const char* path) {
  ReadConfigFile(path, config);
  missionRequest = config.lastRequest;
}

void FrontEndState::SaveConfig(const char* path) {
  config.lastRequest = missionRequest;
  WriteConfigFile(path, config);
}
