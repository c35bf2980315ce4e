#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "engine/frame/FrameMailbox.h"
#include "engine/frame/RenderThread.h"
#include "platform/Clock.h"
#include "tests/TestSupport.h"

extern std::atomic<int> gScreenshotRequest;

namespace {

int Index(void* buffer) {
  for (int i = 0; i < kFrameSlotCount; ++i)
    if (gFrameSlots[i].buffer == buffer) return i;
  return -1;
}

class FrameMailboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFrameMailbox();
    ASSERT_EQ(SetSimulationHooks(nullptr, 30.0, 64, nullptr), 1);
  }
  void TearDown() override {
    gRenderThreadServices = RenderThreadServices{};
    ResetFrameMailbox();
  }
  void SetAges(int a, int b, int c) {
    gFrameSlots[0].age = a;
    gFrameSlots[1].age = b;
    gFrameSlots[2].age = c;
  }
};

TEST_F(FrameMailboxTest, FramePeriodFromRate) {
  EXPECT_NEAR(gFramePeriodMs, 1000.0 / 30 - 1.5, 1e-9);
  SetSimulationHooks(nullptr, 2000.0, 64, nullptr);
  EXPECT_EQ(gFramePeriodMs, 1.0);
}

TEST_F(FrameMailboxTest, ProducerTakesTheOldestFreeSlot) {
  struct Case {
    int ages[3];
    int busy[3];
    int want;
  } cases[] = {
      {{3, 3, 3}, {0, 0, 0}, 0}, {{4, 0, 4}, {0, 0, 0}, 0}, {{0, 2, 1}, {0, 0, 0}, 1},
      {{1, 2, 2}, {0, 1, 0}, 2}, {{10, 11, 0}, {0, 0, 0}, 1},
  };
  for (const Case& c : cases) {
    SetAges(c.ages[0], c.ages[1], c.ages[2]);
    for (int i = 0; i < 3; ++i) gFrameSlots[i].busy = c.busy[i];
    int got = Index(AcquireFrameSlot());
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(gFrameSlots[got].age.load(), -1);
    EXPECT_EQ(gFrameSlots[got].busy.load(), 1);
    for (auto& s : gFrameSlots) s.busy = 0;
  }
}

TEST_F(FrameMailboxTest, ConsumerDrawsOnlyTheNewestAndOnlyOnce) {
  // After the first publish the never-written slots (age 4) do not qualify.
  AcquireFrameSlot();
  PublishFrameSlot();
  EXPECT_EQ(gFrameSlots[1].age.load(), 4);
  EXPECT_EQ(gFrameSlots[2].age.load(), 4);
  for (int i = 0; i < 3; ++i) {
    AcquireFrameSlot();
    PublishFrameSlot();
  }
  FrameSlot* s = TakeFrameSlotForDrawing();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s, gLatestFrameSlot.load());
  EXPECT_EQ(s->age.load(), 0);
  FinishDrawnSlot(s);
  // The older two (ages 1 and 2) are never drawn after it.
  EXPECT_EQ(TakeFrameSlotForDrawing(), nullptr);
  AcquireFrameSlot();
  PublishFrameSlot();
  FrameSlot* next = TakeFrameSlotForDrawing();
  EXPECT_EQ(next, gLatestFrameSlot.load());
  FinishDrawnSlot(next);
}

// Three publishes after a draw the producer writes into the slot drawn
// last again: that packet is new and is drawn, once.
TEST_F(FrameMailboxTest, APacketInTheSlotDrawnLastIsStillNew) {
  AcquireFrameSlot();
  PublishFrameSlot();
  FrameSlot* first = TakeFrameSlotForDrawing();
  ASSERT_NE(first, nullptr);
  FinishDrawnSlot(first);
  for (int i = 0; i < 3; ++i) {
    AcquireFrameSlot();
    PublishFrameSlot();
  }
  ASSERT_EQ(gLatestFrameSlot.load(), first) << "the oldest slot is written again";
  FrameSlot* again = TakeFrameSlotForDrawing();
  EXPECT_EQ(again, first);
  FinishDrawnSlot(again);
  EXPECT_EQ(TakeFrameSlotForDrawing(), nullptr);
}

TEST_F(FrameMailboxTest, DrainMakesEveryPacketStale) {
  DrainFrameSlots();  // nothing published: no effect
  EXPECT_EQ(gFrameSlots[0].age.load(), 3);
  AcquireFrameSlot();
  PublishFrameSlot();
  DrainFrameSlots();
  EXPECT_EQ(TakeFrameSlotForDrawing(), nullptr);
  AcquireFrameSlot();
  PublishFrameSlot();
  FrameSlot* s = TakeFrameSlotForDrawing();
  EXPECT_EQ(s, gLatestFrameSlot.load());
  FinishDrawnSlot(s);
  // While the render thread is paused the ages are made stale too, so the
  // packet from before an area switch is not drawn on resume.
  AcquireFrameSlot();
  PublishFrameSlot();
  gRenderPauseRequest = 1;
  gRenderPauseAck = 1;
  DrainFrameSlots();
  gRenderPauseRequest = 0;
  gRenderPauseAck = 0;
  EXPECT_EQ(TakeFrameSlotForDrawing(), nullptr);
}

TEST_F(FrameMailboxTest, TwoThreadStress) {
  // Each packet carries its sequence number and a checksum pattern; the
  // consumer checks it never sees a packet twice, an older after a newer,
  // or one being written.
  std::atomic<bool> done{false};
  std::atomic<int> drawn{0};
  std::atomic<int> faults{0};
  Thread consumer;
  consumer.Start([&](Thread& self) {
    uint32_t last = 0;
    // Like the render thread, nothing is taken before the first publish.
    while (!gLatestFrameSlot.load() && !done.load()) {
    }
    while (!done.load()) {
      FrameSlot* s = TakeFrameSlotForDrawing();
      if (!s) continue;
      uint32_t seq;
      std::memcpy(&seq, s->buffer, 4);
      for (int i = 4; i < 64; ++i)
        if (s->buffer[i] != static_cast<unsigned char>(seq + i)) faults++;
      if (seq <= last) faults++;
      last = seq;
      drawn++;
      FinishDrawnSlot(s);
    }
  });
  for (uint32_t seq = 1; seq <= 20000; ++seq) {
    unsigned char* b = static_cast<unsigned char*>(AcquireFrameSlot());
    ASSERT_NE(b, nullptr);
    for (int i = 63; i >= 4; --i) b[i] = static_cast<unsigned char>(seq + i);
    std::memcpy(b, &seq, 4);
    PublishFrameSlot();
  }
  SleepMs(20);
  done = true;
  consumer.Join();
  EXPECT_EQ(faults.load(), 0);
  EXPECT_GT(drawn.load(), 0);
}

struct Recorder {
  static inline std::atomic<int> frames{0}, flips{0}, restores{0}, shots{0};
  static inline std::atomic<int> focus{3};
  static void Reset() {
    frames = flips = restores = shots = 0;
    focus = 3;
  }
};

int CountingRender(int, int, void*) {
  Recorder::frames++;
  return 0;
}

TEST_F(FrameMailboxTest, RenderThreadHandshake) {
  Recorder::Reset();
  SetRenderCallback(CountingRender);
  gRenderThreadServices.flip = [] { Recorder::flips++; };
  gRenderThreadServices.restoreLostSurfaces = [] { Recorder::restores++; };
  gRenderThreadServices.focusState = [] { return Recorder::focus.load(); };
  Thread render;
  render.Start(RenderThread);
  SleepMs(30);
  EXPECT_EQ(Recorder::frames.load(), 0);  // idle before the first packet
  // A pause before the first packet is acknowledged too.
  PauseRenderThread();
  EXPECT_EQ(gRenderPauseAck.load(), 1);
  ResumeRenderThread();
  AcquireFrameSlot();
  PublishFrameSlot();
  for (int i = 0; i < 100 && Recorder::flips.load() == 0; ++i) SleepMs(5);
  EXPECT_EQ(Recorder::frames.load(), 1);
  EXPECT_EQ(Recorder::flips.load(), 1);
  // Focus lost: the next frame is drawn but waits before the flip; a pause
  // request is still answered (the main thread is not pumping meanwhile).
  Recorder::focus = 1;
  AcquireFrameSlot();
  PublishFrameSlot();
  for (int i = 0; i < 100 && Recorder::frames.load() < 2; ++i) SleepMs(5);
  SleepMs(30);
  EXPECT_EQ(Recorder::flips.load(), 1);
  PauseRenderThread();
  EXPECT_EQ(gRenderPauseAck.load(), 1);
  Recorder::focus = 3;
  ResumeRenderThread();
  // Exit through the pause loop.
  StopRenderThread(render);
  EXPECT_EQ(gRenderThreadAlive.load(), 0);
  EXPECT_FALSE(render.Running());
}

// A frame drawn while unfocused is never flipped when a pause or the exit
// ends the wait for the focus, and no surfaces are restored for it.
TEST_F(FrameMailboxTest, UnfocusedFrameIsNotFlippedWhenTheWaitIsInterrupted) {
  for (bool exit : {false, true}) {
    SCOPED_TRACE(exit ? "exit" : "pause");
    ResetFrameMailbox();
    ASSERT_EQ(SetSimulationHooks(nullptr, 30.0, 64, nullptr), 1);
    Recorder::Reset();
    Recorder::focus = 2;
    SetRenderCallback(CountingRender);
    gRenderThreadServices.flip = [] { Recorder::flips++; };
    gRenderThreadServices.restoreLostSurfaces = [] { Recorder::restores++; };
    gRenderThreadServices.focusState = [] { return Recorder::focus.load(); };
    Thread render;
    ASSERT_EQ(render.Start(RenderThread), 1);
    AcquireFrameSlot();
    PublishFrameSlot();
    for (int i = 0; i < 2000 && Recorder::frames.load() == 0; ++i) SleepMs(5);
    ASSERT_EQ(Recorder::frames.load(), 1);
    if (exit) {
      StopRenderThread(render);
    } else {
      // The acknowledge comes from the pause loop, after the flip would be.
      PauseRenderThread();
      ASSERT_EQ(gRenderPauseAck.load(), 1);
    }
    EXPECT_EQ(Recorder::flips.load(), 0);
    EXPECT_EQ(Recorder::restores.load(), 0);
    StopRenderThread(render);
    EXPECT_EQ(Recorder::flips.load(), 0);
  }
}

TEST(ScreenshotName, FirstFreeNumber) {
  ScopedTempDir dir;
  EXPECT_EQ(NextScreenshotName(), "Kvl2Dump_000.BMP");
  WriteTestFile("Kvl2Dump_000.BMP", "x");
  WriteTestFile("Kvl2Dump_001.BMP", "x");
  EXPECT_EQ(NextScreenshotName(), "Kvl2Dump_002.BMP");
  WriteTestFile("Kvl2Dump_1000.BMP", "x");
  WriteTestFile("kvl2dump_002.bmp", "x");  // found without regard to case
  EXPECT_EQ(NextScreenshotName(), "Kvl2Dump_003.BMP");
}

}  // namespace
