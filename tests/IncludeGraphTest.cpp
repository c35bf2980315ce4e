/*
 * Scans the source tree line by line and fails for every include that breaks the folder layering.
 * CheckIncludeLine decides from nothing but a folder name and one line of text, so the same rules
 * serve both tests: one feeds it real files, the other a fixed table of accepted and refused
 * lines. It relies on IncludeOperand to recognise an include, then judges angle, macro and quoted
 * forms separately. An empty answer means accepted, and any other text is the reason for refusal.
 * Nothing is preprocessed, so an include in an inactive #if branch counts too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Which top folder may include which. A layer reaches only down; the
// programs and checks around the game (tools, tests, fuzz, bench) may
// include anything.
const std::map<std::string, std::set<std::string>> kMayInclude = {
    {"platform", {"platform"}},
    {"engine", {"engine", "platform"}},
    {"world", {"world", "engine", "platform"}},
    {"heli", {"heli", "world", "engine", "platform"}},
    {"mission", {"mission", "heli", "world", "engine", "platform"}},
    {"frontend", {"frontend", "mission", "heli", "world", "engine", "platform"}},
    {"app", {"app", "frontend", "mission", "heli", "world", "engine", "platform"}},
    {"updater", {"updater", "platform"}},
};
// These folders have no row in kMayInclude. CheckIncludeLine lets them through before it looks at
// the table, and the tree test appends them to its list of folders to walk.
const std::set<std::string> kIncludeAnything = {"tools", "tests", "fuzz", "bench"};

// Folders that may see SDL, FreeType and the operating system's headers.
bool MaySeeTheSystem(const std::string& folder) {
  return folder == "platform" || kIncludeAnything.count(folder) != 0;
}

// The C++ standard library, with the C headers it carries: fine everywhere.
const std::set<std::string> kStandardHeaders = {
    "algorithm", "any", "array", "atomic", "barrier", "bit", "bitset", "charconv", "chrono",
    "codecvt", "compare", "complex", "concepts", "condition_variable", "coroutine", "deque",
    "exception", "execution", "filesystem", "format", "forward_list", "fstream", "functional",
    "future", "initializer_list", "iomanip", "ios", "iosfwd", "iostream", "istream", "iterator",
    "latch", "limits", "list", "locale", "map", "memory", "memory_resource", "mutex", "new",
    "numbers", "numeric", "optional", "ostream", "queue", "random", "ranges", "ratio", "regex",
    "scoped_allocator", "semaphore", "set", "shared_mutex", "source_location", "span",
    "sstream", "stack", "stdexcept", "stop_token", "streambuf", "string", "string_view",
    "syncstream", "system_error", "thread", "tuple", "type_traits", "typeindex", "typeinfo",
    "unordered_map", "unordered_set", "utility", "valarray", "variant", "vector", "version",
    "cassert", "cctype", "cerrno", "cfenv", "cfloat", "cinttypes", "climits", "clocale",
    "cmath", "csetjmp", "csignal", "cstdarg", "cstddef", "cstdint", "cstdio", "cstdlib",
    "cstring", "ctime", "cuchar", "cwchar", "cwctype", "assert.h", "ctype.h", "errno.h",
    "fenv.h", "float.h", "inttypes.h", "limits.h", "locale.h", "math.h", "setjmp.h",
    "signal.h", "stdarg.h", "stddef.h", "stdint.h", "stdio.h", "stdlib.h", "string.h",
    "time.h", "uchar.h", "wchar.h", "wctype.h",
};

// The text after "#include" when the line is an include, else false.
bool IncludeOperand(const std::string& line, std::string& operand) {
  // Blanks are allowed before and after the '#'. In "  #  include <SDL.h>" the '#' is found at 2,
  // the word at 5 and the operand at 13, giving "<SDL.h>".
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return false;
  i = line.find_first_not_of(" \t", i + 1);
  // Just the seven letters are compared, with no blank required after them, so
  // #include"mission/Mission.h" is recognised as well. On a shorter directive such as #if, compare
  // stops at the end of the line and reports a difference.
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return false;
  i = line.find_first_not_of(" \t", i + 7);
  // A bare #include still returns true with an empty operand, so that the caller can refuse it
  // instead of taking it for ordinary code.
  operand = i == std::string::npos ? "" : line.substr(i);
  return true;
}

// Checks one source line of a file in `folder`. Empty when the line is no
// include or a permitted one; otherwise why it is refused.
std::string CheckIncludeLine(const std::string& folder, const std::string& line) {
  std::string op;
  if (!IncludeOperand(line, op)) return "";
  // Caught here because an empty operand would otherwise fall through to the macro branch and get
  // the wrong reason.
  if (op.empty()) return "an include without a header";
  if (op[0] == '<') {
    size_t close = op.find('>', 1);
    if (close == std::string::npos) return "an unterminated <...> include";
    // What follows the closing bracket is ignored, so a trailing comment does no harm. For
    // "<vector>" close is 7 and the name is the six characters from 1.
    std::string name = op.substr(1, close - 1);
    // The whole name must match an entry. "sys/stat.h" is not in the list, so engine is refused it
    // while platform passes through the second condition.
    if (kStandardHeaders.count(name) || MaySeeTheSystem(folder)) return "";
    return "<" + name + "> is a system or library header: only platform/ may include it";
  }
  if (op[0] != '"') {
    // A macro include names a library's header (FreeType's FT_FREETYPE_H).
    return MaySeeTheSystem(folder) ? "" : "a macro include: only platform/ may use one";
  }
  size_t close = op.find('"', 1);
  if (close == std::string::npos) return "an unterminated \"...\" include";
  // Placed after the check for a closing quote but before the path rules: tools, tests, fuzz and
  // bench may use bare file names and "..", yet an unterminated include is refused even there.
  if (kIncludeAnything.count(folder)) return "";
  std::string path = op.substr(1, close - 1);
  size_t slash = path.find('/');
  // A bare "Log.h" is refused even when the header sits beside the including file, because without
  // a folder there is no layer to check.
  if (slash == std::string::npos) return "\"" + path + "\" is not a path from the source root";
  // The target is taken from the first path component alone. Without this test
  // "engine/../world/Landscape.h" would count as engine and slip past the table.
  if (path.find("..") != std::string::npos) return "\"" + path + "\" climbs out of its folder";
  auto rule = kMayInclude.find(folder);
  // A folder missing from the table is refused, not waved through, so a new layer needs its own
  // row before its quoted includes pass.
  if (rule == kMayInclude.end()) return folder + "/ is not in the layer table";
  // "world/terrain/Landscape.h" has its first slash at 5, so the target is "world". The engine row
  // holds just engine and platform, hence "engine/ may not include world/".
  std::string target = path.substr(0, slash);
  if (!rule->second.count(target)) return folder + "/ may not include " + target + "/";
  return "";
}

// The extension is compared exactly, including its case, and a file with an extension outside this
// set is not scanned at all.
bool IsSourceFile(const fs::path& p) {
  static const std::set<std::string> kExtensions = {".h", ".hpp", ".c", ".cc", ".cpp", ".inc"};
  return kExtensions.count(p.extension().string()) != 0;
}

TEST(IncludeGraph, EveryIncludeFollowsTheLayerTable) {
  const fs::path root = KVL2_SOURCE_DIR;
  // The loop below skips folders that don't exist, so a wrong root would find nothing to refuse.
  // These two checks stop the test first.
  ASSERT_TRUE(fs::is_directory(root / "platform")) << root;
  ASSERT_TRUE(fs::is_directory(root / "engine")) << root;

  std::vector<std::string> folders;
  for (const auto& [folder, allowed] : kMayInclude) folders.push_back(folder);
  folders.insert(folders.end(), kIncludeAnything.begin(), kIncludeAnything.end());

  int includes = 0;
  std::vector<std::string> refused;
  for (const std::string& folder : folders) {
    if (!fs::is_directory(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      if (!entry.is_regular_file() || !IsSourceFile(entry.path())) continue;
      std::ifstream in(entry.path());
      std::string line;
      // n counts from 1 to match the line numbers an editor shows in the failure text.
      for (int n = 1; std::getline(in, line); ++n) {
        std::string operand;
        // Parsed here just to count includes, since CheckIncludeLine answers "" both for a
        // permitted include and for a line that is none.
        if (!IncludeOperand(line, operand)) continue;
        ++includes;
        std::string why = CheckIncludeLine(folder, line);
        if (!why.empty())
          refused.push_back(fs::relative(entry.path(), root).string() + ":" + std::to_string(n) +
                            ": " + why);
      }
    }
  }
  // A file that fails to open yields no lines and no error, so a scan that read nothing would look
  // like a success without this count.
  EXPECT_GT(includes, 0) << "no include lines read under " << root;
  // Refusals are gathered first and reported one by one, so a single run lists every broken
  // include with its file and line.
  for (const std::string& r : refused) ADD_FAILURE() << r;
}

// Proves that the checker can refuse. The tree test alone would also pass if CheckIncludeLine
// accepted everything.
TEST(IncludeGraph, TheCheckerRefusesWrongArrowsAndSystemHeaders) {
  struct Case {
    const char* folder;
    const char* line;
    bool accepted;
  } cases[] = {
      // Layers reach down, never up or sideways into the programs.
      {"platform", "#include \"platform/Paths.h\"", true},
      {"platform", "#include \"engine/core/Log.h\"", false},
      {"engine", "#include \"platform/Paths.h\"", true},
      {"engine", "#include \"world/terrain/Landscape.h\"", false},
      {"world", "#include \"engine/math/MathLib.h\"", true},
      {"world", "#include \"heli/flight/FlightModel.h\"", false},
      {"heli", "#include \"world/terrain/Landscape.h\"", true},
      {"heli", "#include\"mission/Mission.h\"", false},
      {"mission", "#include \"heli/flight/FlightModel.h\"", true},
      {"mission", "#include \"frontend/FrontEndState.h\"", false},
      {"frontend", "#include \"mission/Mission.h\"", true},
      {"frontend", "#include \"app/MainLoop.h\"", false},
      {"app", "#include \"frontend/FrontEndState.h\"", true},
      {"app", "#include \"platform/Window.h\"", true},
      {"app", "#include \"tools/DemoInstall.h\"", false},
      {"app", "#include \"updater/Updater.h\"", false},
      {"engine", "#include \"tests/TestSupport.h\"", false},
      {"updater", "#include \"platform/Paths.h\"", true},
      {"updater", "#include \"engine/core/Log.h\"", false},
      {"engine", "#include \"Log.h\"", false},
      {"engine", "#include \"engine/../world/Landscape.h\"", false},
      {"tools", "#include \"world/terrain/Landscape.h\"", true},
      {"tests", "#include \"app/MainLoop.h\"", true},
      {"bench", "#include \"tools/DemoTerrain.h\"", true},
      // The standard library everywhere; the system and libraries only below.
      {"engine", "#include <vector>", true},
      {"frontend", "#include <cstdio>", true},
      {"world", "#include <math.h>", true},
      {"engine", "#include <sys/stat.h>", false},
      {"engine", "  #  include <SDL.h>", false},
      {"world", "#include <unistd.h>", false},
      {"app", "#include <ft2build.h>", false},
      {"mission", "#include <pthread.h>", false},
      {"heli", "#include <immintrin.h>", false},
      {"engine", "#include FT_FREETYPE_H", false},
      {"platform", "#include <sys/stat.h>", true},
      {"platform", "#include <SDL.h>", true},
      {"platform", "#include FT_FREETYPE_H", true},
      {"tests", "#include <unistd.h>", true},
      {"fuzz", "#include <fcntl.h>", true},
      // Lines that are not includes.
      {"engine", "// #include \"world/terrain/Landscape.h\"", true},
      {"engine", "const char* kIncludeNote = \"#include <SDL.h>\";", true},
      {"engine", "#pragma once", true},
  };
  for (const Case& c : cases) {
    std::string why = CheckIncludeLine(c.folder, c.line);
    // Just acceptance is compared. The reason is printed on a mismatch but its wording is not
    // tested.
    EXPECT_EQ(why.empty(), c.accepted) << c.folder << ": " << c.line << " -> " << why;
  }
}

}  // namespace
