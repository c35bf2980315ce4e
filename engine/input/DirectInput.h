#pragma once

// The input system object: its interface and the installed input devices
// (the first ten), listed once at creation. Main thread only.
constexpr int kMaxInputDevices = 10;
constexpr int kInputDeviceNameSize = 260;

class DirectInput {
 public:
  explicit DirectInput(void* instance);
  ~DirectInput();
  DirectInput(const DirectInput&) = delete;
  DirectInput& operator=(const DirectInput&) = delete;

  bool HasInterface() const { return interface_; }
  int DeviceCount() const { return count_; }
  const char* DeviceName(int index) const;

 private:
  bool interface_ = false;
  int count_ = 0;
  char names_[kMaxInputDevices][kInputDeviceNameSize] = {};
};

// Created once by start-up.
extern DirectInput* gDirectInput;

// The warning box of the input devices: exclamation icon, caption
// "DirectInput Information"; the program goes on.
void ShowDirectInputWarning(const char* text);
