// The reference scene: 8 full-viewport layers of two-triangle fans with
// per-vertex w (rhw 1 at the bottom, 1/3 at the top), a 128 x 128 texture
// sampled bilinearly with wrap, Gouraud colour modulate, depth test >= with
// write, colour and depth cleared every frame, RGB565 target. Reports
// Mpix/s (pixel-layers drawn per second).
//
// When the build finds OSMesa, the same scene is drawn through it in the
// same run (LP_NUM_THREADS 0 and 8), and the ratio of our fill to its fill
// is printed at the end, so the comparison is side by side on one machine
// under one load.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/RenderDevice.h"

#ifdef KVL2_BENCH_OSMESA
#include <GL/gl.h>
#include <GL/osmesa.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#endif

namespace {

constexpr int kLayers = 8;
constexpr int kTex = 128;

// One layer's corners, in fan order: top-left, bottom-left, bottom-right,
// top-right. Each layer sits a little nearer than the one before so that it
// passes the depth test and writes.
struct Corner {
  float x, y, z, rhw, u, v;
  uint32_t argb;
};

void LayerCorners(int w, int h, int layer, Corner out[4]) {
  const float z = 0.1f + 0.1f * float(layer);
  const float fw = float(w), fh = float(h);
  // Texture repeats across the screen; u, v shift a little per layer.
  const float du = 0.13f * float(layer), dv = 0.07f * float(layer);
  out[0] = {0, 0, z, 1.0f / 3.0f, du, dv, 0xFFFF8040u};
  out[1] = {0, fh, z, 1.0f, du, 4.0f + dv, 0xFF40FF80u};
  out[2] = {fw, fh, z, 1.0f, 5.0f + du, 4.0f + dv, 0xFF8040FFu};
  out[3] = {fw, 0, z, 1.0f / 3.0f, 5.0f + du, dv, 0xFFFFFFFFu};
}

std::vector<uint16_t> TextureImage() {
  std::vector<uint16_t> img(size_t(kTex) * kTex);
  for (int y = 0; y < kTex; ++y)
    for (int x = 0; x < kTex; ++x)
      img[size_t(y) * kTex + size_t(x)] =
          uint16_t(((x * 2) & 31) << 11 | ((x ^ y) & 63) << 5 | ((y * 2) & 31));
  return img;
}

// Each case's Mpix/s by run, for the ratio table at the end.
std::map<std::string, std::vector<double>>& Results() {
  static std::map<std::string, std::vector<double>> r;
  return r;
}

std::map<std::string, std::vector<double>>& Medians() {
  static std::map<std::string, std::vector<double>> r;
  return r;
}

std::string Key(const char* who, int w, int threads) {
  return std::string(who) + "/" + std::to_string(w) + "/" + std::to_string(threads);
}

void BM_RefScene(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  const int threads = int(state.range(2));
  RenderDeviceOptions opt;
  opt.bandThreads = threads;
  RenderDevice dev(opt);
  std::vector<uint16_t> px(size_t(w) * size_t(h));
  dev.SetTarget({px.data(), w * 2, w, h, PixelFormat::Rgb565});
  const uint32_t tex = dev.CreateTexture(kTex, kTex, TextureFormat::Rgb565, false);
  const std::vector<uint16_t> img = TextureImage();
  dev.UploadTexture(tex, img.data(), kTex * 2);
  dev.SetTexture(tex);
  dev.SetTextureAddress(TextureAddress::Wrap);
  dev.SetShadeMode(ShadeMode::Gouraud);
  dev.SetCullMode(CullMode::None);
  dev.SetDepthTest(DepthCompare::GreaterEqual);
  dev.SetDepthWrite(true);
  dev.SetBlend(false, BlendFactor::One, BlendFactor::Zero);
  dev.SetColourKeyEnable(false);
  dev.SetFogEnable(false);
  dev.SetSpecularEnable(false);
  dev.SetDither(false);  // GL's llvmpipe does not dither either

  RenderVertex fans[kLayers][4];
  for (int l = 0; l < kLayers; ++l) {
    Corner c[4];
    LayerCorners(w, h, l, c);
    for (int i = 0; i < 4; ++i)
      fans[l][i] = {c[i].x, c[i].y, c[i].z, c[i].rhw, c[i].argb, 0xFF000000u, c[i].u, c[i].v};
  }
  const RenderRect all{0, 0, w, h};
  for (auto _ : state) {
    dev.ClearColour(all, 0);
    dev.ClearDepth(all, 0.0f);
    dev.BeginScene();
    for (int l = 0; l < kLayers; ++l) dev.DrawTriangleFan(fans[l], 4);
    dev.EndScene();
  }
  benchmark::DoNotOptimize(px.data());
  const double pix = double(w) * h * kLayers;
  state.counters["Mpix/s"] =
      benchmark::Counter(pix / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

#ifdef KVL2_BENCH_OSMESA
// llvmpipe reads LP_NUM_THREADS once, when its screen is made, so each
// thread count runs in a child process of its own. The child draws frames
// on request and reports each frame's time, measured around the draw and
// glFinish only, so the pipe's cost is not counted.
struct GlChild {
  pid_t pid = -1;
  int toChild = -1, fromChild = -1;
};

int RunGlChild(int w, int h, int threads, int in, int out) {
  const std::string n = std::to_string(threads);
  setenv("LP_NUM_THREADS", n.c_str(), 1);
  setenv("GALLIUM_DRIVER", "llvmpipe", 1);
  OSMesaContext ctx = OSMesaCreateContextExt(OSMESA_RGB_565, 24, 0, 0, nullptr);
  if (!ctx) return 2;
  std::vector<uint16_t> px(size_t(w) * size_t(h));
  if (!OSMesaMakeCurrent(ctx, px.data(), GL_UNSIGNED_SHORT_5_6_5, w, h)) return 3;
  glViewport(0, 0, w, h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  const std::vector<uint16_t> img = TextureImage();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, kTex, kTex, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
               img.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnable(GL_TEXTURE_2D);
  glShadeModel(GL_SMOOTH);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDisable(GL_DITHER);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_GEQUAL);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 0);
  glClearDepth(0.0);

  // Clip-space vertices with w = 1 / rhw; screen y grows downwards.
  std::vector<float> pos, uv, col;
  for (int l = 0; l < kLayers; ++l) {
    Corner c[4];
    LayerCorners(w, h, l, c);
    for (int i = 0; i < 4; ++i) {
      const float cw = 1.0f / c[i].rhw;
      const float nx = c[i].x / float(w) * 2 - 1, ny = 1 - c[i].y / float(h) * 2;
      const float nz = c[i].z * 2 - 1;
      pos.insert(pos.end(), {nx * cw, ny * cw, nz * cw, cw});
      uv.insert(uv.end(), {c[i].u, c[i].v});
      col.insert(col.end(), {float(c[i].argb >> 16 & 255) / 255, float(c[i].argb >> 8 & 255) / 255,
                             float(c[i].argb & 255) / 255, 1.0f});
    }
  }
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(4, GL_FLOAT, 0, pos.data());
  glTexCoordPointer(2, GL_FLOAT, 0, uv.data());
  glColorPointer(4, GL_FLOAT, 0, col.data());

  char cmd = 0;
  while (read(in, &cmd, 1) == 1 && cmd == 'f') {
    const auto t0 = std::chrono::steady_clock::now();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int l = 0; l < kLayers; ++l) glDrawArrays(GL_TRIANGLE_FAN, l * 4, 4);
    glFinish();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (write(out, &s, sizeof s) != ssize_t(sizeof s)) break;
  }
  OSMesaDestroyContext(ctx);
  return 0;
}

bool StartGlChild(int w, int h, int threads, GlChild& c) {
  int down[2], up[2];
  if (pipe(down) != 0) return false;
  if (pipe(up) != 0) {
    close(down[0]);
    close(down[1]);
    return false;
  }
  std::fflush(nullptr);
  c.pid = fork();
  if (c.pid == 0) {
    close(down[1]);
    close(up[0]);
    _exit(RunGlChild(w, h, threads, down[0], up[1]));
  }
  close(down[0]);
  close(up[1]);
  c.toChild = down[1];
  c.fromChild = up[0];
  return c.pid > 0;
}

void StopGlChild(GlChild& c) {
  if (c.toChild >= 0) close(c.toChild);  // end of input ends the child
  if (c.fromChild >= 0) close(c.fromChild);
  if (c.pid > 0) waitpid(c.pid, nullptr, 0);
  c = {};
}

bool GlFrame(GlChild& c, double& secs) {
  const char f = 'f';
  return write(c.toChild, &f, 1) == 1 && read(c.fromChild, &secs, sizeof secs) == sizeof secs;
}

void BM_RefSceneOsMesa(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  const int threads = int(state.range(2));
  GlChild c;
  double secs = 0;
  if (!StartGlChild(w, h, threads, c) || !GlFrame(c, secs)) {  // first frame compiles shaders
    StopGlChild(c);
    state.SkipWithError("OSMesa context failed");
    return;
  }
  for (auto _ : state) {
    if (!GlFrame(c, secs)) {
      state.SkipWithError("OSMesa child stopped");
      break;
    }
    state.SetIterationTime(secs);
  }
  StopGlChild(c);
  const double pix = double(w) * h * kLayers;
  state.counters["Mpix/s"] =
      benchmark::Counter(pix / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
#endif

// Collects each run's Mpix/s by case, to print the ratio after the run;
// with repetitions the reported medians are used (the only figures given
// with --benchmark_report_aggregates_only).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.run_type != Run::RT_Iteration && !median) continue;
      auto it = r.counters.find("Mpix/s");
      if (it == r.counters.end()) continue;
      const std::string name = r.benchmark_name();
      const char* who = name.find("OsMesa") != std::string::npos ? "gl" : "ours";
      int w = 0, h = 0, t = 0;
      const size_t slash = name.find('/');
      if (slash != std::string::npos &&
          std::sscanf(name.c_str() + slash, "/%d/%d/%d", &w, &h, &t) == 3)
        (median ? Medians() : Results())[Key(who, w, t)].push_back(it->second.value);
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void PrintRatios() {
  auto r = Results();
  for (auto& [k, v] : Medians()) r[k] = v;
  std::printf("\nReference scene, median Mpix/s of the runs:\n");
  for (int w : {640, 1024})
    for (int t : {1, 8}) {
      const double ours = Median(r[Key("ours", w, t)]);
      if (ours <= 0) continue;
      // llvmpipe's "0 threads" draws on the calling thread: the 1-thread peer.
      const double gl = Median(r[Key("gl", w, t == 1 ? 0 : t)]);
      if (gl > 0)
        std::printf("  %4d wide, %d thread(s): ours %8.1f  llvmpipe %8.1f  ratio %.2f\n", w, t,
                    ours, gl, ours / gl);
      else
        std::printf("  %4d wide, %d thread(s): ours %8.1f\n", w, t, ours);
    }
  for (int w : {640, 1024}) {
    const double o1 = Median(r[Key("ours", w, 1)]), o8 = Median(r[Key("ours", w, 8)]);
    const double g1 = Median(r[Key("gl", w, 0)]), g8 = Median(r[Key("gl", w, 8)]);
    if (o1 > 0 && o8 > 0) std::printf("  %4d wide, scaling 1 -> 8 threads: ours %.2f", w, o8 / o1);
    if (g1 > 0 && g8 > 0) std::printf("  llvmpipe %.2f", g8 / g1);
    if (o1 > 0 && o8 > 0) std::printf("\n");
  }
}

}  // namespace

BENCHMARK(BM_RefScene)
    ->Args({640, 480, 1})
    ->Args({640, 480, 8})
    ->Args({1024, 768, 1})
    ->Args({1024, 768, 8})
    ->UseRealTime();
#ifdef KVL2_BENCH_OSMESA
BENCHMARK(BM_RefSceneOsMesa)
    ->Args({640, 480, 0})
    ->Args({640, 480, 8})
    ->Args({1024, 768, 0})
    ->Args({1024, 768, 8})
    ->UseManualTime();
#endif

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios();
  benchmark::Shutdown();
  return 0;
}
