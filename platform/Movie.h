#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/PixelFormat.h"

// A movie file (any container and codecs FFmpeg's libraries read): its video
// frames converted to a pixel format and stretched to the size asked for,
// and its sound track as 16-bit interleaved PCM. One thread uses a movie.
struct MovieTarget {
  void* pixels = nullptr;
  int pitch = 0;  // bytes
  int width = 0, height = 0;
  PixelFormat format = PixelFormat::Xrgb8888;
};

class Movie {
 public:
  // Null with the reason when the file cannot be read or has no video.
  static std::unique_ptr<Movie> Open(const std::string& hostPath, std::string& why);
  ~Movie();
  Movie(const Movie&) = delete;
  Movie& operator=(const Movie&) = delete;

  int Width() const;
  int Height() const;
  // Draws the frame due at ms of movie time into the target: 1 while the
  // movie runs, 0 once its last frame's time is over or nothing decodes.
  int Render(uint32_t ms, const MovieTarget& target);
  // The frame number shown by the last Render (0-based; -1 before any).
  int FrameShown() const;
  // The sound track; empty without one.
  const std::vector<int16_t>& Sound() const;
  int SoundRate() const;
  int SoundChannels() const;

  struct Impl;

 private:
  explicit Movie(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};
