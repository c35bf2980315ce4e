#pragma once
#include <cstddef>
#include <string>

// The most of a pilot log the log page holds: about 1,700 missions. A longer
// log keeps its newest part, cut at a line start.
constexpr size_t kLogPageCapacity = 1u << 20;
// Longest line the page takes in one piece; a longer one goes on in the next.
constexpr size_t kLogLineLength = 255;

// The log file's bytes as the log page shows them: CR LF folded, each line
// followed by the text painter's "|", a last line without its line end
// taken once, a "|" inside a line shown as a blank so it breaks nothing.
std::string LogPageText(std::string bytes, size_t capacity = kLogPageCapacity);
