#include "heli/helicopter/HelicopterServices.h"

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
  };
}

HelicopterServices gHelicopterServices = DefaultHelicopterServices();
