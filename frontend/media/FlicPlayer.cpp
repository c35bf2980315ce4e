/*
 * Plays FLI and FLC animations onto a surface, one decoded frame at a time, in step with a
 * millisecond clock. Opening runs the frames through the same decoder with no pixels attached, so
 * a damaged file is refused before playback. A frame may hold just the changes to the picture
 * before it, so DecodeNextFrame takes them in order, and the surface and palettes carry over
 * between calls. FlicBehaviour works out from the elapsed time which frame is due and decodes
 * until it is reached.
 */
#include "frontend/media/FlicPlayer.h"

#include <cstring>
#include <memory>

#include "engine/core/Log.h"
#include "engine/files/VFile.h"
#include "engine/window/Display.h"
#include "frontend/surface/Surface.h"
#include "platform/Clock.h"
#include "platform/Surface.h"

namespace {
constexpr uint16_t kTypeFli = 0xAF11;
constexpr uint16_t kTypeFlc = 0xAF12;
constexpr size_t kHeaderSize = 128;
constexpr size_t kFrameHeader = 16;
constexpr size_t kChunkHeader = 6;

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Reads inside one chunk's payload; any read past its end fails the chunk.
struct Reader {
  const uint8_t* p;
  size_t n;
  size_t pos = 0;
  bool ok = true;
  uint8_t U8() {
    // A failed read returns 0 and ok stays false from then on, so a caller can make several reads
    // and check once.
    if (pos + 1 > n) { ok = false; return 0; }
    return p[pos++];
  }
  uint16_t U16() {
    if (pos + 2 > n) { ok = false; return 0; }
    uint16_t v = Get16(p + pos);
    pos += 2;
    return v;
  }
};

// Where decoded pixels go; pixels null checks the chunk without drawing.
struct Target {
  uint8_t* pixels = nullptr;
  int pitch = 0;
  int width = 0, height = 0;
  int bytes = 2;
  PixelFormat format = PixelFormat::Rgb565;
  uint32_t* palette = nullptr;
  uint32_t* paletteRgb = nullptr;

  // Callers check the bounds first; this only writes.
  void Put(int x, int y, uint8_t index) {
    if (!pixels) return;
    uint8_t* row = pixels + size_t(y) * size_t(pitch);
    uint32_t v = palette[index];
    if (bytes == 4) std::memcpy(row + size_t(x) * 4, &v, 4);
    else { uint16_t s = uint16_t(v); std::memcpy(row + size_t(x) * 2, &s, 2); }
  }
};

// Packets skip some entries and then set a run of them. A shift of 2 widens 6-bit levels, making
// 63 into 252. A change affects pixels drawn afterwards, since the surface holds packed colours
// and not indices.
bool DecodeColour(Reader& r, Target& t, int shift) {
  int packets = r.U16();
  int index = 0;
  for (int i = 0; i < packets && r.ok; ++i) {
    index += r.U8();
    int count = r.U8();
    // A count byte of 0 means 256, which fits only while index is still 0.
    if (count == 0) count = 256;
    if (index + count > 256) return false;
    for (int c = 0; c < count; ++c) {
      uint32_t red = uint32_t(r.U8()) << shift, green = uint32_t(r.U8()) << shift,
               blue = uint32_t(r.U8()) << shift;
      if (!r.ok) return false;
      uint32_t rgb = ((red & 255) << 16) | ((green & 255) << 8) | (blue & 255);
      // Validation has no palette and writes nothing. After a failed lock pixels is null, but the
      // palette is still updated so that later frames get the right colours.
      if (t.pixels || t.palette) {
        t.paletteRgb[index] = rgb;
        t.palette[index] = PackRgb(t.format, rgb);
      }
      ++index;
    }
  }
  return r.ok;
}

bool DecodeByteRun(Reader& r, Target& t) {
  for (int y = 0; y < t.height; ++y) {
    r.U8();  // the old packet count, not trusted
    int x = 0;
    while (x < t.width) {
      int count = int8_t(r.U8());
      if (!r.ok) return false;
      // Negative counts copy that many bytes and positive ones repeat a single byte; the delta
      // decoders use the opposite signs. A zero count draws nothing but still uses two bytes, so
      // the loop ends when the chunk runs out.
      if (count < 0) {
        if (x - count > t.width) return false;
        for (int i = 0; i < -count; ++i) t.Put(x++, y, r.U8());
      } else {
        if (x + count > t.width) return false;
        uint8_t b = r.U8();
        for (int i = 0; i < count; ++i) t.Put(x++, y, b);
      }
      if (!r.ok) return false;
    }
  }
  return r.ok;
}

// Redraws parts of a band of lines and leaves the other pixels as earlier frames drew them. A zero
// count just moves x, which allows gaps wider than 255 pixels.
bool DecodeDeltaFli(Reader& r, Target& t) {
  int first = r.U16();
  int lines = r.U16();
  if (!r.ok || first + lines > t.height) return false;
  for (int y = first; y < first + lines; ++y) {
    int packets = r.U8();
    int x = 0;
    for (int i = 0; i < packets; ++i) {
      x += r.U8();
      int count = int8_t(r.U8());
      if (!r.ok) return false;
      if (count > 0) {
        if (x + count > t.width) return false;
        for (int k = 0; k < count; ++k) t.Put(x++, y, r.U8());
      } else if (count < 0) {
        if (x - count > t.width) return false;
        uint8_t b = r.U8();
        for (int k = 0; k < -count; ++k) t.Put(x++, y, b);
      }
      if (!r.ok) return false;
    }
  }
  return r.ok;
}

// lines counts the lines that carry a packet count, not those skipped. For each one, control words
// are read until a packet count turns up.
bool DecodeDeltaFlc(Reader& r, Target& t) {
  int lines = r.U16();
  int y = 0;
  for (int l = 0; l < lines; ++l) {
    int packets = -1;
    while (packets < 0) {
      uint16_t word = r.U16();
      if (!r.ok || y >= t.height) return false;
      switch (word & 0xC000) {
        case 0xC000:
          // The word is a negative 16-bit line skip: 0xFFFE gives 65536 - 65534, so 2 lines.
          y += 65536 - word;
          if (y >= t.height) return false;
          break;
        case 0x8000: t.Put(t.width - 1, y, uint8_t(word & 0xFF)); break;
        case 0x0000: packets = word; break;
        default: return false;
      }
    }
    int x = 0;
    for (int i = 0; i < packets; ++i) {
      x += r.U8();
      int count = int8_t(r.U8());
      if (!r.ok) return false;
      int words = count < 0 ? -count : count;
      // Counts are in pairs of pixels: at x 316 in a picture 320 wide, a count of 3 would end at
      // 322 and is refused.
      if (x + 2 * words > t.width) return false;
      if (count > 0) {
        for (int k = 0; k < 2 * count; ++k) t.Put(x++, y, r.U8());
      } else if (count < 0) {
        uint8_t a = r.U8(), b = r.U8();
        for (int k = 0; k < -count; ++k) { t.Put(x++, y, a); t.Put(x++, y, b); }
      }
      if (!r.ok) return false;
    }
    ++y;
  }
  return r.ok;
}

bool DecodeChunk(uint16_t type, const uint8_t* p, size_t n, Target& t) {
  Reader r{p, n};
  switch (type) {
    case 4: return DecodeColour(r, t, 0);
    case 11: return DecodeColour(r, t, 2);
    case 7: return DecodeDeltaFlc(r, t);
    case 12: return DecodeDeltaFli(r, t);
    case 13:
      for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x) t.Put(x, y, 0);
      return true;
    case 15: return DecodeByteRun(r, t);
    case 16:
      if (n < size_t(t.width) * size_t(t.height)) return false;
      for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x) t.Put(x, y, p[size_t(y) * t.width + x]);
      return true;
    default: return true;  // postage stamps and unknown chunks add nothing to playback
  }
}

// The frame at pos: its size when it and all its chunks are sound, else 0.
uint32_t DecodeFrame(const std::vector<uint8_t>& data, uint32_t pos, Target& t, std::string& why) {
  // The first test guards the second: with pos past the end, the unsigned subtraction would wrap
  // to a huge size.
  if (pos > data.size() || data.size() - pos < kFrameHeader) {
    why = "frame outside the file";
    return 0;
  }
  const uint8_t* f = data.data() + pos;
  uint32_t size = Get32(f);
  if (size < kFrameHeader || size > data.size() - pos) {
    why = "frame size outside the file";
    return 0;
  }
  int chunks = Get16(f + 6);
  size_t at = kFrameHeader;
  for (int c = 0; c < chunks; ++c) {
    // at never exceeds size, because csize is held to the space left, so this subtraction cannot
    // wrap. Bytes after the last chunk are skipped, as the frame's own size is returned.
    if (size - at < kChunkHeader) {
      why = "chunk outside its frame";
      return 0;
    }
    uint32_t csize = Get32(f + at);
    uint16_t ctype = Get16(f + at + 4);
    if (csize < kChunkHeader || csize > size - at) {
      why = "chunk size outside its frame";
      return 0;
    }
    if (!DecodeChunk(ctype, f + at + kChunkHeader, csize - kChunkHeader, t)) {
      why = "chunk data outside the picture or its chunk";
      return 0;
    }
    at += csize;
  }
  return size;
}

}  // namespace

FlicSurface::FlicSurface(Display* display, const char* path) : name_(path ? path : "") {
  std::vector<uint8_t> data;
  PixelFormat format = PixelFormat::Rgb565;
  if (display && display->GetDirectDraw2()) format = display->GetDirectDraw2()->Format();
  if (!path || !ReadWholeDataFile(path, data)) {
    LogWith("FLIC file not found: %s", name_.c_str());
    return;
  }
  Open(format, display, std::move(data));
}

FlicSurface::FlicSurface(PixelFormat format, const char* path) : name_(path ? path : "") {
  std::vector<uint8_t> data;
  if (!path || !ReadWholeDataFile(path, data)) {
    LogWith("FLIC file not found: %s", name_.c_str());
    return;
  }
  Open(format, nullptr, std::move(data));
}

FlicSurface::FlicSurface(PixelFormat format, std::vector<uint8_t> data, const char* name)
    : name_(name ? name : "") {
  Open(format, nullptr, std::move(data));
}

FlicSurface::~FlicSurface() = default;

void FlicSurface::Open(PixelFormat format, Display* display, std::vector<uint8_t> data) {
  data_ = std::move(data);
  format_ = format;
  std::string why;
  if (!Validate(why)) {
    LogWith("FLIC file refused: %s", (name_ + " (" + why + ")").c_str());
    data_.clear();
    data_.shrink_to_fit();
    return;
  }
  std::memset(palette_, 0, sizeof palette_);
  std::memset(paletteRgb_, 0, sizeof paletteRgb_);
  surface_ = display ? display->CreateSurface(width_, height_)
                     : std::make_unique<DisplaySurface>(width_, height_, format);
  if (!surface_ || !surface_->Valid()) {
    LogWith("FLIC file refused: %s", (name_ + " (no surface)").c_str());
    surface_.reset();
    return;
  }
  // Colours must be packed for the surface actually made, whose format may differ from the one
  // asked for.
  format_ = surface_->Format();
  // The fill value equals the colour key, so pixels that no frame has drawn yet match the key.
  surface_->Fill(nullptr, 0);
  surface_->SetColourKey(0);
  SetWholeClipRect();
  readPos_ = offset1_;
  frame_ = 0;
  open_ = true;
}

bool FlicSurface::Validate(std::string& why) {
  if (data_.size() < kHeaderSize) {
    why = "shorter than its header";
    return false;
  }
  const uint8_t* h = data_.data();
  uint16_t type = Get16(h + 4);
  if (type != kTypeFli && type != kTypeFlc) {
    why = "not an FLI or FLC file";
    return false;
  }
  frames_ = Get16(h + 6);
  int w = Get16(h + 8), ht = Get16(h + 10);
  if (frames_ == 0) {
    why = "no frames";
    return false;
  }
  if (w < 1 || ht < 1 || w > kMaxFlicSide || ht > kMaxFlicSide) {
    why = "picture size out of range";
    return false;
  }
  width_ = w;
  height_ = ht;
  offset1_ = type == kTypeFli ? uint32_t(kHeaderSize) : Get32(h + 80);
  // Every frame of one cycle and the ring frame decoded once into nothing:
  // playback then only meets checked data.
  Target t;
  t.width = w;
  t.height = ht;
  uint32_t pos = offset1_;
  uint32_t size1 = 0;
  for (int i = 0; i < frames_; ++i) {
    uint32_t size = DecodeFrame(data_, pos, t, why);
    if (size == 0) {
      why = "frame " + std::to_string(i + 1) + ": " + why;
      return false;
    }
    if (i == 0) size1 = size;
    pos += size;
  }
  // A first frame at 128 that is 5000 bytes long puts the second at 5128, and an FLC header has to
  // name the same place.
  offset2_ = offset1_ + size1;
  if (type == kTypeFlc && Get32(h + 84) != offset2_) {
    why = "second frame offset does not follow the first frame";
    return false;
  }
  hasRing_ = false;
  // Bytes after the last frame must form a sound ring frame, the one that turns the last picture
  // back into the first. No bytes there simply means no ring.
  if (pos < data_.size()) {
    std::string ringWhy;
    hasRing_ = DecodeFrame(data_, pos, t, ringWhy) != 0;
    if (!hasRing_) {
      why = "ring frame: " + ringWhy;
      return false;
    }
  }
  return true;
}

// Matters only with a ring frame, after which reading goes on at offset2_; without one the loop
// restarts at offset1_ anyway.
void FlicSurface::SetLoopToFirstFrame() { offset2_ = offset1_; }

void FlicSurface::DecodeNextFrame() {
  if (!open_) return;
  // Without a ring frame the end of the data loops back to the first frame.
  if (frame_ >= frames_ && !hasRing_) {
    readPos_ = offset1_;
    frame_ = 0;
  }
  Target t;
  t.width = width_;
  t.height = height_;
  t.format = format_;
  t.bytes = BytesPerPixel(format_);
  t.palette = palette_;
  t.paletteRgb = paletteRgb_;
  SurfacePixels px;
  // A failed lock does not stop the frame from being decoded and counted, so playback keeps its
  // place.
  bool locked = surface_->Lock(&px) == kSurfaceOk;
  if (locked) {
    t.pixels = px.pixels;
    t.pitch = px.pitch;
  }
  std::string why;
  uint32_t size = DecodeFrame(data_, readPos_, t, why);
  if (locked) surface_->Unlock();
  if (size == 0) {  // checked at open; kept so a fault can never loop
    readPos_ = offset1_;
    frame_ = 0;
    return;
  }
  readPos_ += size;
  // Passing the count means the ring frame was just decoded. It shows the first picture, so with
  // 10 frames the number goes from 10 to 1 and reading continues at offset2_.
  if (++frame_ > frames_) {
    frame_ = 1;
    readPos_ = offset2_;
  }
}

FlicBehaviour::FlicBehaviour(FlicSurface* flic, int frameRate, Clock clock)
    : flic_(flic), frameRate_(frameRate), clock_(clock) {}

uint32_t FlicBehaviour::Now() const { return clock_ ? clock_() : GetTickCount(); }

void FlicBehaviour::Act(Element& element) {
  (void)element;
  Step();
}

void FlicBehaviour::Step() {
  if (!flic_ || !flic_->IsOpen() || frameRate_ <= 0) return;
  int frames = flic_->GetFrameCount();
  int32_t elapsed = TickDelta(Now(), startTime_);
  if (elapsed < 0) elapsed = 0;
  // Widened so that the product cannot overflow an int. At 15 frames a second, 1000 ms give 15,
  // which in a 10-frame file is frame 5.
  long long target = (long long)elapsed * frameRate_ / 1000;
  target %= frames;
  // Frames are numbered from 1, so a remainder of 0 stands for the last one.
  if (target == 0) target = frames;
  // A wanted frame behind the current one is reached by going round the loop. The bound ends the
  // search after frames + 1 decodes if the number does not come up.
  for (int i = 0; i <= frames && flic_->GetFrame() != target; ++i) flic_->DecodeNextFrame();
}

void FlicBehaviour::SyncClock() {
  uint32_t now = Now();
  if (!flic_ || frameRate_ <= 0 || flic_->GetFrame() == 0) {
    startTime_ = now;
    return;
  }
  // Backdates the start to fit the frame shown: frame 30 at 15 a second puts it 2000 ms ago. The
  // unsigned subtraction may wrap, which is well defined.
  startTime_ = now - uint32_t(flic_->GetFrame() * 1000 / frameRate_);
}
