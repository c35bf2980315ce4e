/*
 * Checks the ring that carries text draw requests from one writer to one reader. Push and Pop
 * return 1 on success and 0 when the ring is full or empty, and neither waits. The tests cover
 * order and capacity, the copying and cutting of texts, the reset of the global queue, and a run
 * with two threads.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "engine/texture/TextDrawQueue.h"

namespace {

// An invented address: the tests only pass it through and compare it, so no page has to exist.
TextPage* const kPage = reinterpret_cast<TextPage*>(uintptr_t(0x1000));

std::unique_ptr<TextDrawQueue> NewQueue() { return std::make_unique<TextDrawQueue>(); }

TEST(TextDrawQueueTest, HoldsAtMost199ItemsInOrderAcrossTheWrap) {
  auto q = NewQueue();
  TextDrawItem item;
  EXPECT_EQ(q->Pop(&item), 0);
  for (int i = 0; i < 199; ++i) ASSERT_EQ(q->Push(kPage, 0, 0, 1, i, -i, 0, nullptr), 1) << i;
  EXPECT_EQ(q->Push(kPage, 0, 0, 1, 999, 0, 0, nullptr), 0);
  ASSERT_EQ(q->Pop(&item), 1);
  EXPECT_EQ(item.x, 0);
  EXPECT_EQ(q->Push(kPage, 0, 0, 1, 199, -199, 0, nullptr), 1);
  EXPECT_EQ(q->Push(kPage, 0, 0, 1, 999, 0, 0, nullptr), 0);
  // Several laps of the ring, one item in and one out.
  int expect = 1;
  // The ring is full at the start of each round, so the pop must come before the push. 600 rounds
  // take out items 1 to 600; the drain below then yields the last 199, up to 799.
  for (int next = 200; next < 800; ++next) {
    ASSERT_EQ(q->Pop(&item), 1);
    ASSERT_EQ(item.x, expect);
    ASSERT_EQ(item.y, -expect);
    ASSERT_EQ(item.page, kPage);
    ++expect;
    ASSERT_EQ(q->Push(kPage, 0, 0, 1, next, -next, 0, nullptr), 1);
  }
  while (q->Pop(&item)) EXPECT_EQ(item.x, expect++);
  EXPECT_EQ(expect, 800);
  EXPECT_EQ(q->Pop(&item), 0);
}

TEST(TextDrawQueueTest, KeepsEveryFieldAndCutsTextsAt99Characters) {
  struct Case {
    uint32_t hasText;
    std::string text;
    bool nullText;
    std::string stored;
  } cases[] = {
      {1, "", false, ""},
      {1, "IAS", false, "IAS"},
      {1, std::string(99, 'a'), false, std::string(99, 'a')},
      {1, std::string(100, 'b'), false, std::string(99, 'b')},
      {1, std::string(300, 'c'), false, std::string(99, 'c')},
      {1, "", true, ""},
      {0, "ignored", false, ""},  // the slot's earlier text is gone too
  };
  auto q = NewQueue();
  for (const Case& c : cases) {
    // Leave a long text in the slot first.
    ASSERT_EQ(q->Push(kPage, 0, 0, 0, 0, 0, 1, std::string(99, 'z').c_str()), 1);
    // Both pops fill this same item, so the 99 z's would show if the second left its text alone.
    TextDrawItem item;
    ASSERT_EQ(q->Pop(&item), 1);
    ASSERT_EQ(q->Push(kPage, 1, 0x123456, 1, -7, 9, c.hasText, c.nullText ? nullptr : c.text.c_str()),
              1);
    ASSERT_EQ(q->Pop(&item), 1);
    EXPECT_EQ(item.page, kPage);
    EXPECT_EQ(item.fill, 1u);
    EXPECT_EQ(item.fillColour, 0x123456u);
    EXPECT_EQ(item.cursor, 1u);
    EXPECT_EQ(item.x, -7);
    EXPECT_EQ(item.y, 9);
    EXPECT_EQ(item.hasText, c.hasText);
    EXPECT_EQ(std::string(item.text), c.stored) << c.text.size();
  }
}

TEST(TextDrawQueueTest, InitEmptiesTheGlobalQueue) {
  InitTextDrawQueue();
  ASSERT_EQ(gTextDrawQueue.Push(kPage, 0, 0, 0, 0, 0, 1, "x"), 1);
  InitTextDrawQueue();
  TextDrawItem item;
  EXPECT_EQ(gTextDrawQueue.Pop(&item), 0);
}

// One writer and one reader at full speed: every item arrives once, in
// order, with the text that belongs to it.
TEST(TextDrawQueueTest, TwoThreadsPassEveryItemIntactAndInOrder) {
  constexpr int kItems = 200000;
  auto q = NewQueue();
  std::thread writer([&] {
    char text[kTextDrawTextBytes];
    // i moves on only after a successful push, so a full ring means a retry of the same item. Item
    // 100 is the text "w" with y = -101.
    for (int i = 0; i < kItems;) {
      int len = i % 99;
      std::memset(text, 'a' + i % 26, size_t(len));
      text[len] = 0;
      if (q->Push(kPage, uint32_t(i & 1), uint32_t(i), 1, i, ~i, 1, text)) ++i;
      else std::this_thread::yield();
    }
  });
  int bad = 0;
  // Ends only after kItems successful pops, so a lost item would keep it spinning. Use no ASSERT
  // in here: returning before the join would destroy a running thread and terminate the program.
  for (int i = 0; i < kItems;) {
    TextDrawItem item;
    if (!q->Pop(&item)) {
      std::this_thread::yield();
      continue;
    }
    int len = i % 99;
    bool ok = item.x == i && item.y == ~i && item.fillColour == uint32_t(i) &&
              item.fill == uint32_t(i & 1) && std::strlen(item.text) == size_t(len) &&
              (len == 0 || (item.text[0] == 'a' + i % 26 && item.text[len - 1] == 'a' + i % 26));
    // Counts every bad item but reports only the first five.
    if (!ok && bad++ < 5) ADD_FAILURE() << "item " << i << " arrived as " << item.x;
    ++i;
  }
  writer.join();
  EXPECT_EQ(bad, 0);
  TextDrawItem item;
  EXPECT_EQ(q->Pop(&item), 0);
}

}  // namespace
