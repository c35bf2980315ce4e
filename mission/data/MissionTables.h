#pragma once

// The mission tables of the current language, loaded once at start-up: the
// injuries and ranks before the areas, the human models and the mission list
// after them. Each logs its count line, or its failure line and answers 0.
int LoadInjuryAndRankTables(int languageIndex);
int LoadHumanModelsAndMissionList(int languageIndex);
