/*
 * Queues triangles and rectangle fills and draws them later in one go. Draw and clear calls append
 * to cmds, whose entries index tris or fills, and each triangle names a snapshot of the render
 * state it was queued with. Flush plays the queue in order, on the caller alone or spread over
 * BandPool by blocks of rows, then empties it and raises serial, by which a texture knows whether
 * waiting triangles use it. State setters need no flush; changes of target or thread count flush
 * first, as do changes to the contents of a texture the queue uses.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/Rasterizer.h"
#include "platform/RenderDevice.h"

namespace {

// Also the length of the covered array in Flush, so the band count must stay clamped to it.
constexpr int kMaxBandThreads = 16;
// Bounds the depth buffer at 8192 x 8192 floats, which is 256 MiB.
constexpr int kMaxTargetSide = 8192;

const TextureFormatDesc kFormats[] = {
    {TextureFormat::Palette8, kTexFmtPalette8, 8, 0, 0, 0, 0},
    // Listed before the plain 16-bit formats so that a selection which
    // forgets to skip alpha formats picks it and shows.
    {TextureFormat::Argb4444, kTexFmtRgb | kTexFmtAlphaPixels, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
    {TextureFormat::Rgb565, kTexFmtRgb, 16, 0xF800, 0x07E0, 0x001F, 0},
    {TextureFormat::Rgb555, kTexFmtRgb, 16, 0x7C00, 0x03E0, 0x001F, 0},
    {TextureFormat::Xrgb8888, kTexFmtRgb, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0},
};

// Limits a key to the bits that count in a texel of the format: 0xFFFF becomes 0x7FFF for Rgb555,
// whose top bit is no colour.
uint32_t KeyBits(TextureFormat f) {
  switch (f) {
    case TextureFormat::Palette8:
      return 0xFF;
    case TextureFormat::Rgb555:
      return 0x7FFF;
    case TextureFormat::Xrgb8888:
      return 0xFFFFFF;
    default:
      return 0xFFFF;
  }
}

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Band threads: band 0 runs on the caller, band i on worker i - 1. A flush
// is short and frequent, so workers spin a little before they sleep. The job
// takes row blocks from a shared counter until none are left; the caller
// waits only for the workers that came in while the flush was open, so a
// worker that wakes late, or not at all, costs nothing.
class BandPool {
 public:
  // Wanting one band means wanting no workers, so this joins them all; destroying a thread that is
  // still joinable would end the program.
  ~BandPool() { Resize(1); }

  // Replaces the whole set of workers instead of adding or removing single ones. It must not
  // overlap with Run, which uses the same members without a lock.
  void Resize(int bands) {
    int want = std::max(0, bands - 1);
    if (int(workers_.size()) == want) return;
    {
      // Without the lock the bump and the notify could fall between a worker's check of gen_ and
      // its sleep, and join would then wait for ever.
      std::lock_guard<std::mutex> lock(m_);
      stop_.store(true);
      gen_.fetch_add(1);
    }
    cv_.notify_all();
    for (auto& w : workers_) w.join();
    workers_.clear();
    stop_.store(false);
    // Read before the new threads exist and handed to them, so a Run that comes before a thread
    // has started still looks new to it.
    uint64_t gen = gen_.load();
    for (int i = 0; i < want; ++i) workers_.emplace_back([this, i, gen] { Work(i + 1, gen); });
  }

  void Run(const std::function<void(int)>& job) {
    if (workers_.empty()) {
      job(0);
      return;
    }
    // Must be set before the gate opens: the release store publishes it, and a worker reads it
    // only after an acquire on the gate.
    job_ = &job;
    gate_.store(kOpen, std::memory_order_release);
    bool wake;
    {
      // sleepers_ is read under the same lock as the bump, so either Run sees the sleeper and
      // notifies, or the worker sees the new generation and does not sleep.
      std::lock_guard<std::mutex> lock(m_);
      gen_.fetch_add(1, std::memory_order_release);
      wake = sleepers_ > 0;
    }
    if (wake) cv_.notify_all();
    job(0);
    // Every block is taken; close, then wait for those still drawing one.
    gate_.fetch_and(~kOpen, std::memory_order_acq_rel);
    // With the open bit gone the count can only fall. At zero no worker uses the job or the locals
    // it captured, and their writes are visible to the caller.
    for (int spins = 0; (gate_.load(std::memory_order_acquire) & ~kOpen) != 0; ++spins) {
      if (spins < 20000)
        CpuRelax();
      else
        std::this_thread::yield();
    }
    job_ = nullptr;
  }

 private:
  // For example, 0x80000002 is an open flush with two workers inside.
  static constexpr uint32_t kOpen = 1u << 31;  // the rest of gate_ counts workers inside

  // seen is the last generation this worker acted on. Any other value means a flush or a stop, and
  // the loop compares for difference only.
  void Work(int band, uint64_t seen) {
    for (;;) {
      auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
      for (int spins = 0; gen_.load(std::memory_order_acquire) == seen; ++spins) {
        CpuRelax();
        // The clock is read on one turn in 64, so the 50 microseconds are a rough limit.
        if ((spins & 63) == 63 && std::chrono::steady_clock::now() > until) {
          std::unique_lock<std::mutex> lock(m_);
          ++sleepers_;
          cv_.wait(lock, [&] { return gen_.load() != seen; });
          --sleepers_;
          break;
        }
      }
      // Several flushes may have gone by during the sleep; taking the newest number skips them.
      seen = gen_.load(std::memory_order_acquire);
      // Resize sets stop_ before it raises gen_, so a worker woken by that generation finds it
      // set.
      if (stop_.load()) return;
      // Come in only while a flush is open; job_ is that flush's (a late
      // worker may come into the next flush, which is as good).
      uint32_t g = gate_.load(std::memory_order_acquire);
      bool in = false;
      // A failed exchange reloads g, so the loop ends either inside or on seeing the gate closed.
      // Bit and count share one word, so no worker can slip in after the close.
      while ((g & kOpen) && !in)
        in = gate_.compare_exchange_weak(g, g + 1, std::memory_order_acq_rel);
      if (!in) continue;
      (*job_)(band);
      gate_.fetch_sub(1, std::memory_order_release);
    }
  }

  std::vector<std::thread> workers_;
  std::mutex m_;
  std::condition_variable cv_;
  std::atomic<uint64_t> gen_{0};
  std::atomic<uint32_t> gate_{0};
  std::atomic<bool> stop_{false};
  int sleepers_ = 0;  // guarded by m_
  const std::function<void(int)>* job_ = nullptr;
};

}  // namespace

int TextureFormatBytes(TextureFormat f) {
  switch (f) {
    case TextureFormat::Palette8:
      return 1;
    case TextureFormat::Xrgb8888:
      return 4;
    default:
      return 2;
  }
}

struct RenderDevice::Impl {
  enum class CmdKind : uint8_t { Triangle, FillColour, FillDepth };
  struct Cmd {
    CmdKind kind;
    // Index into tris for a triangle, into fills for both kinds of fill.
    uint32_t index;
  };
  struct Fill {
    RenderRect rect;
    uint32_t pixel;
    float depth;
  };

  RenderDeviceOptions options;
  std::vector<TextureFormatDesc> formats;
  RenderTargetView view;
  bool hasTarget = false;
  std::vector<float> depth;
  int depthW = 0, depthH = 0;

  RasterState cur;
  RasterTexture* curTexture = nullptr;
  uint32_t curHandle = 0;
  // True while cur differs from the last entry of states, or states is empty; the next fan then
  // has to push a copy.
  bool stateDirty = true;

  std::vector<Cmd> cmds;
  std::vector<TriSetup> tris;
  std::vector<RasterState> states;
  std::vector<Fill> fills;
  // binFill holds the next write position of each block while binCmds is being filled.
  std::vector<uint32_t> binStart, binFill, binCmds;
  uint64_t serial = 1;  // counts flushes that did work, for texture use

  // Textures sit behind pointers, so the raw pointers in RasterState survive a rehash of the map.
  std::unordered_map<uint32_t, std::unique_ptr<RasterTexture>> textures;
  // Starts at 1 because 0 stands for no texture and for a failed creation.
  uint32_t nextHandle = 1;
  size_t memoryUsed = 0;

  RenderCounters counters;
  BandPool pool;
  int bands = 1;

  RasterTarget Target() const {
    RasterTarget t;
    t.pixels = static_cast<uint8_t*>(view.pixels);
    t.pitch = view.pitch;
    t.width = view.width;
    t.height = view.height;
    t.format = view.format;
    // The cast is needed because this method is const while drawing writes depth through the
    // result.
    t.depth = const_cast<float*>(depth.data());
    t.quantiseDepth = options.depthMode == DepthBufferMode::Quantised16;
    return t;
  }

  // Rows of a command, clipped to the target.
  void CmdRows(const Cmd& cmd, int* top, int* bottom) const {
    if (cmd.kind == CmdKind::Triangle) {
      *top = tris[cmd.index].y0;
      *bottom = tris[cmd.index].y1;
    } else {
      *top = fills[cmd.index].rect.top;
      *bottom = fills[cmd.index].rect.bottom;
    }
  }

  // The commands touching each row block, in queue order: binStart[b] ..
  // binStart[b + 1] in binCmds.
  void BinCommands(int blocks) {
    // A counting sort. Counts go one slot up, so the running sum turns them into start positions:
    // blocks with 3 and 2 commands give 0, 3, 5.
    binStart.assign(size_t(blocks) + 1, 0);
    for (const Cmd& cmd : cmds) {
      int top, bottom;
      CmdRows(cmd, &top, &bottom);
      if (top >= bottom) continue;
      // bottom is exclusive, hence the - 1: with blocks of 8, rows 5 to 17 touch blocks 0 to 2,
      // while a bottom of 16 would end in block 1.
      for (int b = top / kBlockRows, e = (bottom - 1) / kBlockRows; b <= e; ++b)
        ++binStart[size_t(b) + 1];
    }
    for (int b = 0; b < blocks; ++b) binStart[size_t(b) + 1] += binStart[size_t(b)];
    binCmds.resize(binStart[size_t(blocks)]);
    binFill.assign(binStart.begin(), binStart.end() - 1);
    // Walking the queue from the front keeps queue order within each block.
    for (uint32_t i = 0; i < uint32_t(cmds.size()); ++i) {
      int top, bottom;
      CmdRows(cmds[i], &top, &bottom);
      if (top >= bottom) continue;
      for (int b = top / kBlockRows, e = (bottom - 1) / kBlockRows; b <= e; ++b)
        binCmds[binFill[size_t(b)]++] = i;
    }
  }

  // Draws the part of a command within rows [r0, r1). Fills return 0, so the pixel counter covers
  // triangles only.
  uint64_t DrawCmd(const Cmd& cmd, const RasterTarget& tg, int r0, int r1) const {
    switch (cmd.kind) {
      case CmdKind::Triangle: {
        const TriSetup& t = tris[cmd.index];
        return DrawTriangleRows(t, states[t.state], tg, r0, r1);
      }
      case CmdKind::FillColour:
        FillColourRows(tg, fills[cmd.index].rect, fills[cmd.index].pixel, r0, r1);
        break;
      case CmdKind::FillDepth:
        FillDepthRows(tg, fills[cmd.index].rect, fills[cmd.index].depth, r0, r1);
        break;
    }
    return 0;
  }

  // With band threads each row block is drawn whole by one thread, every
  // command touching it in queue order, so the order of drawing is kept for
  // every pixel. One thread walks the queue over all rows, with no binning
  // to pay for.
  void Flush() {
    // Returning here leaves serial and the snapshots alone. Fans whose triangles were all culled
    // may have left a snapshot, which the next fan can still use.
    if (cmds.empty()) return;
    if (hasTarget) {
      RasterTarget tg = Target();
      const int height = view.height;
      if (bands == 1) {
        for (const Cmd& cmd : cmds) counters.pixels += DrawCmd(cmd, tg, 0, height);
      } else {
        // Rounded up: 481 rows make 61 blocks, the last with a single row, which is why r1 is cut
        // to height below.
        const int blocks = (height + kBlockRows - 1) / kBlockRows;
        BinCommands(blocks);
        // Each band writes its own slot, and the slots are summed after Run has returned, so no
        // lock is needed. A band that never came in stays at 0.
        uint64_t covered[kMaxBandThreads] = {};
        std::atomic<int> next{0};
        std::function<void(int)> job = [&](int band) {
          uint64_t c = 0;
          for (int b; (b = next.fetch_add(1, std::memory_order_relaxed)) < blocks;) {
            const int r0 = b * kBlockRows, r1 = std::min(r0 + kBlockRows, height);
            for (uint32_t i = binStart[size_t(b)]; i < binStart[size_t(b) + 1]; ++i)
              c += DrawCmd(cmds[binCmds[i]], tg, r0, r1);
          }
          covered[band] = c;
        };
        pool.Run(job);
        for (int i = 0; i < bands; ++i) counters.pixels += covered[i];
      }
    }
    cmds.clear();
    tris.clear();
    states.clear();
    fills.clear();
    // states is now empty, so the next fan must push its state before it can index one.
    stateDirty = true;
    // Makes the queuedSerial of every texture out of date in one step, without visiting them.
    ++serial;
    ++counters.flushes;
  }

  void Touch() { stateDirty = true; }

  RasterTexture* Find(uint32_t h) const {
    auto it = textures.find(h);
    return it == textures.end() ? nullptr : it->second.get();
  }

  // Queued triangles must be drawn before the texture changes under them.
  void BeforeTextureChange(RasterTexture* t) {
    if (t->queuedSerial == serial) Flush();
  }

  // Returns false when nothing is left, and callers then queue nothing. On a target 640 wide,
  // columns -10 to 700 become 0 to 640.
  bool ClipRect(const RenderRect& r, RenderRect* out) const {
    if (!hasTarget) return false;
    out->left = std::max(r.left, 0);
    out->top = std::max(r.top, 0);
    out->right = std::min(r.right, view.width);
    out->bottom = std::min(r.bottom, view.height);
    return out->left < out->right && out->top < out->bottom;
  }
};

RenderDevice::RenderDevice(const RenderDeviceOptions& options) : impl_(new Impl) {
  impl_->options = options;
  // Keeps the table's order, so without the palettised format every other index moves down by one.
  for (const TextureFormatDesc& f : kFormats)
    if (options.offerPalettised || f.format != TextureFormat::Palette8) impl_->formats.push_back(f);
  SetBandThreads(options.bandThreads);
  ResetStates();
}

RenderDevice::~RenderDevice() = default;

int RenderDevice::SupportsDisplayBits(int bits) {
  return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

// Borrows the pixels without copying them: they must stay valid until a later SetTarget or
// ClearTarget has flushed. Depth is kept as long as the size is the same, even if the pixels or
// the format change.
int RenderDevice::SetTarget(const RenderTargetView& v) {
  impl_->Flush();
  // Each row must fit and start on a whole pixel: at 2 bytes per pixel, a width of 640 needs an
  // even pitch of at least 1280.
  if (!v.pixels || v.width <= 0 || v.height <= 0 || v.pitch < v.width * BytesPerPixel(v.format) ||
      v.pitch % BytesPerPixel(v.format) != 0) {
    impl_->hasTarget = false;
    impl_->view = {};
    return 0;
  }
  if (v.width != impl_->depthW || v.height != impl_->depthH) {
    // The old target is dropped before allocating, so a refusal or a failed allocation leaves no
    // target at all rather than one whose depth buffer does not fit.
    impl_->hasTarget = false;
    impl_->view = {};
    impl_->depth.clear();
    impl_->depthW = impl_->depthH = 0;
    if (v.width > kMaxTargetSide || v.height > kMaxTargetSide) return 0;
    try {
      impl_->depth.assign(size_t(v.width) * size_t(v.height), 0.0f);
    } catch (const std::bad_alloc&) {
      return 0;
    }
    impl_->depthW = v.width;
    impl_->depthH = v.height;
  }
  impl_->view = v;
  impl_->hasTarget = true;
  return 1;
}

void RenderDevice::ClearTarget() {
  impl_->Flush();
  impl_->hasTarget = false;
  impl_->view = {};
}

const RenderTargetView& RenderDevice::Target() const { return impl_->view; }

// Reads the buffer as it stands; commands still queued show only after Finish or another flush.
float RenderDevice::DepthAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= impl_->depthW || y >= impl_->depthH) return 0.0f;
  return impl_->depth[size_t(y) * size_t(impl_->depthW) + size_t(x)];
}

void RenderDevice::BeginScene() { ++impl_->counters.sceneBegins; }

void RenderDevice::EndScene() {
  impl_->Flush();
  ++impl_->counters.sceneEnds;
}

void RenderDevice::RestartScene() {
  ++impl_->counters.sceneRestarts;
  EndScene();
  BeginScene();
}

void RenderDevice::Finish() { impl_->Flush(); }

// Clears are queued like triangles, so they keep their place among the draws around them.
void RenderDevice::ClearColour(const RenderRect& r, uint32_t pixelValue) {
  RenderRect c;
  if (!impl_->ClipRect(r, &c)) return;
  impl_->fills.push_back({c, pixelValue, 0.0f});
  impl_->cmds.push_back({Impl::CmdKind::FillColour, uint32_t(impl_->fills.size() - 1)});
}

void RenderDevice::ClearDepth(const RenderRect& r, float depth) {
  RenderRect c;
  if (!impl_->ClipRect(r, &c)) return;
  // Rounds to a step of the 16-bit buffer: 0.5 becomes 32768 / 65535.
  if (impl_->options.depthMode == DepthBufferMode::Quantised16) depth = QuantiseDepth16(depth);
  impl_->fills.push_back({c, 0, depth});
  impl_->cmds.push_back({Impl::CmdKind::FillDepth, uint32_t(impl_->fills.size() - 1)});
}

// Like the setters below, this marks the state dirty only on a real change, so repeated calls cost
// no new snapshot. Triangles already queued keep the state they were given.
void RenderDevice::SetDepthTest(DepthCompare c) {
  if (impl_->cur.depthTest != c) impl_->cur.depthTest = c, impl_->Touch();
}
void RenderDevice::SetDepthWrite(bool on) {
  if (impl_->cur.depthWrite != on) impl_->cur.depthWrite = on, impl_->Touch();
}
void RenderDevice::SetBlend(bool on, BlendFactor src, BlendFactor dst) {
  RasterState& s = impl_->cur;
  if (s.blend == on && s.src == src && s.dst == dst) return;
  s.blend = on;
  s.src = src;
  s.dst = dst;
  impl_->Touch();
}
void RenderDevice::SetColourKeyEnable(bool on) {
  if (impl_->cur.colourKey != on) impl_->cur.colourKey = on, impl_->Touch();
}
void RenderDevice::SetFogEnable(bool on) {
  if (impl_->cur.fog != on) impl_->cur.fog = on, impl_->Touch();
}
void RenderDevice::SetFogColour(uint32_t rgb) {
  // Drops the top byte first, so colours that differ only there do not count as a change.
  rgb &= 0xFFFFFF;
  if (impl_->cur.fogColour != rgb) impl_->cur.fogColour = rgb, impl_->Touch();
}
void RenderDevice::SetSpecularEnable(bool on) {
  if (impl_->cur.specular != on) impl_->cur.specular = on, impl_->Touch();
}
void RenderDevice::SetShadeMode(ShadeMode m) {
  if (impl_->cur.shade != m) impl_->cur.shade = m, impl_->Touch();
}
void RenderDevice::SetTextureAddress(TextureAddress a) {
  if (impl_->cur.address != a) impl_->cur.address = a, impl_->Touch();
}
void RenderDevice::SetCullMode(CullMode m) {
  if (impl_->cur.cull != m) impl_->cur.cull = m, impl_->Touch();
}
void RenderDevice::SetDither(bool on) {
  if (impl_->cur.dither != on) impl_->cur.dither = on, impl_->Touch();
}

void RenderDevice::SetDepthFromRhw(bool on, float a, float b, float c) {
  RasterState& s = impl_->cur;
  // The factors mean nothing when off; zeroing them makes a second switch-off with other numbers
  // no change.
  if (!on) a = b = c = 0;
  if (s.rhwDepth == on && s.depthA == a && s.depthB == b && s.depthC == c) return;
  s.rhwDepth = on;
  s.depthA = a;
  s.depthB = b;
  s.depthC = c;
  impl_->Touch();
}

void RenderDevice::SetTexture(uint32_t handle) {
  RasterTexture* t = impl_->Find(handle);
  // An unknown or released handle selects no texture.
  if (!t) handle = 0;
  if (handle == impl_->curHandle) return;
  impl_->curHandle = handle;
  impl_->curTexture = t;
  impl_->cur.texture = t;
  impl_->Touch();
  ++impl_->counters.binds;
}

// Unbinds the texture but does not release it, and leaves the bind counter alone.
void RenderDevice::ResetStates() {
  RasterState s;  // the defaults are the documented ones
  impl_->cur = s;
  impl_->curTexture = nullptr;
  impl_->curHandle = 0;
  impl_->Touch();
}

// Makes count - 2 triangles around v[0]: five vertices give (0,1,2), (0,2,3) and (0,3,4).
void RenderDevice::DrawTriangleFan(const RenderVertex* v, int count) {
  if (!v || count < 3) return;
  Impl& d = *impl_;
  ++d.counters.fans;
  if (!d.hasTarget) {
    d.counters.dropped += uint64_t(count - 2);
    return;
  }
  // One snapshot serves all fans up to the next state change or flush.
  if (d.stateDirty) {
    d.states.push_back(d.cur);
    d.stateDirty = false;
  }
  const uint32_t stateIndex = uint32_t(d.states.size() - 1);
  // The reference holds through the loop because nothing is added to states there.
  const RasterState& st = d.states.back();
  for (int i = 1; i + 1 < count; ++i) {
    // Setup writes straight into the queue's slot, which is taken back when there is nothing to
    // draw.
    TriSetup& t = d.tris.emplace_back();
    SetupResult r = SetupTriangle(v[0], v[i], v[i + 1], st, d.view.width, d.view.height, &t);
    if (r != SetupResult::Drawn) {
      d.tris.pop_back();
      if (r == SetupResult::Culled)
        ++d.counters.culled;
      else
        ++d.counters.dropped;
      continue;
    }
    t.state = stateIndex;
    d.cmds.push_back({Impl::CmdKind::Triangle, uint32_t(d.tris.size() - 1)});
    ++d.counters.triangles;
    // Marked only once a triangle is really queued, so culled ones force no flush when the texture
    // changes.
    if (d.curTexture) d.curTexture->queuedSerial = d.serial;
  }
}

int RenderDevice::TextureFormatCount() const { return int(impl_->formats.size()); }

// An index out of range gives the first format instead of failing.
const TextureFormatDesc& RenderDevice::TextureFormatAt(int i) const {
  if (i < 0 || i >= int(impl_->formats.size())) i = 0;
  return impl_->formats[size_t(i)];
}

uint32_t RenderDevice::CreateTexture(int width, int height, TextureFormat format, bool colourKey,
                                     uint32_t keyValue) {
  if (width != height || (width != 32 && width != 64 && width != 128)) return 0;
  bool offered = false;
  for (const TextureFormatDesc& f : impl_->formats) offered |= f.format == format;
  if (!offered) return 0;
  size_t bytes = size_t(width) * size_t(height) * size_t(TextureFormatBytes(format));
  // The palette is charged as well: 64 x 64 in Palette8 takes 4096 + 1024 = 5120 bytes.
  if (format == TextureFormat::Palette8) bytes += 256 * 4;
  if (impl_->memoryUsed + bytes > impl_->options.videoMemoryBytes) return 0;

  auto t = std::make_unique<RasterTexture>();
  t->width = width;
  t->height = height;
  t->log2Width = width == 32 ? 5 : width == 64 ? 6 : 7;
  t->format = format;
  t->keyed = colourKey;
  t->keyValue = keyValue & KeyBits(format);
  t->bytes = bytes;
  t->raw.assign(size_t(width) * size_t(height) * size_t(TextureFormatBytes(format)), 0);
  // Expanded at once, so the texture can be sampled before its first upload.
  ExpandTexture(*t);
  impl_->memoryUsed += bytes;
  uint32_t h = impl_->nextHandle++;
  impl_->textures[h] = std::move(t);
  return h;
}

void RenderDevice::ReleaseTexture(uint32_t handle) {
  RasterTexture* t = impl_->Find(handle);
  if (!t) return;
  // Queued states hold raw pointers to the texture, so they must be drawn before it is erased.
  impl_->BeforeTextureChange(t);
  if (impl_->curHandle == handle) {
    impl_->curHandle = 0;
    impl_->curTexture = nullptr;
    impl_->cur.texture = nullptr;
    // Needed even with an empty queue: the last snapshot may still point at the erased texture,
    // and a fresh one must replace it.
    impl_->Touch();
  }
  impl_->memoryUsed -= t->bytes;
  impl_->textures.erase(handle);
}

int RenderDevice::UploadTexture(uint32_t handle, const void* pixels, int pitch) {
  RasterTexture* t = impl_->Find(handle);
  int rowBytes = t ? t->width * TextureFormatBytes(t->format) : 0;
  // A lost texture takes no pixels until RestoreTexture has cleared the mark.
  if (!t || !pixels || t->lost || pitch < rowBytes) return 0;
  impl_->BeforeTextureChange(t);
  const uint8_t* src = static_cast<const uint8_t*>(pixels);
  // Copied row by row because the caller's pitch may be wider, while raw is packed.
  for (int y = 0; y < t->height; ++y)
    std::memcpy(t->raw.data() + size_t(y) * size_t(rowBytes), src + size_t(y) * size_t(pitch),
                size_t(rowBytes));
  ExpandTexture(*t);
  ++impl_->counters.uploads;
  return 1;
}

int RenderDevice::SetTexturePalette(uint32_t handle, const uint32_t* entries256) {
  RasterTexture* t = impl_->Find(handle);
  if (!t || !entries256 || t->format != TextureFormat::Palette8) return 0;
  impl_->BeforeTextureChange(t);
  for (int i = 0; i < 256; ++i) t->palette[i] = entries256[i] & 0xFFFFFF;
  // The palette's colours are baked into texels, so those are rebuilt although raw is unchanged.
  ExpandTexture(*t);
  ++impl_->counters.paletteUploads;
  return 1;
}

int RenderDevice::TextureInfo(uint32_t handle, int* width, int* height,
                              TextureFormat* format) const {
  const RasterTexture* t = impl_->Find(handle);
  if (!t) return 0;
  if (width) *width = t->width;
  if (height) *height = t->height;
  if (format) *format = t->format;
  return 1;
}

size_t RenderDevice::VideoMemoryUsed() const { return impl_->memoryUsed; }
size_t RenderDevice::VideoMemoryBudget() const { return impl_->options.videoMemoryBytes; }

// Only marks the textures: handles, pixels and the memory count all stay. The flush draws what was
// queued before the loss.
void RenderDevice::LoseTextures() {
  impl_->Flush();
  for (auto& [h, t] : impl_->textures) t->lost = true;
}

int RenderDevice::TextureLost(uint32_t handle) const {
  const RasterTexture* t = impl_->Find(handle);
  return t && t->lost ? 1 : 0;
}

// Clears the mark only; the pixels are those of the last upload until new ones come.
int RenderDevice::RestoreTexture(uint32_t handle) {
  RasterTexture* t = impl_->Find(handle);
  if (!t) return 0;
  t->lost = false;
  return 1;
}

void RenderDevice::SetBandThreads(int n) {
  n = std::clamp(n, 1, kMaxBandThreads);
  // The queue is drawn with the old workers before Resize replaces them.
  impl_->Flush();
  impl_->bands = n;
  impl_->options.bandThreads = n;
  impl_->pool.Resize(n);
}

int RenderDevice::BandThreads() const { return impl_->bands; }
DepthBufferMode RenderDevice::DepthMode() const { return impl_->options.depthMode; }
// A live reference. Pixels are added during a flush, so they lag behind the triangle count while
// commands wait.
const RenderCounters& RenderDevice::Counters() const { return impl_->counters; }
void RenderDevice::ResetCounters() { impl_->counters = {}; }
