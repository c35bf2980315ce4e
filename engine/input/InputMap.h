#pragma once
#include <cstdint>

// A consumer's numbered actions bound to keys, joystick buttons, stick axes,
// mouse movement or typed words. The poll evaluates every active map into its
// event buffer; the consumer decodes the buffer into its own ActionState
// array with ReadInputEvents and asks ButtonState for a button's phase. Main
// thread only.

enum class InputBindingKind : uint8_t {
  Empty = 0,
  Button = 1,
  Axis = 2,
  Unused = 3,
  MouseDelta = 4,
  TypedWord = 5,
};

constexpr int kInputBindingNameSize = 20;  // 19 characters and a terminator
constexpr int kInputMapSlots = 256;
constexpr int kInputEventsSize = 256;

struct InputBinding {
  InputBindingKind kind;
  uint8_t flag;  // kept for the control set-up, not evaluated
  uint16_t modifierKey;
  uint16_t key;  // a button's key, an axis's plus key
  uint16_t minusKey;
  uint16_t stickAxis;
  uint16_t mouseAxis;
  char name[kInputBindingNameSize];
};

// Map modes.
constexpr int32_t kInputMapInactive = 0;
constexpr int32_t kInputMapChanges = 1;
constexpr int32_t kInputMapFullState = 2;

struct InputMap {
  InputMap* previous;
  InputMap* next;
  int32_t mode;
  int32_t usedCount;  // one more than the highest action id bound
  InputBinding bindings[kInputMapSlots];
  // Byte 0: length in bytes with the two header bytes; byte 1: record count;
  // then the records, little-endian and unaligned.
  uint8_t events[kInputEventsSize];
};

// Event record tags.
constexpr uint8_t kPressedRecord = 0;
constexpr uint8_t kReleasedRecord = 1;
constexpr uint8_t kAxisRecord = 2;
constexpr uint8_t kMouseDeltaRecord = 4;

struct MouseDeltaState {
  int16_t dx;
  int16_t dy;
};

// One action of a consumer: a button's frame counter, an axis value or the
// mouse movement of the last poll.
union ActionState {
  int32_t counter;
  double value;
  MouseDeltaState delta;
};
static_assert(sizeof(ActionState) == 8);

enum class ButtonPhase { Pressed = 0, Released = 1, Held = 2, Idle = 3 };

// A new map at the head of the list: active maps report their full state at
// the next poll, inactive ones are never evaluated. Null when memory runs out.
InputMap* CreateInputMap(int active);

// Each binder replaces the action's slot and returns 1, or returns 0 for a
// null map or an action id outside 0..255. Names keep 19 characters.
int BindButton(InputMap* map, int actionId, const char* name, int flag, int modifierKey, int key);
int BindAxis(InputMap* map, int actionId, const char* name, int flag, int modifierKey,
             int minusKey, int plusKey, int stickAxis, int mouseAxis);
int BindMouseDelta(InputMap* map, int actionId);
int BindTypedWord(InputMap* map, int actionId, const char* word);

// Applies the records of a map's event buffer to the consumer's array of
// stateCount actions; records of actions beyond it are skipped.
void ReadInputEvents(const uint8_t* events, ActionState* states, int stateCount);

// The phase of a button; advances its frame counter, so ask once per frame.
// An id outside 0..255 answers Idle and touches nothing.
ButtonPhase ButtonState(ActionState* states, int actionId);

// The poll's side: evaluates every map, newest first.
void EvaluateInputMaps();
// Forgets the list of maps (the maps themselves stay valid).
void ClearInputMaps();
