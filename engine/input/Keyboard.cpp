#include "engine/input/Keyboard.h"

#include <cstdlib>

#include "engine/input/DirectInput.h"
#include "engine/window/FocusState.h"
#include "platform/AudioOutput.h"
#include "platform/KeyCodes.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"

Keyboard* gKeyboard = nullptr;

namespace {
[[noreturn]] void KeyboardFatal(const char* text) {
  MessageBox(GetActivePlatformWindow(), text, "Keyboard Information", MB_OK, MB_ICONSTOP);
  ShutdownAudioOutput();  // no audio thread may outlive the mixer
  std::exit(1);
}

bool WindowInForeground() { return (gFocusState.load() & kFocusKeyboard) != 0; }
}  // namespace

Keyboard::Keyboard(DirectInput* input, WindowHandle window) {
  device_ = input && input->HasInterface();
  if (!device_) ShowDirectInputWarning("Couldn't create DirectInputDevice object!");
  // Without a device or a window nothing can be read: the game cannot run
  // without its keyboard.
  if (!device_ || !window) KeyboardFatal("Couldn't set Cooperative level!");
  acquired_ = true;
}

void Keyboard::Poll() {
  if (!device_) return;
  if (acquired_ && WindowInForeground()) {
    ReadKeyState(state_);
    return;
  }
  // Input was lost: take the device back; this poll keeps the old state.
  acquired_ = WindowInForeground();
}

bool Keyboard::IsKeyDown(int key) const {
  if (key < 0 || key > 255) return false;
  return (state_[key] & 0x80) != 0;
}
