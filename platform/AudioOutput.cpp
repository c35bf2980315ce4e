/*
 * Owns the one software mixer and the clock that draws frames from it: the SDL device's callback,
 * a thread that follows real time when there is no device, or explicit calls in manual mode. Opens
 * are counted; the first builds the mixer and starts the clock, and the last close stops the clock
 * before the mixer is freed. When SDL cannot be opened in automatic mode, the output falls back to
 * the silent thread and its name gives the reason.
 */
#include "platform/AudioOutput.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/AudioSoftMixer.h"

namespace {

constexpr uint32_t kOutputRate = 44100;
// Ten tries with nine pauses between them, so a failing device costs at least 0.9 seconds.
constexpr int kOpenTries = 10;
constexpr int kOpenRetryMs = 100;
constexpr uint32_t kSilentChunkFrames = 2048;

// Held while opening and closing. SdlCallback and SilentLoop do not take it themselves, so closing
// can wait for them with the lock held.
std::mutex gOutputMutex;
int gReferences = 0;
AudioOutputMode gMode = AudioOutputMode::Auto;
std::unique_ptr<AudioSoftMixer> gMixer;
bool gSilent = false;
bool gManualClock = false;
// Remembers that the SDL audio subsystem was started, so that it is quit exactly once for each
// start.
bool gSdlAudioInit = false;
SDL_AudioDeviceID gSdlDevice = 0;
std::thread gSilentThread;
std::atomic<bool> gSilentStop{false};

void SdlCallback(void* user, Uint8* stream, int len) {
  // A frame is two channels of 16 bits, 4 bytes: a buffer of 4096 bytes asks for 1024 frames.
  static_cast<AudioSoftMixer*>(user)->Mix(reinterpret_cast<int16_t*>(stream),
                                          uint32_t(len) / 4);
}

// The stand-in clock: mixes exactly as many frames as real time has passed.
void SilentLoop(AudioSoftMixer* mixer) {
  using Clock = std::chrono::steady_clock;
  // The frames due are reckoned from this fixed start and not from the length of each sleep, so
  // late wake-ups do not add up to drift.
  const Clock::time_point start = Clock::now();
  uint64_t mixed = 0;
  while (!gSilentStop.load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    uint64_t due = uint64_t(seconds * kOutputRate);
    while (mixed < due) {
      // Catches up after a stall in pieces: 0.1 seconds late is 4410 frames, mixed as 2048, 2048
      // and 314.
      uint32_t n = uint32_t(std::min<uint64_t>(due - mixed, kSilentChunkFrames));
      mixer->Mix(nullptr, n);
      mixed += n;
    }
  }
}

bool OpenSdlDevice(std::string& name) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    name = std::string("silent (no audio driver: ") + SDL_GetError() + ")";
    return false;
  }
  gSdlAudioInit = true;
  // A driver that lists no output device cannot open one either, and
  // trying makes some sound libraries print their own errors to the
  // terminal (ALSA on a machine without a sound card, once per try); the
  // log line says it instead. -1 (the driver cannot tell) still tries.
  if (SDL_GetNumAudioDevices(0) == 0) {
    const char* driver = SDL_GetCurrentAudioDriver();
    name = std::string("silent (no audio device: driver ") + (driver ? driver : "?") +
           " lists none)";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    gSdlAudioInit = false;
    return false;
  }
  SDL_AudioSpec want = {};
  SDL_AudioSpec have = {};
  want.freq = int(kOutputRate);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = SdlCallback;
  // The callback keeps this bare pointer, so the mixer must exist before the device opens and
  // outlive it.
  want.userdata = gMixer.get();
  for (int attempt = 0; attempt < kOpenTries && gSdlDevice == 0; ++attempt) {
    if (attempt > 0) SDL_Delay(kOpenRetryMs);
    // The final 0 allows no change of format: SDL converts for the hardware, and the callback
    // keeps its 4-byte frames.
    gSdlDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  }
  if (gSdlDevice == 0) {
    name = std::string("silent (no audio device: ") + SDL_GetError() + ")";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    gSdlAudioInit = false;
    return false;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  name = std::string("SDL audio, driver ") + (driver ? driver : "?");
  // SDL opens devices paused; the callback starts to run only here.
  SDL_PauseAudioDevice(gSdlDevice, 0);
  return true;
}

}  // namespace

AudioDevice* OpenAudioOutput() {
  std::lock_guard<std::mutex> lock(gOutputMutex);
  // Each call adds a reference, also when the output is already open, and needs its own
  // CloseAudioOutput.
  if (gReferences++ > 0) return gMixer.get();
  gMixer = std::make_unique<AudioSoftMixer>(kOutputRate);
  std::string name;
  // Silent until an SDL device has really opened.
  gSilent = true;
  if (gMode == AudioOutputMode::Auto && OpenSdlDevice(name)) {
    gSilent = false;
  } else if (gMode == AudioOutputMode::Silent) {
    name = "silent";
  } else if (gMode == AudioOutputMode::Manual) {
    name = "silent (manual clock)";
  }
  gMixer->SetName(name);
  gManualClock = gMode == AudioOutputMode::Manual;
  if (gSilent && !gManualClock) {
    // An earlier close leaves this flag true, and the new thread would end at once.
    gSilentStop.store(false);
    gSilentThread = std::thread(SilentLoop, gMixer.get());
  }
  return gMixer.get();
}

namespace {
// Stops the callback and the silent device's thread, then frees the mixer.
// Lock held.
void CloseOutputLocked() {
  if (gSdlDevice) {
    // SDL waits here for a running callback to finish, so none can touch the mixer when it is
    // freed below.
    SDL_CloseAudioDevice(gSdlDevice);
    gSdlDevice = 0;
  }
  if (gSdlAudioInit) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    gSdlAudioInit = false;
  }
  if (gSilentThread.joinable()) {
    gSilentStop.store(true);
    gSilentThread.join();
  }
  gMixer.reset();
}
}  // namespace

void CloseAudioOutput() {
  std::lock_guard<std::mutex> lock(gOutputMutex);
  // Surplus closes are ignored, so the count cannot drop below zero.
  if (gReferences == 0 || --gReferences > 0) return;
  CloseOutputLocked();
}

void ShutdownAudioOutput() {
  std::lock_guard<std::mutex> lock(gOutputMutex);
  if (gReferences == 0) return;
  // Drops all references at once; closes that come later find zero and do nothing. Pointers from
  // OpenAudioOutput are no longer valid after this.
  gReferences = 0;
  CloseOutputLocked();
}

AudioSoftMixer* AudioOutputMixer() {
  std::lock_guard<std::mutex> lock(gOutputMutex);
  return gMixer.get();
}

bool AudioOutputIsSilent() {
  std::lock_guard<std::mutex> lock(gOutputMutex);
  // False when nothing is open, even though gSilent keeps its last value.
  return gMixer && gSilent;
}

void SetAudioOutputMode(AudioOutputMode mode) {
  std::lock_guard<std::mutex> lock(gOutputMutex);
  // Read only by the first open; an output already running keeps its mode.
  gMode = mode;
}

void AdvanceAudioOutput(uint32_t frames) {
  AudioSoftMixer* mixer = AudioOutputMixer();
  // Only the manual clock is moved by hand; in the other modes the call does nothing.
  if (!mixer || !gManualClock) return;
  while (frames > 0) {
    uint32_t n = std::min(frames, kSilentChunkFrames);
    mixer->Mix(nullptr, n);
    frames -= n;
  }
}

bool StartAudioCapture(const std::string& hostPath) {
  AudioSoftMixer* mixer = AudioOutputMixer();
  // False as well when no output is open.
  return mixer && mixer->StartCapture(hostPath);
}

void StopAudioCapture() {
  if (AudioSoftMixer* mixer = AudioOutputMixer()) mixer->StopCapture();
}
