#pragma once
#include <string>

// The front-end bitmaps of the demo installation, one for each row of the
// menu manifest: backgrounds with their frames, buttons with their captions
// (name_0 normal, name_1 highlighted), boxes with their question, headlines,
// the pointer and the three glyph strips. Deterministic. Folder names are
// written in lower case, so that the game's case-blind paths find one folder
// whatever case they name it in.
bool GenerateDemoMenus(const std::string& dir, std::string& error);

// The file bytes of manifest row i; empty when no font can be rendered.
std::string BuildMenuBitmap(int i);
