/*
 * Turns constant tables into the text, mesh and texture files that make up the demo's missions.
 * GenerateDemoMissions is the one entry point. It formats each mission row and each language's
 * words into script text, builds the figure poses out of boxes, and paints small palette images
 * for their clothes. The tables are tied together by position (language, pose slot, mission row)
 * and by names repeated in the strings, so an edit in one place often needs a matching edit in
 * another. The first failed write ends the run with false, and files written before it stay on
 * disk.
 */
#include "tools/DemoMissions.h"

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tools/BspWriter.h"
#include "tools/DemoFiles.h"
#include "tools/PcxWriter.h"

namespace fs = std::filesystem;

namespace {

// One mission as a row of plain strings, which MissionText formats. The file name is not part of
// that text; it serves as the path under "lists\missions" and as the entry in the mission lists.
struct DemoMission {
  const char* file;
  const char* title;
  int difficulty;
  const char* type;
  const char* site;
  // Placed between double quotes without escaping, so it must not contain a double quote itself.
  const char* text;
  // Has to end with a newline, since MissionText appends the closing brace directly after it.
  const char* body;  // the CREATE blocks and other lines after the text
};

const char kStretcher[] =
    "CREATE crew\n{\nAI stretcher\nMovementState Standing\nREGISTER helper heli\n}\n";

// Row order matters twice: the lists name the missions in this order, and the row at index 2 is
// also written as "pontons.txt". The words after "Injury" are group names defined in InjuriesText,
// and "TextureSet civilians" refers to the set written to "TextureSets.txt", so rename them
// together.
const DemoMission kMissions[] = {
    {"landpickup.txt", "Fallen climber", 1, "LandAndPickup", "landsite",
     "A climber has fallen near %TIME. Wind %WINDDIR %WINDSTRENGTH. Land, load him on the "
     "stretcher and fly him to the hospital.",
     "CREATE crew\n{\nAI stretcher\nMovementState Standing\nREGISTER helper heli\n}\n"
     "CREATE persons\n{\nAI victim\nMovementState Laying\nHelperType Stretcher\n"
     "Injury stretchercase\nREGISTER victim field\nPOSITION 10 20\n}\n"
     // A companion kneels by him; a few walkers have stopped to watch.
     "CREATE persons\n{\nAI Static\nMovementState Kneeling\nTextureSet civilians\n"
     "POSITION 8 14\n}\n"
     "REPEAT 3 3\n{\nCREATE persons\n{\nAI Spectator\nTextureSet civilians\nPOSITION 12 28\n}\n}\n"},
    {"landdeliver.txt", "Supplies for the hut", 1, "LandAndDeliver", "landsite",
     "Deliver the box of supplies at the site, %DISTANCE away.",
     "CREATE box\n{\nAI Cargo\nREGISTER cargo heli\nDeliver 40\n}\n"},
    {"pontonpickup.txt", "Injured on the pontoon", 2, "LandOnObjectAndPickup", "platformsite",
     "A worker is hurt on the pontoon. Land on its deck and bring him to the hospital.",
     "CREATE pontoon\n{\nID 1\n}\n"
     "CREATE persons\n{\nAI victim\nMovementState Sitting\nHelperType Stretcher\n"
     "Injury stretchercase\nREGISTER victim field\nAttachTo 1\n}\n"
     "CREATE crew\n{\nAI stretcher\nMovementState Standing\nREGISTER helper heli\n}\n"},
    {"pontondeliver.txt", "Parts for the pontoon", 2, "LandOnObjectAndDeliver", "platformsite",
     "Land on the pontoon and unload the spare parts.",
     "CREATE pontoon\n{\nID 1\n}\n"
     "CREATE box\n{\nAI Cargo\nREGISTER cargo heli\nDeliver 1 15\n}\n"},
    {"directhoist.txt", "Stuck on the ledge", 2, "DirectHoisting", "landsite",
     "A hiker is stuck on a ledge. Lower the hoister to fetch him.",
     "CREATE crew\n{\nAI DirectHoister\nREGISTER helper heli\n}\n"
     "CREATE persons\n{\nAI victim\nMovementState Standing\nHelperType DirectHoister\n"
     "Injury light\nREGISTER victim field\n}\n"},
    {"searchsea.txt", "Men overboard", 3, "SearchForSuvivors", "seasite",
     "%NVICTIMS people are in the water. Search the area and hoist them up with the rope.",
     "REPEAT 2 2\n{\nCREATE persons\n{\nAI victim\nMovementState Swimming\nHelperType Rope\n"
     "Injury water\nREGISTER victim field\nPickup 5 5\nPOSITION 20 80\n}\n}\n"},
    {"inspect.txt", "Ship in distress", 2, "Inspect", "seasite",
     "A ship is taking on water. Fly over it and see how bad it is.",
     "CREATE boat\n{\nAI SinkingShip 180 0.3\nINSPECT 40 10\n}\n"},
    {"hoistpickup.txt", "Hoist from the slope", 2, "HoistPickup", "landsite",
     "A walker has hurt his leg on the slope. Hoist him up in the basket.",
     "CREATE persons\n{\nAI victim\nMovementState Laying\nHelperType Rope\nInjury light\n"
     "REGISTER victim field\nPickup 5 5\n}\n"},
    {"hoistdeliver.txt", "Crane part for the pontoon", 3, "HoistDeliver", "platformsite",
     "Set the box down on the pontoon deck with the hoist.",
     "CREATE pontoon\n{\nID 1\n}\n"
     "CREATE box\n{\nAI Cargo\nREGISTER cargo heli\nDeliverTo 1 4 3\n}\n"},
    {"fire.txt", "Burning wreck", 3, "Fire", "landsite",
     "A car has crashed and is on fire. Check the wreck from the air.",
     "CREATE wreck\n{\nOnFire\nINSPECT 60 10\n}\n"
     "MAYBE 1 2\n{\nCREATE persons\n{\nAI Spectator\nPOSITION 15 25\n}\n}\n"},
    {"swimmer.txt", "Swimmer in trouble", 3, "RescueSwimmer", "seasite",
     "A swimmer is exhausted far from the shore. Send down the rescue swimmer.",
     "CREATE crew\n{\nAI RescueSwimmer\nREGISTER helper heli\n}\n"
     "CREATE persons\n{\nAI victim\nMovementState Swimming\nHelperType RescueSwimmer\n"
     "Injury water\nREGISTER victim field\n}\n"},
    {"freeflight.txt", "Free flight", 1, "FreeFlight", "freeflight",
     "Fly where you like over the island.", "FreeFlightArea 0\n"},
};

// The free flight row, for example, gives MISSION "Free flight", an opening brace, DifficultyLevel
// 1, MissionType FreeFlight, MissionSite freeflight, the quoted text, FreeFlightArea 0 and the
// closing brace, each on its own line.
std::string MissionText(const DemoMission& m) {
  std::string s = std::string("MISSION \"") + m.title + "\"\n{\n";
  s += "DifficultyLevel " + std::to_string(m.difficulty) + "\n";
  s += std::string("MissionType ") + m.type + "\n";
  s += std::string("MissionSite ") + m.site + "\n";
  s += std::string("MissionText \"") + m.text + "\"\n";
  s += m.body;
  s += "}\n";
  return s;
}

// The language order here is shared by kMissionLists and kWords; one index l picks from all three,
// so a language must hold the same position in each.
const char* const kLanguages[] = {"english", "french", "german", "spanish", "italian"};
// Spelled out in full because the capital M appears only in the English name, while the injury and
// rank files use one prefix for every language.
const char* const kMissionLists[] = {"Missions_english.txt", "missions_french.txt",
                                     "missions_german.txt", "missions_spanish.txt",
                                     "missions_italian.txt"};

// Condition texts and rank titles by language, in code page 1252.
struct LanguageWords {
  const char* bruises;
  const char* legfracture;
  const char* hypothermia;
  const char* critical;
  // Lowest rank first: RanksText gives index 0 the entry with no required hours and index 2 the
  // one with 20.
  const char* ranks[3];
};
// Accented letters are written as single-byte hex escapes. A hex escape takes in every hex digit
// that follows it, so the French "cass\xE9" "e" is split in two; joined, the final e would be read
// as part of the escape.
const LanguageWords kWords[5] = {
    {"Bruises", "Broken leg", "Hypothermia", "Critical",
     {"Ensign, Co-Pilot", "Lieutenant, Pilot", "Captain, Commander"}},
    {"Contusions", "Jambe cass\xE9" "e", "Hypothermie", "\xC9tat critique",
     {"Enseigne, copilote", "Lieutenant, pilote", "Capitaine, commandant"}},
    {"Prellungen", "Beinbruch", "Unterk\xFChlung", "Kritisch",
     {"F\xE4hnrich, Kopilot", "Leutnant, Pilot", "Hauptmann, Kommandant"}},
    {"Contusiones", "Pierna rota", "Hipotermia", "Cr\xEDtico",
     {"Alf\xE9rez, copiloto", "Teniente, piloto", "Capit\xE1n, comandante"}},
    {"Contusioni", "Gamba rotta", "Ipotermia", "Critico",
     {"Guardiamarina, copilota", "Tenente, pilota", "Capitano, comandante"}},
};

// Only the quoted texts change with the language. The block names stay the same, because the
// groups at the end refer to them and the missions refer to the groups: "Injury water" leads to
// hypothermia, "Injury stretchercase" to legfracture.
std::string InjuriesText(const LanguageWords& w) {
  return std::string(";injuries-of-the-demo\n") +
         "injury bruises\n{\ntext \"" + w.bruises + "\"\nhealth 90\nSling\n}\n" +
         "injury legfracture\n{\ntext \"" + w.legfracture +
         "\"\nhealth 70\nLitter\nToHospital\n}\n" +
         "injury hypothermia\n{\ntext \"" + w.hypothermia +
         "\"\nhealth 60\nTimeToDeath 900\nSling\n}\n" +
         "injury critical\n{\ntext \"" + w.critical +
         "\"\nhealth 30\nLitter\nToHospital\nTimeToDeath 600\n}\n" +
         "injurygroup light\n{\nbruises\n}\n"
         "injurygroup stretchercase\n{\nlegfracture\n}\n"
         "injurygroup water\n{\nhypothermia\n}\n"
         "injurygroup severe\n{\ncritical\nlegfracture\n}\n";
}

// Three ranks stepping up in hours, missions, difficulties and weather.
std::string RanksText(const LanguageWords& w) {
  // Hours and missions required rise together, 0, 5 and 20, while the difficulty range moves from
  // 1-1 through 1-2 to 2-3, within the 1 to 3 used in kMissions. The leading std::string is needed
  // for the + chain, as two char pointers cannot be added.
  return std::string("rank \"") + w.ranks[0] + "\"\n{\nFlightHours 0\nSuccesfullMissions 0\n"
         "MinMissionDifficulty 1\nMaxMissionDifficulty 1\nMorningMissions 1\nDayMissions 3\n"
         "WeatherClear 1\n}\n"
         "rank \"" + w.ranks[1] + "\"\n{\nFlightHours 5\nSuccesfullMissions 5\n"
         "MinMissionDifficulty 1\nMaxMissionDifficulty 2\nMorningMissions 1\nDayMissions 2\n"
         "EveningMissions 1\nWeatherClear 3\nWeatherOvercast 1\nWeatherFog 1\n}\n"
         "rank \"" + w.ranks[2] + "\"\n{\nFlightHours 20\nSuccesfullMissions 20\n"
         "MinMissionDifficulty 2\nMaxMissionDifficulty 3\nMorningMissions 1\nDayMissions 1\n"
         "EveningMissions 1\nNightMissions 1\nWeatherClear 2\nWeatherOvercast 2\nWeatherFog 1\n"
         "WeatherRain 1\nWeatherThunder 1\n}\n";
}

// The index is the slot number that HumanPose tests, so reordering the names would put poses into
// the wrong files. DemoPeople.cpp has the same names and prefixes for its own meshes; given the
// same directory, both generators target the same paths.
const char* const kPoseFiles[18] = {
    "laying.bsp",           "OnKnee.bsp",           "Kneeling.bsp",
    "Sitting.bsp",          "SittingOnEdge.bsp",    "Standing.bsp",
    "Walking.bsp",          "Running.bsp",          "InAir.bsp",
    "OnRope.bsp",           "OnRope_Walk.bsp",      "OnRope_CMSecondary.bsp",
    "onrope_RSPrimary.bsp", "OnRope_WithSling.bsp", "Swimming.bsp",
    "LayingInWater.bsp",    "StationaryWater.bsp",  "SignalingWater.bsp"};

// A jointed figure of boxes (y down, as the game's world): torso, head, two
// legs and two arms; lying poses turn the figure flat, sitting ones fold the
// legs forward, rope poses raise the arms.
MeshDesc HumanPose(int slot) {
  // Slots 0, 14 and 15 are laying, Swimming and LayingInWater; 1 to 4 are the kneeling and sitting
  // names, and 9 to 13 the rope ones.
  bool lying = slot == 0 || slot == 14 || slot == 15;
  bool sitting = slot == 1 || slot == 2 || slot == 3 || slot == 4;
  bool rope = slot >= 9 && slot <= 13;
  MeshDesc d;
  d.materials = {"body.pcx"};
  // Callers below describe an upright figure and this lambda lays it down where needed. For a
  // lying pose the given z range is dropped, y becomes a fixed 0.25 thick slab ending at 0, and z
  // is the old y plus 0.9: the head top at -1.75 lands at z = -0.85 and the feet at 0 land at z =
  // 0.9.
  auto box = [&](double x0, double y0, double z0, double x1, double y1, double z1) {
    if (lying)  // height becomes length along z
      AddBox(&d, {x0, -0.25, y0 + 0.9}, {x1, 0.0, y1 + 0.9}, 0);
    else
      AddBox(&d, {x0, y0, z0}, {x1, y1, z1}, 0);
  };
  // Everything above the legs is measured from the hip, so this one value moves torso, head and
  // arms together. Being negative, it lies above y = 0.
  double hip = sitting ? -0.5 : -0.9;
  box(-0.2, hip - 0.6, -0.12, 0.2, hip, 0.12);        // torso
  box(-0.11, hip - 0.85, -0.11, 0.11, hip - 0.62, 0.11);  // head
  if (sitting) {
    box(-0.19, hip - 0.12, 0.0, -0.02, hip, 0.45);  // thighs forward
    box(0.02, hip - 0.12, 0.0, 0.19, hip, 0.45);
  } else {
    // Shifts one leg toward -z and the other toward +z by the same amount, for Walking and Running
    // only; elsewhere both legs are level.
    double stride = (slot == 6 || slot == 7) ? 0.15 : 0.0;
    box(-0.19, hip, -0.08 - stride, -0.02, 0.0, 0.08 - stride);
    box(0.02, hip, -0.08 + stride, 0.19, 0.0, 0.08 + stride);
  }
  // The || binds tighter than the ?:, so slot 17, SignalingWater, raises its arms like the rope
  // poses. With the hip at -0.9, raised arms span -1.95 to -1.5, ending 0.2 above the head;
  // lowered ones span -1.48 to -0.95.
  double armTop = rope || slot == 17 ? hip - 1.05 : hip - 0.58;
  double armBottom = rope || slot == 17 ? hip - 0.6 : hip - 0.05;
  box(-0.3, armTop, -0.06, -0.21, armBottom, 0.06);
  box(0.21, armTop, -0.06, 0.3, armBottom, 0.06);
  return d;
}

bool WriteCloth(const fs::path& path, uint32_t main, uint32_t trim, std::string& error) {
  constexpr int kSize = 64;
  uint8_t palette[768] = {};
  // Colours are 0xRRGGBB. They go into palette entries 1 to 3, so main is pixel value 1, trim 2
  // and the fixed colour 3; entry 0 stays black and no pixel uses it.
  const uint32_t colours[3] = {main, trim, 0xE0B090};
  for (int i = 0; i < 3; ++i) {
    palette[3 * (i + 1)] = uint8_t(colours[i] >> 16);
    palette[3 * (i + 1) + 1] = uint8_t(colours[i] >> 8);
    palette[3 * (i + 1) + 2] = uint8_t(colours[i]);
  }
  std::vector<uint8_t> pixels(kSize * kSize);
  // The first match wins: rows 0 to 11 take the fixed colour across the full width, then rows 32
  // to 35 (y / 4 == 8) and the two outermost columns on each side take the trim, and the rest is
  // main.
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      pixels[y * kSize + x] = y < 12 ? 3 : (y / 4 == 8 || x < 2 || x >= kSize - 2) ? 2 : 1;
  return WriteDemoPcx8(path, kSize, kSize, pixels.data(), palette, error);
}

}  // namespace

bool GenerateDemoMissions(const std::string& dirName, std::string& error) {
  fs::path dir(dirName);
  fs::path lists = dir / "lists";
  // Filled while the mission files are written, then saved unchanged for each language: the lists
  // differ in name, not in content.
  std::string listText = ";demo-missions,one-word-comments\n";
  for (const DemoMission& m : kMissions) {
    if (!WriteDemoFile(lists / "missions" / m.file, MissionText(m), error)) return false;
    listText += std::string(m.file) + "\n";
  }
  // A second copy of the "pontonpickup.txt" mission under another name. It is not added to
  // listText, so the mission lists do not mention it.
  if (!WriteDemoFile(lists / "missions" / "pontons.txt", MissionText(kMissions[2]), error))
    return false;
  for (int l = 0; l < 5; ++l) {
    if (!WriteDemoFile(lists / kMissionLists[l], listText, error) ||
        !WriteDemoFile(lists / (std::string("Injuries_") + kLanguages[l] + ".txt"), InjuriesText(kWords[l]),
                       error) ||
        !WriteDemoFile(lists / (std::string("ranks_") + kLanguages[l] + ".txt"), RanksText(kWords[l]), error))
      return false;
  }
  // The civilian and sailor file names must match entries in the cloths table below, which
  // produces the images.
  if (!WriteDemoFile(lists / "TextureSets.txt",
                     "TextureSet civilians\n{\ncivilian1.pcx\ncivilian2.pcx\ncivilian3.pcx\n}\n"
                     "TextureSet sailors\n{\nsailor1.pcx\n}\n",
                     error))
    return false;
  // With an error_code the call does not throw on a filesystem error, and an existing directory is
  // fine. The code is not examined, so a failure here is reported only if a later write fails.
  std::error_code ec;
  fs::create_directories(dir / "models", ec);
  // The prefix changes only the file name; for a given slot the three meshes have identical
  // geometry.
  for (const char* prefix : {"cm_", "rs_", "rsns_"})
    for (int slot = 0; slot < 18; ++slot) {
      fs::path path = dir / "models" / (std::string(prefix) + kPoseFiles[slot]);
      if (!WriteBsp(path.string(), BuildConvexBsp(HumanPose(slot)))) {
        error = "cannot write " + path.string();
        return false;
      }
    }
  struct Cloth {
    const char* name;
    uint32_t main, trim;
  };
  // "body.pcx" itself is the demo meshes' skin texture.
  const Cloth cloths[] = {{"civilian1.pcx", 0x3050A0, 0x202840},
                          {"civilian2.pcx", 0xA03030, 0x402020}, {"civilian3.pcx", 0x308040, 0x203020},
                          {"swimmer1.pcx", 0xE07010, 0x202020},  {"flightmech.pcx", 0x506040, 0xD0C020},
                          {"sailor1.pcx", 0xF0F0F0, 0x203060}};
  for (const Cloth& c : cloths)
    if (!WriteCloth(dir / "textures" / c.name, c.main, c.trim, error)) return false;
  return true;
}
