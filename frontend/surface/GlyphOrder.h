#pragma once

// The glyph order of the front-end font sheets: the n-th character names the
// n-th glyph (137 characters, code page 1252).
constexpr int kGlyphOrderLength = 137;
// One blank, the letters with the Nordic ones, digits 1-9 then 0, the
// punctuation, then the accented letters (é stands twice), code page 1252.
inline constexpr char kGlyphOrder[] =
    " abcdefghijklmnopqrstuvwxyz\xE6\xF8\xE5"
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ\xC6\xD8\xC5"
    "1234567890"
    "!\"#\xA4%&/()=?@+"
    "\xE9\xE4\xC4\xEB\xCB\xF6\xD6\xFC\xDC\xDF"
    "'.,:;-\\_"
    "\xF4\xEA\xE2\xFB\xEE\xD4\xCA\xC2\xDB\xCE"
    "\xE9\xFA\xE1\xED\xF3\xFD\xC9\xDA\xC1\xCD\xD3\xDD"
    "\xE8\xF9\xE0\xEC\xF2\xC8\xD9\xC0\xCC\xD2"
    "\xF1\xD1\x9C\xE7\xC7";
static_assert(sizeof(kGlyphOrder) - 1 == kGlyphOrderLength);
