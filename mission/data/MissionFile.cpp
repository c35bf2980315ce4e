/*
 * Reads a mission text file into a MissionDefinition. MissionDefinition::Load scans for MISSION
 * lines and hands the open file to ParseBlock, which feeds its lines to ParseLine; REPEAT, MAYBE
 * and CREATE call ParseBlock again, so nesting is recursion over one shared file position. A
 * keyword that owns a block must therefore consume that block before the next line is read. gParse
 * is shared by the whole recursion and holds the depth, the line budget and a fatal error. An
 * ordinary error inside a CREATE block costs the rest of that object, while a fatal one or one at
 * mission level fails the load.
 */
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/files/VFile.h"
#include "mission/data/Injuries.h"
#include "mission/data/MissionDefinition.h"
#include "mission/data/TextLines.h"
#include "platform/Clock.h"
#include "platform/Random.h"

using namespace missiondata;

namespace {

constexpr int kOuterLineCapacity = 256;
constexpr int kBlockLineCapacity = 1256;

// The position in the table is the value, offset by first: with first = 1 the third name gives 3.
// Reordering a table therefore renumbers its values, and count must match its length. A null or
// unknown word gives -1.
int FromTable(const char* word, const char* const* names, int count, int first) {
  if (!word) return -1;
  for (int i = 0; i < count; ++i)
    if (EqualNoCase(word, names[i])) return first + i;
  return -1;
}

// Reads word[0] unchecked, so callers pass only words from SplitWords, which are never empty. One
// such first word makes the whole line a comment.
bool IsComment(const std::string& word) { return word[0] == ';' || word[0] == '/'; }

// Skips the next block: lines are counted by their leading brace until the
// count falls below 1. 0 at the end of the file.
int SkipBlock(VFILE* file) {
  std::string line;
  int depth = 0;
  while (ReadLine(file, line, kBlockLineCapacity)) {
    std::vector<std::string> words = SplitWords(line);
    if (words.empty()) continue;
    // Only the first word of a line counts as a brace, so a brace after a keyword on the same line
    // is not seen. The lines "{", "{", "}", "}" take depth through 1, 2, 1, 0 and end the skip at
    // the last.
    if (words[0] == "{") ++depth;
    if (words[0] == "}" && --depth < 1) return 1;
  }
  return 0;
}

// The rest of an open block after a failed line inside it: read on to its
// closing brace so the enclosing block does not take that brace for its own.
void SkipRestOfBlock(VFILE* file) {
  std::string line;
  // Starts at 1 because the opening brace was read before the failure. If the failed line owned a
  // block, that block's own braces raise and lower the count and do not end the skip early.
  int depth = 1;
  while (ReadLine(file, line, kBlockLineCapacity)) {
    std::vector<std::string> words = SplitWords(line);
    if (words.empty()) continue;
    if (words[0] == "{") ++depth;
    if (words[0] == "}" && --depth < 1) return;
  }
}

// The numbers following the keyword, as many as parse in a row.
int LeadingNumbers(const std::vector<std::string>& words, double* out, int max) {
  // Stops at the first word that is not a number, leaving the rest of out unset, so callers must
  // check the count before using d. "Pickup 25 3" gives 2 with 25 and 3.
  int n = 0;
  while (n < max && size_t(n + 1) < words.size() && ParseDouble(words[n + 1], &out[n])) ++n;
  return n;
}

// Bounds of one load: nested blocks recurse, and repetitions multiply the
// lines read, so a hostile file could otherwise exhaust the stack or hang.
constexpr int kMaxDepth = 32;
constexpr long kMaxRepeat = MissionDefinition::kMaxObjects + 1;
constexpr long kLineBudget = 200000;
struct ParseState {
  int depth = 0;
  long linesLeft = kLineBudget;
  const char* fatal = nullptr;  // an error no enclosing object block may swallow
  bool fatalLogged = false;
} gParse;

}  // namespace

// Values run from 1 to 12 in table order, so "Inspect", the seventh name, gives 7. A null or
// unknown word gives -1.
int MissionTypeFromName(const char* word) {
  static const char* const kNames[] = {"LandAndPickup",        "LandAndDeliver",
                                       "LandOnObjectAndPickup", "LandOnObjectAndDeliver",
                                       "DirectHoisting",       "SearchForSuvivors",
                                       "Inspect",              "HoistPickup",
                                       "HoistDeliver",         "Fire",
                                       "RescueSwimmer",        "FreeFlight"};
  return FromTable(word, kNames, 12, 1);
}

// Values run from 0 to 10 in table order, so "Standing" is 0 and "InHeli" is 10; -1 means unknown,
// which is why callers test for less than 0.
int MovementStateFromName(const char* word) {
  static const char* const kNames[] = {"Standing", "Laying",  "Kneeling",      "Walking",
                                       "Running",  "Swimming", "Sitting",      "LayingInWater",
                                       "OnRope",   "InAir",    "InHeli"};
  return FromTable(word, kNames, 11, 0);
}

namespace MissionFile {

namespace {

// One keyword line inside a block; the error text when it fails. Sets
// nested to the result of a nested block for REPEAT and MAYBE.
const char* ParseLine(VFILE* file, const std::string& line, const std::vector<std::string>& w,
                      MissionDefinition* m, ObjectDescription* o) {
  const std::string& key = w[0];
  auto is = [&](const char* name) { return EqualNoCase(key, name); };
  int i1 = 0, i2 = 0;
  double d[5];

  if (is("REPEAT")) {
    if (w.size() < 3 || !ParseInt(w[1], &i1) || !ParseInt(w[2], &i2))
      return "failed parsing repeat command";
    // Done in long long because the span of two ints can exceed an int. "REPEAT 2 4" gives 2 +
    // Rand() % 3, so 2, 3 or 4 passes; when the second number is not larger, the first is the
    // count.
    long long n = i1;
    if (i2 > i1) n = i1 + Rand() % (static_cast<long long>(i2) - i1 + 1);
    // With no passes the block must still be read past, or its lines would be taken as part of the
    // enclosing block.
    if (n <= 0) return SkipBlock(file) ? nullptr : "repeat error";
    // More repetitions than objects fit change nothing but the failure.
    if (n > kMaxRepeat) n = kMaxRepeat;
    // The position just after the REPEAT line. Each later pass seeks back here and parses the same
    // text again, so CREATE adds new objects and MAYBE and RANDOMyaw draw afresh; after the last
    // pass the file stands behind the block.
    long long at = vtell(file);
    for (long long k = 0; k < n; ++k) {
      if (k > 0) vseek(file, at, 0);
      if (!ParseBlock(file, m, o)) return "repeat error";
    }
    return nullptr;
  }
  if (is("MAYBE")) {
    // The draw needs a positive divisor.
    if (w.size() < 3 || !ParseInt(w[1], &i1) || !ParseInt(w[2], &i2) || i2 <= 0)
      return "failed parsing maybe command";
    // "MAYBE 1 4" parses the block when the remainder is 0 and skips it for 1, 2 or 3. Both
    // branches consume the block.
    if (Rand() % i2 < i1) return ParseBlock(file, m, o) ? nullptr : "maybe error";
    return SkipBlock(file) ? nullptr : "maybe error";
  }
  if (is("MissionText")) {
    // Works on the raw line because SplitWords would break the text at its blanks. With a single
    // quote, everything after it is taken; a text too long for the field is cut.
    size_t first = line.find('"');
    if (first == std::string::npos) return "could not parse MissionText";
    size_t last = line.rfind('"');
    std::string text = last > first ? line.substr(first + 1, last - first - 1) : line.substr(first + 1);
    CopyCut(m->missionText, sizeof m->missionText, text);
    return nullptr;
  }
  if (is("MissionSite")) {
    // A name that does not fit is refused, since a cut one would be a different name.
    if (w.size() < 2 || !CopyWhole(m->siteList, sizeof m->siteList, w[1]))
      return "could not parse MissionSite";
    return nullptr;
  }
  if (is("MissionPointerRadius")) {
    if (LeadingNumbers(w, d, 2) < 2) return "could not parse MissionPointerRadius";
    m->pointerOuter = d[0];
    m->pointerInner = d[1];
    return nullptr;
  }
  if (is("MissionType")) {
    if (w.size() < 2) return "could not parse MissionType";
    int type = MissionTypeFromName(w[1].c_str());
    if (type < 0) return "Unknown missiontype";
    m->type = type;
    return nullptr;
  }
  if (is("FreeFlightArea")) {
    if (w.size() < 2 || !ParseInt(w[1], &i1)) return "could not parse FreeFlightArea";
    m->freeFlightArea = i1;
    return nullptr;
  }
  if (is("CREATE")) {
    if (w.size() < 2) return "could not prase CREATE";
    // A mission that silently lost an object is worse than none.
    if (m->objectCount >= MissionDefinition::kMaxObjects)
      return gParse.fatal = "too many CREATE blocks in mission (at most 30)";
    ObjectDescription& next = m->objects[m->objectCount];
    // Clears whatever an earlier attempt left in the slot. The count rises only once the name has
    // fitted.
    next = ObjectDescription{};
    if (!CopyWhole(next.objectName, sizeof next.objectName, w[1])) return "could not prase CREATE";
    ++m->objectCount;
    // The slot is already counted here, so a CREATE nested in this block takes the next one. The
    // result is dropped on purpose of the flow: after an ordinary error the object stays with the
    // fields read so far and the mission goes on. Only gParse.fatal is passed up.
    ParseBlock(file, m, &next);
    return gParse.fatal;
  }

  if (!o) return nullptr;  // object keywords outside a CREATE block
  if (is("NoCollision")) {
    o->noCollision = 1;
  } else if (is("MovementState")) {
    if (w.size() < 2) return "could not parse MovementState";
    int state = MovementStateFromName(w[1].c_str());
    if (state < 0) return "Unknown movementstate";
    o->movementState = state;
  } else if (is("HelperType")) {
    if (w.size() < 2) return "could not parse HelperType";
    static const char* const kHelpers[] = {"Stretcher", "RescueSwimmer", "DirectHoister", "Rope"};
    int type = FromTable(w[1].c_str(), kHelpers, 4, 1);
    if (type < 0) return "Unknown HelperType";
    o->helperType = type;
  } else if (is("DeliverTo")) {
    if (w.size() < 4 || !ParseInt(w[1], &i1) || !ParseDouble(w[2], &d[0]) ||
        !ParseDouble(w[3], &d[1]))
      return "could not parse DeliverTo";
    o->deliverTo = 1;
    o->deliverId = i1;
    o->deliverRadius = d[0];
    o->deliverTime = d[1];
  } else if (is("Deliver")) {
    // The form by the word count: "Deliver id r" or "Deliver r", so 25.5 is
    // a radius and never id 25 with radius 0.5.
    if (w.size() >= 3 && ParseInt(w[1], &i1) && ParseDouble(w[2], &d[0])) {
      o->deliverId = i1;
      o->deliverRadius = d[0];
    } else if (w.size() == 2 && ParseDouble(w[1], &d[0])) {
      // -2 marks the form without an id; the id form stores the number as given.
      o->deliverId = -2;
      o->deliverRadius = d[0];
    } else {
      return "could not parse Deliver (To few parameters)";
    }
    o->deliver = 1;
  } else if (is("PickupFrom")) {
    if (w.size() < 4 || !ParseInt(w[1], &i1) || !ParseDouble(w[2], &d[0]) ||
        !ParseDouble(w[3], &d[1]))
      return "could not parse PickupFrom";
    o->pickupFrom = 1;
    o->pickupId = i1;
    o->pickupRadius = d[0];
    o->pickupTime = d[1];
  } else if (is("Pickup")) {
    if (LeadingNumbers(w, d, 2) < 2) return "could not parse Pickup";
    o->pickup = 1;
    o->pickupRadius = d[0];
    o->pickupTime = d[1];
  } else if (is("AttachTo")) {
    if (w.size() < 2 || !ParseInt(w[1], &i1)) return "could not parse AttachTo";
    o->attachTo = 1;
    o->attachId = i1;
  } else if (is("REGISTER")) {
    if (w.size() < 3) return "could not parse REGISTER";
    o->registered = 1;
    if (EqualNoCase(w[1], "victim")) o->registerKind = 0;
    if (EqualNoCase(w[1], "cargo")) o->registerKind = 1;
    if (EqualNoCase(w[1], "helper")) o->registerKind = 2;
    // Victims and cargo count as objectives, helpers do not. INSPECT adds one of its own, so an
    // object with both a victim REGISTER and an INSPECT line adds two.
    if (!EqualNoCase(w[1], "helper")) ++m->objectiveCount;
    if (EqualNoCase(w[2], "field")) o->registerPlace = 1;
    if (EqualNoCase(w[2], "heli")) o->registerPlace = 0;
  } else if (is("INSPECT")) {
    if (LeadingNumbers(w, d, 2) < 2) return "could not parse INSPECT command";
    o->inspect = 1;
    o->inspectRadius = d[0];
    o->inspectTime = d[1];
    ++m->objectiveCount;
  } else if (is("OnFire")) {
    o->onFire = 1;
  } else if (is("ID")) {
    if (w.size() < 2 || !ParseInt(w[1], &i1)) return "could not parse ID";
    o->id = i1;
  } else if (is("AI")) {
    if (w.size() < 2 || !CopyWhole(o->aiType, sizeof o->aiType, w[1])) return "could not parse AI";
    // Parameters start at the third word, hence n + 2. Up to five are stored; reading stops at the
    // first word that is not a number, and the remaining slots keep their values.
    int n = 0;
    while (n < 5 && size_t(n + 2) < w.size() && ParseDouble(w[n + 2], &o->aiParams[n])) ++n;
  } else if (is("Injury")) {
    if (w.size() < 2 || !CopyWhole(o->injuryGroup, sizeof o->injuryGroup, w[1]))
      return "could not parse Injury";
    // An unknown group is only logged: the name stays in the object and parsing goes on.
    if (!gInjuries.FindGroup(o->injuryGroup)) Log("InjuryGroup not found");
  } else if (is("RANDOMyaw")) {
    // Yaw in radians, in steps of a thousandth of a turn: a draw of 250 gives about 1.571, a
    // quarter turn, and the largest, 999, stays just under a full one.
    o->rotation.yaw = (Rand() % 1000) * 6.283185307179586 / 1000.0;
  } else if (is("ROTATE")) {
    // Scanned from the raw line, because blanks after the commas would split the triple into
    // several words. The finite checks are needed since %lf also accepts "inf" and "nan".
    size_t at = line.find('(');
    if (at == std::string::npos ||
        std::sscanf(line.c_str() + at, "(%lf,%lf,%lf)", &d[0], &d[1], &d[2]) != 3 ||
        !std::isfinite(d[0]) || !std::isfinite(d[1]) || !std::isfinite(d[2]))
      return "could not parse ROTATE";
    o->rotation = Angles{d[0], d[1], d[2]};
  } else if (is("TextureSet")) {
    if (w.size() < 2 || !CopyWhole(o->textureSet, sizeof o->textureSet, w[1]))
      return "Could not parse TextureSet";
  } else if (is("POSITION")) {
    // Two numbers set the first two components, and only a full four also set the last two. With
    // three, the third is ignored and the old values stay.
    int n = LeadingNumbers(w, d, 4);
    if (n < 2) return "could not parse position";
    o->position[0] = d[0];
    o->position[1] = d[1];
    if (n == 4) {
      o->position[2] = d[2];
      o->position[3] = d[3];
    }
  }
  // Words that match no keyword end up here as success, which is how the "{" line of a block gets
  // through.
  return nullptr;
}

}  // namespace

namespace {
int ParseBlockInner(VFILE* file, MissionDefinition* mission, ObjectDescription* object) {
  // ParseBlock has already counted this block, so the MISSION block is depth 1 and the 33rd nested
  // level is refused.
  if (gParse.depth > kMaxDepth) {
    Log(gParse.fatal = "mission blocks nested too deep");
    gParse.fatalLogged = true;
    return 0;
  }
  std::string line;
  while (ReadLine(file, line, kBlockLineCapacity)) {
    // Blank and comment lines are charged too, and each REPEAT pass pays again: 100 lines repeated
    // 31 times cost 3100.
    if (--gParse.linesLeft < 0) {
      if (!gParse.fatal) Log(gParse.fatal = "mission file too long");
      gParse.fatalLogged = true;
      return 0;
    }
    std::vector<std::string> words = SplitWords(line);
    if (words.empty() || IsComment(words[0])) continue;
    if (words[0] == "}") return 1;
    if (const char* error = ParseLine(file, line, words, mission, object)) {
      // Compares pointers, not texts. A fatal message handed up through enclosing CREATE blocks is
      // the same pointer each time, so it is logged once.
      if (error != gParse.fatal || !gParse.fatalLogged) Log(error);
      if (error == gParse.fatal) gParse.fatalLogged = true;
      Log("failed parsing object");
      // An object's block is read to its end, so its closing brace does not
      // end the enclosing block.
      if (object && !gParse.fatal) SkipRestOfBlock(file);
      return 0;
    }
    if (gParse.fatal) return 0;
  }
  return 0;
}
}  // namespace

int ParseBlock(VFILE* file, MissionDefinition* mission, ObjectDescription* object) {
  // Only the outermost call resets the state, giving each MISSION block a fresh budget and no old
  // fatal error. Nested calls must keep both.
  if (gParse.depth == 0) gParse = ParseState{};
  ++gParse.depth;
  int result = ParseBlockInner(file, mission, object);
  --gParse.depth;
  return result;
}

}  // namespace MissionFile

MissionDefinition* MissionDefinition::Load(const char* path) {
  VFILE* file = vopen(path, "r");
  char text[400];
  if (!file) {
    std::snprintf(text, sizeof text, "couldn\xB4t find mission file %s", path);
    Log(text);
    return nullptr;
  }
  std::unique_ptr<MissionDefinition> result;
  bool failed = false;
  std::string line;
  // Lines outside MISSION blocks are ignored. Each good block replaces the one before, so the last
  // mission in the file is returned, and one bad block fails the load even after a good one.
  while (!failed && ReadLine(file, line, kOuterLineCapacity)) {
    std::vector<std::string> words = SplitWords(line);
    if (words.empty() || !EqualNoCase(words[0], "MISSION")) continue;
    if (words.size() < 2) {
      Log("parsing error");
      failed = true;
      break;
    }
    auto mission = std::make_unique<MissionDefinition>();
    if (!MissionFile::ParseBlock(file, mission.get(), nullptr)) {
      std::snprintf(text, sizeof text, "error parsing mission %s", words[1].substr(0, 200).c_str());
      Log(text);
      failed = true;
      break;
    }
    result = std::move(mission);
  }
  vclose(file);
  if (failed || !result) {
    std::snprintf(text, sizeof text, "failed parsing mission %s", path);
    Log(text);
    return nullptr;
  }
  result->loadTicks = GetTickCount();
  // The caller takes ownership of the returned mission.
  return result.release();
}
