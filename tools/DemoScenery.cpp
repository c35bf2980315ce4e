/*
 * Builds the demo's outdoor world as data: box meshes for trees, buildings and mission objects,
 * the text files that describe them, and the per-area lines that place them. Mesh functions are
 * plain functions without arguments so the model table can point at them. The table's names tie
 * everything together: they recur as script file names, as mesh names in the object lists and in
 * the "object" lines, so a rename must be made in all of them. GenerateDemoScenery writes the
 * scripts and lists, while the three Build functions return text or bytes and write nothing. Two
 * of those read TerrainHeight, so the terrain tiles have to be placed before they are called.
 */
#include "tools/DemoScenery.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/DemoFiles.h"
#include "tools/DemoObjects.h"
#include "tools/DemoTerrain.h"
#include "world/terrain/Landscape.h"

namespace {

namespace fs = std::filesystem;

// y grows downwards: a box standing on the ground spans y from -height to 0.
MeshDesc Boxes(std::vector<const char*> materials,
               std::initializer_list<std::pair<int, std::pair<Vec3, Vec3>>> boxes) {
  MeshDesc m;
  // A box's first number indexes this list, so the order of the material names decides which
  // texture each box gets.
  m.materials.assign(materials.begin(), materials.end());
  for (const auto& [mat, b] : boxes) AddBox(&m, b.first, b.second, mat);
  return m;
}

// At scale 1 the trunk is 2.5 high and the crown fills 2.5 to 8 above the ground, 4 wide. The
// total height is therefore 8 * s, and the billboard sizes in GenerateDemoScenery rely on that.
MeshDesc Tree(double s) {
  return Boxes({"bark.pcx", "leaves.pcx"},
               {{0, {{-0.3 * s, -2.5 * s, -0.3 * s}, {0.3 * s, 0, 0.3 * s}}},
                {1, {{-2.0 * s, -8.0 * s, -2.0 * s}, {2.0 * s, -2.5 * s, 2.0 * s}}}});
}
// The five scales give heights of 6.4, 7.2, 8.0, 8.8 and 10.0; a change here needs the same change
// in the heights array of GenerateDemoScenery.
MeshDesc Tree0() { return Tree(0.8); }
MeshDesc Tree1() { return Tree(0.9); }
MeshDesc Tree2() { return Tree(1.0); }
MeshDesc Tree3() { return Tree(1.1); }
MeshDesc Tree4() { return Tree(1.25); }
// The crossbar's top at -9.4 and the post's top at -10 are where the wires in "Poles.txt" attach,
// with the side wires at 1.6 of the bar's 1.8 half length.
MeshDesc Pole() {
  return Boxes({"pole.pcx"}, {{0, {{-0.2, -10, -0.2}, {0.2, 0, 0.2}}},
                              {0, {{-1.8, -9.4, -0.15}, {1.8, -9.0, 0.15}}}});
}
// The box starts at z = 0 and is centred on the origin in x and y, so a rotation swings it about
// that end instead of its middle.
MeshDesc Sock() {
  return Boxes({"sock.pcx"}, {{0, {{-0.3, -0.3, 0}, {0.3, 0.3, 2.4}}}});
}
MeshDesc SockStand() { return Boxes({"pole.pcx"}, {{0, {{-0.08, -4.0, -0.08}, {0.08, 0, 0.08}}}}); }
MeshDesc MillTower() {
  return Boxes({"mill.pcx"}, {{0, {{-2, -12, -2}, {2, 0, 2}}}, {0, {{-1.2, -14, -1.2}, {1.2, -12, 1.2}}}});
}
// Modelled about the hub, not the ground, so that a roll spins it in place. The blades reach 7, so
// the hub has to be placed more than 7 up; BuildDemoSceneObjects lifts it by 13.
MeshDesc MillRotor() {
  // Four blades about the hub, turned by the object's roll.
  return Boxes({"blade.pcx"}, {{0, {{-0.4, -7, -0.2}, {0.4, 7, 0.2}}},
                               {0, {{-7, -0.4, -0.2}, {7, 0.4, 0.2}}}});
}
MeshDesc Mast() { return Boxes({"pole.pcx"}, {{0, {{-0.3, -40, -0.3}, {0.3, 0, 0.3}}}}); }
MeshDesc Lamp() { return Boxes({"lamp.pcx"}, {{0, {{-0.6, -1.2, -0.6}, {0.6, 0, 0.6}}}}); }
MeshDesc House() {
  return Boxes({"wall.pcx", "roof.pcx"}, {{0, {{-5, -5, -4}, {5, 0, 4}}}, {1, {{-5.5, -7, -3}, {5.5, -5, 3}}}});
}
MeshDesc Hangar() {
  return Boxes({"hangar.pcx", "roof.pcx"}, {{0, {{-14, -9, -12}, {14, 0, 12}}}, {1, {{-14.5, -11, -8}, {14.5, -9, 8}}}});
}
MeshDesc Hospital() {
  return Boxes({"hospital.pcx", "roof.pcx"},
               {{0, {{-20, -14, -10}, {20, 0, 10}}}, {1, {{-6, -16, -6}, {6, -14, 6}}}});
}
MeshDesc Helipad() { return Boxes({"helipad.pcx"}, {{0, {{-10, -0.3, -10}, {10, 0, 10}}}}); }
MeshDesc Harbour() {
  return Boxes({"quay.pcx", "wall.pcx"}, {{0, {{-30, -2, -8}, {30, 0, 8}}}, {1, {{-10, -8, -4}, {0, -2, 4}}}});
}
// The origin is at the near end and the deck runs 60 along z, so the object's position is the
// landward end and its yaw picks the direction.
MeshDesc Pier() { return Boxes({"pier.pcx"}, {{0, {{-2, -1.5, 0}, {2, -0.8, 60}}}}); }
MeshDesc Lighthouse() {
  return Boxes({"lighthouse.pcx", "lamp.pcx"},
               {{0, {{-2.5, -22, -2.5}, {2.5, 0, 2.5}}}, {1, {{-1.8, -26, -1.8}, {1.8, -22, 1.8}}}});
}
MeshDesc Car() {
  return Boxes({"car.pcx"}, {{0, {{-0.9, -1.0, -2.2}, {0.9, 0, 2.2}}}, {0, {{-0.8, -1.6, -1.0}, {0.8, -1.0, 1.2}}}});
}

// The mission objects: figures of about 0.5 m radius, a cargo box, a
// pontoon whose deck top is flat at y = -1, a boat and a burnt-out car.
MeshDesc Person() {
  return Boxes({"body.pcx"}, {{0, {{-0.25, -0.9, -0.2}, {0.25, 0, 0.2}}},
                              {0, {{-0.5, -1.5, -0.25}, {0.5, -0.9, 0.25}}},
                              {0, {{-0.15, -1.8, -0.15}, {0.15, -1.5, 0.15}}}});
}
MeshDesc CargoBox() { return Boxes({"wall.pcx"}, {{0, {{-0.6, -1.2, -0.6}, {0.6, 0, 0.6}}}}); }
// The sides reach 0.5 below the origin, which keeps the hull in the water when the origin is at
// the surface. The PersonArea and cargopos of the "pontoon" list use the deck's y of -1 and must
// follow it.
MeshDesc Pontoon() { return Boxes({"pier.pcx"}, {{0, {{-7, -1, -7}, {7, 0.5, 7}}}}); }
MeshDesc Wreck() {
  return Boxes({"car.pcx"}, {{0, {{-0.9, -0.9, -2.2}, {0.9, 0, 2.2}}}, {0, {{-0.8, -1.4, -0.6}, {0.8, -0.9, 1.0}}}});
}

// The mesh name becomes the file name "models\<mesh>.txt"; the text is written as it stands, with
// its own CR LF line ends.
struct Script {
  const char* mesh;
  const char* text;
};

const Script kScripts[] = {
    {"airbag", "; the wind sock\r\nAI airbag\r\n"},
    {"moelle", "; the windmill's rotor\r\nAI moelle\r\n"},
    {"warnlight", "Warninglight glow 3 3 1.5 0.2 1.0\r\nObjectIsNotImportant\r\n"},
    {"lighthousetop", "Twister (0,-999,-999) (6.2831,-999,-999) 2\r\n"},
    {"helipad", "PersonArea (0,0,8) (0,0,-8) (8,0,-8)\r\nCargoPos (0,-0.5,0)\r\n"},
    {"house", "ObjectIsNotImportant\r\n"},
    {"ship", "; a coaster rocking at its berth\r\nAI ship\r\n"},
};

// Rounds to two decimals, so 117.528 is written as 117.53 and a yaw of 0.4 as 0.40.
std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

// Writes the low byte first whatever the machine's byte order: 258 in 4 bytes becomes 2, 1, 0, 0.
// The count must not exceed 8, the width of the value being shifted.
void Put(std::string* s, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s->push_back(char(v >> (8 * i)));
}

}  // namespace

// Lamp appears twice because the name selects the script: "warnlight" glows and "lighthousetop"
// turns, though both share one mesh.
const DemoSceneryModel kDemoSceneryModels[] = {
    {"pine0", Tree0},       {"pine1", Tree1},         {"pine2", Tree2},     {"pine3", Tree3},
    {"pine4", Tree4},       {"pole", Pole},           {"airbag", Sock},     {"airbag_st", SockStand},
    {"millhouse", MillTower}, {"moelle", MillRotor},  {"mast", Mast},       {"warnlight", Lamp},
    {"house", House},       {"hangar", Hangar},       {"hospital", Hospital}, {"helipad", Helipad},
    {"harbour", Harbour},   {"pier", Pier},           {"lighthouse", Lighthouse},
    {"lighthousetop", Lamp}, {"car", Car},
    {"person", Person},     {"cargobox", CargoBox},   {"pontoon", Pontoon}, {"boat", DemoBoat},
    {"wreck", Wreck},       {"ship", DemoShip},       {"sedan", DemoSedan}, {"van", DemoVan},
    {"pickup", DemoPickup},
};
// The header declares the array without a size, so the count can be taken only here, where the
// initialiser is visible.
const int kDemoSceneryModelCount = int(sizeof kDemoSceneryModels / sizeof kDemoSceneryModels[0]);

bool GenerateDemoScenery(const std::string& dirName, std::string& error) {
  fs::path dir(dirName);
  for (const Script& s : kScripts)
    if (!WriteDemoFile(dir / "models" / (std::string(s.mesh) + ".txt"), s.text, error)) return false;
  std::string trees = "; one pine at five levels: mesh, collision model, width, height\r\n"
                      "tree pine treebill.pcx\r\n";
  // The tree heights of Tree0 to Tree4. Half the height is the width, as the crown is 4 * s wide
  // on a tree 8 * s high.
  const double heights[] = {6.4, 7.2, 8.0, 8.8, 10.0};
  for (int i = 0; i < 5; ++i)
    trees += "pine" + std::to_string(i) + ".bsp pine" + std::to_string(i) + "_col.bsp " +
             Number(heights[i] / 2) + " " + Number(heights[i]) + "\r\n";
  std::string poles =
      "; a wooden pole with three wires\r\npole wood\r\nmodel pole.bsp\r\ncolmodel pole_col.bsp\r\n"
      "id 0\r\nwire wire.pcx (-1.6, -9.4, 0) 0.08\r\nwire wire.pcx (1.6, -9.4, 0) 0.08\r\n"
      "wire wire.pcx (0, -10, 0) 0.08\r\n}\r\n";
  // Starts with "allcars" and gains a line per mission list in the loop below, so it can be
  // written only after that loop.
  std::string index = "; list name and list file\r\nallcars lists\\cars.txt\r\n";
  // The lists the demo missions create their objects from.
  const struct {
    const char* list;
    const char* text;
  } missionLists[] = {
      {"persons", "OBJECT civilian\r\n{\r\nmesh person\r\nweight 80\r\n}\r\n"},
      {"crew", "OBJECT rescuer\r\n{\r\nmesh person\r\nweight 90\r\n}\r\n"},
      {"box", "OBJECT crate\r\n{\r\nmesh cargobox\r\nweight 250\r\nhookpos (0,-1.5,0)\r\n}\r\n"},
      {"pontoon",
       "OBJECT pontoon\r\n{\r\nmesh pontoon\r\nweight 20000\r\n"
       "PersonArea (-6,-1,6) (-6,-1,-6) (6,-1,-6)\r\ncargopos (0,-1,0)\r\n}\r\n"},
      {"boat",
       "OBJECT cutter\r\n{\r\nmesh boat\r\nweight 9000\r\nmaxspeed 6\r\n"
       "PersonArea (-1.5,-2,-1) (-1.5,-2,-5) (1.5,-2,-5)\r\n}\r\n"},
      {"wreck",
       "OBJECT burntcar\r\n{\r\nmesh wreck\r\nweight 1200\r\n"
       "firespot (0,-1,1.5) 1.5\r\nfirespot (0,-1,-1.2) 1.0\r\n}\r\n"},
  };
  for (const auto& l : missionLists) {
    // The same stem names the list and its file, for example "crew lists\crew.txt".
    index += std::string(l.list) + " lists\\" + l.list + ".txt\r\n";
    if (!WriteDemoFile(dir / "lists" / (std::string(l.list) + ".txt"), l.text, error)) return false;
  }
  std::string cars;
  for (const char* name : {"sedan", "van", "pickup"})
    cars += std::string("OBJECT ") + name + "\r\n{\r\nmesh " + name + "\r\nweight 1400\r\nmaxspeed 25\r\n"
            "firespot (0,-1,1.5) 1.2\r\nhookpos (0,-1.6,0)\r\ncargopos (0,-0.5,0)\r\n}\r\n";
  // The forests of both areas around the drop-off pad; the coast area is
  // the island mirrored on its diagonal.
  const DemoPad& pad = kDemoPads[2];
  const struct {
    const char* folder;
    bool transposed;
  } areas[] = {{"coast", true}, {"island", false}};
  for (const auto& a : areas) {
    // For the mirrored area the pad's x and z are swapped here and the offsets are swapped inside
    // BuildDemoForests. Both swaps are needed for the forests to lie the same way around the pad
    // in the two areas.
    double x = DemoPadX(pad), z = DemoPadZ(pad);
    if (!WriteDemoFile(dir / "map" / a.folder / "trees.txt",
                       a.transposed ? BuildDemoForests(z, x, true) : BuildDemoForests(x, z, false),
                       error))
      return false;
  }
  return WriteDemoFile(dir / "lists" / "trees.txt", trees, error) &&
         WriteDemoFile(dir / "lists" / "Poles.txt", poles, error) &&
         WriteDemoFile(dir / "lists" / "ObjectLists.txt", index, error) &&
         WriteDemoFile(dir / "lists" / "cars.txt", cars, error);
}

// For a pad at (1000, 2000) the first spot gives "905.00 2110.00 60 35.00 1 0". The mirrored call,
// with (2000, 1000) and transposed set, gives "2110.00 905.00" with the same count and radius.
std::string BuildDemoForests(double x, double z, bool transposed) {
  std::string text = "; x z trees radius types...\r\n";
  // Offsets from the pad: one forest in the near band, the others in the
  // fade and billboard bands.
  const double spots[][4] = {{-95, 110, 60, 35},   {-420, 260, 160, 70}, {380, 420, 120, 60},
                             {-250, -480, 220, 90}, {520, -300, 90, 45},  {150, 700, 140, 60},
                             {-700, 0, 180, 80}};
  for (const auto& s : spots) {
    double dx = transposed ? s[1] : s[0], dz = transposed ? s[0] : s[1];
    text += Number(x + dx) + " " + Number(z + dz) + " " + std::to_string(int(s[2])) + " " +
            Number(s[3]) + " 1 0\r\n";
  }
  return text;
}

// The result is binary: three 4-byte numbers, the last being the pole count, then three 8-byte
// doubles per pole, so 12 + 24 * poles bytes.
std::string BuildDemoPoleLine(double x0, double z0, double x1, double z1) {
  std::string s;
  Put(&s, 1, 4);
  Put(&s, 0, 4);
  double length = std::hypot(x1 - x0, z1 - z0);
  // A line of 200 gets int(3.33) + 1 = 4 poles, 66.7 apart. From a length of 60 upwards the gaps
  // are at least 60 and below 120.
  int poles = int(length / 60.0) + 1;
  // A short line still needs both ends, and a single pole would make the division by poles - 1
  // below a division by zero.
  if (poles < 2) poles = 2;
  Put(&s, uint64_t(poles), 4);
  for (int i = 0; i < poles; ++i) {
    double t = double(i) / (poles - 1);
    double p[3] = {x0 + (x1 - x0) * t, 0, z0 + (z1 - z0) * t};
    p[1] = TerrainHeight(p[0], p[2]);
    for (double v : p) {
      // The double's bit pattern is copied into an integer so that Put can write it in a fixed
      // byte order.
      uint64_t bits;
      std::memcpy(&bits, &v, 8);
      Put(&s, bits, 8);
    }
  }
  return s;
}

// Places the objects around the base first, then looks for the shore and adds harbour, pier,
// lighthouse and ship relative to it. Without a shore the text ends after the base objects, which
// is a valid result and not an error.
std::string BuildDemoSceneObjects(double x, double z) {
  struct Spot {
    const char* name;
    double dx, dz, yaw, lift;
  };
  const Spot spots[] = {
      {"airbag", 30, -20, 0, 0},  // draws its own stand
      {"hangar", -40, 40, 0.0, 0},
      {"millhouse", 160, 120, 0, 0}, {"moelle", 160, 117.5, 0, 13}, {"mast", -90, -80, 0, 0},
      {"warnlight", -90, -80, 0, 40},
      {"house", -120, 60, 0.4, 0},   {"house", -140, 90, 1.0, 0},  {"house", -100, 110, 2.2, 0},
  };
  std::string text;
  auto put = [&text](const char* name, double px, double pz, double yaw, double lift) {
    // The lift is subtracted because y grows downwards: with the ground at -5, a lift of 40 gives
    // -45, the top of the 40-high mast.
    text += std::string("object ") + name + " " + Number(px) + " " +
            Number(TerrainHeight(px, pz) - lift) + " " + Number(pz) + " " + Number(yaw) +
            " 0 0\r\n";
  };
  for (const Spot& s : spots) put(s.name, x + s.dx, z + s.dz, s.yaw, s.lift);
  // The harbour on the shore west of the base: the quay along the water,
  // the pier out into it, the lighthouse beside it and a coaster at the
  // pier, far enough out for its whole hull to float.
  double shore = 0.0;
  const double hz = z - 60.0;
  if (!FindDemoShore(x, hz, &shore)) return text;
  // The quarter turn lays the quay's 60 length along z, and its half depth of 8 puts the seaward
  // face at shore + 2, exactly where the pier begins.
  put("harbour", shore + 10.0, hz, 1.57, 0);
  put("pier", shore + 2.0, hz, -1.57, 0);
  double light = shore;
  // The coast can lie elsewhere 100 further along z, so it is searched again; if that fails, only
  // the lighthouse and its lamp are left out.
  if (FindDemoShore(x, z - 160.0, &light)) {
    put("lighthouse", light + 20.0, z - 160.0, 0, 0);
    // The lift of 22 is the height at which the lighthouse's upper box starts.
    put("lighthousetop", light + 20.0, z - 160.0, 0, 22);
  }
  const double sz = hz - 9.0;
  // Tries positions further and further out, from 30 to 398 beyond the shore in steps of 8, and
  // takes the first that fits. If none does, no ship is placed.
  for (double sx = shore - 30.0; sx > shore - 400.0; sx -= 8.0) {
    bool afloat = true;
    // Samples 9 by 3 points over a 40 by 10 area around the ship. With y downwards, a height of 0
    // or more means ground at or below level zero; the first higher point ends both loops.
    for (double ox = -20.0; ox <= 20.0 && afloat; ox += 5.0)
      for (double oz = -5.0; oz <= 5.0 && afloat; oz += 5.0)
        afloat = TerrainHeight(sx + ox, sz + oz) >= 0.0;
    if (afloat) {
      put("ship", sx, sz, -1.57, 0);
      break;
    }
  }
  return text;
}
