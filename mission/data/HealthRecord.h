#pragma once
#include <cstdint>

// A person's condition: what the rescue needs and how long the person lasts.
struct HealthRecord {
  uint8_t toHospital = 0;
  uint8_t sling = 1;
  uint8_t litter = 0;
  char text[30] = "Healty";
  char name[30] = "Healty";
  uint8_t dying = 0;
  double timeToDeath = 100.0;
  double health = 100.0;
  double downwashExposure = 0.0;

  void Tick(double dt) {
    if (dying) timeToDeath -= dt;
  }
};
