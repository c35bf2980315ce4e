#pragma once
#include <cstdint>

// Window messages as the game's window procedures expect them. The platform
// thread turns SDL events into these and queues them for the main thread,
// which reads them with PeekMessage/GetMessage and hands them to the window
// procedure with DispatchMessage. The numeric values are those the game's
// message handling was written against.
using WindowHandle = void*;

struct WindowMessage {
  WindowHandle window = nullptr;
  uint32_t message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

enum : uint32_t {
  WM_NULL = 0x0000,
  WM_DESTROY = 0x0002,
  WM_MOVE = 0x0003,
  WM_SIZE = 0x0005,
  WM_ACTIVATE = 0x0006,
  WM_SETFOCUS = 0x0007,
  WM_KILLFOCUS = 0x0008,
  WM_PAINT = 0x000F,
  WM_CLOSE = 0x0010,
  WM_QUIT = 0x0012,
  WM_ACTIVATEAPP = 0x001C,
  WM_NCMOUSEMOVE = 0x00A0,
  WM_KEYDOWN = 0x0100,
  WM_KEYUP = 0x0101,
  WM_CHAR = 0x0102,
  WM_SYSKEYDOWN = 0x0104,
  WM_SYSKEYUP = 0x0105,
  WM_SYSCOMMAND = 0x0112,
  WM_MOUSEMOVE = 0x0200,
  WM_LBUTTONDOWN = 0x0201,
  WM_LBUTTONUP = 0x0202,
  WM_LBUTTONDBLCLK = 0x0203,
  WM_RBUTTONDOWN = 0x0204,
  WM_RBUTTONUP = 0x0205,
  WM_RBUTTONDBLCLK = 0x0206,
  WM_MBUTTONDOWN = 0x0207,
  WM_MBUTTONUP = 0x0208,
  WM_MBUTTONDBLCLK = 0x0209,
  MM_MCINOTIFY = 0x03B9,  // the CD's play-finished notice
};

// wParam of WM_SYSCOMMAND (low four bits are reserved and masked off).
enum : uintptr_t {
  SC_MINIMIZE = 0xF020,
  SC_CLOSE = 0xF060,
  SC_KEYMENU = 0xF100,
  SC_RESTORE = 0xF120,
  SC_SCREENSAVE = 0xF140,
  SC_MONITORPOWER = 0xF170,
};

// wParam of WM_SIZE.
enum : uintptr_t { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1 };

// wParam of WM_ACTIVATE.
enum : uintptr_t { WA_INACTIVE = 0, WA_ACTIVE = 1 };

// wParam of the mouse messages: the buttons held; lParam holds x in the low
// and y in the high 16 bits (client coordinates, signed).
enum : uintptr_t { MK_LBUTTON = 0x01, MK_RBUTTON = 0x02, MK_MBUTTON = 0x10 };
inline intptr_t MakePointParam(int x, int y) {
  return static_cast<intptr_t>((static_cast<uint32_t>(x) & 0xFFFF) |
                               ((static_cast<uint32_t>(y) & 0xFFFF) << 16));
}
inline int PointParamX(intptr_t lParam) { return static_cast<int16_t>(lParam & 0xFFFF); }
inline int PointParamY(intptr_t lParam) { return static_cast<int16_t>((lParam >> 16) & 0xFFFF); }

// Show commands of a window.
enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOW = 5, SW_MINIMIZE = 6 };

// Key messages: wParam is the virtual-key code; lParam holds the repeat count
// (bits 0-15), the set-1 scan code (bits 16-23), the extended-key flag (bit
// 24), the context code (bit 29: Alt held), the previous key state (bit 30: 1
// when the key was already down, so an auto-repeat) and the transition state
// (bit 31: 1 for key up). WM_CHAR carries the same layout.
constexpr intptr_t kKeyExtendedBit = intptr_t(1) << 24;
constexpr intptr_t kKeyContextBit = intptr_t(1) << 29;
constexpr intptr_t kKeyPreviousStateBit = intptr_t(1) << 30;
constexpr intptr_t kKeyTransitionBit = intptr_t(1) << 31;

// Virtual-key codes the game names.
enum : uint32_t {
  VK_LBUTTON = 0x01,
  VK_RBUTTON = 0x02,
  VK_MBUTTON = 0x04,
  VK_BACK = 0x08,
  VK_TAB = 0x09,
  VK_RETURN = 0x0D,
  VK_SHIFT = 0x10,
  VK_CONTROL = 0x11,
  VK_MENU = 0x12,
  VK_PAUSE = 0x13,
  VK_ESCAPE = 0x1B,
  VK_SPACE = 0x20,
  VK_PRIOR = 0x21,
  VK_NEXT = 0x22,
  VK_END = 0x23,
  VK_HOME = 0x24,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_INSERT = 0x2D,
  VK_DELETE = 0x2E,
  // '0'..'9' are 0x30..0x39 and 'A'..'Z' are 0x41..0x5A.
  VK_NUMPAD0 = 0x60,
  VK_MULTIPLY = 0x6A,
  VK_ADD = 0x6B,
  VK_SUBTRACT = 0x6D,
  VK_DECIMAL = 0x6E,
  VK_DIVIDE = 0x6F,
  VK_F1 = 0x70,
  VK_F10 = 0x79,
  VK_F12 = 0x7B,
  VK_NUMLOCK = 0x90,
  VK_SCROLL = 0x91,
  VK_LSHIFT = 0xA0,
  VK_RSHIFT = 0xA1,
  VK_LCONTROL = 0xA2,
  VK_RCONTROL = 0xA3,
  VK_LMENU = 0xA4,
};

using WindowProc = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t wParam,
                                intptr_t lParam);
