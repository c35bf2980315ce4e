/*
 * Lists the keyboard, the mouse and then the joysticks by name during construction, and pairs a
 * successful start of the joystick system with its stop in the destructor.
 */
#include "engine/input/DirectInput.h"

#include <cstring>

#include "platform/Joystick.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"

DirectInput* gDirectInput = nullptr;

void ShowDirectInputWarning(const char* text) {
  MessageBox(GetActivePlatformWindow(), text, "DirectInput Information", MB_OK, MB_ICONEXCLAMATION);
}

DirectInput::DirectInput(void* instance) {
  if (!StartJoystickSystem()) {
    ShowDirectInputWarning("Couldn't create DirectInput object!");
    return;
  }
  interface_ = true;
  auto add = [this](const char* name) {
    if (count_ >= kMaxInputDevices) return false;
    // Copies at most 259 characters; the zero-initialised array supplies the terminator.
    std::strncpy(names_[count_], name ? name : "", kInputDeviceNameSize - 1);
    ++count_;
    return true;
  };
  if (!add("Keyboard") || !add("Mouse")) return;
  int sticks = JoystickCount();
  // A full table ends the listing: after keyboard and mouse, eight sticks fit.
  for (int i = 0; i < sticks; ++i)
    if (!add(JoystickName(i))) break;
}

DirectInput::~DirectInput() {
  if (interface_) StopJoystickSystem();
}

const char* DirectInput::DeviceName(int index) const {
  return index >= 0 && index < count_ ? names_[index] : nullptr;
}
