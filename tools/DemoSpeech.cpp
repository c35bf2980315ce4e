/*
 * Collects one job per language and sample file, then works the list off on a pool of threads.
 * Each job already holds its voice, pitch, text and path, so the threads share only the counter
 * for the next job, the result counts and the error string behind its mutex. A job tries espeak-ng
 * as a child process first and falls back to a synthesised tone; only when that tone cannot be
 * written either does the job fail.
 */
#include "tools/DemoSpeech.h"

#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "engine/sound/AudioMixer.h"
#include "tools/WavSynth.h"
#include "tools/WavWriter.h"

extern char** environ;

namespace {

// Both arrays and DemoSpeechText use the same language index, so their order must match: 3 is the
// folder Spanish and the voice es.
const char* const kLanguageFolders[5] = {"English", "French", "German", "Spanish", "Italian"};
const char* const kVoiceLanguages[5] = {"en", "fr", "de", "es", "it"};

enum class Role { Pilot, FlightMechanic, Coordination };

struct Voice {
  const char* variant;
  const char* pitch;
};

// Three speakers that stay apart in every language.
Voice VoiceOf(Role role) {
  switch (role) {
    case Role::Pilot: return {"+m3", "35"};
    case Role::FlightMechanic: return {"+m7", "60"};
    case Role::Coordination: return {"+f2", "55"};
  }
  return {"", "50"};
}

Role RoleOf(const std::string& file) {
  std::string lower = file;
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  // The longer prefix is tested first: a name starting with fm_rccraf also starts with fm_ and
  // would otherwise get the flight mechanic's voice.
  if (lower.rfind("fm_rccraf", 0) == 0) return Role::Coordination;
  if (lower.rfind("fm_", 0) == 0) return Role::FlightMechanic;
  return Role::Pilot;
}

struct Job {
  int id;
  std::string voice;
  std::string pitch;
  std::string text;
  std::filesystem::path path;
};

// Walks PATH entry by entry, skipping empty ones, and returns an empty string when no candidate
// can be executed.
std::string FindEspeak() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/espeak-ng";
    if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

bool Speak(const std::string& espeak, const Job& job) {
  std::string out = job.path.string();
  const char* argv[] = {espeak.c_str(), "-v", job.voice.c_str(), "-p", job.pitch.c_str(), "-s",
                        "165", "-w", out.c_str(), job.text.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int rc = posix_spawn(&pid, espeak.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  // A signal can interrupt the wait; without the retry the file would be judged while espeak-ng
  // may still be writing it.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  std::error_code ec;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && std::filesystem::file_size(job.path, ec) > 44;
}

// The stand-in when no voice is available: a short tone of its own per id.
std::string Tone(int id) {
  const double rate = 22050.0;
  const int frames = int(rate * (0.35 + 0.05 * (id % 6)));
  std::vector<float> s(frames);
  // For ids 0 to 156 the pitch runs from 300 to 300 + 7 * 156 = 1392 Hz, while id % 6 picks one of
  // six lengths from 0.35 to 0.6 s.
  const double hz = 300.0 + 7.0 * id;
  for (int i = 0; i < frames; ++i) s[i] = float(0.4 * std::sin(kTwoPi * hz * i / rate));
  FadeEdges(s, 200, 400);
  return BuildWav(1, 16, uint32_t(rate), s);
}

bool WriteTone(const Job& job) {
  // Truncating drops whatever a failed espeak-ng run left in the file, and the flush below brings
  // out write errors before the result is returned.
  std::ofstream out(job.path, std::ios::binary | std::ios::trunc);
  out << Tone(job.id);
  return bool(out.flush());
}

}  // namespace

bool GenerateDemoSpeech(const std::string& dirName, std::string& error) {
  // The file each id plays: the last table row that names it.
  std::vector<std::string> fileOf(kSpeechIdCount);
  for (int r = 0; gSpeechTable[r].id != kSpeechTableEnd; ++r)
    if (gSpeechTable[r].id >= 0) fileOf[gSpeechTable[r].id] = gSpeechTable[r].file;

  std::vector<Job> jobs;
  for (int lang = 0; lang < 5; ++lang) {
    std::filesystem::path folder = std::filesystem::path(dirName) / "speech" / kLanguageFolders[lang];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
      error = "cannot create " + folder.string();
      return false;
    }
    // Names that differ only in case are one file for the game's resolver.
    std::set<std::string> written;
    for (int id = 0; id < kSpeechIdCount; ++id) {
      std::string lower = fileOf[id];
      for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
      // The lowest id that names a file wins: its text, or its tone, fills the file, and later ids
      // with that name are skipped.
      if (!written.insert(lower).second) continue;
      Voice v = VoiceOf(RoleOf(fileOf[id]));
      jobs.push_back({id, std::string(kVoiceLanguages[lang]) + v.variant, v.pitch,
                      DemoSpeechText(id, lang), folder / fileOf[id]});
    }
  }

  const std::string espeak = FindEspeak();
  if (espeak.empty())
    std::fprintf(stderr, "kvl2-demo: espeak-ng not found; the speech samples are tones\n");

  std::atomic<size_t> next{0};
  std::atomic<int> spoken{0}, toned{0}, failed{0};
  std::mutex errorMutex;
  auto worker = [&] {
    // next++ hands each index to exactly one thread, and jobs no longer changes here, so reading
    // it needs no lock.
    for (size_t i = next++; i < jobs.size(); i = next++) {
      if (!espeak.empty() && Speak(espeak, jobs[i])) {
        ++spoken;
      } else if (WriteTone(jobs[i])) {
        ++toned;
      } else {
        ++failed;
        std::lock_guard<std::mutex> lock(errorMutex);
        error = "cannot write " + jobs[i].path.string();
      }
    }
  };
  // hardware_concurrency may return 0 when the count is unknown; the lower bound keeps at least
  // one worker.
  unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 32u);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < n; ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
  if (failed > 0) return false;
  if (!espeak.empty() && toned > 0)
    std::fprintf(stderr, "kvl2-demo: espeak-ng failed on %d speech samples; tones stand in\n",
                 toned.load());
  return true;
}
