/*
 * Builds a demo installation in one folder: first the folders, settings and airfoil table, then
 * the language files and an empty pack, then the sounds, fonts, meshes, pictures and the other
 * generated data. Each generator is handed just the folder and the error string, so the order of
 * calls matters wherever one step extends or replaces files of an earlier one. The first step to
 * report failure ends the run, and files written before it stay on disk.
 */
#include "tools/DemoInstall.h"

#include <filesystem>
#include <fstream>

#include "tools/AirfoilTableWriter.h"
#include "tools/DemoAreas.h"
#include "tools/DemoCockpit.h"
#include "tools/DemoCrew.h"
#include "tools/DemoFiles.h"
#include "tools/DemoFlightPictures.h"
#include "tools/DemoFonts.h"
#include "tools/DemoHelicopter.h"
#include "tools/DemoIntroMovie.h"
#include "tools/DemoIntroPictures.h"
#include "tools/DemoRescueDevices.h"
#include "tools/DemoMenus.h"
#include "tools/DemoMarkers.h"
#include "tools/DemoMeshes.h"
#include "tools/DemoSky.h"
#include "tools/DemoScenery.h"
#include "tools/DemoMissions.h"
#include "tools/DemoPeople.h"
#include "tools/DemoSounds.h"
#include "tools/DemoTerrain.h"
#include "tools/LanguageTexts.h"
#include "tools/PackWriter.h"

namespace {

// The start-up settings; written with CR LF like every file of the game.
const char kSetupIni[] =
    "[Setup]\r\n"
    "LanguageFile=dat\\language.ini\r\n"
    "Device=0\r\n"
    "Width=640\r\n"
    "Height=480\r\n"
    "Bpp=16\r\n";

// Folders the game writes into.
const char* const kWritableFolders[] = {"dat", "saves"};

}  // namespace

bool GenerateDemoInstallation(const std::string& dirName, std::string& error) {
  std::filesystem::path dir(dirName);
  std::error_code ec;
  // A folder that already exists is no error here, so the installation can be generated again over
  // an earlier one.
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    error = "cannot create " + dir.string() + ": " + ec.message();
    return false;
  }
  // The settings, the airfoil table and the pack go into "dat", so the folders have to come before
  // them.
  for (const char* folder : kWritableFolders) std::filesystem::create_directories(dir / folder, ec);

  if (!WriteDemoFile(dir / "dat" / "kvl2.ini", kSetupIni, error)) return false;
  if (!WriteDemoFile(dir / "dat" / "naca0012.dat", BuildAirfoilTableText(), error)) return false;

  for (int language = 0; language < kDemoLanguageCount; ++language) {
    std::string bytes;
    if (!BuildLanguageFile(language, bytes)) {
      error = std::string("language file incomplete: ") + DemoLanguageFileName(language);
      return false;
    }
    std::string name = DemoLanguageFileName(language);  // "dat\\xxx.ini"
    // The names use the game's backslashes. Where the host does not treat a backslash as a
    // separator, "dat\xxx.ini" would become one oddly named file in the root instead of a file
    // inside "dat".
    for (char& c : name)
      if (c == '\\') c = '/';
    if (!WriteDemoFile(dir / name, bytes, error)) return false;
  }

  // The pack file; loose files take precedence, so the demo ships it empty
  // until the data grows large enough to pack.
  PackWriter pack;
  if (!pack.Write((dir / "dat" / "kvl2.dat").string())) {
    error = "cannot write the pack file";
    return false;
  }
  if (!GenerateDemoSounds(dirName, error)) return false;
  if (!GenerateDemoFonts(dirName, error)) return false;
  if (!GenerateDemoMeshes(dirName, error)) return false;
  if (!GenerateDemoScenery(dirName, error)) return false;
  if (!GenerateDemoSky(dirName, error)) return false;
  if (!GenerateDemoCockpit(dirName, error)) return false;
  // Appends its entries to the texture and model lists, so it has to stay behind the mesh step.
  if (!GenerateDemoHelicopter(dirName, error)) return false;
  if (!GenerateDemoRescueDevices(dirName, error)) return false;
  if (!GenerateDemoFlightPictures(dirName, error)) return false;
  if (!GenerateDemoMissions(dirName, error)) return false;
  if (!GenerateDemoMarkers(dirName, error)) return false;
  // After the missions: its pose meshes replace theirs.
  if (!GenerateDemoPeople(dirName, error)) return false;
  if (!GenerateDemoCrew(dirName, error)) return false;
  if (!GenerateDemoTerrain(dirName, error)) return false;
  if (!GenerateDemoAreas(dirName, error)) return false;
  if (!GenerateDemoMenus(dirName, error)) return false;
  if (!GenerateDemoIntroPictures(dirName, error)) return false;
  if (!GenerateDemoIntroMovie(dirName, error)) return false;
  return true;
}
