/*
 * Runs one SDL window on its own platform thread behind an interface of window messages. Work on
 * the window from other threads is queued by RunOnPlatformThread, while PresentFrame copies the
 * picture into shared state and wakes the thread, whose loop translates events, runs tasks and
 * presents. Separate mutexes guard the tasks, the frame, the wake-up and the sync counters in the
 * shared PlatformState. Creation starts the thread and waits for its window; destruction sends
 * WM_DESTROY, then stops and joins the thread, after which a new window can be made.
 */
#include "platform/Window.h"

#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "platform/Console.h"
#include "platform/Cp1252.h"
#include "platform/MessageQueue.h"
#include "platform/QuitSignals.h"
#include "platform/WindowCursor.h"
#include "platform/WindowState.h"

namespace {
// Holds the default id while no platform thread exists. No running thread has that id, so
// RunOnPlatformThread then never mistakes its caller for the platform thread.
std::atomic<std::thread::id> gPlatformThreadId{};
bool gDestroying = false;  // main thread: WM_DESTROY is being sent

bool EnvSet(const char* name) {
  const char* v = std::getenv(name);
  // A variable that is set but empty counts as not set.
  return v && *v;
}

// SDL's dummy driver when there is nothing to show on, or what there is
// cannot be reached: the game must never wait for a display.
bool StartVideo() {
  InstallQuitSignalHandlers();
  if (!EnvSet("SDL_VIDEODRIVER") && !EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY"))
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) return true;
  std::string line = std::string("No display (") + SDL_GetError() + "): running without one";
  PlatformLog(line.c_str());
  // Override priority is needed here: a plain hint gives way to SDL_VIDEODRIVER in the
  // environment, and the retry would fail on the same driver.
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
  return SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
}

// Lives on the stack of CreatePlatformWindow, which waits on result; the platform thread may use
// it only until it sets that value.
struct CreateRequest {
  std::string titleUtf8;
  uint32_t style;
  int x, y, width, height;
  std::promise<SDL_Window*> result;
};

SDL_Window* CreateSdlWindow(CreateRequest& req) {
  PlatformState& p = Platform();
  SDL_DisplayMode desktop;
  // When the query fails, the screen size stored before stays in force, for kScreenExtent below as
  // well as for GetScreenSize.
  if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
    p.screenWidth.store(desktop.w);
    p.screenHeight.store(desktop.h);
  }
  int w = req.width == kScreenExtent ? p.screenWidth.load() : req.width;
  int h = req.height == kScreenExtent ? p.screenHeight.load() : req.height;
  int x = req.x == kDefaultWindowPosition ? SDL_WINDOWPOS_UNDEFINED : req.x;
  int y = req.y == kDefaultWindowPosition ? SDL_WINDOWPOS_UNDEFINED : req.y;
  // Created hidden; ShowPlatformWindow makes it visible once the window procedure and the shared
  // state are in place.
  uint32_t flags = SDL_WINDOW_HIDDEN;
  if (req.style & kStylePopup) flags |= SDL_WINDOW_BORDERLESS;
  SDL_Window* window = SDL_CreateWindow(req.titleUtf8.c_str(), x, y, w > 0 ? w : 1,
                                        h > 0 ? h : 1, flags);
  if (!window) return nullptr;
  // The window's own pixels when they are 0x00RRGGBB words: a frame is then
  // scaled into them in one pass. SDL would otherwise put a renderer (here
  // often a software GL) between, which copies and converts it twice more.
  const uint32_t wf = SDL_GetWindowPixelFormat(window);
  p.surfacePresent = false;
  if (wf == SDL_PIXELFORMAT_RGB888 || wf == SDL_PIXELFORMAT_ARGB8888) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    // The channel masks are checked on the surface itself, because the direct path writes whole
    // 32-bit words with red in bits 16 to 23.
    p.surfacePresent = surface && surface->format->BytesPerPixel == 4 &&
                       surface->format->Rmask == 0xFF0000 && surface->format->Gmask == 0xFF00 &&
                       surface->format->Bmask == 0xFF;
  }
  if (!p.surfacePresent) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    p.renderer = SDL_CreateRenderer(window, -1, 0);
    // An accelerated renderer is preferred, software is the fallback. With neither the window
    // still works, and PresentNow merely counts its frames.
    if (!p.renderer) p.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!p.renderer) PlatformLog("No renderer for the window: frames are not shown");
  }
  SDL_StartTextInput();
  SDL_ShowCursor(CursorShownWanted() ? SDL_ENABLE : SDL_DISABLE);
  return window;
}

void DestroySdlWindow(SDL_Window* window) {
  PlatformState& p = Platform();
  // Texture, renderer, window, in this order: each belongs to the next, and destroying a renderer
  // also frees its textures.
  if (p.texture) SDL_DestroyTexture(p.texture);
  if (p.renderer) SDL_DestroyRenderer(p.renderer);
  p.texture = nullptr;
  p.renderer = nullptr;
  p.surfacePresent = false;
  p.textureWidth = p.textureHeight = 0;
  p.modeWidth = p.modeHeight = 0;
  p.buttons = 0;
  p.minimised = false;
  p.warpEchoPending = false;
  if (window) SDL_DestroyWindow(window);
}

void RunTasks() {
  PlatformState& p = Platform();
  for (;;) {
    std::function<void()> task;
    {
      // The lock is dropped before the task runs, so a task may take its time or need the mutex
      // while others keep queueing. Tasks run in the order they came, including those added
      // meanwhile.
      std::lock_guard<std::mutex> lock(p.taskMutex);
      if (p.tasks.empty()) return;
      task = std::move(p.tasks.front());
      p.tasks.pop_front();
    }
    task();
  }
}

// SDL keeps per-thread data (its error text) for threads it did not start.
struct SdlThreadData {
  ~SdlThreadData() { SDL_TLSCleanup(); }
};

void SetEventsUp(bool up) {
  PlatformState& p = Platform();
  // WakePlatformThread pushes its event under this mutex, so once this returns with false no wake
  // can reach an event queue that is being shut down.
  std::lock_guard<std::mutex> lock(p.wakeMutex);
  p.eventsUp = up;
}

// Body of the platform thread: brings SDL up, creates the window, reports it through the promise,
// loops, and takes everything down again on the same thread. Both failure paths also set the
// promise, or the creating thread would wait forever.
void PlatformMain(Thread& self, CreateRequest* req) {
  PlatformState& p = Platform();
  SdlThreadData threadData;
  gPlatformThreadId.store(std::this_thread::get_id());
  if (!StartVideo()) {
    PlatformLog(SDL_GetError());
    req->result.set_value(nullptr);
    return;
  }
  PlatformWakeEvent();
  // A wake left from an earlier window went with SDL's queue.
  p.wakePending.store(false);
  SetEventsUp(true);
  SDL_Window* window = CreateSdlWindow(*req);
  if (!window) {
    PlatformLog(SDL_GetError());
    SetEventsUp(false);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    req->result.set_value(nullptr);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(p.taskMutex);
    // Opened before the window is reported, so that the creator's first RunOnPlatformThread call
    // is not refused.
    p.accepting = true;
  }
  req->result.set_value(window);  // req is gone after this

  while (!self.StopRequested()) {
    SDL_Event e;
    // Waits for events rather than spinning; the timeout only bounds how
    // late a stop request is seen.
    if (SDL_WaitEventTimeout(&e, 100)) {
      TranslateEvent(e);
      while (SDL_PollEvent(&e)) TranslateEvent(e);
    }
    // A quit signal becomes an ordinary SDL_QUIT and takes the same path as a close request from
    // the desktop. With no other event it is noticed after at most about 100 ms.
    if (TakeQuitSignal()) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      TranslateEvent(quit);
    }
    RunTasks();
    bool dirty;
    {
      std::lock_guard<std::mutex> lock(p.frameMutex);
      dirty = p.frameDirty;
    }
    // Called after the frame mutex is released, since PresentNow locks it itself. A frame arriving
    // in between is simply the one shown.
    if (dirty) PresentNow();
  }

  {
    std::lock_guard<std::mutex> lock(p.taskMutex);
    // Closed first, then drained: a task is either refused or still run below while the window
    // exists, so no waiting caller is left hanging.
    p.accepting = false;
  }
  RunTasks();
  DestroySdlWindow(window);
  SetEventsUp(false);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  {
    std::lock_guard<std::mutex> lock(p.syncMutex);
    // Declares all sync requests served, so callers still in SyncPlatformThread return instead of
    // running into their time-out.
    p.syncDone = p.syncRequested;
  }
  p.syncSignal.notify_all();
  gPlatformThreadId.store(std::thread::id{});
}

void SendActivation(WindowHandle window) {
  PlatformState& p = Platform();
  // exchange sends the messages on a real change only; showing an active window again sends
  // nothing. The application message goes before the window's own, and focus comes last.
  if (!p.appActive.exchange(true)) {
    SendMessage(window, WM_ACTIVATEAPP, 1, 0);
    SendMessage(window, WM_ACTIVATE, WA_ACTIVE, 0);
  }
  if (!p.hasFocus.exchange(true)) SendMessage(window, WM_SETFOCUS, 0, 0);
}

void SendDeactivation(WindowHandle window) {
  PlatformState& p = Platform();
  // Here the window's own message goes before the application's, the reverse of activation.
  if (p.appActive.exchange(false)) {
    SendMessage(window, WM_ACTIVATE, WA_INACTIVE, 0);
    SendMessage(window, WM_ACTIVATEAPP, 0, 0);
  }
  if (p.hasFocus.exchange(false)) SendMessage(window, WM_KILLFOCUS, 0, 0);
}
}  // namespace

PlatformState& Platform() {
  static PlatformState state;
  return state;
}

uint32_t PlatformWakeEvent() {
  // Registered once, at the first call, and kept for later windows; the static makes that first
  // call safe from several threads.
  static const uint32_t type = SDL_RegisterEvents(1);
  return type;
}

void WakePlatformThread() {
  PlatformState& p = Platform();
  std::lock_guard<std::mutex> lock(p.wakeMutex);
  // One wake in the queue is enough, however many callers ask. If the push fails the flag is taken
  // back, or later callers would rely on an event that is not there.
  if (!p.eventsUp || p.wakePending.exchange(true)) return;
  SDL_Event e{};
  e.type = PlatformWakeEvent();
  e.user.code = 0;
  if (SDL_PushEvent(&e) <= 0) p.wakePending.store(false);
}

// Runs fn on the platform thread, optionally waiting until it has finished. False means that fn
// was not run and will not be, because no window is accepting tasks.
bool RunOnPlatformThread(std::function<void()> fn, bool wait) {
  PlatformState& p = Platform();
  // On the platform thread itself fn runs at once: queueing and waiting would block the very
  // thread that has to run it.
  if (std::this_thread::get_id() == gPlatformThreadId.load()) {
    fn();
    return true;
  }
  std::shared_ptr<std::promise<void>> done;
  // The promise is shared with the queued task, since std::function needs a copyable callable and
  // a promise alone can only be moved.
  std::future<void> finished;
  if (wait) {
    done = std::make_shared<std::promise<void>>();
    finished = done->get_future();
  }
  {
    std::lock_guard<std::mutex> lock(p.taskMutex);
    if (!p.accepting) return false;
    p.tasks.push_back([fn = std::move(fn), done] {
      fn();
      if (done) done->set_value();
    });
  }
  WakePlatformThread();
  if (wait) finished.wait();
  return true;
}

WindowHandle CreatePlatformWindow(const WindowClassDesc& windowClass, const char* titleCp1252,
                                  uint32_t style, int x, int y, int width, int height) {
  PlatformState& p = Platform();
  if (p.running.load()) return nullptr;
  // Without this join Start would refuse, as the thread object stays joinable after its body has
  // returned.
  p.thread.Join();  // a thread that failed to start a window has ended
  CreateRequest req;
  req.titleUtf8 = Cp1252ToUtf8(titleCp1252 ? titleCp1252 : "");
  req.style = style;
  req.x = x;
  req.y = y;
  req.width = width;
  req.height = height;
  std::future<SDL_Window*> created = req.result.get_future();
  // Capturing req by reference holds because created.get() below returns only after the platform
  // thread has used it for the last time.
  if (!p.thread.Start([&req](Thread& self) { PlatformMain(self, &req); })) return nullptr;
  SDL_Window* window = created.get();
  if (!window) {
    p.thread.Join();
    return nullptr;
  }
  // Messages left from an earlier window must not reach the new procedure.
  ClearMessageQueue();
  p.hasFocus.store(false);
  p.appActive.store(false);
  p.paintPending.store(false);
  p.proc.store(windowClass.proc);
  p.doubleClicks.store(windowClass.doubleClicks);
  // Stored after the procedure: SendMessage checks the window first, so a caller that sees this
  // window also finds its procedure.
  p.window.store(window);
  p.running.store(true);
  if (style & kStyleVisible) ShowPlatformWindow(window, SW_SHOW);
  return window;
}

void DestroyPlatformWindow(WindowHandle window) {
  PlatformState& p = Platform();
  // A handler of WM_DESTROY may call this again; the flag makes the inner call return at once.
  if (!IsPlatformWindow(window) || gDestroying) return;
  gDestroying = true;
  // Sent while the handle is still current, because SendMessage drops messages for any other
  // window.
  SendMessage(window, WM_DESTROY, 0, 0);
  p.window.store(nullptr);
  p.proc.store(nullptr);
  p.running.store(false);
  // The stop flag is set before the wake, so the loop finds it when it leaves its wait instead of
  // sleeping up to another 100 ms.
  p.thread.RequestStop();
  WakePlatformThread();
  p.thread.Join();
  p.hasFocus.store(false);
  p.appActive.store(false);
  p.paintPending.store(false);
  {
    std::lock_guard<std::mutex> lock(p.frameMutex);
    // Done after the join, when the platform thread no longer reads it. The next window's first
    // frame then differs from the empty buffer and is presented.
    p.frame.clear();
    p.frameDirty = false;
  }
  gDestroying = false;
}

bool IsPlatformWindow(WindowHandle window) {
  return window && window == Platform().window.load();
}

WindowHandle GetActivePlatformWindow() { return Platform().window.load(); }

void ShowPlatformWindow(WindowHandle window, int showCommand) {
  if (!IsPlatformWindow(window)) return;
  SDL_Window* w = static_cast<SDL_Window*>(window);
  if (showCommand == SW_HIDE) {
    RunOnPlatformThread([w] { SDL_HideWindow(w); }, true);
    // Sent on the calling thread after the hide has been carried out, so handlers see a window
    // that is already hidden.
    SendDeactivation(window);
    return;
  }
  bool minimised = showCommand == SW_MINIMIZE || showCommand == SW_SHOWMINIMIZED;
  RunOnPlatformThread(
      [w, minimised] {
        SDL_ShowWindow(w);
        if (minimised) {
          SDL_MinimizeWindow(w);
        } else {
          SDL_RaiseWindow(w);
        }
      },
      true);
  // Marks a paint as due without queueing one; the next UpdatePlatformWindow sends WM_PAINT.
  Platform().paintPending.store(true);
  if (!minimised) SendActivation(window);
}

void SetPlatformFocus(WindowHandle window) {
  if (!IsPlatformWindow(window)) return;
  SDL_Window* w = static_cast<SDL_Window*>(window);
  RunOnPlatformThread([w] { SDL_RaiseWindow(w); }, false);
  if (!Platform().hasFocus.exchange(true)) SendMessage(window, WM_SETFOCUS, 0, 0);
}

void UpdatePlatformWindow(WindowHandle window) {
  if (!IsPlatformWindow(window)) return;
  if (Platform().paintPending.load()) SendMessage(window, WM_PAINT, 0, 0);
}

void InvalidatePlatformWindow(WindowHandle window) {
  if (!IsPlatformWindow(window)) return;
  // Repeated invalidations queue a single WM_PAINT. A handler has to reach BeginPaint, which
  // clears the flag, before another one is posted.
  if (!Platform().paintPending.exchange(true)) PostMessage(window, WM_PAINT, 0, 0);
}

void BeginPaint(WindowHandle window) {
  if (IsPlatformWindow(window)) Platform().paintPending.store(false);
}

void EndPaint(WindowHandle) {}

// Calls the window procedure directly on the caller's thread and returns its result. A null or
// outdated handle gives 0.
intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (!IsPlatformWindow(window)) return 0;
  WindowProc proc = Platform().proc.load();
  return proc ? proc(window, message, wParam, lParam) : 0;
}

intptr_t DispatchMessage(const WindowMessage& m) {
  // A queued paint that an update has already served is dropped, as the
  // system drops a validated window's paint.
  if (m.message == WM_PAINT && !Platform().paintPending.load()) return 0;
  return SendMessage(m.window, m.message, m.wParam, m.lParam);
}

intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam,
                       intptr_t lParam) {
  switch (message) {
    case WM_CLOSE:
      DestroyPlatformWindow(window);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits are masked off before the comparison, because the system uses them for
      // itself. Closing goes through WM_CLOSE so that the program's procedure can handle or refuse
      // it.
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessage(window, WM_CLOSE, 0, 0);
      return 0;
    case WM_PAINT:
      // Clears the pending paint; without it UpdatePlatformWindow would send WM_PAINT on each
      // call.
      BeginPaint(window);
      EndPaint(window);
      return 0;
    default:
      return 0;
  }
}

void GetScreenSize(int* width, int* height) {
  if (width) *width = Platform().screenWidth.load();
  if (height) *height = Platform().screenHeight.load();
}

PresentRect AspectFitRect(int frameW, int frameH, int outW, int outH) {
  PresentRect r;
  if (frameW <= 0 || frameH <= 0 || outW <= 0 || outH <= 0) return r;
  int64_t fw = frameW, fh = frameH, ow = outW, oh = outH;
  // Compares the shapes by cross-multiplying, with no fractions. For 640x480 in 1920x1080, 921600
  // > 691200, so the height fills: h = 1080, w = 691200 / 480 = 1440, x = 240. For 800x800 the
  // width fills: h = 600, y = 100.
  if (ow * fh <= oh * fw) {
    r.w = outW;
    r.h = static_cast<int>(ow * fh / fw);
  } else {
    r.h = outH;
    r.w = static_cast<int>(oh * fw / fh);
  }
  r.x = (outW - r.w) / 2;
  r.y = (outH - r.h) / 2;
  return r;
}

int SetPresentationMode(int width, int height, PixelFormat format) {
  SDL_Window* w = Platform().window.load();
  if (!w || width <= 0 || height <= 0) return 0;
  // Waits, so the fullscreen change has been requested and the picture redrawn before the caller
  // goes on. The result is 0 when the thread no longer takes tasks.
  bool ok = RunOnPlatformThread(
      [w, width, height] {
        PlatformState& p = Platform();
        p.modeWidth = width;
        p.modeHeight = height;
        SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP);
        PresentNow();
      },
      true);
  (void)format;  // the texture follows each frame's own format
  return ok ? 1 : 0;
}

void ClearPresentationMode() {
  SDL_Window* w = Platform().window.load();
  if (!w) return;
  RunOnPlatformThread(
      [w] {
        PlatformState& p = Platform();
        p.modeWidth = p.modeHeight = 0;
        SDL_SetWindowFullscreen(w, 0);
        if (p.texture) SDL_DestroyTexture(p.texture);
        p.texture = nullptr;
        p.textureWidth = p.textureHeight = 0;
        {
          std::lock_guard<std::mutex> lock(p.frameMutex);
          p.frameDirty = false;
          p.frame.clear();  // the texture went: the next frame is new whatever it holds
        }
        // With frame and texture gone this paints the window black, so the old mode's picture does
        // not linger.
        PresentNow();
      },
      true);
}

bool PresentFrame(const void* pixels, int pitch, int width, int height, PixelFormat format) {
  PlatformState& p = Platform();
  if (!p.running.load() || !pixels || width <= 0 || height <= 0) return false;
  // The stored copy is packed: 640 pixels of 2 bytes take 1280 bytes a row even when the source
  // pitch is larger.
  int row = width * BytesPerPixel(format);
  if (pitch < row) return false;
  {
    std::lock_guard<std::mutex> lock(p.frameMutex);
    const size_t bytes = static_cast<size_t>(row) * height;
    const bool sameShape = p.frame.size() == bytes && p.frameWidth == width &&
                           p.frameHeight == height && p.frameFormat == format;
    if (!sameShape) p.frame.resize(bytes);
    // Rows that have not changed are only compared: a still page costs a
    // read of the frame and no present.
    bool changed = !sameShape;
    const uint8_t* from = static_cast<const uint8_t*>(pixels);
    for (int y = 0; y < height; ++y) {
      uint8_t* to = p.frame.data() + static_cast<size_t>(y) * row;
      const uint8_t* src = from + static_cast<size_t>(y) * pitch;
      if (!changed && std::memcmp(to, src, row) == 0) continue;
      std::memcpy(to, src, row);
      changed = true;
    }
    // Here false means that the picture is already the stored one and is no error; Flip ignores
    // the result.
    if (!changed) return false;
    p.frameWidth = width;
    p.frameHeight = height;
    p.framePitch = row;
    p.frameFormat = format;
    p.frameDirty = true;
  }
  // Woken after the frame mutex is released, so the platform thread does not run straight into a
  // held lock.
  WakePlatformThread();
  return true;
}

uint64_t ShownFrameCount() { return Platform().shownFrames.load(); }

namespace {
uint32_t SdlFormat(PixelFormat f) {
  switch (f) {
    case PixelFormat::Rgb565: return SDL_PIXELFORMAT_RGB565;
    case PixelFormat::Rgb555: return SDL_PIXELFORMAT_RGB555;
    default: return SDL_PIXELFORMAT_RGB888;
  }
}

void DrawFrame() {
  PlatformState& p = Platform();
  SDL_SetRenderDrawColor(p.renderer, 0, 0, 0, 255);
  SDL_RenderClear(p.renderer);
  // Without a texture the cleared black output is the whole picture.
  if (!p.texture) return;
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(p.renderer, &ow, &oh);
  PresentRect r = AspectFitRect(p.textureWidth, p.textureHeight, ow, oh);
  SDL_Rect dst{r.x, r.y, r.w, r.h};
  SDL_RenderCopy(p.renderer, p.texture, nullptr, &dst);
}
}  // namespace

namespace {
// Draws the newest frame into the window's own pixels; the window drawn
// into, or null. Platform thread, frame mutex held; the caller shows them
// after letting the mutex go.
SDL_Window* DrawFrameToSurface() {
  PlatformState& p = Platform();
  SDL_Window* w = p.window.load();
  SDL_Surface* s = w ? SDL_GetWindowSurface(w) : nullptr;  // remade after a resize
  if (!s || s->format->BytesPerPixel != 4) return nullptr;
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return nullptr;
  uint8_t* px = static_cast<uint8_t*>(s->pixels);
  if (p.frame.empty() || p.frameWidth <= 0) {
    // Cleared row by row, as the surface's pitch may be wider than its pixels.
    for (int y = 0; y < s->h; ++y) std::memset(px + size_t(y) * size_t(s->pitch), 0, size_t(s->w) * 4);
  } else {
    PresentRect r = AspectFitRect(p.frameWidth, p.frameHeight, s->w, s->h);
    p.scaler.Draw(p.frame.data(), p.framePitch, p.frameWidth, p.frameHeight, p.frameFormat, px,
                  s->pitch, s->w, s->h, r.x, r.y, r.w, r.h);
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  return w;
}
}  // namespace

void PresentNow() {
  PlatformState& p = Platform();
  // Draws even when no new frame came, as after a change of mode, but counts a frame as shown only
  // when it was new.
  if (p.surfacePresent) {
    bool fresh;
    SDL_Window* drawn;
    {
      std::lock_guard<std::mutex> lock(p.frameMutex);
      fresh = p.frameDirty;
      p.frameDirty = false;
      drawn = DrawFrameToSurface();
    }
    // Showing waits for the display server: the next flip need not.
    if (drawn) SDL_UpdateWindowSurface(drawn);
    if (fresh) p.shownFrames.fetch_add(1);
    return;
  }
  if (!p.renderer) {
    std::lock_guard<std::mutex> lock(p.frameMutex);
    if (p.frameDirty) p.shownFrames.fetch_add(1);  // nowhere to show it: as good as shown
    p.frameDirty = false;
    return;
  }
  bool shown = false;
  {
    std::lock_guard<std::mutex> lock(p.frameMutex);
    if (p.frameDirty) {
      p.frameDirty = false;
      // A streaming texture is kept while size and format stay the same; otherwise it is made
      // anew. If that fails its size is stored as 0, and the missing texture forces another try at
      // the next new frame.
      if (!p.texture || p.textureWidth != p.frameWidth || p.textureHeight != p.frameHeight ||
          p.textureFormat != p.frameFormat) {
        if (p.texture) SDL_DestroyTexture(p.texture);
        p.texture = SDL_CreateTexture(p.renderer, SdlFormat(p.frameFormat),
                                      SDL_TEXTUREACCESS_STREAMING, p.frameWidth, p.frameHeight);
        p.textureWidth = p.texture ? p.frameWidth : 0;
        p.textureHeight = p.texture ? p.frameHeight : 0;
        p.textureFormat = p.frameFormat;
      }
      if (p.texture) SDL_UpdateTexture(p.texture, nullptr, p.frame.data(), p.framePitch);
      shown = true;
    }
  }
  // The frame is already in the texture, so drawing and presenting run without the mutex and do
  // not hold up PresentFrame.
  DrawFrame();
  SDL_RenderPresent(p.renderer);
  if (shown) p.shownFrames.fetch_add(1);
}

namespace {
// Where the mode's picture stands in the window now. False without a window
// or a mode: positions then pass through unchanged.
bool ModeRectInWindow(const PlatformState& p, PresentRect* r) {
  SDL_Window* w = p.window.load();
  if (!w || p.modeWidth <= 0 || p.modeHeight <= 0) return false;
  int ww = 0, wh = 0;
  // SDL gives mouse positions in window coordinates, so the fit uses the window size and not the
  // renderer's output size.
  SDL_GetWindowSize(w, &ww, &wh);
  *r = AspectFitRect(p.modeWidth, p.modeHeight, ww, wh);
  return true;
}
}  // namespace

// Undoes the aspect fit. For mode 640x480 in a 1920x1080 window, the picture starts at x 240 and
// is 1440 wide: wx 960 gives 720 * 640 / 1440 = 320, and wx 100, in the left bar, gives 0.
void WindowToMode(int wx, int wy, int* mx, int* my) {
  PlatformState& p = Platform();
  PresentRect r;
  if (!ModeRectInWindow(p, &r)) {
    *mx = wx;
    *my = wy;
    return;
  }
  // A tiny window can round a side to 0 (640x480 in 1x1 gives height 0), and the divisions below
  // need both sides positive.
  if (r.w <= 0 || r.h <= 0) {
    *mx = *my = 0;
    return;
  }
  // The bars belong to the nearest edge: the cursor never leaves the mode.
  int64_t x = (int64_t(wx) - r.x) * p.modeWidth / r.w;
  int64_t y = (int64_t(wy) - r.y) * p.modeHeight / r.h;
  *mx = static_cast<int>(x < 0 ? 0 : x >= p.modeWidth ? p.modeWidth - 1 : x);
  *my = static_cast<int>(y < 0 ? 0 : y >= p.modeHeight ? p.modeHeight - 1 : y);
}

// Rounds up where WindowToMode rounds down. In the same example mx 1 gives 240 + (1440 + 639) /
// 640 = 243, which maps back to 1, while 242 would map to 0.
void ModeToWindow(int mx, int my, int* wx, int* wy) {
  PlatformState& p = Platform();
  PresentRect r;
  if (!ModeRectInWindow(p, &r)) {
    *wx = mx;
    *wy = my;
    return;
  }
  // The first window pixel that maps back onto the mode pixel.
  *wx = r.x + static_cast<int>((int64_t(mx) * r.w + p.modeWidth - 1) / p.modeWidth);
  *wy = r.y + static_cast<int>((int64_t(my) * r.h + p.modeHeight - 1) / p.modeHeight);
}

bool PlatformWarpCursor(int x, int y) {
  return RunOnPlatformThread(
      [x, y] {
        PlatformState& p = Platform();
        SDL_Window* w = p.window.load();
        if (w) {
          int wx, wy;
          ModeToWindow(x, y, &wx, &wy);
          // The target is noted before the warp, because SDL reports the warp as a mouse motion of
          // its own.
          p.warpEchoPending = true;
          p.warpEchoX = wx;
          p.warpEchoY = wy;
          SDL_WarpMouseInWindow(w, wx, wy);
        }
        // Called even when the window has gone, so that each warp task that runs is also reported
        // as done.
        NoteCursorWarpDone();
      },
      false);
}

void PlatformShowCursor(bool visible) {
  RunOnPlatformThread([visible] { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }, false);
}

bool SyncPlatformThread(int timeoutMs) {
  PlatformState& p = Platform();
  if (!p.running.load()) return false;
  uint64_t n;
  {
    std::lock_guard<std::mutex> lock(p.syncMutex);
    // Each request gets its own rising number, carried by the event. Waiting for syncDone >= n
    // lets a later request's completion serve the earlier ones too.
    n = ++p.syncRequested;
  }
  SDL_Event e{};
  e.type = PlatformWakeEvent();
  e.user.code = 1;
  e.user.data1 = reinterpret_cast<void*>(static_cast<uintptr_t>(n));
  if (SDL_PushEvent(&e) <= 0) return false;
  std::unique_lock<std::mutex> lock(p.syncMutex);
  return p.syncSignal.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [&] { return p.syncDone >= n; });
}

uint32_t PlatformWindowId() {
  SDL_Window* w = Platform().window.load();
  return w ? SDL_GetWindowID(w) : 0;
}

int CapturePresentedImage(std::vector<uint32_t>& pixels, int* width, int* height) {
  int ok = 0;
  // Capturing the caller's locals by reference works because the call waits. If the task is
  // refused, ok stays 0.
  RunOnPlatformThread(
      [&] {
        PlatformState& p = Platform();
        if (p.surfacePresent) {
          PresentNow();
          SDL_Window* w = p.window.load();
          SDL_Surface* s = w ? SDL_GetWindowSurface(w) : nullptr;
          if (!s || s->format->BytesPerPixel != 4 || s->w <= 0 || s->h <= 0) return;
          if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
          pixels.assign(static_cast<size_t>(s->w) * s->h, 0);
          for (int y = 0; y < s->h; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch));
            // Drops the top byte, which carries no colour, so the results are plain 0xRRGGBB
            // values in both paths.
            for (int x = 0; x < s->w; ++x) pixels[size_t(y) * s->w + x] = row[x] & 0xFFFFFF;
          }
          if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
          if (width) *width = s->w;
          if (height) *height = s->h;
          ok = 1;
          return;
        }
        if (!p.renderer) return;
        PresentNow();
        // Read what was just drawn, before it is presented again.
        DrawFrame();
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(p.renderer, &ow, &oh);
        if (ow <= 0 || oh <= 0) return;
        pixels.assign(static_cast<size_t>(ow) * oh, 0);
        // pixels has already been resized when the read fails, so its content counts only if the
        // function returns 1.
        if (SDL_RenderReadPixels(p.renderer, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(),
                                 ow * 4) != 0)
          return;
        for (uint32_t& v : pixels) v &= 0xFFFFFF;
        SDL_RenderPresent(p.renderer);
        if (width) *width = ow;
        if (height) *height = oh;
        ok = 1;
      },
      true);
  return ok;
}
