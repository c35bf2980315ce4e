#pragma once
#include <atomic>
#include <cstdint>

// Drawing commands for the text pages, queued by the simulation step and
// carried out by the render thread, which alone may touch textures. A fixed
// ring with one writer and one reader and no lock: each index is written by
// one side only and published with release, read with acquire.

struct TextPage;

constexpr int kTextDrawQueueCapacity = 200;  // at most 199 items pending
constexpr int kTextDrawTextBytes = 100;      // 99 characters and a terminator

struct TextDrawItem {
  TextPage* page = nullptr;
  uint32_t fill = 0;
  uint32_t fillColour = 0;  // 0xRRGGBB
  uint32_t cursor = 0;
  int32_t x = 0, y = 0;
  uint32_t hasText = 0;
  char text[kTextDrawTextBytes] = {};
};

class TextDrawQueue {
 public:
  // Writer side. 0 when the ring is full (nothing stored); else stores the
  // item (the text only with hasText and a text, cut to 99 characters) and
  // returns 1.
  int Push(TextPage* page, uint32_t fill, uint32_t fillColour, uint32_t cursor, int32_t x,
           int32_t y, uint32_t hasText, const char* text);
  // Reader side. 0 when empty; else copies the oldest item into out, then
  // frees its slot, and returns 1.
  int Pop(TextDrawItem* out);
  // Both indexes 0; only while neither side uses the queue.
  void Init();

 private:
  std::atomic<int32_t> read_{0};
  std::atomic<int32_t> write_{0};
  TextDrawItem ring_[kTextDrawQueueCapacity];
};

extern TextDrawQueue gTextDrawQueue;

void InitTextDrawQueue();
