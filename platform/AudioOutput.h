#pragma once
#include <cstdint>
#include <string>

#include "platform/AudioDevice.h"

// The process's one audio output, shared by the sound engine and the CD.
// It opens SDL's audio device; when no driver or device opens, a silent
// device takes its place that mixes nothing audible but moves every play
// cursor on in real time, so sounds still end on time. Opening never fails.
// Reference-counted: every OpenAudioOutput is matched by a CloseAudioOutput.

class AudioSoftMixer;

AudioDevice* OpenAudioOutput();
void CloseAudioOutput();
// The program's exit: closes the output whatever its references, so neither
// the device's callback nor the silent device's thread runs on into the
// static destructors. Pointers to the old mixer are dangling afterwards.
void ShutdownAudioOutput();
// The open output's mixer, or null while none is open.
AudioSoftMixer* AudioOutputMixer();
// True while the open output is the silent stand-in.
bool AudioOutputIsSilent();

// How the next open chooses its output (tests).
enum class AudioOutputMode {
  Auto,    // SDL, else the silent device
  Silent,  // the silent device in real time
  Manual,  // the silent device, advanced only by AdvanceAudioOutput
};
void SetAudioOutputMode(AudioOutputMode mode);
// Manual mode: mixes the next frames at once on the calling thread.
void AdvanceAudioOutput(uint32_t frames);

// Mixed frames of the open output go to a 16-bit stereo WAV file until
// StopAudioCapture (or the close of the output). False when nothing is open
// or the file cannot be made.
bool StartAudioCapture(const std::string& hostPath);
void StopAudioCapture();
