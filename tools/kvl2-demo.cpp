// kvl2-demo <folder> [--register]: writes the demo installation into the
// folder and, with --register, records it as the installed game.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/Registry.h"
#include "tools/DemoInstall.h"
#include "tools/RegistryWriter.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--register") != 0)) {
    std::fprintf(stderr, "usage: kvl2-demo <folder> [--register]\n");
    return 2;
  }
  std::string error;
  if (!GenerateDemoInstallation(argv[1], error)) {
    std::fprintf(stderr, "kvl2-demo: %s\n", error.c_str());
    return 1;
  }
  if (argc == 3) {
    std::string dir = std::filesystem::absolute(argv[1]).lexically_normal().string();
    std::string reg = RegistryFilePath();
    if (reg.empty() || !WriteInstallRecord(reg, dir)) {
      std::fprintf(stderr, "kvl2-demo: cannot write the installation record %s\n", reg.c_str());
      return 1;
    }
    std::printf("Registered %s in %s\n", dir.c_str(), reg.c_str());
  }
  return 0;
}
