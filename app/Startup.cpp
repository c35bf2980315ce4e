#include "app/Startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "app/Bindings.h"
#include "app/MainLoop.h"
#include "engine/core/LoadSteps.h"
#include "engine/core/Log.h"
#include "engine/frame/FrameMailbox.h"
#include "engine/frame/RenderThread.h"
#include "engine/game/GameState.h"
#include "engine/input/DirectInput.h"
#include "engine/input/ForceFeedback.h"
#include "engine/input/Keyboard.h"
#include "engine/input/RawInput.h"
#include "engine/language/Language.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/Renderer.h"
#include "engine/render/View.h"
#include "engine/sound/AudioMixer.h"
#include "engine/sound/CdMusic.h"
#include "engine/sound/SoundEngine.h"
#include "engine/window/AppWindow.h"
#include "engine/window/Display.h"
#include "engine/window/FocusState.h"
#include "frontend/FrontEndState.h"
#include "frontend/MousePointer.h"
#include "frontend/Screens.h"
#include "frontend/screens/FrontEndObjects.h"
#include "mission/Simulation.h"
#include "platform/AudioOutput.h"
#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/Cursor.h"
#include "platform/MessageBox.h"
#include "platform/MessageQueue.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "platform/Thread.h"
#include "platform/Window.h"

StartupSettings gStartupSettings;
bool gIntroMovieLoaded = false;
uint32_t gStartTick = 0;
uint32_t gLoadingTimeMs = 0;
uint32_t gLoopStartTick = 0;
uint32_t gLastPassEndTick = 0;
uint64_t gSimTimeMs = 0;

namespace {
constexpr char kProductKey[] = "Software\\Tolvane\\Corvale 2";
constexpr char kAppPathKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\KVL2.exe";
constexpr char kPathsKey[] = "Software\\Tolvane\\Corvale 2\\Paths";
constexpr char kIniFile[] = "dat\\kvl2.ini";
constexpr char kLogFile[] = "dat\\kvl2.log";
constexpr char kLogFirstLine[] = "Log created....";
constexpr char kConfigFile[] = "dat\\kvl2.cfg";
// A failed start must be told from a normal quit by the exit status.
constexpr int kFailureStatus = 1;

char gInstallDir[2048];
Thread gLoadingThread;
Thread gRenderThread;

const char* const kLanguageVersionLines[] = {
    "English language version", "French language version", "German language version",
    "Spanish language version", "Italian language version"};
}  // namespace

void ReadStartupSettings() {
  StartupSettings& s = gStartupSettings;
  GetPrivateProfileString("Setup", "LanguageFile", "dat\\language.ini", s.languageFile,
                          sizeof s.languageFile, kIniFile);
  s.device = GetPrivateProfileInt("Setup", "Device", 0, kIniFile);
  s.width = GetPrivateProfileInt("Setup", "Width", 640, kIniFile);
  s.height = GetPrivateProfileInt("Setup", "Height", 480, kIniFile);
  s.bpp = GetPrivateProfileInt("Setup", "Bpp", 16, kIniFile);
}

namespace {

void StopRenderThreadForClose() { StopRenderThread(gRenderThread); }

// The renderer draws into the display's back buffer.
class DisplayRenderSurfaces : public RenderSurfaces {
 public:
  PixelFormat Format() const override {
    DisplaySurface* b = Back();
    return b ? b->Format() : PixelFormat::Rgb565;
  }
  int LockBackBuffer(RenderTargetView* view) override {
    DisplaySurface* b = Back();
    SurfacePixels p;
    if (!b || !view || b->Lock(&p) != kSurfaceOk) return 0;
    *view = RenderTargetView{p.pixels, p.pitch, p.width, p.height, p.format};
    return 1;
  }
  void UnlockBackBuffer() override {
    if (DisplaySurface* b = Back()) b->Unlock();
  }
  int BackBufferLost() override {
    DisplaySurface* b = Back();
    return b && b->IsLost();
  }
  void RestoreBackBuffer() override {
    if (DisplaySurface* b = Back()) b->Restore();
  }

 private:
  static DisplaySurface* Back() { return gDisplay ? gDisplay->GetBackBuffer() : nullptr; }
};
DisplayRenderSurfaces gDisplayRenderSurfaces;

// What the render thread calls around a packet, on the display of start-up.
void BindRenderThreadServices() {
  gRenderThreadServices.beginFrame = BeginRenderFrame;
  gRenderThreadServices.endFrame = EndRenderFrame;
  gRenderThreadServices.flip = [] {
    if (gDisplay) gDisplay->Flip();
  };
  gRenderThreadServices.restoreLostSurfaces = [] {
    if (!gDisplay) return;
    RestoreIfLost(gDisplay->GetPrimary());
    RestoreIfLost(gDisplay->GetBackBuffer());
  };
  gRenderThreadServices.setFullViewport = SetFullViewport;
  gRenderThreadServices.saveScreenshot = SaveScreenshot;
  gRenderThreadServices.focusState = [] { return gFocusState.load(); };
}

RenderDeviceOptions RenderOptionsForPlay() {
  RenderDeviceOptions options;
  unsigned cores = std::thread::hardware_concurrency();
  options.bandThreads = cores < 1 ? 1 : (cores > 8 ? 8 : static_cast<int>(cores));
  return options;
}

// A start-up failure with the display up: restore it, hide the window, box.
void ScreenModeFailure() {
  const char* text = gLanguage.Text(TXT_CouldNotSetScreenModeMsg);
  ReleaseDisplayObjects();
  ShowCursor(true);
  if (gWindowHandle) ShowPlatformWindow(gWindowHandle, SW_HIDE);
  if (MessageBox(nullptr, text, "Error", MB_YESNO) != IDYES) Log(text);
}
}  // namespace

bool IsInstalled() { return RegistryKeyExists(kProductKey) && RegistryKeyExists(kAppPathKey); }

const char* GetInstallDir() {
  long size = RegistryValueSize(kPathsKey, "TargetDir");
  // A value that does not fit the buffer would be cut into another folder's
  // name: refuse it instead.
  if (size <= 1 || size > static_cast<long>(sizeof gInstallDir)) return nullptr;
  char* block = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
  if (!block) return nullptr;
  int ok = RegistryReadString(kPathsKey, "TargetDir", block, size);
  if (ok) std::memcpy(gInstallDir, block, static_cast<size_t>(size));
  std::free(block);
  if (!ok) return nullptr;
  gInstallDir[sizeof gInstallDir - 1] = '\0';
  if (!IsDirectory(gInstallDir)) return nullptr;
  return gInstallDir;
}

void FatalError(const char* message) {
  gLoadingThread.StopAndJoin();
  // The render thread may hold the locked back buffer: it ends before the
  // display goes.
  if (gRenderThreadStarted.exchange(0)) StopRenderThread(gRenderThread);
  // Neither the audio callback nor the silent device's thread may run on
  // into the static destructors that free the mixer.
  ShutdownAudioOutput();
  ReleaseDisplayObjects();
  if (gWindowHandle) {
    ShowPlatformWindow(gWindowHandle, SW_HIDE);
    UpdatePlatformWindow(gWindowHandle);
  }
  std::string text = std::string(message ? message : "") + "\n";
  Log(text.c_str());
  MessageBox(gWindowHandle, text.c_str(), "Fatal Error!", MB_OK, MB_ICONSTOP);
  if (gWindowHandle) DestroyPlatformWindow(gWindowHandle);
  std::exit(kFailureStatus);
}

void FormatTimingLines(uint32_t loadingMs, uint32_t speechMs, uint32_t gameMs, uint64_t simMs,
                       TimingLines& out) {
  float game = gameMs / 1000.0f;
  float sim = simMs / 1000.0f;
  // A run that never reached the loop has no game time to divide by.
  float percent = game > 0.0f ? sim * 100.0f / game : 0.0f;
  std::snprintf(out.loading, sizeof out.loading, "Loadingtime:\t %.1f sec", loadingMs / 1000.0f);
  std::snprintf(out.speech, sizeof out.speech, "SPEECH Loadingtime:\t %.1f sec",
                speechMs / 1000.0f);
  std::snprintf(out.game, sizeof out.game, "Time in game:\t\t%.0f secs", game);
  std::snprintf(out.simloop, sizeof out.simloop,
                "Time in simloop:\t %.0f secs = %.1f procent of the time", sim, percent);
}

void Shutdown() {
  CD_Stop();
  gFrontEndState.SaveConfig(kConfigFile);
  char line[64];
  std::snprintf(line, sizeof line, "Loaded %d things", gFrontEndState.config.loadingStepTotal);
  Log(line);
  gShutdownStarted = true;
  StopRenderThread(gRenderThread);
  gRenderThreadStarted.store(0);
  ShutdownInput();
  ReleaseForceFeedback();
  Cd_Exit();
  ShutdownSound();
  ReleaseRenderer();
  FreeFrameSlots();
  Log("SIMULATION ended\n");
  TimingLines t;
  FormatTimingLines(gLoadingTimeMs, gSpeechLoadingTimeMs,
                    static_cast<uint32_t>(TickDelta(gLastPassEndTick, gLoopStartTick)),
                    gSimTimeMs, t);
  Log(t.loading);
  Log(t.speech);
  Log(t.game);
  Log(t.simloop);
  PostMessage(gWindowHandle, WM_CLOSE, 0, 0);
}

bool OpenGameDisplay() {
  gAppWindow = new AppWindow();
  gAppWindow->Create();
  gAppWindow->SetIcon(101);
  gWindowHandle = gAppWindow->GetHandle();
  gStopRenderThread = StopRenderThreadForClose;
  gDisplay = new Display(gWindowHandle);
  gDisplay->SelectDriver(gStartupSettings.device);
  gDisplay->SetCooperativeLevel(kCoopExclusive | kCoopFullScreen | kCoopAllowReboot);
  if (gDisplay->SetMode(gStartupSettings.width, gStartupSettings.height, gStartupSettings.bpp) !=
          0 ||
      !InitRenderer(&gDisplayRenderSurfaces, gDisplay->Width(), gDisplay->Height(),
                    gDisplay->BitsPerPixel(), RenderOptionsForPlay()))
    return false;
  KeepDisplayObjects();
  return true;
}

bool StartGameRenderThread() {
  BindRenderThreadServices();
  if (!gRenderThread.Start(RenderThread)) return false;
  gRenderThreadStarted.store(1);
  return true;
}

void StopGameRenderThread() {
  StopRenderThread(gRenderThread);
  gRenderThreadStarted.store(0);
}

namespace {
int RunGame() {
  OpenLog(kLogFile, kLogFirstLine);
  gStartTick = GetTickCount();
  SetPlatformLogSink(Log);

  // 2. The installation.
  const char* dir = IsInstalled() ? GetInstallDir() : nullptr;
  if (!dir || !ChangeDirectory(dir)) {
    MessageBox(nullptr, "KVL2 is not installed!", "Error", MB_OK);
    // Without a display the box is already a line of the log.
    if (!IsHeadless()) Log("KVL2 is not installed!");
    return kFailureStatus;
  }
  // The first log was made in the launch folder; the real one belongs to the
  // installation.
  OpenLog(kLogFile, kLogFirstLine);

  // 3, 4. Language and display settings.
  ReadStartupSettings();
  gLanguageIndex = LanguageOfFile(gStartupSettings.languageFile);
  Log(gStartupSettings.languageFile);
  Log(kLanguageVersionLines[gLanguageIndex]);
  if (!gLanguage.Load(gStartupSettings.languageFile)) FatalError("Error loading language file");
  gAudioMixer.Init();

  // 5, 6. The window and the display.
  const bool displayUp = OpenGameDisplay();
  gFrontEndState.window = gWindowHandle;
  gFrontEndState.appWindow = gAppWindow;
  gFrontEndState.display = gDisplay;
  if (!displayUp) {
    ScreenModeFailure();
    return kFailureStatus;
  }

  // 7. A black screen and the menu origin.
  gDisplay->ClearPrimary();
  gDisplay->ClearBackBuffer();
  gDisplay->ClearWorkSurface();
  gMenuOriginX = (gDisplay->Width() - 640) / 2;
  gMenuOriginY = (gDisplay->Height() - 480) / 2;

  // 8, 9. Input and the front end's shared objects.
  InitInput(gWindowHandle);
  gDirectInput = new DirectInput(gFrontEndState.instance);
  gFrontEndState.directInput = gDirectInput;
  InitForceFeedback(gFrontEndState.instance, gWindowHandle);
  ReacquireForceFeedback();
  gKeyboard = new Keyboard(gDirectInput, gWindowHandle);
  gFrontEndState.keyboard = gKeyboard;
  // The pointer starts in the middle of the menu area, in menu coordinates.
  gMousePointer = new MousePointer();
  gMousePointer->SetX(320);
  gMousePointer->SetY(240);
  // Painters, fonts, the shared elements and the root panel; the step count
  // starts from 0 after them.
  gFrontEndObjects.Create(gFrontEndState, gDisplay, gDisplay->GetBackBuffer(), gKeyboard,
                          gMousePointer);

  // 11 before 10: the loading bar measures against the settings' total.
  gStartScreen.SetContext(&gFrontEndState);
  gFrontEndState.ScanSaveSlots();
  gFrontEndState.LoadConfig(kConfigFile);
  int loadingTotal = gFrontEndState.config.loadingStepTotal;
  if (!gLoadingThread.Start([loadingTotal](Thread& self) { LoadingScreenThread(self, loadingTotal); }))
    FatalError("Couldn't start loading thread");

  // 13. The simulation and the render side.
  BindSimulationServices();
  if (!InitSimulation(gWindowHandle, "", SW_SHOWNORMAL)) FatalError("Init of simulation failed");
  if (!InitRenderSide(gWindowHandle, "", SW_SHOWNORMAL)) FatalError("Init of renderer failed");

  // 14, 15. The screens, then the loading bar ends.
  gStartScreen.Build();
  gBriefingScreen.SetContext(&gFrontEndState);
  gDebriefingScreen.SetContext(&gFrontEndState);
  gBriefingScreen.Build();
  gDebriefingScreen.Build();
  gLoadingThread.StopAndJoin();
  gFrontEndState.config.loadingStepTotal = gLoadStepCount.load() > 0 ? gLoadStepCount.load() : 1;

  // 16. The render thread.
  UseDefaultGameStateServices();
  if (!StartGameRenderThread()) FatalError("Couldn't start new thread");

  // 17. The first state.
  gPreviousGameState = GameState::Menu;
  gGameState = GameState::IntroMovie;
  if (!OpenIntroMovie("intro.avi")) {
    Log("Intromovie could\xB4t be loaded... skipping");
    // Menu, not Flight: a key in the first menu pass must prepare a mission,
    // not resume a flight that never ran.
    gPreviousGameState = GameState::Menu;
    gGameState = GameState::Menu;
  } else {
    Log("Intromovie loaded");
    gIntroMovieLoaded = true;
  }
  if (LoadIntroPicture("Intro.bmp", 4.0)) {
    gPreviousGameState = GameState::Menu;
    gGameState = GameState::IntroPicture;
  }

  // 18. The loop.
  gLoopStartTick = GetTickCount();
  gLoadingTimeMs = gLoopStartTick - gStartTick;
  Log("SIMULATION started");
  gRenderPauseRequest.store(0);
  return RunMainLoop();
}
}  // namespace

int WinMain() {
  int status = RunGame();
  ShutdownAudioOutput();  // as in FatalError, on every return
  return status;
}
