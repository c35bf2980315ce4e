/*
 * Holds the one shared front-end state and moves the last mission request between it and the
 * settings: loading copies it out of config, saving puts it back before writing.
 */
#include "frontend/FrontEndState.h"

#include <cstring>

FrontEndState gFrontEndState;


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
