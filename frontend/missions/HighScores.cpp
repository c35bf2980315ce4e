/*
 * Keeps the campaign's high-score table in the config block and shows it as a page.
 * InsertHighScore changes and sorts the entries; HighScoreScreen builds a fixed grid of text cells
 * once and fills it from the same entries on each visit. The two meet only in the config block, so
 * a score inserted while the page is open appears at the next entry.
 */
#include "frontend/missions/HighScores.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/language/Language.h"
#include "frontend/FrontEndState.h"
#include "frontend/missions/MissionScreens.h"
#include "frontend/MenuManifest.h"
#include "frontend/widgets/Painters.h"

void InsertHighScore(ConfigBlock& config, const HighScorePilot& pilot) {
  const char* name = pilot.name ? pilot.name : "";
  int count = config.highScoreCount;
  // The stored count is forced into the table's range before it serves as an index; the corrected
  // value is written back with the entry.
  if (count < 0) count = 0;
  if (count > kHighScoreCapacity) count = kHighScoreCapacity;
  int found = -1;
  for (int i = 0; i < count; ++i) {
    const HighScoreEntry& e = config.highScores[i];
    // The comparison stops at the field's size, so a stored name without a terminator is not read
    // past its end.
    if (e.pilotId == pilot.pilotId && std::strncmp(e.name, name, sizeof e.name) == 0) found = i;
  }
  if (found < 0) {
    if (count < kHighScoreCapacity) {
      found = count++;
    } else {
      // Relies on the list being sorted, which makes the last entry the lowest. With 500 there, a
      // new pilot with 500 is turned away and one with 501 takes the place.
      if (config.highScores[kHighScoreCapacity - 1].score >= pilot.score) return;
      found = kHighScoreCapacity - 1;
    }
  }
  // A pilot already listed is overwritten with the new values even when the score has dropped; the
  // sort then moves the entry.
  HighScoreEntry& e = config.highScores[found];
  e.pilotId = pilot.pilotId;
  // The rank title may run to 51 characters: cut at the field's 49.
  CopyCut(e.rankName, sizeof e.rankName, pilot.rankTitle);
  CopyCut(e.name, sizeof e.name, name);
  e.status = pilot.status;
  e.score = pilot.score;
  // Fractions of a second are dropped: 3725.9 is stored as 3725.
  e.flightTime = static_cast<int32_t>(pilot.flightTime);
  config.highScoreCount = count;
  // Each pass leaves the lowest score of slots 0 to k in slot k. From 50, 30, 90 the pass for k =
  // 2 gives 90, 30, 50 and then 90, 50, 30; k = 1 changes nothing.
  for (int k = count - 1; k >= 1; --k)
    for (int j = 0; j < k; ++j)
      if (config.highScores[k].score > config.highScores[j].score)
        std::swap(config.highScores[k], config.highScores[j]);
}

void FormatFlightTime(int32_t seconds, char* out, size_t capacity) {
  // Left-over seconds are cut, not rounded: 3725 gives 1 hour and 2 minutes, "01:02", and 356400
  // gives "99" alone.
  const int h = static_cast<int>(seconds / 3600.0);
  const int m = static_cast<int>((seconds - 3600.0 * h) / 60.0);
  char hours[16], minutes[16];
  std::snprintf(hours, sizeof hours, h <= 9 ? "0%d" : "%d", h);
  std::snprintf(minutes, sizeof minutes, m <= 9 ? "0%d" : "%d", m);
  if (h < 99)
    std::snprintf(out, capacity, "%s:%s", hours, minutes);
  else
    std::snprintf(out, capacity, "%s", hours);
}

int HighScoreScreen::Build() {
  FrontEndState& fe = *context_;
  Behaviour* back = MakeAction<GoToScreenAction>(parentPanel_, &panel_, context_);
  Element* backButton = MakeButton("FRONTEND\\HiScore\\Back_0.bmp", "FRONTEND\\HiScore\\Back_1.bmp",
                                   28, 420, back);
  Element* headline =
      MakeElement(LoadImage("FRONTEND\\HiScore\\headline.bmp"), fe.keyedPainter, fe.idleBehaviour,
                  gLanguage.HeadlinePos(24), gLanguage.HeadlinePos(25));
  Element* background = MakeElement(LoadImage("FRONTEND\\HiScore\\background.bmp"),
                                    fe.blitPainter, fe.idleBehaviour, 29, 103);
  const int columnX[kColumns] = {32, 188, 344, 436, 526};
  Element* cells[kRows][kColumns];
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      // Emptied before the text surface gets it, so rows without an entry start out blank.
      cells_[r][c][0] = 0;
      texts_[r][c] = MakeText(fe.smallFont, fe.smallGlyphOrder);
      texts_[r][c]->SetText(cells_[r][c]);
      cells[r][c] = MakeElement(texts_[r][c], fe.textPainter, fe.idleBehaviour, columnX[c],
                                121 + 18 * r);
    }
  panel_.Add(fe.backdropElement);
  panel_.Add(background);
  panel_.Add(headline);
  panel_.Add(backButton);
  for (auto& row : cells)
    for (Element* e : row) panel_.Add(e);
  panel_.Add(fe.cursorElement);
  panel_.SetActive(false);
  if (fe.rootPanel) fe.rootPanel->Add(&panel_);
  return 1;
}

int HighScoreScreen::Update() {
  FrontEndState& fe = *context_;
  if (panel_.IsActive() && fe.screenEntered) {
    const ConfigBlock& config = fe.config;
    // Bounds the rows to fill: -1 gives 0 and 20 gives 15. Rows from count on are not written.
    const int count = config.highScoreCount < 0                   ? 0
                      : config.highScoreCount > kRows ? kRows
                                                                  : config.highScoreCount;
    for (int i = 0; i < count; ++i) {
      const HighScoreEntry& e = config.highScores[i];
      // One byte longer than the fields and zeroed, so a name or rank that fills its whole field
      // still ends in a terminator for CopyCut.
      char name[sizeof e.name + 1] = {}, rank[sizeof e.rankName + 1] = {};
      std::memcpy(name, e.name, sizeof e.name);
      std::memcpy(rank, e.rankName, sizeof e.rankName);
      CopyCut(cells_[i][0], kCellCapacity, name);
      CopyCut(cells_[i][1], kCellCapacity, rank);
      FormatFlightTime(e.flightTime, cells_[i][2], kCellCapacity);
      // Ordered by the stored status: 0 dead, 1 retired, 2 active. Another value leaves the cell's
      // text as it was.
      const int statusText[] = {TXT_Dead, TXT_Retired, TXT_Active};
      if (e.status >= 0 && e.status <= 2)
        CopyCut(cells_[i][3], kCellCapacity, gLanguage.Text(statusText[e.status]));
      std::snprintf(cells_[i][4], kCellCapacity, "%d", e.score);
      // Each text surface is handed its buffer again once the row's new contents are written.
      for (int c = 0; c < kColumns; ++c) texts_[i][c]->SetText(cells_[i][c]);
    }
    fe.screenEntered = 0;
  }
  UpdateChildren();
  return 1;
}
