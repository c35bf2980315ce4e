#pragma once
#include <atomic>
#include <cstdint>

#include "platform/Window.h"
#include "platform/WindowMessages.h"

// The game's window family and its program-wide text-input line. The game
// creates one AppWindow; AppWindowProc turns focus and activation into
// gFocusState, restores lost surfaces on repaint, requests screenshots,
// shuts the display down on close and hands every message to gMessageHook.

constexpr char kWindowTitle[] = "Corvale 2";  // also the class name

class Window {
 public:
  Window();
  virtual ~Window();  // destroys the window it made
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Toolkit window: caption, system menu and minimise box, client area
  // 640 x 480 at the default place; shown, updated, focused, cursor hidden.
  // Without a window the handle stays null and nothing is shown.
  virtual void Create();
  void Destroy();

  WindowHandle GetHandle() const { return handle; }
  // Shows or hides the mouse cursor and remembers it; the system's counter
  // moves only when the state changes.
  void SetCursorShown(bool shown);
  // The window's icon from the program's resources; this platform's
  // program has none, so the desktop's default icon stays.
  void SetIcon(int resourceId);
  // The keyboard focus to the window; sets the window-active flag.
  void TakeFocus();

  WindowHandle handle = nullptr;
  WindowClassDesc windowClass;  // filled by Create before the window is made
  void* instance = nullptr;
  int showCommand = SW_SHOWNORMAL;
  uint8_t cursorShown = 1;

 protected:
  void CreateWithClass(WindowProc proc, uint32_t style, int x, int y, int width, int height);
};

// A popup over the whole screen with the toolkit procedure; shown, updated.
class FullScreenWindow : public Window {
 public:
  void Create() override;
};

// The game's window: a visible popup over the whole screen with
// AppWindowProc; shown, updated, focused, cursor hidden. Constructing one
// makes it gAppWindow; Create sets gWindowHandle.
class AppWindow : public FullScreenWindow {
 public:
  AppWindow();
  ~AppWindow() override;
  void Create() override;
};

intptr_t AppWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t ToolkitWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam,
                           intptr_t lParam);

// The program-wide text-input line (main thread). It holds at most 255
// printable code page 1252 characters; typing beyond that is ignored, as are
// control characters. Backspace removes the last character and Enter sets
// the done flag; while done, typing and Backspace change nothing.
void SetInputText(const char* text);  // cut to 255 characters
const char* GetInputText();
void SetInputDone(bool done);
bool IsInputDone();
// The window-active flag of the line.
bool IsWindowActive();

// Where AppWindowProc sends every message it does not finish itself;
// DefaultMessageHook until the simulation installs its own.
extern WindowProc gMessageHook;
intptr_t DefaultMessageHook(WindowHandle window, uint32_t message, uintptr_t wParam,
                            intptr_t lParam);

extern AppWindow* gAppWindow;
extern WindowHandle gWindowHandle;

// Set while RenderThread runs. On close AppWindowProc calls gStopRenderThread
// (installed by whoever starts the thread: it stops and joins it) and clears
// the flag.
extern std::atomic<int> gRenderThreadStarted;
extern void (*gStopRenderThread)();

// Set by the first press of the numeric-keypad multiply key; the render
// thread takes the screenshot and clears it.
extern std::atomic<int> gScreenshotRequest;
