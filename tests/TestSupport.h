#pragma once
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// A fresh temporary folder that becomes the working directory for the
// lifetime of the object.
class ScopedTempDir {
 public:
  ScopedTempDir() {
    char tmpl[] = "/tmp/kvl2test.XXXXXX";
    path_ = ::mkdtemp(tmpl);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~ScopedTempDir() {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::filesystem::path old_;
};

// An environment variable set (or, given null, removed) for the lifetime of
// the object; the old value comes back at the end.
class ScopedEnv {
 public:
  explicit ScopedEnv(const char* name) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
  }
  ScopedEnv(const char* name, const char* value) : ScopedEnv(name) { Set(value); }
  ~ScopedEnv() { Set(had_ ? old_.c_str() : nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  void Set(const char* value) {
    if (value)
      ::setenv(name_.c_str(), value, 1);
    else
      ::unsetenv(name_.c_str());
  }

 private:
  std::string name_;
  std::string old_;
  bool had_ = false;
};

inline void WriteTestFile(const std::string& hostPath, const std::string& bytes) {
  std::filesystem::path p(hostPath);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream(hostPath, std::ios::binary) << bytes;
}

inline std::string ReadTestFile(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A 24-bit screenshot file read back: rows stored bottom-up, each padded to
// four bytes, blue first.
class ShotPixels {
 public:
  ShotPixels(const std::string& file, int width, int height)
      : file_(file), width_(width), height_(height), row_((width * 3 + 3) & ~3) {}
  bool Valid() const {
    return file_.size() == 54u + size_t(row_) * size_t(height_) && file_.compare(0, 2, "BM") == 0;
  }
  // Red, green, blue of the pixel x, y from the top left.
  std::array<int, 3> At(int x, int y) const {
    const auto* p = reinterpret_cast<const unsigned char*>(file_.data()) + 54 +
                    size_t(height_ - 1 - y) * size_t(row_) + size_t(x) * 3;
    return {p[2], p[1], p[0]};
  }
  // How many pixels of the rectangle pass the test.
  template <class Test>
  int Count(int x0, int y0, int x1, int y1, Test test) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += test(At(x, y)) ? 1 : 0;
    return n;
  }

 private:
  const std::string& file_;
  int width_, height_, row_;
};
