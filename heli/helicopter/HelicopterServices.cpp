/*
 * Gives the helicopter's table of outside calls its first values, small functions that do nothing
 * or return a fixed neutral answer, until others are bound over them.
 */
#include "heli/helicopter/HelicopterServices.h"

// The entries match the struct's fields by position, so their order must follow the header; a
// field without an entry here starts as a null pointer.
HelicopterServices DefaultHelicopterServices() {
  return {
      [] { return int32_t{0}; },
      [] { return 0.0; },
      [] { return int32_t{0}; },
      [] { return int32_t{0}; },
      [] { return int32_t{1}; },  // an outside view
      []() -> const ActionState* { return nullptr; },
      [] {},
      [] {},
      [] {},
      [] {},
      [](const char*) {},
      [] {},
      [](Helicopter*, double) {},
      [] {},
      [] {},
      [] {},
      [] {},
      [] {},
      [](int32_t) {},
      [](int32_t) {},
      [] {},
      [](int32_t) {},
      [](WorldObject*, int32_t, int32_t) {},
      [](WorldObject*, int32_t) {},
      [](WorldObject*) { return int32_t{1}; },
      [](WorldObject*) {},
      [] { return int32_t{0}; },
      [] { return int32_t{0}; },
      [](int32_t, int32_t, int32_t) {},
      [](int32_t, int32_t, double) {},
      [](int32_t, int32_t) {},
      [](int32_t, int32_t) {},
      [] {},
      [](const Vec3&) {},
  };
}

HelicopterServices gHelicopterServices = DefaultHelicopterServices();
