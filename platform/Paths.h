#pragma once
#include <cstdio>
#include <string>
#include <string_view>

// Game paths are Windows-style ("dat\kvl2.ini"). The resolver maps them onto
// the host file system: backslashes become slashes and every component is
// matched without regard to ASCII case, so data written on a case-blind
// system still opens here.
enum class PathSource {
  Code,  // a name written in the program or taken from the installation record
  Data,  // a name read from a data file: absolute paths and ".." are refused
};

// Resolves a game path against the working directory. Components that do not
// exist are kept as written (so new files can be created). Returns false, with
// out cleared, when the path is refused.
bool ResolveGamePath(std::string_view gamePath, PathSource source, std::string& out);

// fopen of a resolved game path; null when refused or when fopen fails.
// Always opens in binary: text callers fold line ends themselves.
FILE* OpenGameFile(std::string_view gamePath, const char* mode,
                   PathSource source = PathSource::Code);

bool GameFileExists(std::string_view gamePath, PathSource source = PathSource::Code);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(std::string_view gamePath, std::string& bytes,
                   PathSource source = PathSource::Code);

// Replaces every CR LF pair by LF, as a text-mode read does on the system the
// data was made for. Lone CRs stay.
void FoldCrLf(std::string& text);

// Writes bytes to a temporary file beside the target, flushes it and renames
// it over the target, so a crash never leaves half a file. Returns 1 or 0.
int WriteFileAtomic(std::string_view gamePath, const void* data, size_t size);

// Makes a folder of a game path when it is missing; true when it exists after.
bool MakeGameDirectory(std::string_view gamePath);

// Working directory change; returns true on success.
bool ChangeDirectory(const std::string& hostPath);
bool IsDirectory(const std::string& hostPath);

// The size of an open stream when it is a regular file; false for a folder,
// a device or a pipe, whose length means nothing to a reader.
bool RegularFileSize(FILE* stream, long long& size);
