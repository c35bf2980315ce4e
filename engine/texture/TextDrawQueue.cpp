/*
 * Hands drawing commands from one thread to another through a ring: Push fills a slot before
 * advancing the write index, and Pop copies a slot out before advancing the read index.
 */
#include "engine/texture/TextDrawQueue.h"

#include <cstring>

TextDrawQueue gTextDrawQueue;

int TextDrawQueue::Push(TextPage* page, uint32_t fill, uint32_t fillColour, uint32_t cursor,
                        int32_t x, int32_t y, uint32_t hasText, const char* text) {
  int32_t w = write_.load(std::memory_order_relaxed);
  int32_t next = (w + 1) % kTextDrawQueueCapacity;
  // Acquire: the reader has finished copying the slot it released.
  if (next == read_.load(std::memory_order_acquire)) return 0;
  TextDrawItem& item = ring_[w];
  // The page is kept as a pointer and must outlive the item, while the text is copied.
  item.page = page;
  item.fill = fill;
  item.fillColour = fillColour;
  item.cursor = cursor;
  item.x = x;
  item.y = y;
  item.hasText = hasText;
  size_t n = 0;
  if (hasText && text) {
    n = std::strlen(text);
    if (n > size_t(kTextDrawTextBytes - 1)) n = kTextDrawTextBytes - 1;
    std::memcpy(item.text, text, n);
  }
  item.text[n] = 0;
  write_.store(next, std::memory_order_release);
  return 1;
}

int TextDrawQueue::Pop(TextDrawItem* out) {
  int32_t r = read_.load(std::memory_order_relaxed);
  // Acquire: the slot's contents are complete once the writer published it.
  if (r == write_.load(std::memory_order_acquire)) return 0;
  *out = ring_[r];
  read_.store((r + 1) % kTextDrawQueueCapacity, std::memory_order_release);
  return 1;
}

void TextDrawQueue::Init() {
  read_.store(0, std::memory_order_relaxed);
  write_.store(0, std::memory_order_relaxed);
}

void InitTextDrawQueue() { gTextDrawQueue.Init(); }
