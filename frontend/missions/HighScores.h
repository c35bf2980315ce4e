#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/game/ConfigBlock.h"
#include "frontend/screens/Screen.h"

// What the high-score list keeps of a campaign pilot.
struct HighScorePilot {
  const char* name;
  int32_t pilotId;
  const char* rankTitle;
  int32_t status;  // 2 active, 1 retired, 0 dead
  int32_t score;
  double flightTime;  // seconds
};

// Inserts or updates the pilot's entry (same id and name) and keeps the
// list sorted by score, best first; a full list takes a new pilot only over
// a strictly lower last entry.
void InsertHighScore(ConfigBlock& config, const HighScorePilot& pilot);

// The flight-time cell: "hh:mm", or the hours alone from 99 hours on.
void FormatFlightTime(int32_t seconds, char* out, size_t capacity);

// The campaign's high-score list: 15 rows of name, rank, flight time,
// status and score, filled when the page is opened.
class HighScoreScreen : public Screen {
 public:
  static constexpr int kRows = 15, kColumns = 5, kCellCapacity = 50;

  int Build() override;
  int Update() override;

  const char* Cell(int row, int column) const { return cells_[row][column]; }

 private:
  char cells_[kRows][kColumns][kCellCapacity] = {};
  TextSurface* texts_[kRows][kColumns] = {};
};
