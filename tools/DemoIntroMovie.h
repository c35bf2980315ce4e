#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Movies for the demo installation and the tests, encoded by the ffmpeg
// command at generation time: MPEG-4 video and 16-bit PCM sound in an AVI,
// with the bit-exact flags and one thread, so every run writes the same file.

// frames: 0x00RRGGBB pictures of width x height, top row first; sound: mono
// 16-bit samples at soundRate (none: no sound track). false with the reason.
bool EncodeMovie(const std::string& hostPath, int width, int height, int fps,
                 const std::vector<std::vector<uint32_t>>& frames,
                 const std::vector<int16_t>& sound, int soundRate, std::string& error);

// "intro.avi": four seconds of the demo helicopter crossing the island
// with a synthesised rotor sound.
bool GenerateDemoIntroMovie(const std::string& dir, std::string& error);
