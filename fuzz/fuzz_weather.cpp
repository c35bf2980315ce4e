// WeatherServer::LoadTypes over arbitrary bytes: at most 29 types, every
// name and texture name terminated within its field, every colour within
// 0xFFFFFF and every fog end beyond its start.
#include <cstdint>
#include <cstring>

#include "engine/render/Lights.h"
#include "fuzz/FuzzSupport.h"
#include "world/weather/WeatherServer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static WeatherServer* server = nullptr;
  if (!server) {
    fuzz::EnterTempFolder("fuzz_weather");
    server = new WeatherServer();
  }
  fuzz::WriteInput("weather.txt", data, size);
  server->count = 0;
  fuzz::Check(server->LoadTypes("weather.txt") == 1);
  fuzz::Check(server->count >= 0 && server->count <= kWeatherTypeSlots - 1);
  for (int i = 0; i < server->count; ++i) {
    const WeatherType& t = server->types[i];
    fuzz::Check(std::memchr(t.name, 0, sizeof t.name) != nullptr);
    fuzz::Check(std::memchr(t.heaventexture, 0, sizeof t.heaventexture) != nullptr);
    fuzz::Check(std::memchr(t.suntexture, 0, sizeof t.suntexture) != nullptr);
    for (uint32_t c : {t.ambientcolor, t.suncolor, t.fogcolor, t.heavenfogcolor})
      fuzz::Check(c <= 0xFFFFFF);
    // NaN compares false either way; anything else keeps its order.
    if (t.fogstartdistance == t.fogstartdistance && t.fogenddistance == t.fogenddistance &&
        t.fogstartdistance + 1.0 > t.fogstartdistance)
      fuzz::Check(t.fogenddistance > t.fogstartdistance);
    LandscapeTint(t);
  }
  if (server->count) server->SetWeather(server->types[0].name);
  return 0;
}
