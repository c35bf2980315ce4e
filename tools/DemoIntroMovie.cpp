/*
 * Makes the four-second intro clip: a helicopter crossing a sea view with an island, over a
 * synthesized rotor sound. The pictures and samples are computed in memory, then written as raw
 * streams beside the target, which ffmpeg joins into an AVI. The noise starts from a fixed seed
 * and the encoder runs in its bit-exact mode, so repeated runs with the same ffmpeg give the same
 * movie.
 */
#include "tools/DemoIntroMovie.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tools/DemoIntroPictures.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

// A failed open makes the write do nothing and leaves the stream failed, so the one test at the
// end covers both.
bool WriteRaw(const std::string& path, const void* data, size_t bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(static_cast<const char*>(data), std::streamsize(bytes));
  return bool(f);
}

// Blends each 8-bit channel separately, with 0.5 added to round: halfway between 0x28 and 0xA8
// gives 0x68. Keep t within 0 to 1, or a channel could spill into its neighbour.
uint32_t Mix(uint32_t a, uint32_t b, double t) {
  uint32_t out = 0;
  for (int s = 0; s < 24; s += 8)
    out |= uint32_t(((a >> s) & 255) * (1 - t) + ((b >> s) & 255) * t + 0.5) << s;
  return out;
}
}  // namespace

// Frames hold 0xRRGGBB pixels, row by row, and sound is mono; an empty sound gives a silent movie.
// Raw video has no frame markers, so each frame needs exactly width * height pixels, or the later
// ones shift.
bool EncodeMovie(const std::string& hostPath, int width, int height, int fps,
                 const std::vector<std::vector<uint32_t>>& frames,
                 const std::vector<int16_t>& sound, int soundRate, std::string& error) {
  const std::string video = hostPath + ".video.raw", audio = hostPath + ".audio.raw";
  std::vector<uint8_t> rgb;
  rgb.reserve(frames.size() * size_t(width) * size_t(height) * 3);
  for (const auto& f : frames)
    for (size_t i = 0; i < size_t(width) * size_t(height) && i < f.size(); ++i) {
      rgb.push_back(uint8_t(f[i] >> 16));
      rgb.push_back(uint8_t(f[i] >> 8));
      rgb.push_back(uint8_t(f[i]));
    }
  if (!WriteRaw(video, rgb.data(), rgb.size()) ||
      (!sound.empty() && !WriteRaw(audio, sound.data(), sound.size() * 2))) {
    error = "cannot write the movie's raw streams beside " + hostPath;
    return false;
  }
  char command[2048];
  // Raw streams have no header, so size, rate and sample format must stand before the -i they
  // describe. The temporary strings live until the call ends, which keeps their c_str() pointers
  // valid.
  std::snprintf(command, sizeof command,
                "ffmpeg -nostdin -y -loglevel error -f rawvideo -pix_fmt rgb24 -s %dx%d -r %d "
                "-i '%s' %s%s%s -map 0:v %s -c:v mpeg4 -q:v 3 -pix_fmt yuv420p %s "
                "-flags +bitexact -fflags +bitexact -threads 1 -map_metadata -1 -f avi '%s'",
                width, height, fps, video.c_str(),
                sound.empty() ? "" : "-f s16le -ac 1 -ar ",
                sound.empty() ? "" : std::to_string(soundRate).c_str(),
                sound.empty() ? "" : (" -i '" + audio + "'").c_str(),
                sound.empty() ? "" : "-map 1:a", sound.empty() ? "" : "-c:a pcm_s16le",
                hostPath.c_str());
  const int status = std::system(command);
  std::error_code ec;
  // Both raw files go before the status is tested, so a failed encode leaves none behind. The
  // error code keeps a missing audio file from throwing.
  std::filesystem::remove(video, ec);
  std::filesystem::remove(audio, ec);
  if (status != 0) {
    error = "the ffmpeg command failed to encode " + hostPath;
    return false;
  }
  return true;
}

bool GenerateDemoIntroMovie(const std::string& dirName, std::string& error) {
  constexpr int w = 320, h = 240, fps = 25, frames = 100, horizon = 150, rate = 22050;
  std::vector<std::vector<uint32_t>> pictures;
  for (int i = 0; i < frames; ++i) {
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint32_t c = y < horizon ? Mix(0x28508C, 0xA8C4DC, double(y) / horizon)
                                 : Mix(0x1C4A6A, 0x0C2438, double(y - horizon) / (h - horizon));
        // The island on the horizon: a green hill with a pale beach.
        const double dx = (x - 190) / 110.0, hill = 34 * (1 - dx * dx);
        // The hill is a parabola 34 rows high at x = 190, reaching zero 110 columns to either
        // side. At its centre rows 117 to 147 are green and 148 to 152 are beach.
        if (hill > 0 && y < horizon + 3 && y > horizon - hill) c = y > horizon - 3 ? 0xC8B890 : 0x3C6A34;
        px[size_t(y) * w + x] = c;
      }
    // From the left edge to past the right, the nose leading.
    const double t = double(i) / (frames - 1);
    DrawDemoHelicopter(px, w, h, -kPi / 2, i * 0.5, 190.0, -40 + t * 400, 90 + 8 * std::sin(t * kPi));
    pictures.push_back(std::move(px));
  }
  // The rotor: blade slaps at 18 a second over a low engine hum, swelling as
  // the helicopter passes.
  std::vector<int16_t> sound(size_t(rate) * frames / fps);
  uint32_t noise = 12345;
  for (size_t n = 0; n < sound.size(); ++n) {
    // Loudness rises from 0.35 to 1 at two seconds and falls back. The 4.0 is the clip length,
    // frames / fps, and must change with them.
    const double s = double(n) / rate, pass = 0.35 + 0.65 * std::sin(kPi * s / 4.0);
    const double phase = std::fmod(s * 18.0, 1.0);
    noise = noise * 1103515245u + 12345u;
    // Uses the generator's upper bits, since its low bits repeat quickly, and scales them to -1 up
    // to just under 1.
    const double grit = ((noise >> 16) & 0x7FFF) / 16384.0 - 1.0;
    const double slap = std::exp(-phase * 9.0) * (0.6 * grit + 0.4 * std::sin(2 * kPi * 90 * s));
    const double hum = 0.25 * std::sin(2 * kPi * 110 * s) + 0.1 * std::sin(2 * kPi * 220 * s);
    // The slap stays within 1 and the hum within 0.35, so the peak is about 12150, well inside 16
    // bits.
    sound[n] = int16_t(std::lround(9000 * pass * (slap + hum)));
  }
  std::filesystem::create_directories(dirName);
  return EncodeMovie((std::filesystem::path(dirName) / "intro.avi").string(), w, h, fps, pictures,
                     sound, rate, error);
}
