/*
 * Turns the key, stick and mouse tables of the raw input layer into one byte report per map, and
 * decodes such reports into a consumer's action states. Binders fill a map's slots,
 * EvaluateInputMaps writes the events buffer of active maps, ReadInputEvents copies the records
 * into ActionState entries, and ButtonState ages the counters into phases. Evaluation must run
 * before the poll copies the current key table over the previous one, because button edges come
 * from comparing the two. The typed-key ring is shared by all maps.
 */
#include "engine/input/InputMap.h"

#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/core/BinaryIO.h"
#include "engine/input/RawInput.h"

namespace {

InputMap* gMapList = nullptr;
// Every map ever made, so that a map stays valid (and owned) after the list
// is cleared by a new start of the input layer.
std::vector<std::unique_ptr<InputMap>> gAllMaps;

// The length byte caps the report at 255 bytes; two empty lists always fit.
constexpr int kReportLimit = 255;
constexpr int kEmptyListSize = 4;

// Rounds tag, count and ids up to a multiple of four: 2 ids take 4 bytes, 3 ids take 8. Writer and
// reader must share this rule, or the reader loses its place.
int ListSize(int count) { return (2 + count + 3) & ~3; }

bool KeyDown(int code) { return code >= 0 && code < kKeyTableSize && gKeyTable[code] != 0; }
bool KeyWasDown(int code) {
  return code >= 0 && code < kKeyTableSize && gPreviousKeyTable[code] != 0;
}

// A null source gives an empty name. The zero fill terminates a cut name and wipes the rest of a
// longer earlier one.
void CopyName(char* dst, const char* src) {
  size_t n = src ? std::strlen(src) : 0;
  if (n > kInputBindingNameSize - 1) n = kInputBindingNameSize - 1;
  if (n) std::memcpy(dst, src, n);
  std::memset(dst + n, 0, kInputBindingNameSize - n);
}

InputBinding* Slot(InputMap* map, int actionId) {
  if (!map || actionId < 0 || actionId >= kInputMapSlots) return nullptr;
  if (map->usedCount < actionId + 1) map->usedCount = actionId + 1;
  return &map->bindings[actionId];
}

void PutU16(uint8_t* out, uint16_t v) { ByteWriter(out, 2).U16(v); }

int16_t GetI16(const uint8_t* in) { return ByteReader(in, 2).I16(); }

double AxisValue(const InputBinding& b) {
  double v = StickAxisValue(b.stickAxis) + MouseAxisValue(b.mouseAxis);
  if (v > 1.0) v = 1.0;
  if (v < -1.0) v = -1.0;
  // The modifier gates the keys only, not stick or mouse. A held key overrides the analogue sum,
  // and the minus key wins when both are down because it is tested last.
  if (b.modifierKey == 0 || KeyDown(b.modifierKey)) {
    if (b.key && KeyDown(b.key)) v = 1.0;
    if (b.minusKey && KeyDown(b.minusKey)) v = -1.0;
  }
  return v;
}

// The word typed last, compared backwards through the ring; a match is
// consumed by a 0 written at the index.
bool TypedWordMatches(const char* word) {
  size_t n = std::strlen(word);
  if (n == 0 || n > kTypedKeyRingSize) return false;
  for (size_t k = 0; k < n; ++k) {
    // The second modulo keeps the slot positive: with the write index at 0 and k at 0, -1 % 32 is
    // -1, and adding 32 gives slot 31, the newest entry.
    int at = ((gTypedKeyIndex - 1 - static_cast<int>(k)) % kTypedKeyRingSize + kTypedKeyRingSize) %
             kTypedKeyRingSize;
    // The ring holds virtual-key codes, which equal ASCII for capital letters and digits, so a
    // word has to be bound in capitals.
    if (gTypedKeys[at] != static_cast<uint8_t>(word[n - 1 - k])) return false;
  }
  // The 0 becomes the newest entry, so the same typing matches neither at the next poll nor for a
  // binding evaluated later in this one.
  gTypedKeys[gTypedKeyIndex] = 0;
  gTypedKeyIndex = (gTypedKeyIndex + 1) % kTypedKeyRingSize;
  return true;
}

// Appends a pressed or released list, keeping as many ids as leave room for
// what must still follow.
int AppendList(uint8_t* out, int pos, uint8_t tag, const uint8_t* ids, int count, int reserve) {
  while (count > 0 && pos + ListSize(count) + reserve > kReportLimit) --count;
  // Ids were collected in slot order, so a shortened list has lost its highest action ids.
  int size = ListSize(count);
  out[pos] = tag;
  out[pos + 1] = static_cast<uint8_t>(count);
  std::memcpy(out + pos + 2, ids, static_cast<size_t>(count));
  std::memset(out + pos + 2 + count, 0, static_cast<size_t>(size - 2 - count));
  return pos + size;
}

void Evaluate(InputMap* map, bool full) {
  uint8_t pressed[kInputMapSlots], released[kInputMapSlots];
  int pressedCount = 0, releasedCount = 0;
  uint8_t* out = map->events;
  int pos = 2, records = 0;
  // Axis and mouse records stop where the two lists would no longer fit.
  auto roomFor = [&](int size) { return pos + size + 2 * kEmptyListSize <= kReportLimit; };

  int used = map->usedCount < kInputMapSlots ? map->usedCount : kInputMapSlots;
  for (int i = 0; i < used; ++i) {
    const InputBinding& b = map->bindings[i];
    uint8_t id = static_cast<uint8_t>(i);
    switch (b.kind) {
      case InputBindingKind::Button: {
        bool down = KeyDown(b.key), was = KeyWasDown(b.key);
        bool mod = b.modifierKey == 0 || KeyDown(b.modifierKey);
        // The full report puts each button in one of the two lists, so the consumer starts from a
        // known state; a key held without its modifier counts as released.
        if (full) {
          if (down && mod)
            pressed[pressedCount++] = id;
          else
            released[releasedCount++] = id;
        } else if (down && !was && mod) {
          pressed[pressedCount++] = id;
        } else if (!down && was) {
          // The modifier is not asked for here: letting go of it before the key must not leave the
          // action held.
          released[releasedCount++] = id;
        }
        break;
      }
      case InputBindingKind::Axis:
        // With axes alone, 24 records end at byte 242; a 25th would need 242 + 10 + 8 = 260 bytes
        // and is left out.
        if (roomFor(10)) {
          out[pos] = kAxisRecord;
          out[pos + 1] = id;
          ByteWriter(out + pos + 2, 8).F64(AxisValue(b));
          pos += 10;
          ++records;
        }
        break;
      case InputBindingKind::MouseDelta:
        if (roomFor(6)) {
          out[pos] = kMouseDeltaRecord;
          out[pos + 1] = id;
          PutU16(out + pos + 2, static_cast<uint16_t>(gMouseDx));
          PutU16(out + pos + 4, static_cast<uint16_t>(gMouseDy));
          pos += 6;
          ++records;
        }
        break;
      case InputBindingKind::TypedWord:
        if (TypedWordMatches(b.name)) pressed[pressedCount++] = id;
        break;
      default:
        break;
    }
  }
  pos = AppendList(out, pos, kPressedRecord, pressed, pressedCount, kEmptyListSize);
  pos = AppendList(out, pos, kReleasedRecord, released, releasedCount, 0);
  out[0] = static_cast<uint8_t>(pos);
  // The two lists are written even when empty, hence the 2.
  out[1] = static_cast<uint8_t>(records + 2);
}

}  // namespace

InputMap* CreateInputMap(int active) {
  InputMap* map = new (std::nothrow) InputMap{};
  if (!map) return nullptr;
  try {
    gAllMaps.emplace_back(map);
  } catch (...) {
    // When the vector cannot grow, no unique_ptr has taken the map yet, so it is freed here.
    delete map;
    return nullptr;
  }
  map->mode = active ? kInputMapFullState : kInputMapInactive;
  map->next = gMapList;
  if (gMapList) gMapList->previous = map;
  gMapList = map;
  return map;
}

int BindButton(InputMap* map, int actionId, const char* name, int flag, int modifierKey, int key) {
  InputBinding* b = Slot(map, actionId);
  if (!b) return 0;
  CopyName(b->name, name);
  b->kind = InputBindingKind::Button;
  b->flag = static_cast<uint8_t>(flag);
  b->modifierKey = static_cast<uint16_t>(modifierKey);
  b->key = static_cast<uint16_t>(key);
  return 1;
}

int BindAxis(InputMap* map, int actionId, const char* name, int flag, int modifierKey,
             int minusKey, int plusKey, int stickAxis, int mouseAxis) {
  InputBinding* b = Slot(map, actionId);
  if (!b) return 0;
  CopyName(b->name, name);
  b->kind = InputBindingKind::Axis;
  b->flag = static_cast<uint8_t>(flag);
  b->modifierKey = static_cast<uint16_t>(modifierKey);
  b->minusKey = static_cast<uint16_t>(minusKey);
  b->key = static_cast<uint16_t>(plusKey);
  b->stickAxis = static_cast<uint16_t>(stickAxis);
  b->mouseAxis = static_cast<uint16_t>(mouseAxis);
  return 1;
}

int BindMouseDelta(InputMap* map, int actionId) {
  InputBinding* b = Slot(map, actionId);
  if (!b) return 0;
  b->kind = InputBindingKind::MouseDelta;
  return 1;
}

int BindTypedWord(InputMap* map, int actionId, const char* word) {
  InputBinding* b = Slot(map, actionId);
  if (!b) return 0;
  CopyName(b->name, word);
  b->kind = InputBindingKind::TypedWord;
  return 1;
}

// Decode a report once per poll: reading the same buffer again sets pressed counters back to 1,
// and ButtonState would answer Pressed a second time.
void ReadInputEvents(const uint8_t* events, ActionState* states, int stateCount) {
  if (!events || !states) return;
  int length = events[0];
  int records = events[1];
  int pos = 2;
  for (int r = 0; r < records && pos + 2 <= length; ++r) {
    uint8_t tag = events[pos];
    int id = events[pos + 1];
    if (tag == kAxisRecord) {
      if (pos + 10 > length) return;
      if (id < stateCount) states[id].value = ByteReader(events + pos + 2, 8).F64();
      pos += 10;
    } else if (tag == kMouseDeltaRecord) {
      if (pos + 6 > length) return;
      if (id < stateCount) states[id].delta = {GetI16(events + pos + 2), GetI16(events + pos + 4)};
      pos += 6;
    } else if (tag == kPressedRecord || tag == kReleasedRecord) {
      int count = id;
      int size = ListSize(count);
      if (pos + size > length) return;
      for (int k = 0; k < count; ++k) {
        int action = events[pos + 2 + k];
        if (action < stateCount) states[action].counter = tag == kPressedRecord ? 1 : 0;
      }
      pos += size;
    } else {
      // The size of an unknown record cannot be told, so the rest is dropped.
      return;
    }
  }
}

ButtonPhase ButtonState(ActionState* states, int actionId) {
  if (!states || actionId < 0 || actionId >= kInputMapSlots) return ButtonPhase::Idle;
  int32_t& c = states[actionId].counter;
  // A pressed record sets 1: the first call makes it 2 and answers Pressed, later calls Held. A
  // released record sets 0: the first call makes it -1 and answers Released, later calls Idle.
  // Both directions stop at the integer limits instead of overflowing.
  if (c >= 1) {
    if (c < INT32_MAX) ++c;
    return c == 2 ? ButtonPhase::Pressed : ButtonPhase::Held;
  }
  int32_t was = c;
  if (c > INT32_MIN) --c;
  return was == 0 ? ButtonPhase::Released : ButtonPhase::Idle;
}

void EvaluateInputMaps() {
  for (InputMap* map = gMapList; map; map = map->next) {
    if (map->mode == kInputMapFullState) {
      // The mode changes first, so the full state is reported once and later polls send edges
      // only.
      map->mode = kInputMapChanges;
      Evaluate(map, true);
    } else if (map->mode == kInputMapChanges) {
      Evaluate(map, false);
    }
  }
}

void ClearInputMaps() { gMapList = nullptr; }
