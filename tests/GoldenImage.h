#pragma once
// Golden-image comparison for rendering tests: 24-bit BMP files under
// tests/golden/. On a mismatch the actual image is written next to the
// expected one as <name>.actual.bmp; KVL2_UPDATE_GOLDEN=1 rewrites the
// goldens instead of comparing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

struct GoldenImage {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0x00RRGGBB, top row first
};

// The top-left width x height pixels of a back buffer (anything with
// Rgb(x, y)) as an image.
template <class Surfaces>
GoldenImage CaptureImage(const Surfaces& surfaces, int width, int height) {
  GoldenImage img;
  img.width = width, img.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) img.rgb.push_back(surfaces.Rgb(x, y));
  return img;
}

// How many pixels two images of one size differ in.
inline int DifferingPixels(const GoldenImage& a, const GoldenImage& b) {
  int n = 0;
  for (size_t i = 0; i < a.rgb.size() && i < b.rgb.size(); ++i) n += a.rgb[i] != b.rgb[i];
  return n;
}

inline std::string GoldenDir() { return KVL2_GOLDEN_DIR; }

inline bool WriteBmp24(const std::string& path, const GoldenImage& img) {
  const int row = (img.width * 3 + 3) & ~3;
  const uint32_t size = 54 + uint32_t(row) * uint32_t(img.height);
  std::string out(size, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = char((v >> (8 * i)) & 0xFF);
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(img.width));
  put32(22, uint32_t(img.height));
  out[26] = 1;
  out[28] = 24;
  put32(34, uint32_t(row) * uint32_t(img.height));
  for (int y = 0; y < img.height; ++y) {
    size_t at = 54 + size_t(img.height - 1 - y) * size_t(row);
    for (int x = 0; x < img.width; ++x) {
      uint32_t c = img.rgb[size_t(y) * size_t(img.width) + size_t(x)];
      out[at + 3 * size_t(x) + 0] = char(c & 0xFF);
      out[at + 3 * size_t(x) + 1] = char((c >> 8) & 0xFF);
      out[at + 3 * size_t(x) + 2] = char((c >> 16) & 0xFF);
    }
  }
  std::ofstream f(path, std::ios::binary);
  f.write(out.data(), std::streamsize(out.size()));
  return bool(f);
}

inline bool ReadBmp24(const std::string& path, GoldenImage* img) {
  std::ifstream f(path, std::ios::binary);
  std::string in((std::istreambuf_iterator<char>(f)), {});
  if (in.size() < 54 || in[0] != 'B' || in[1] != 'M') return false;
  auto get32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(in[at + i])) << (8 * i);
    return v;
  };
  int w = int(get32(18)), h = int(get32(22));
  if (w <= 0 || h <= 0 || w > 4096 || h > 4096 || uint8_t(in[28]) != 24) return false;
  const size_t off = get32(10), row = (size_t(w) * 3 + 3) & ~size_t(3);
  if (in.size() < off + row * size_t(h)) return false;
  img->width = w;
  img->height = h;
  img->rgb.assign(size_t(w) * size_t(h), 0);
  for (int y = 0; y < h; ++y) {
    size_t at = off + size_t(h - 1 - y) * row;
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = reinterpret_cast<const uint8_t*>(in.data()) + at + 3 * size_t(x);
      img->rgb[size_t(y) * size_t(w) + size_t(x)] =
          uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
  }
  return true;
}

// Passes when every channel is within `tolerance` of the golden, apart from
// at most `maxOff` pixels (edge pixels may flip with other float rounding).
// The default tolerance is one step of a 5-bit channel: a change of one in
// 8 bits can move a 16-bit pixel by that much.
inline ::testing::AssertionResult MatchesGolden(const std::string& name, const GoldenImage& actual,
                                                int tolerance = 10, int maxOff = 8) {
  const std::string path = GoldenDir() + "/" + name + ".bmp";
  const char* update = std::getenv("KVL2_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    if (!WriteBmp24(path, actual)) return ::testing::AssertionFailure() << "cannot write " << path;
    return ::testing::AssertionSuccess();
  }
  GoldenImage expected;
  const std::string actualPath = GoldenDir() + "/" + name + ".actual.bmp";
  if (!ReadBmp24(path, &expected)) {
    WriteBmp24(actualPath, actual);
    return ::testing::AssertionFailure() << "no golden " << path << " (actual in " << actualPath
                                         << "; KVL2_UPDATE_GOLDEN=1 makes it)";
  }
  if (expected.width != actual.width || expected.height != actual.height) {
    WriteBmp24(actualPath, actual);
    return ::testing::AssertionFailure() << name << ": size differs from the golden";
  }
  int off = 0, worst = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < actual.height; ++y)
    for (int x = 0; x < actual.width; ++x) {
      uint32_t a = actual.rgb[size_t(y) * size_t(actual.width) + size_t(x)];
      uint32_t e = expected.rgb[size_t(y) * size_t(actual.width) + size_t(x)];
      int d = 0;
      for (int s = 0; s < 24; s += 8)
        d = std::max(d, std::abs(int((a >> s) & 0xFF) - int((e >> s) & 0xFF)));
      if (d > tolerance) {
        if (off++ == 0) firstX = x, firstY = y;
        worst = std::max(worst, d);
      }
    }
  if (off > maxOff) {
    WriteBmp24(actualPath, actual);
    return ::testing::AssertionFailure()
           << name << ": " << off << " pixels off (worst by " << worst << ", first at " << firstX
           << "," << firstY << "); actual in " << actualPath;
  }
  std::remove(actualPath.c_str());
  return ::testing::AssertionSuccess();
}
