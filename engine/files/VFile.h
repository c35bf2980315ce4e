#pragma once
#include <cstddef>

// The file layer every data reader goes through. A name that exists on disk
// (relative to the installation folder) is served from disk; otherwise a read
// request is served from the entry of the same name in the pack file, so a
// packed data tree can still be overridden by loose copies.
//
// Both sources are read the same way: a file is a byte window over a binary
// stream, and one line reader folds CR LF for both, so a reader never knows
// which source serves it. Main thread only.

// The pack file the game assigns at start-up.
inline constexpr const char kDataFileName[] = "dat\\kvl2.dat";

struct VFILE;

// Releases any previous pack, then opens the pack file and reads its
// directory. Returns 1, or 0 when the file cannot be opened or its directory
// does not fit the file (the layer then serves disk files only). Entries whose
// window lies outside the file are skipped with a log line.
int vassign(const char* path);

// Closes the pack and frees its directory. Entries still open read as empty.
void vrelease();

// Opens a name from a data file (Windows-style relative path). Modes not
// beginning with 'r' open the disk file only. Null when neither source has it.
VFILE* vopen(const char* name, const char* mode);

// Releases the file; its record is kept for the next vopen. Returns the disk
// stream's close result, 0 for a pack entry, EOF for a null or closed file.
int vclose(VFILE* file);

// Nonzero once a read has run into the end of the file.
int veof(VFILE* file);

// origin 0 from the start, 1 from the current position, 2 from the end; the
// position is clamped into the file. Clears the end-of-file flag. 0 on
// success, nonzero on failure.
int vseek(VFILE* file, long long offset, int origin);

// Reads up to size x count bytes (cut at the end of the file, which then sets
// the end-of-file flag) and returns the number of whole items read.
size_t vread(void* buf, size_t size, size_t count, VFILE* file);

// Reads one line of at most n - 1 bytes. A CR LF, LF CR, CR or LF line end is
// stored as a single "\n". Returns buf, or null at the end of the file.
char* vgets(char* buf, int n, VFILE* file);

// The offset of the next byte within the file; -1 for a null file.
long long vtell(VFILE* file);

// The next byte (0..255); 0 at the end of the file, where veof turns nonzero.
int vgetc(VFILE* file);

// Reads the next word delimited by blank, tab, CR, LF or NUL. At most
// capacity - 1 bytes are kept and the rest of an over-long word is skipped.
// Always returns 1; an empty word with veof nonzero marks the end.
int vgetword(char* buf, int capacity, VFILE* file);
