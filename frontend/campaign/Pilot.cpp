/*
 * Keeps one campaign pilot in memory and on disk: a fixed-size save image, a text log beside it
 * and an entry in the high scores. Loading decodes into a temporary block, so a refused file
 * leaves the current pilot alone. For a new pilot BeginNew comes first and chooses the path, then
 * Create writes to it. PickNextMission marks mission slots and LogMission adds a result to the
 * totals and the log, but both change the block in memory until Save stores it. The rank is not
 * stored; it is looked up again from the totals.
 */
#include "frontend/campaign/Pilot.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/language/Language.h"
#include "frontend/FrontEndState.h"
#include "frontend/missions/HighScores.h"
#include "mission/data/MissionList.h"
#include "platform/Paths.h"
#include "platform/Random.h"

namespace {

// Writes the low byte first whatever the host's byte order, so 0x134c is stored as 4c 13 00 00.
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// Copies the float's bits with memcpy, as a cast pointer would break the aliasing rules.
void PutF(uint8_t* p, float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  Put32(p, v);
}
float GetF(const uint8_t* p) {
  uint32_t v = Get32(p);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}
int32_t GetI(const uint8_t* p) { return static_cast<int32_t>(Get32(p)); }

// Byte offsets in the save. The name's 50 bytes end at 0x32, where the options start, and the
// slots fill the tail: 0x134c is 4940, and 200 slots of 8 bytes bring it to 6540, which is kBytes.
// Moving an offset makes existing saves read wrongly.
constexpr size_t kName = 0x0000, kImmortal = 0x0032, kTimeLimit = 0x0033, kPhysics = 0x0034,
                 kCrashes = 0x0038, kReplay = 0x0039, kRealism = 0x003c, kSum0 = 0x0040,
                 kSum1 = 0x0044, kMissionTime = 0x0048, kFlightTime = 0x004c, kScore = 0x0050,
                 kFlown = 0x1334, kSuccessful = 0x1338, kTraining = 0x133c, kTotal = 0x1340,
                 kStatus = 0x1344, kPilotId = 0x1348, kSlotsAt = 0x134c;

const char* T(int id) { return gLanguage.Text(id); }

void AppendF(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendF(std::string& out, const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  out += line;
}

// Copies what fits and terminates it; a null src gives an empty string. capacity must be at least
// 1, or capacity - 1 wraps.
void CopyCut(char* dst, size_t capacity, const char* src) {
  size_t n = src ? strnlen(src, capacity - 1) : 0;
  if (n) std::memcpy(dst, src, n);
  dst[n] = 0;
}

// The saves folder is made when missing, so the first save of a fresh
// installation does not fail.
void EnsureSavesFolder() { MakeGameDirectory("saves"); }

}  // namespace

void PilotSaveBlock::ResetCampaign() {
  status = 2;
  resultSum[0] = resultSum[1] = 0;
  missionTime = flightTime = 0.0f;
  score = 0;
  missionsFlown = successfulMissions = trainingMissions = totalScore = 0;
  // A fresh slot is unflown with nextAllowedAt 0, so no mission is held back at the start of a
  // campaign.
  for (MissionSlot& s : missionSlots) s = MissionSlot{};
}

void PilotSaveBlock::Encode(uint8_t out[kBytes]) const {
  // Clears the gaps between fields, such as 0x54 to 0x1333, so no leftover stack bytes reach the
  // file.
  std::memset(out, 0, kBytes);
  std::memcpy(out + kName, name, kNameCapacity);
  out[kNameCapacity - 1] = 0;
  out[kImmortal] = immortal;
  out[kTimeLimit] = timeLimit;
  Put32(out + kPhysics, uint32_t(physicsModel));
  out[kCrashes] = crashes;
  out[kReplay] = replayOption;
  PutF(out + kRealism, realism);
  Put32(out + kSum0, uint32_t(resultSum[0]));
  Put32(out + kSum1, uint32_t(resultSum[1]));
  PutF(out + kMissionTime, missionTime);
  PutF(out + kFlightTime, flightTime);
  Put32(out + kScore, uint32_t(score));
  Put32(out + kFlown, uint32_t(missionsFlown));
  Put32(out + kSuccessful, uint32_t(successfulMissions));
  Put32(out + kTraining, uint32_t(trainingMissions));
  Put32(out + kTotal, uint32_t(totalScore));
  Put32(out + kStatus, uint32_t(status));
  Put32(out + kPilotId, uint32_t(pilotId));
  for (int i = 0; i < kMissionSlots; ++i) {
    Put32(out + kSlotsAt + 8 * i, uint32_t(missionSlots[i].nextAllowedAt));
    Put32(out + kSlotsAt + 8 * i + 4, uint32_t(missionSlots[i].unflown));
  }
}

// Fills a local block and assigns the caller's at the very end, which is how a refusal leaves it
// untouched. score, totalScore, pilotId and nextAllowedAt are taken as stored, negative values
// included. reason may be null; on success it receives null.
bool PilotSaveBlock::Decode(const void* bytes, size_t size, PilotSaveBlock& block,
                            const char** reason) {
  const char* why = nullptr;
  const uint8_t* in = static_cast<const uint8_t*>(bytes);
  PilotSaveBlock b;
  auto flag = [&](size_t at, uint8_t& field) {
    if (in[at] > 1) why = "an option is not 0 or 1";
    field = in[at];
  };
  if (size != kBytes || !in) {
    why = "wrong length";
  } else if (!std::memchr(in + kName, 0, kNameCapacity)) {
    why = "the name is not terminated";
  } else {
    std::memcpy(b.name, in + kName, kNameCapacity);
    flag(kImmortal, b.immortal);
    flag(kTimeLimit, b.timeLimit);
    flag(kCrashes, b.crashes);
    flag(kReplay, b.replayOption);
    // Nonzero values are folded to 1 here and for unflown below, not refused like the option
    // bytes.
    b.physicsModel = GetI(in + kPhysics) != 0 ? 1 : 0;
    b.realism = GetF(in + kRealism);
    b.resultSum[0] = GetI(in + kSum0);
    b.resultSum[1] = GetI(in + kSum1);
    b.missionTime = GetF(in + kMissionTime);
    b.flightTime = GetF(in + kFlightTime);
    b.score = GetI(in + kScore);
    b.missionsFlown = GetI(in + kFlown);
    b.successfulMissions = GetI(in + kSuccessful);
    b.trainingMissions = GetI(in + kTraining);
    b.totalScore = GetI(in + kTotal);
    b.status = GetI(in + kStatus);
    b.pilotId = GetI(in + kPilotId);
    for (int i = 0; i < kMissionSlots; ++i) {
      b.missionSlots[i].nextAllowedAt = GetI(in + kSlotsAt + 8 * i);
      b.missionSlots[i].unflown = GetI(in + kSlotsAt + 8 * i + 4) != 0 ? 1 : 0;
    }
    if (why) {
    } else if (b.status < 0 || b.status > 2) {
      why = "the status is not 0 to 2";
    } else if (!(b.realism >= 0.5f && b.realism <= 1.0f)) {
      // The range test is negated so that NaN, for which both comparisons are false, ends up here
      // too.
      why = "the realism is not 0.5 to 1.0";
    } else if (!std::isfinite(b.missionTime) || !std::isfinite(b.flightTime) ||
               b.missionTime < 0 || b.flightTime < 0) {
      why = "a time is not a finite count of seconds";
    } else if (b.resultSum[0] < 0 || b.resultSum[1] < 0 || b.missionsFlown < 0 ||
               b.successfulMissions < 0 || b.trainingMissions < 0) {
      why = "a count is negative";
    }
  }
  if (reason) *reason = why;
  if (why) return false;
  block = b;
  return true;
}

Pilot::Pilot() { RefreshRank(); }

std::string Pilot::SavePathOf(int slot) {
  char path[40];
  std::snprintf(path, sizeof path, "saves\\save0%d.sav", slot);
  return path;
}

std::string Pilot::LogPath() const {
  std::string path = savePath;
  if (path.size() >= 3) path.replace(path.size() - 3, 3, "log");
  return path;
}

// Depends on successful missions and mission time, so it has to run after either changes or
// another block is loaded. When the table gives no rank, the previous one is kept.
void Pilot::RefreshRank() {
  RankRecord* r = gRankTable.FindRank(save.successfulMissions, double(save.missionTime));
  if (r) rank = *r;
}

// status is separate from save.status so that BeginNew can enter a replaced pilot as retired. The
// entry carries rank.title, so the rank must be current.
void Pilot::InsertScore(int status) const {
  InsertHighScore(gFrontEndState.config,
                  HighScorePilot{save.name, save.pilotId, rank.title, status, save.totalScore,
                                 double(save.flightTime)});
}

namespace {
// Reads and checks a slot's save; false (with one log line when the file
// exists but is refused) otherwise.
bool ReadSlotBlock(const std::string& path, PilotSaveBlock& block) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  const char* why = nullptr;
  if (!PilotSaveBlock::Decode(bytes.data(), bytes.size(), block, &why)) {
    char line[160];
    std::snprintf(line, sizeof line, "Pilot save %s refused: %s", path.c_str(), why);
    Log(line);
    return false;
  }
  return true;
}

int WriteBlock(const char* path, const PilotSaveBlock& block) {
  uint8_t bytes[PilotSaveBlock::kBytes];
  block.Encode(bytes);
  EnsureSavesFolder();
  if (WriteFileAtomic(path, bytes, sizeof bytes)) return 1;
  LogWith("Couldn't write pilot save %s", path);
  return 0;
}

int WriteText(const std::string& path, const std::string& text) {
  EnsureSavesFolder();
  std::string stored = ToCrLf(text);
  if (WriteFileAtomic(path, stored.data(), stored.size())) return 1;
  LogWith("Couldn't write pilot log %s", path.c_str());
  return 0;
}
}  // namespace

int Pilot::Save() {
  // An empty path means no slot has been chosen. The high score follows the write, so a failed
  // save adds no entry.
  if (!savePath[0] || !WriteBlock(savePath, save)) return 0;
  InsertScore(save.status);
  return 1;
}

int Pilot::LoadSlot(int slot) {
  if (slot < 0 || slot >= kSlots) return 0;
  std::string path = SavePathOf(slot);
  PilotSaveBlock block;
  // Decoded before savePath or save changes; otherwise a refused file would leave the pilot
  // pointing at a slot it was not loaded from.
  if (!ReadSlotBlock(path, block)) return 0;
  CopyCut(savePath, sizeof savePath, path.c_str());
  save = block;
  RefreshRank();
  InsertScore(save.status);
  return 1;
}

int Pilot::BeginNew(int slot) {
  if (slot < 0 || slot >= kSlots) return 0;
  std::string path = SavePathOf(slot);
  CopyCut(savePath, sizeof savePath, path.c_str());
  PilotSaveBlock stored;
  if (ReadSlotBlock(path, stored)) {
    Pilot old;
    old.save = stored;
    old.RefreshRank();
    old.InsertScore(stored.status);
    // The replaced pilot stays in the high scores as retired.
    if (stored.status == 2) old.InsertScore(1);
  }
  // The id is the one value carried over; name and options go back to their defaults and must be
  // filled in before Create.
  int32_t id = save.pilotId;
  save = PilotSaveBlock{};
  save.pilotId = id;
  RefreshRank();
  return 1;
}

// Takes the name and options from save, so they must be set beforehand. The log is replaced by a
// bare header, which drops an earlier pilot's entries in that slot; if that write fails the result
// is still 1.
int Pilot::Create(int pilotId) {
  if (!savePath[0]) return 0;
  PilotSaveBlock block = save;
  block.ResetCampaign();
  block.pilotId = pilotId;
  // The old save is replaced only once the new one is whole on disk.
  if (!WriteBlock(savePath, block)) return 0;
  save = block;
  RefreshRank();
  InsertScore(save.status);
  WriteText(LogPath(), PilotLogHeader(save));
  return 1;
}

// Chooses at random among missions of the rank's difficulty that are unflown in this cycle and
// past their waiting time. The choice is marked at once, before the mission is flown.
int Pilot::PickNextMission() {
  MissionListEntry** found = nullptr;
  int n = gMissionList.CollectByDifficulty(rank.MinMissionDifficulty, rank.MaxMissionDifficulty,
                                           &found);
  // Only ids with a slot in the save can be tracked, so only they are candidates.
  int ids[MissionList::kCollectCapacity];
  int count = 0;
  for (int i = 0; i < n && found; ++i)
    if (found[i] && found[i]->id >= 0 && found[i]->id < PilotSaveBlock::kMissionSlots)
      ids[count++] = found[i]->id;
  if (count == 0) return -1;
  auto slot = [&](int id) -> PilotSaveBlock::MissionSlot& { return save.missionSlots[id]; };

  bool anyUnflown = false;
  for (int i = 0; i < count; ++i) anyUnflown |= slot(ids[i]).unflown != 0;
  // When the candidates have all been flown, a new cycle starts for them. Missions outside the
  // rank's difficulty keep their marks.
  if (!anyUnflown)
    for (int i = 0; i < count; ++i) slot(ids[i]).unflown = 1;
  int kept = 0;
  for (int i = 0; i < count; ++i)
    if (slot(ids[i]).unflown) ids[kept++] = ids[i];
  count = kept;

  const int flown = save.missionsFlown;
  int due = 0;
  for (int i = 0; i < count; ++i) due += slot(ids[i]).nextAllowedAt <= flown;
  // With nothing due, the mission with the shortest wait is released so that a choice remains.
  // With 12 flown and waits until 15, 14 and 20, the second is set to 12 and alone passes the next
  // filter. On a tie the earliest in the list wins.
  if (due == 0) {
    int best = 0;
    for (int i = 1; i < count; ++i)
      if (slot(ids[i]).nextAllowedAt < slot(ids[best]).nextAllowedAt) best = i;
    slot(ids[best]).nextAllowedAt = flown;
  }
  kept = 0;
  for (int i = 0; i < count; ++i)
    if (slot(ids[i]).nextAllowedAt <= flown) ids[kept++] = ids[i];
  count = kept;
  if (count == 0) {
    Log("No mission found after filtering!.. This should not happend");
    return -1;
  }
  int id = ids[Rand() % count];
  // A mission picked with 12 flown is due again at 22, unless the release above cuts the wait
  // short. The wait carries over into a new cycle, which keeps missions from repeating right away.
  slot(id).nextAllowedAt = flown + 10;
  slot(id).unflown = 0;
  return id;
}

void SplitMinutes(float seconds, int& minutes, int& restSeconds) {
  double t = double(seconds);
  // Negative or non-finite times count as 0, and the cap keeps the casts within int, where an
  // out-of-range value would be undefined. 125.9 seconds give 2 minutes and 5 seconds.
  if (!std::isfinite(t) || t < 0) t = 0;
  if (t > 2e9) t = 2e9;
  minutes = static_cast<int>(t * (1.0 / 60.0));
  restSeconds = static_cast<int>(t - 60.0 * minutes);
}

// Expects bare line feeds: CR LF in the input would come out as CR CR LF, which is why LogMission
// folds the old log before adding to it.
std::string ToCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string PilotLogHeader(const PilotSaveBlock& b) {
  std::string out;
  auto yesNo = [](bool yes) { return T(yes ? TXT_Yes : TXT_No); };
  AppendF(out, "%s: %s\n\n", T(TXT_PilotName), b.name);
  AppendF(out, "%s: %s\n", T(TXT_PhysicsModel), T(b.physicsModel ? TXT_Realistic : TXT_Arcade));
  AppendF(out, "%s: %s\n", T(TXT_Immortal), yesNo(b.immortal));
  // This label and the next name the option as switched off, so the stored flag is inverted.
  AppendF(out, "%s: %s\n", T(TXT_CrashesOff), yesNo(!b.crashes));
  AppendF(out, "%s: %s\n", T(TXT_TimelimitOff), yesNo(!b.timeLimit));
  AppendF(out, "%s: %s\n", T(TXT_ReplayOption), yesNo(b.replayOption));
  AppendF(out, "%s: %.0f %%\n", T(TXT_RealismLevel), double(b.realism) * 100.0);
  out += "\n";
  return out;
}

// b must already include this mission: missionsFlown serves as its number, totalScore as the total
// after it, and status decides the closing line.
std::string PilotLogEntry(const PilotSaveBlock& b, const MissionResult& r) {
  std::string out;
  int m, s;
  out += "-----------------------------------------\n";
  AppendF(out, "%s %d, \"%.100s\"\n", T(TXT_Mission), b.missionsFlown, r.title);
  AppendF(out, "%s: %.100s.\n", T(TXT_MissionType), r.missionTypeText);
  out += "\n";
  AppendF(out, "%s: %.100s\n", T(TXT_TimeADay), r.timeOfDayText);
  AppendF(out, "%s: %.100s\n", T(TXT_Weather), r.weatherText);
  AppendF(out, "%s: %.100s\n", T(TXT_Wind), r.windText);
  out += "\n";
  SplitMinutes(r.missionTime, m, s);
  AppendF(out, "%s: %d %s %d %s\n", T(TXT_MissionTime), m, T(TXT_MinutesAnd), s, T(TXT_Seconds));
  SplitMinutes(r.flightTime, m, s);
  AppendF(out, "%s: %d %s %d %s\n", T(TXT_FlightTime), m, T(TXT_MinutesAnd), s, T(TXT_Seconds));
  out += "\n";
  AppendF(out, "%s: %.100s\n", T(TXT_MissionOutCome), r.outcomeText);
  AppendF(out, "%s: %.100s\n", T(TXT_MissionGoals), r.goalsText);
  AppendF(out, "%s: %.256s\n", T(TXT_HelicopterDamage), r.damageText);
  AppendF(out, "%s:\n", T(TXT_ErrorsReported));
  int errors = r.errorCount < 0 ? 0 : r.errorCount > 6 ? 6 : r.errorCount;
  for (int i = 0; i < errors; ++i) AppendF(out, "%.256s\n", r.errorTexts[i]);
  out += "\n";
  AppendF(out, "%s: %d\n", T(TXT_MissionScore), r.score);
  AppendF(out, "%s: %d\n", T(TXT_PilotScoreTotal), b.totalScore);
  out += "\n";
  if (b.status == 0) AppendF(out, "%s\n", T(TXT_PilotIsDead));
  return out;
}

// Training raises its own counter and leaves the other totals and the log alone. For other
// missions the totals are updated first, because PilotLogEntry prints them.
void Pilot::LogMission(MissionResult result, int trainingMission) {
  if (trainingMission) {
    save.trainingMissions += 1;
    RefreshRank();
    return;
  }
  save.resultSum[0] += result.objectivesAchieved;
  save.resultSum[1] += result.objectivesTotal;
  save.missionTime += result.missionTime;
  save.flightTime += result.flightTime;
  save.totalScore += result.score;
  save.missionsFlown += 1;
  if (result.outcome == 1) save.successfulMissions += 1;
  if (result.pilotKilled && !save.immortal) save.status = 0;
  if (savePath[0]) {
    // The entry is written with the old log as one whole file, so a failed
    // write leaves the old log as it was.
    std::string path = LogPath();
    std::string old;
    if (ReadWholeFile(path, old)) FoldCrLf(old);
    WriteText(path, old + PilotLogEntry(save, result));
  }
  RefreshRank();
}

// Reads the saves through temporary pilots, so the current one is not disturbed. A refused file is
// shown like an empty slot, and each readable one is also entered in the high scores.
void FrontEndState::ScanSaveSlots() {
  for (int n = 0; n < Pilot::kSlots; ++n) {
    slotUsed[n] = 0;
    slotDead[n] = 0;
    Pilot temp;
    if (ReadSlotBlock(Pilot::SavePathOf(n), temp.save)) {
      temp.RefreshRank();
      temp.InsertScore(temp.save.status);
      CopyCut(slotNames[n], sizeof slotNames[n], temp.save.name);
      slotUsed[n] = 1;
      slotDead[n] = temp.save.status == 0;
    } else {
      CopyCut(slotNames[n], sizeof slotNames[n], gLanguage.Text(TXT_EmptySlot));
    }
  }
}
