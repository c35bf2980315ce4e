#pragma once
#include <string>
#include <string_view>

// The game's strings are code page 1252 bytes, as in its data files and log.
// Conversion happens only where text leaves the game (stdout, window title,
// message boxes) or where generated data is encoded.
std::string Cp1252ToUtf8(std::string_view cp1252);
// Returns false when the text holds a character code page 1252 lacks or is
// not valid UTF-8; out then holds '?' in those places.
bool Utf8ToCp1252(std::string_view utf8, std::string& out);
