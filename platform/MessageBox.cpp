/*
 * Shows an SDL message box, or writes it as one line and answers by itself when there is no
 * display or the dialog fails. That automatic answer is the scripted one when nonzero, otherwise
 * Yes or OK depending on the buttons asked for. The overrides are atomics, and a forced headless
 * setting goes before the environment.
 */
#include "platform/MessageBox.h"

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/Console.h"
#include "platform/Cp1252.h"

namespace {
// -1 leaves the decision to the environment; 0 and 1 force it.
std::atomic<int> gForcedHeadless{-1};
std::atomic<int> gScriptedAnswer{0};

// A box without a dialog is one line: into the program's log when it has
// one (the game's log echoes it to standard output), else on standard error.
// Both would print it twice.
void WriteBoxLine(const char* caption, const char* text) {
  std::string line = std::string("[") + caption + "] " + text;
  if (!PlatformLog(line.c_str())) PrintLine(stderr, line);
}

// A variable set to an empty string counts as not set.
bool EnvSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}
}  // namespace

bool IsHeadless() {
  int forced = gForcedHeadless.load();
  if (forced >= 0) return forced != 0;
  // Looked at before the display variables, so the dummy driver counts as headless even with
  // DISPLAY set.
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0))
    return true;
  return !EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY");
}

void SetHeadlessForTests(bool headless) { gForcedHeadless.store(headless ? 1 : 0); }
void SetMessageBoxAnswerForTests(int answer) { gScriptedAnswer.store(answer); }

int MessageBox(void* owner, const char* text, const char* caption, int buttons, int icon) {
  const char* t = text ? text : "";
  const char* c = caption ? caption : "";
  int fallback = buttons == MB_YESNO ? IDYES : IDOK;
  int scripted = gScriptedAnswer.load();
  if (IsHeadless()) {
    WriteBoxLine(c, t);
    return scripted ? scripted : fallback;
  }
  // These strings must live until SDL_ShowMessageBox returns, because data only points into them.
  // WriteBoxLine gets the unconverted t and c, since PrintLine does its own conversion and would
  // otherwise encode twice.
  std::string ut = Cp1252ToUtf8(t), uc = Cp1252ToUtf8(c);
  SDL_MessageBoxButtonData yesNo[2] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"}};
  // The only button answers to both Return and Escape, whereas the pair above gives Return to Yes
  // and Escape to No.
  SDL_MessageBoxButtonData ok[1] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK,
       "OK"}};
  SDL_MessageBoxData data{};
  data.flags = icon == MB_ICONSTOP          ? SDL_MESSAGEBOX_ERROR
               : icon == MB_ICONEXCLAMATION ? SDL_MESSAGEBOX_WARNING
                                            : SDL_MESSAGEBOX_INFORMATION;
  data.window = static_cast<SDL_Window*>(owner);
  data.title = uc.c_str();
  data.message = ut.c_str();
  data.numbuttons = buttons == MB_YESNO ? 2 : 1;
  data.buttons = buttons == MB_YESNO ? yesNo : ok;
  int answer = 0;
  if (SDL_ShowMessageBox(&data, &answer) != 0 || answer <= 0) {
    // No dialog could be shown: behave as without a display.
    WriteBoxLine(c, t);
    return scripted ? scripted : fallback;
  }
  return answer;
}
