// The speech loader over arbitrary bytes: every file of the speech table is
// the input. A load that succeeds gives every id a sample and says them; a
// load that fails leaves no id with a sample, also after an earlier load
// that succeeded.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/sound/AudioMixer.h"
#include "engine/sound/SoundEngine.h"
#include "fuzz/FuzzSupport.h"
#include "platform/AudioSoftMixer.h"

namespace {

using fuzz::Check;

const char kFolder[] = "speech\\English\\";
bool gReady = false;

// One input file behind every name of the table.
void Setup() {
  fuzz::EnterTempFolder("fuzz_speech");
  if (::mkdir("speech", 0700) != 0 || ::mkdir("speech/English", 0700) != 0) std::abort();
  for (int r = 0; gSpeechTable[r].id != kSpeechTableEnd; ++r) {
    std::string link = std::string("speech/English/") + gSpeechTable[r].file;
    if (::symlink("../../input.wav", link.c_str()) != 0 && errno != EEXIST) std::abort();
  }
  gReady = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!gReady) Setup();
  fuzz::WriteInput("input.wav", data, size);

  AudioSoftMixer mixer(22050);
  InitSoundOnDevice(&mixer);
  fuzz::RequireReached(SoundDeviceOpen(), "a sound device");
  fuzz::RequireReached(fuzz::Opens(std::string(kFolder) + gSpeechTable[0].file),
                       "the table's files in the speech folder");
  SpeechChannel& speech = gAudioMixer.speech;
  speech.Reset();
  int loaded = speech.LoadSamples(kFolder);
  if (loaded) {
    int used = 0;
    for (int r = 0; gSpeechTable[r].id != kSpeechTableEnd; ++r)
      if (gSpeechTable[r].id >= 0) {
        Check(gSpeechTable[r].sample >= 0 && gSpeechTable[r].sample < SampleCount());
        ++used;
      }
    Check(SampleCount() == used);
  }
  for (int id = 0; id < kSpeechIdCount; ++id) {
    int said = speech.Say(SpeechId(id));
    Check(loaded ? said > 0 : said == -1);
  }
  for (int pass = 0; pass < 4; ++pass) gAudioMixer.Update(0.5);
  speech.SayNow(SpeechId::DoorClosed);
  gAudioMixer.Update(0.5);
  speech.Reset();
  ShutdownSound();
  return 0;
}
