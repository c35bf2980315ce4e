#pragma once
#include <string>

// The crew's 157 call-outs for the demo installation, one folder per
// language under "speech\", under the speech table's file names. They are
// spoken by espeak-ng (pilot, flight mechanic and rescue coordination in
// voices of their own) in each language; without espeak-ng a tone per file
// stands in and a note says so. The two file names that differ only in case
// get one file. Returns false with a reason when a file cannot be written.
bool GenerateDemoSpeech(const std::string& dir, std::string& error);

// The words of a call-out in a language (0 English .. 4 Italian), UTF-8;
// null for an id outside 0..156.
const char* DemoSpeechText(int speechId, int language);
