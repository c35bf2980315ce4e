#pragma once
#include <string>
#include <vector>

struct VFILE;

// Line and word helpers shared by the mission-data readers.
namespace missiondata {

// Reads one line of at most capacity - 1 bytes without its line end; the rest
// of a longer line is skipped, so its tail is never read as a line of its own.
// False at the end of the file.
bool ReadLine(VFILE* file, std::string& line, int capacity);

// The words of a line, split at blanks, tabs and line ends.
std::vector<std::string> SplitWords(const std::string& line);

bool EqualNoCase(const std::string& a, const char* b);
// Two texts equal without regard to ASCII letter case.
bool EqualNoCase(const char* a, const char* b);

// A whole word as a number; false for trailing characters other than a
// closing parenthesis, for out-of-range integers and for non-finite values.
bool ParseInt(const std::string& word, int* out);
bool ParseDouble(const std::string& word, double* out);

// The text between the first and the last double quote of the line, when
// there are two quotes with at least one character between them.
bool QuotedText(const std::string& line, std::string* out);

// Copies text into a fixed field, cut to fit.
void CopyCut(char* field, size_t size, const std::string& text);
// Copies a name into a fixed field; false (field untouched) when it would not
// fit whole.
bool CopyWhole(char* field, size_t size, const std::string& name);

}  // namespace missiondata
