/*
 * Decodes a movie's pictures on demand and its whole sound track up front. Open sets up the video
 * decoder, requires one frame to decode and parks it in pending, then opens the file a second time
 * for the sound. Render moves pending frames into shown until the next one is due later than the
 * time asked for, and converts only the shown frame to the target's format and size. Decoding runs
 * forward only, so asking for an earlier time redraws the frame already shown.
 */
#include "platform/Movie.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {
// Largest accepted width or height in pixels, tested when the movie opens and again for each
// converted frame, since a stream can change its size midway.
constexpr int kMaxSide = 8192;
// Sound beyond this many seconds is not kept (an intro is a few seconds).
constexpr int kMaxSoundSeconds = 600;

// FFmpeg's free functions take the address of the pointer and null it; here that is the deleter's
// own copy, which is then gone.
struct FormatCloser {
  void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecCloser {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameCloser {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketCloser {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;
using FramePtr = std::unique_ptr<AVFrame, FrameCloser>;
using PacketPtr = std::unique_ptr<AVPacket, PacketCloser>;

std::string Error(const char* what, int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return std::string(what) + ": " + text;
}

FormatPtr OpenFormat(const std::string& path, std::string& why) {
  // The libraries report on the terminal otherwise; the game logs instead.
  av_log_set_level(AV_LOG_QUIET);
  AVFormatContext* raw = nullptr;
  int r = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
  // On failure avformat_open_input leaves nothing to free, so raw is handed to an owner only after
  // this test.
  if (r < 0) {
    why = Error("cannot open", r);
    return nullptr;
  }
  FormatPtr f(raw);
  r = avformat_find_stream_info(f.get(), nullptr);
  if (r < 0) {
    why = Error("no stream information", r);
    return nullptr;
  }
  return f;
}

CodecPtr OpenCodec(AVFormatContext* f, int stream, std::string& why) {
  const AVCodecParameters* par = f->streams[stream]->codecpar;
  const AVCodec* codec = avcodec_find_decoder(par->codec_id);
  if (!codec) {
    why = "no decoder for the stream";
    return nullptr;
  }
  CodecPtr c(avcodec_alloc_context3(codec));
  if (!c || avcodec_parameters_to_context(c.get(), par) < 0) {
    why = "decoder set-up failed";
    return nullptr;
  }
  // One thread: the same file decodes the same everywhere.
  c->thread_count = 1;
  c->flags |= AV_CODEC_FLAG_BITEXACT;
  int r = avcodec_open2(c.get(), codec, nullptr);
  if (r < 0) {
    why = Error("decoder refused the stream", r);
    return nullptr;
  }
  return c;
}

AVPixelFormat PixelFormatOf(PixelFormat f) {
  switch (f) {
    case PixelFormat::Rgb565: return AV_PIX_FMT_RGB565LE;
    case PixelFormat::Rgb555: return AV_PIX_FMT_RGB555LE;
    default: return AV_PIX_FMT_BGR0;  // 0x00RRGGBB words on a little-endian machine
  }
}
}  // namespace

struct Movie::Impl {
  FormatPtr format;
  CodecPtr video;
  int stream = -1;
  // Fallbacks for a file that states no usable values: a clock in milliseconds and 40 ms a frame,
  // which is 25 frames a second.
  AVRational timeBase{1, 1000};
  int64_t frameMs = 40;
  PacketPtr packet{av_packet_alloc()};
  // shown is the picture on screen and pending the one decoded ahead of it; Render swaps the two
  // pointers, so no picture data is copied.
  FramePtr shown{av_frame_alloc()};
  FramePtr pending{av_frame_alloc()};
  // eof means the file has no more packets, drained that the decoder has been told so. Frames the
  // decoder still holds come out after drained is set.
  bool hasShown = false, hasPending = false, eof = false, drained = false;
  // Milliseconds of the stream's own clock.
  int64_t shownTime = 0, pendingTime = 0, firstTime = 0;
  // decoded counts the frames taken from the decoder and stands in for the clock when a frame has
  // no timestamp.
  int shownNumber = -1, decoded = 0;
  SwsContext* scaler = nullptr;
  int scaleW = 0, scaleH = 0, scaleSrcW = 0, scaleSrcH = 0;
  AVPixelFormat scaleDst = AV_PIX_FMT_NONE, scaleSrc = AV_PIX_FMT_NONE;
  std::vector<int16_t> sound;
  int soundRate = 0, soundChannels = 0;

  // The other members free themselves; the scaler is a raw pointer, and sws_freeContext accepts
  // null.
  ~Impl() { sws_freeContext(scaler); }

  // Must run before decoded is incremented: without a timestamp the fourth frame sees decoded = 3
  // and, at 40 ms a frame, gets 120. With a time base of 1/90000 a timestamp of 45000 becomes 500.
  int64_t TimeOf(const AVFrame* f) const {
    int64_t pts = f->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) return decoded * frameMs;
    return av_rescale_q(pts, timeBase, AVRational{1, 1000});
  }

  // The next decoded frame into pending; false at the end of the stream.
  bool DecodeNext() {
    for (;;) {
      int r = avcodec_receive_frame(video.get(), pending.get());
      if (r == 0) {
        pendingTime = TimeOf(pending.get());
        ++decoded;
        return true;
      }
      if (r == AVERROR_EOF || drained) return false;
      // EAGAIN means that the decoder wants more input; any other error is treated as the end of
      // the stream.
      if (r != AVERROR(EAGAIN)) return false;
      // At the end of the file one null packet makes the decoder release the frames it holds back
      // for reordering. The loop returns those one by one before it reports the end.
      if (eof) {
        avcodec_send_packet(video.get(), nullptr);
        drained = true;
        continue;
      }
      r = av_read_frame(format.get(), packet.get());
      if (r < 0) {
        eof = true;
        continue;
      }
      if (packet->stream_index == stream) avcodec_send_packet(video.get(), packet.get());
      // The packet object is reused, so its reference to the data has to be dropped before the
      // next read.
      av_packet_unref(packet.get());
    }
  }

  bool Convert(const AVFrame* f, const MovieTarget& t) {
    if (f->width <= 0 || f->height <= 0 || f->width > kMaxSide || f->height > kMaxSide)
      return false;
    const AVPixelFormat dst = PixelFormatOf(t.format);
    const AVPixelFormat src = AVPixelFormat(f->format);
    // Building a scaler is costly, so it is kept between frames and replaced only when a size or
    // format it was made for changes.
    if (!scaler || scaleW != t.width || scaleH != t.height || scaleDst != dst ||
        scaleSrc != src || scaleSrcW != f->width || scaleSrcH != f->height) {
      sws_freeContext(scaler);
      scaler = sws_getContext(f->width, f->height, src, t.width, t.height, dst,
                              SWS_BILINEAR | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr,
                              nullptr);
      scaleW = t.width, scaleH = t.height, scaleDst = dst, scaleSrc = src;
      scaleSrcW = f->width, scaleSrcH = f->height;
    }
    if (!scaler) return false;
    uint8_t* planes[4] = {static_cast<uint8_t*>(t.pixels), nullptr, nullptr, nullptr};
    int pitches[4] = {t.pitch, 0, 0, 0};
    // sws_scale returns the number of rows written; a count other than the target's height is a
    // failure.
    return sws_scale(scaler, f->data, f->linesize, 0, f->height, planes, pitches) == t.height;
  }
};

namespace {
// The whole sound track, decoded and converted to 16-bit interleaved PCM at
// its own rate, one or two channels.
void ReadSound(const std::string& path, Movie::Impl& m) {
  // A demuxer of its own lets the sound be read to the end without moving the position from which
  // the video is read. Each early return leaves the sound empty and the movie still opens; the
  // reason in why is dropped.
  std::string why;
  FormatPtr f = OpenFormat(path, why);
  if (!f) return;
  const int stream = av_find_best_stream(f.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (stream < 0) return;
  CodecPtr c = OpenCodec(f.get(), stream, why);
  if (!c || c->sample_rate <= 0 || c->sample_rate > 192000 || c->ch_layout.nb_channels <= 0)
    return;
  // Tracks with more than two channels are mixed down to stereo, so six channels become two; a
  // mono track stays mono.
  const int channels = c->ch_layout.nb_channels >= 2 ? 2 : 1;
  AVChannelLayout out;
  av_channel_layout_default(&out, channels);
  SwrContext* swr = nullptr;
  if (swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_S16, c->sample_rate, &c->ch_layout,
                          c->sample_fmt, c->sample_rate, 0, nullptr) < 0 ||
      swr_init(swr) < 0) {
    swr_free(&swr);
    return;
  }
  // Counts single samples, not sample pairs: 600 seconds of stereo at 44100 Hz give 600 * 44100 *
  // 2 = 52,920,000 values, about 106 MB.
  const size_t limit = size_t(kMaxSoundSeconds) * size_t(c->sample_rate) * size_t(channels);
  PacketPtr packet(av_packet_alloc());
  FramePtr frame(av_frame_alloc());
  bool flushing = false;
  while (m.sound.size() < limit) {
    int r = avcodec_receive_frame(c.get(), frame.get());
    if (r == 0) {
      // This is an upper bound per channel. swr_convert returns how many samples it really wrote,
      // and only that part of the chunk is appended.
      const int room = swr_get_out_samples(swr, frame->nb_samples);
      if (room <= 0) continue;
      std::vector<int16_t> chunk(size_t(room) * size_t(channels));
      uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(chunk.data())};
      const int n = swr_convert(swr, outPlanes, room, const_cast<const uint8_t**>(frame->extended_data),
                                frame->nb_samples);
      if (n > 0) m.sound.insert(m.sound.end(), chunk.begin(), chunk.begin() + size_t(n) * size_t(channels));
      continue;
    }
    // Leaves the loop at the end of the flushed decoder or on a decoding error; what has been
    // collected so far is kept.
    if (r != AVERROR(EAGAIN) || flushing) break;
    if (av_read_frame(f.get(), packet.get()) < 0) {
      avcodec_send_packet(c.get(), nullptr);
      flushing = true;
      continue;
    }
    if (packet->stream_index == stream) avcodec_send_packet(c.get(), packet.get());
    av_packet_unref(packet.get());
  }
  swr_free(&swr);
  // The loop tests the size only between chunks, so the last chunk may have gone past the limit.
  if (m.sound.size() > limit) m.sound.resize(limit);
  m.soundRate = c->sample_rate;
  m.soundChannels = channels;
}
}  // namespace

Movie::Movie(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Movie::~Movie() = default;

std::unique_ptr<Movie> Movie::Open(const std::string& hostPath, std::string& why) {
  auto m = std::make_unique<Impl>();
  if (!m->packet || !m->shown || !m->pending) {
    why = "out of memory";
    return nullptr;
  }
  m->format = OpenFormat(hostPath, why);
  if (!m->format) return nullptr;
  m->stream = av_find_best_stream(m->format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (m->stream < 0) {
    why = "no video stream";
    return nullptr;
  }
  m->video = OpenCodec(m->format.get(), m->stream, why);
  if (!m->video) return nullptr;
  const AVStream* s = m->format->streams[m->stream];
  const int w = m->video->width, h = m->video->height;
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
    why = "picture size out of range";
    return nullptr;
  }
  if (s->time_base.num > 0 && s->time_base.den > 0) m->timeBase = s->time_base;
  // A zero average rate means unknown, so the stream's base rate is used instead. Values outside
  // 0.5 to 1000 leave the 40 ms default; 29.97 gives 33.37 + 0.5, cut to 33 ms.
  const double rate = av_q2d(s->avg_frame_rate.num ? s->avg_frame_rate : s->r_frame_rate);
  if (rate > 0.5 && rate < 1000) m->frameMs = int64_t(1000.0 / rate + 0.5);
  // The first frame must decode, or the movie cannot start.
  if (!m->DecodeNext()) {
    why = "no frame decodes";
    return nullptr;
  }
  m->hasPending = true;
  // Render adds this offset, so a file whose clock starts at 500 ms still shows its first frame at
  // movie time 0.
  m->firstTime = m->pendingTime;
  ReadSound(hostPath, *m);
  return std::unique_ptr<Movie>(new Movie(std::move(m)));
}

int Movie::Width() const { return impl_->video->width; }
int Movie::Height() const { return impl_->video->height; }
int Movie::FrameShown() const { return impl_->shownNumber; }
const std::vector<int16_t>& Movie::Sound() const { return impl_->sound; }
int Movie::SoundRate() const { return impl_->soundRate; }
int Movie::SoundChannels() const { return impl_->soundChannels; }

// A late call skips ahead: frames passed over are decoded but not converted. With frames at 0, 40,
// 80 and 120 ms, a call at 100 shows frame 2 and leaves the one for 120 pending.
int Movie::Render(uint32_t ms, const MovieTarget& target) {
  Impl& m = *impl_;
  if (!target.pixels || target.width <= 0 || target.height <= 0) return 0;
  // Movie time counts from the first frame's own time.
  const int64_t t = int64_t(ms) + m.firstTime;
  // The swap leaves the old picture in pending, where avcodec_receive_frame releases it before it
  // writes the next one.
  auto promote = [&m] {
    std::swap(m.shown, m.pending);
    m.shownTime = m.pendingTime;
    m.hasShown = true;
    m.hasPending = false;
    ++m.shownNumber;
  };
  if (!m.hasShown && m.hasPending) promote();
  for (;;) {
    if (!m.hasPending && !(m.hasPending = m.DecodeNext())) break;
    if (m.pendingTime > t) break;
    promote();
  }
  if (!m.hasShown) return 0;
  // The last frame stays its own time on screen, then the movie is over.
  if (!m.hasPending && t >= m.shownTime + m.frameMs) return 0;
  // A failed conversion gives 0 too, the same answer as the end of the movie.
  return m.Convert(m.shown.get(), target) ? 1 : 0;
}
