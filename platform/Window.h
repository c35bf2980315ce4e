#pragma once
#include <cstdint>
#include <vector>

#include "platform/PixelFormat.h"
#include "platform/WindowMessages.h"

// The game window. A platform thread owns the SDL window and makes every SDL
// video and event call: it turns SDL events into window messages on the
// message queue (MessageQueue.h) and presents the newest flipped frame. The
// main thread reads the queue and hands each message to the window procedure
// with DispatchMessage; procedures run on the main thread only.
//
// Without a display (no DISPLAY or WAYLAND_DISPLAY, or one that cannot be
// reached) the platform runs SDL's dummy video driver: the same code, nothing
// shown, nothing that ever waits for a user.
//
// One window exists at a time. A handle is the SDL window, so it can own
// message boxes.

// Window styles.
enum : uint32_t {
  kStylePopup = 1u << 0,  // no frame: the full-screen kind
  kStyleCaption = 1u << 1,
  kStyleSystemMenu = 1u << 2,
  kStyleMinimizeBox = 1u << 3,
  kStyleVisible = 1u << 4,  // shown (and so activated) at creation
};
// Position: let the system choose. Size: the whole screen.
constexpr int kDefaultWindowPosition = -32768;
constexpr int kScreenExtent = -1;

struct WindowClassDesc {
  const char* name = "";
  WindowProc proc = nullptr;
  bool doubleClicks = false;  // a second click in time is a double-click message
};

// Creates the window (starting the platform thread), client area width x
// height. A visible style shows it at once, which activates it: the
// procedure gets WM_ACTIVATEAPP, WM_ACTIVATE and WM_SETFOCUS before this
// returns. Empties the message queue. Null when SDL video cannot start or a
// window already exists.
WindowHandle CreatePlatformWindow(const WindowClassDesc& windowClass, const char* titleCp1252,
                                  uint32_t style, int x, int y, int width, int height);
// Sends WM_DESTROY to the procedure, removes the window and ends the platform
// thread. Does nothing for a handle that is not the live window.
void DestroyPlatformWindow(WindowHandle window);
bool IsPlatformWindow(WindowHandle window);
// The live window, or null.
WindowHandle GetActivePlatformWindow();

// SW_HIDE hides (and takes the focus away); SW_MINIMIZE and SW_SHOWMINIMIZED
// show it minimised; anything else shows and activates it.
void ShowPlatformWindow(WindowHandle window, int showCommand);
// Gives the window the keyboard focus; sends WM_SETFOCUS when it lacked it.
void SetPlatformFocus(WindowHandle window);
// Sends WM_PAINT when the window needs painting.
void UpdatePlatformWindow(WindowHandle window);
// Marks the window for painting; one WM_PAINT is queued for it.
void InvalidatePlatformWindow(WindowHandle window);
// Painting brackets: BeginPaint validates the window.
void BeginPaint(WindowHandle window);
void EndPaint(WindowHandle window);

// Calls the window procedure now, on the calling thread.
intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Hands a queued message to its window's procedure; 0 when it has none.
intptr_t DispatchMessage(const WindowMessage& message);
// The default processing: WM_CLOSE destroys the window, WM_SYSCOMMAND
// SC_CLOSE sends WM_CLOSE, WM_PAINT validates; everything else answers 0.
intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam,
                       intptr_t lParam);

// The desktop of the first display, known once the platform thread runs;
// 640 x 480 before.
void GetScreenSize(int* width, int* height);

// Presentation. With a mode set the window is a full-screen desktop window
// that shows frames of width x height scaled with the aspect kept (black
// bars), and mouse positions are reported in mode pixels. 1, or 0 without a
// window.
int SetPresentationMode(int width, int height, PixelFormat format);
void ClearPresentationMode();
// Copies a frame and has the platform thread show it. Any thread. A frame
// the same as the one handed over last (a menu page that does not change)
// is neither copied nor shown again: false then, and without a window.
bool PresentFrame(const void* pixels, int pitch, int width, int height, PixelFormat format);
// How many handed-over frames the platform thread has shown so far.
uint64_t ShownFrameCount();

// Where a frame of frameW x frameH lands in an output of outW x outH.
struct PresentRect {
  int x = 0, y = 0, w = 0, h = 0;
};
PresentRect AspectFitRect(int frameW, int frameH, int outW, int outH);

// Waits until every SDL event pushed before the call has been translated
// (and so every message it makes is queued). False on timeout or without a
// platform thread.
bool SyncPlatformThread(int timeoutMs = 5000);
// The SDL window id of the live window (0 without one), for injected events.
uint32_t PlatformWindowId();
// Reads back what the window shows, as 0x00RRGGBB pixels. 1/0.
int CapturePresentedImage(std::vector<uint32_t>& pixels, int* width, int* height);
