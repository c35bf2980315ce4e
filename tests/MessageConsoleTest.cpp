/*
 * Renders the message console and compares the text lines it queues for drawing, each with its y.
 * A fixture swaps known values into the global console, flight flags and holds callback, then puts
 * the saved ones back, so no test sees another's state. A test adds texts or changes holds, calls
 * Render and pops the queue. Popping empties it, so a read covers just the renders since the read
 * before.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/texture/TextDrawQueue.h"
#include "engine/texture/TextPage.h"
#include "mission/sim/FlightFlags.h"
#include "mission/sim/MessageConsole.h"

namespace {
// Lives outside the fixture because the gConsoleHolds callback is a plain function pointer and its
// lambda can capture nothing.
ConsoleHolds gHolds{0, 0};

// The console over a page of its own, its drawing read back from the queue.
class MessageConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedConsole_ = gMessageConsole;
    savedFlags_ = gFlightFlags;
    savedHolds_ = gConsoleHolds;
    gHolds = {0, 0};
    gConsoleHolds = [] { return gHolds; };
    gFlightFlags.physicsMode = 1;
    gFlightFlags.waypointPromptShowing = 0;
    gMessageConsole.Reset();
    gMessageConsole.fontPage = &page_;
    gMessageConsole.shown = 1;
    gTextDrawQueue.Init();
  }
  void TearDown() override {
    // Entries still queued were pushed with page_, which dies with the fixture, so they are
    // dropped here.
    gTextDrawQueue.Init();
    gMessageConsole = savedConsole_;
    gFlightFlags = savedFlags_;
    gConsoleHolds = savedHolds_;
  }
  // The texts drawn since the last call, with the y of each.
  std::vector<std::pair<int, std::string>> Drawn() {
    std::vector<std::pair<int, std::string>> out;
    TextDrawItem item;
    // Entries without text, such as the page fill, are popped too but left out of the result.
    while (gTextDrawQueue.Pop(&item))
      if (item.hasText) out.emplace_back(item.y, item.text);
    return out;
  }
  // The status line is the one at y = 108, below the six text lines at 34 to 84. Drawn has emptied
  // the queue before the search starts, even when a match returns early.
  std::string Status() {
    for (auto& [y, text] : Drawn())
      if (y == 108) return text;
    return "";
  }

  TextPage page_;
  MessageConsole savedConsole_;
  FlightFlags savedFlags_;
  ConsoleHolds (*savedHolds_)();
};

TEST_F(MessageConsoleTest, ALongTextShowsFourBlanksAndEighteenCharacters) {
  gMessageConsole.AddText("abcdefghijklmnopqrstuvwxyz0123");
  gMessageConsole.Render();
  auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 1u);
  // The input has 30 characters; 4 blanks and the first 18, a to r, make a line of 22.
  EXPECT_EQ(drawn[0].second, "    abcdefghijklmnopqr");
  EXPECT_EQ(drawn[0].first, 34);
}

TEST_F(MessageConsoleTest, SevenTextsShowTheSixLatestOldestFirst) {
  for (int i = 1; i <= 7; ++i) gMessageConsole.AddText(("line " + std::to_string(i)).c_str());
  gMessageConsole.Render();
  auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 6u);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(drawn[k].second, "    line " + std::to_string(k + 2));
    EXPECT_EQ(drawn[k].first, 34 + 10 * k);
  }
  gMessageConsole.AddText("line 8");
  gMessageConsole.Render();
  drawn = Drawn();
  ASSERT_EQ(drawn.size(), 6u);
  EXPECT_EQ(drawn.front().second, "    line 3");
  EXPECT_EQ(drawn.back().second, "    line 8");
}

TEST_F(MessageConsoleTest, AHiddenConsoleStillTakesTexts) {
  gMessageConsole.shown = 0;
  gMessageConsole.AddText("while hidden");
  // Drawing nothing here must not use up the pending change, or the Render after showing the
  // console would have nothing to draw.
  gMessageConsole.Render();
  EXPECT_TRUE(Drawn().empty());
  gMessageConsole.shown = 1;
  gMessageConsole.Render();
  auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].second, "    while hidden");
}

TEST_F(MessageConsoleTest, StatusLineByHoldsPhysicsAndPrompt) {
  struct Case {
    int physics;
    uint8_t altitude, hover;
    int prompt;
    double promptTimer;
    const char* status;
  };
  // The x in the notes is 1.5 times promptTimer. In its dark phase the prompt still keeps the hold
  // text off the line.
  const Case cases[] = {
      {1, 1, 0, 0, 0.0, "    Autopilot"},
      {1, 1, 1, 0, 0.0, "    Hover mode"},  // the hover text wins
      {0, 1, 1, 0, 0.0, ""},                // arcade shows neither
      {1, 1, 1, 1, 0.4, "    Next waypoint Y/N"},  // x = 0.6: the lit phase
      {1, 1, 1, 1, 0.2, ""},                       // x = 0.3: hides both
  };
  for (const Case& c : cases) {
    gMessageConsole.Reset();
    Drawn();
    gFlightFlags.physicsMode = c.physics;
    gFlightFlags.waypointPromptShowing = c.prompt;
    gFlightFlags.waypointPromptTimer = c.promptTimer;
    gHolds = {c.altitude, c.hover};
    gMessageConsole.Render();
    EXPECT_EQ(Status(), c.status) << c.physics << int(c.altitude) << int(c.hover) << c.prompt
                                  << " " << c.promptTimer;
  }
}

TEST_F(MessageConsoleTest, AnUnchangedConsoleIsNotDrawnAgain) {
  gMessageConsole.AddText("once");
  gMessageConsole.Render();
  EXPECT_EQ(Drawn().size(), 1u);
  gMessageConsole.Render();
  EXPECT_TRUE(Drawn().empty());
  gHolds = {1, 0};
  gMessageConsole.Render();
  // The two texts are "once" and the status line for the altitude hold.
  EXPECT_EQ(Drawn().size(), 2u) << "a hold change draws the page again";
}

TEST_F(MessageConsoleTest, AFullTextQueueLeavesThePageDirty) {
  gMessageConsole.AddText("first");
  gMessageConsole.AddText("second");
  // The render side is held up: the ring fills until one slot is left.
  int pushed = 0;
  while (gTextDrawQueue.Push(&page_, 0, 0, 0, 0, 0, 0, nullptr)) ++pushed;
  TextDrawItem item;
  gTextDrawQueue.Pop(&item);
  gTextDrawQueue.Pop(&item);  // room for the fill and one line only
  // The fill and "first" take the two free slots and "second" is refused, so dirty has to stay 1
  // for the page to be drawn whole next time.
  gMessageConsole.Render();
  EXPECT_EQ(gMessageConsole.dirty, 1);
  gTextDrawQueue.Init();  // the render side caught up
  gMessageConsole.Render();
  EXPECT_EQ(gMessageConsole.dirty, 0);
  auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[1].second, "    second");
  // Rules out a queue that refused the very first push, which would never have been full.
  EXPECT_GT(pushed, 0);
}
}  // namespace
