// kvl2-demo <folder> [--register]: writes the demo installation into the
// folder and, with --register, records it as the installed game.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/FileSwap.h"
#include "platform/Registry.h"
#include "tools/DemoInstall.h"
#include "tools/RegistryWriter.h"

namespace {

void PrintUsage(FILE* to) {
  std::fprintf(to,
               "usage: kvl2-demo <folder> [--register]\n"
               "Writes the demo installation into <folder>.\n"
               "  --register  record the folder as the installed game\n"
               "  --help      show this text\n");
}

}  // namespace

int main(int argc, char** argv) {
  const char* folder = nullptr;
  bool registerIt = false;
  // Options are read before anything is written, so a mistyped one never
  // becomes the name of a new folder.
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
      PrintUsage(stdout);
      return 0;
    }
    if (std::strcmp(a, "--register") == 0) {
      registerIt = true;
    } else if (a[0] == '-') {
      std::fprintf(stderr, "kvl2-demo: unknown option %s\n", a);
      PrintUsage(stderr);
      return 2;
    } else if (!folder) {
      folder = a;
    } else {
      std::fprintf(stderr, "kvl2-demo: one folder only, got %s and %s\n", folder, a);
      PrintUsage(stderr);
      return 2;
    }
  }
  if (!folder) {
    PrintUsage(stderr);
    return 2;
  }

  std::string error;
  if (!GenerateDemoInstallation(folder, error)) {
    std::fprintf(stderr, "kvl2-demo: %s\n", error.c_str());
    return 1;
  }
  if (registerIt) {
    std::string dir = std::filesystem::absolute(folder).lexically_normal().string();
    std::string reg = RegistryFilePath();
    // The game binary is built beside this tool.
    std::string self = ExecutablePath();
    std::string program =
        self.empty() ? std::string() : (std::filesystem::path(self).parent_path() / "kvl2").string();
    if (reg.empty() || !WriteInstallRecord(reg, dir, program)) {
      std::fprintf(stderr, "kvl2-demo: cannot write the installation record %s\n", reg.c_str());
      return 1;
    }
    std::printf("Registered %s in %s\n", dir.c_str(), reg.c_str());
  }
  return 0;
}
