/*
 * Plays one movie with its sound from a single shared state, gIntro. Opening only loads it; the
 * first render pass starts the clock and the sound, and later passes draw the frame for the time
 * elapsed since. A failed pass or StopIntroMovie marks it ended and releases the sound, but the
 * movie object stays until CloseIntroMovie.
 */
#include "frontend/media/IntroMovie.h"

#include <cstdio>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/window/Display.h"
#include "frontend/Screens.h"
#include "platform/AudioOutput.h"
#include "platform/Clock.h"
#include "platform/Movie.h"
#include "platform/Paths.h"
#include "platform/Surface.h"

namespace {
struct IntroMovieState {
  std::unique_ptr<Movie> movie;
  bool started = false;
  bool ended = false;
  uint32_t startTick = 0;
  // Non-null while this movie holds the audio output, which StopSound then has to close.
  AudioDevice* audio = nullptr;
  AudioBufferId sound = 0;
};
IntroMovieState gIntro;
MovieClock gClock = nullptr;
DisplaySurface* gTarget = nullptr;

uint32_t Now() { return gClock ? gClock() : GetTickCount(); }

DisplaySurface* Target() {
  if (gTarget) return gTarget;
  return gDisplay ? gDisplay->GetBackBuffer() : nullptr;
}

void StartSound() {
  const Movie& m = *gIntro.movie;
  // A silent movie never opens the output, so StopSound finds nothing to give back.
  if (m.Sound().empty()) return;
  gIntro.audio = OpenAudioOutput();
  AudioFormat format;
  format.channels = m.SoundChannels();
  format.bitsPerSample = 16;
  format.sampleRate = uint32_t(m.SoundRate());
  // The buffer size is in bytes: 1000 samples of 16 bits make 2000.
  gIntro.sound = gIntro.audio->CreateBuffer(format, m.Sound().data(),
                                            uint32_t(m.Sound().size() * sizeof(int16_t)));
  if (gIntro.sound) gIntro.audio->Play(gIntro.sound, false);
}

// Stops the sound and gives its buffer and the output back at once: the
// movie plays once.
void StopSound() {
  // Makes repeated calls harmless: the end of the movie, StopIntroMovie and CloseIntroMovie may
  // each come through here, and the output is closed once.
  if (!gIntro.audio) return;
  if (gIntro.sound) {
    gIntro.audio->Stop(gIntro.sound);
    gIntro.audio->ReleaseBuffer(gIntro.sound);
  }
  gIntro.sound = 0;
  gIntro.audio = nullptr;
  CloseAudioOutput();
}
}  // namespace

void SetIntroMovieClock(MovieClock clock) { gClock = clock; }
void SetIntroMovieTarget(DisplaySurface* target) { gTarget = target; }
int IntroMovieFrame() { return gIntro.movie ? gIntro.movie->FrameShown() : -1; }
bool IntroMovieSoundPlaying() {
  return gIntro.audio && gIntro.sound && gIntro.audio->IsPlaying(gIntro.sound);
}

int OpenIntroMovie(const char* fileName) {
  CloseIntroMovie();
  std::string host, why = "not found";
  // When the path does not resolve, why keeps "not found" for the log line below.
  if (fileName && ResolveGamePath(fileName, PathSource::Code, host))
    gIntro.movie = Movie::Open(host, why);
  if (!gIntro.movie) {
    Log("Error in Intro loading.");
    // The two precisions keep the line within 512 bytes even with the longest name and reason.
    char line[512];
    std::snprintf(line, sizeof line, "Intro movie %.200s: %.250s", fileName ? fileName : "",
                  why.c_str());
    Log(line);
    return 0;
  }
  return 1;
}

int RenderIntroMovie() {
  if (!gIntro.movie || gIntro.ended) return 0;
  DisplaySurface* back = Target();
  // Time runs from the first pass, not from opening, so a delay between the two skips no frames.
  if (!gIntro.started) {
    gIntro.started = true;
    gIntro.startTick = Now();
    StartSound();
  }
  // Stays 0 when there is no target, the lock fails or the area does not fit; each of these ends
  // the movie below.
  int r = 0;
  SurfacePixels px;
  if (back && back->Lock(&px) == kSurfaceOk) {
    // The menu area of the back buffer, clipped to it.
    const int x = gMenuOriginX, y = gMenuOriginY;
    // The full 640 x 480 must fit: origin (80, 60) passes on an 800 x 600 buffer, while x = 200
    // would need 840 columns.
    if (x >= 0 && y >= 0 && x + 640 <= px.width && y + 480 <= px.height) {
      MovieTarget t;
      const int bytes = back->Format() == PixelFormat::Xrgb8888 ? 4 : 2;
      // First byte of the area: origin (80, 60) with a pitch of 1600 and 2 bytes a pixel gives 60
      // * 1600 + 80 * 2 = 96160.
      t.pixels = px.pixels + size_t(y) * size_t(px.pitch) + size_t(x) * size_t(bytes);
      t.pitch = px.pitch;
      t.width = 640;
      t.height = 480;
      t.format = back->Format();
      r = gIntro.movie->Render(uint32_t(TickDelta(Now(), gIntro.startTick)), t);
    }
    back->Unlock();
  }
  if (!r) {
    // Once: the menu follows, the screen never freezes on a movie that
    // cannot play on.
    Log("could");
    gIntro.ended = true;
    StopSound();
  }
  return r;
}

void StopIntroMovie() {
  if (!gIntro.movie) return;
  gIntro.ended = true;
  StopSound();
}

void CloseIntroMovie() {
  // Has to come before the reset, which forgets the device and the buffer id.
  StopSound();
  gIntro = IntroMovieState{};
}
