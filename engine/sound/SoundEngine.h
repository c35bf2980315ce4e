#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/math/MathLib.h"
#include "platform/AudioDevice.h"
#include "platform/AudioWave.h"
#include "platform/WindowMessages.h"

// The game's wave samples with its own distance model. A sample holds up to
// three buffers of the same data so that three plays overlap; each play is a
// voice addressed by a handle that goes stale when the voice ends. Once per
// pass UpdateSound sets every playing voice's volume from its distance to the
// listener and its frequency from the Doppler shift. A looped sample plays
// for many emitters at once and is heard from its three nearest. Main thread
// only.

// Generation in the upper 16 bits, voice index in the lower 16; -1 = none.
using VoiceHandle = int32_t;
constexpr VoiceHandle kNoVoice = -1;

constexpr int kBuffersPerSample = 3;
constexpr int kSampleNameCapacity = 64;  // 63 characters and a terminator
// Each halving of a gain costs this many hundredths of a decibel, and so does
// each reference distance beyond the first.
constexpr double kVolumePerHalving = 1000.0;
constexpr double kSpeedOfSound = 330.0;
constexpr double kDopplerMin = 0.5;
constexpr double kDopplerMax = 2.0;
constexpr double kFarAway = 9e37;       // squared distance not yet known
constexpr int32_t kNotSent = -100000;   // no value sent to a buffer yet
constexpr uint32_t kDefaultSampleRate = 22050;

using WaveFormat = WaveFormatRecord;

// Opens the audio output (the silent stand-in when no device opens) and
// logs which one. Returns 1.
int InitSound(WindowHandle window);
// The same on a device of the caller's (tests); the engine does not own it.
int InitSoundOnDevice(AudioDevice* device);
// Stops and releases every buffer, frees every sample and voice, closes the
// output.
void ShutdownSound();
// True between InitSound and ShutdownSound.
bool SoundDeviceOpen();

void SetListener(int listener, int enabled, const Vec3& position, const Angles& orientation,
                 const Vec3& velocity);

// Counts one loading step. The new sample's index, or -1 (no device, file
// missing or unreadable, not a supported wave, buffer refused). A reference
// distance <= 0 means no attenuation; an update rate <= 0 updates every pass.
int LoadSample(const char* path, double referenceDistance, double gain, int looped,
               double updateRate);
// 1 with the format, the data offset and size (cut to the bytes present), or
// 0 (see ParseWaveBytes).
int ParseWave(const uint8_t* bytes, size_t size, WaveFormat* format, size_t* dataStart,
              size_t* dataSize);

// Position and velocity are optional (null = none). -1 for sample -1 or
// when all three buffers play nearer sounds.
VoiceHandle PlaySample(int sample, double gain, double pitch, const Vec3* position,
                       const Vec3* velocity);
// New values for a live voice; they reach the buffer at the sample's next
// update.
void UpdateVoice(VoiceHandle handle, double gain, double pitch, const Vec3* position,
                 const Vec3* velocity);
void StopVoice(VoiceHandle handle);
bool IsVoiceAlive(VoiceHandle handle);
// Brings the voice's sample's next update forward to the next pass.
void RefreshVoice(VoiceHandle handle);
// Retires the voice now when its one-shot play has ended, instead of at its
// sample's next update (the speech queue needs the end within a pass).
void PollVoice(VoiceHandle handle);
void UpdateSound(double dt);

// max(1000 log2(g), -10000) with g limited to [0, 1]; a gain <= 0 or NaN is
// silent (-10000).
double GainToVolume(double gain);

// Count of loaded samples (tests, the speech loader's checks).
int SampleCount();
