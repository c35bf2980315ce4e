// The updater reads no command line: its sources lie beside it.
#include <filesystem>

#include "platform/FileSwap.h"
#include "updater/Updater.h"

int main() {
  std::string self = ExecutablePath();
  std::string dir = self.empty() ? std::string(".") : std::filesystem::path(self).parent_path().string();
  return RunUpdater(dir);
}
