#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/RenderDevice.h"

// Textures: images in system memory, loaded once by name from PCX files (or
// created blank) and shared by pointer for the whole run; a pointer is the
// texture handle of the program and null means untextured. Drawing copies a
// texture into a device slot of its size class, reusing the least recently
// used one, and queues its triangle fans in the texture's own batch until
// the next full flush.

struct TextureRecord;

struct TextureSlot {
  uint32_t handle = 0;       // device texture
  bool hasPalette = false;   // 8-bit format
  TextureRecord* owner = nullptr;
  int32_t stamp = 0;         // gFlushStamp of the last use
  uint16_t reload = 0;
  uint16_t paletteChanged = 0;
  TextureSlot* next = nullptr;
};

struct TextureClass {
  uint32_t width = 0, height = 0, bitsPerPixel = 0;
  uint32_t colourKey = 0;  // slots treat pixel value 0 as transparent
  int32_t required = 0, wanted = 0, slotsMade = 0;
  TextureSlot* slots = nullptr;
  bool hasFormat = false;
  TextureFormatDesc format = {};
};

constexpr int kMaxTextureClasses = 16;
constexpr int kPredefinedTextureClasses = 9;

// The triangle fans queued for one texture.
struct TextureBatch {
  int vertexCount = 0;
  int capacity = 0;
  int fanCount = 0;
  int fanVertices = 0;  // of the fan being built
  int fanCapacity = 0;
  std::unique_ptr<int[]> fanSizes;
  std::unique_ptr<RenderVertex[]> vertices;
};

constexpr int kTextureNameBytes = 28;  // 27 characters and a terminator
constexpr int kBatchInitialVertices = 96;

struct TextureRecord {
  TextureSlot* slot = nullptr;  // null: not resident
  std::vector<uint8_t> pixels;  // the system-memory image
  int pitch = 0;
  bool hasPalette = false;
  uint32_t palette[256] = {};   // 0x00RRGGBB, 8-bit formats only
  TextureClass* cls = nullptr;
  TextureRecord* next = nullptr;
  char name[kTextureNameBytes] = {};
  TextureBatch batch;
};

// A view of a texture's system-memory image for code that writes into it
// (landscape tiles, text pages); mark it dirty afterwards.
struct TextureSurface {
  uint8_t* pixels = nullptr;
  int pitch = 0;
  int width = 0, height = 0;
  TextureFormatDesc format = {};
};

enum TextureSearchMode : int {
  kSearchNameOnly = -1,
  kSearchDirThenName = 0,
  kSearchNameThenDir = 1,
  kSearchDirOnly = 2,
};

constexpr size_t kRenderErrorTextCapacity = 16 * 1024;

// The texture manager's lists and settings in one record: a new record is
// the start-up state (the nine predefined classes, no formats yet).
struct TextureState {
  TextureState();

  TextureClass classes[kMaxTextureClasses];
  int classCount = 0;
  TextureRecord* list = nullptr;  // newest first
  TextureBatch untexturedBatch;   // drawn with handle 0
  std::string searchDir;
  int searchMode = kSearchNameOnly;
  int keyMode = 1;
  uint32_t keyColour = 0xFF00FF;
  int32_t flushStamp = 0;  // full flushes so far
  // Failures of loading and slot allocation, for start-up to log.
  std::string errorText;
};

extern TextureState gTextureState;

inline constexpr TextureClass (&gTextureClasses)[kMaxTextureClasses] = gTextureState.classes;
inline constexpr int& gTextureClassCount = gTextureState.classCount;
inline constexpr TextureRecord*& gTextureList = gTextureState.list;
inline constexpr std::string& gTextureSearchDir = gTextureState.searchDir;
inline constexpr int& gTextureSearchMode = gTextureState.searchMode;
inline constexpr int& gTextureKeyMode = gTextureState.keyMode;
inline constexpr uint32_t& gTextureKeyColour = gTextureState.keyColour;
inline constexpr int32_t& gFlushStamp = gTextureState.flushStamp;
inline constexpr std::string& gRenderErrorText = gTextureState.errorText;

// Appends unless the text would no longer fit. 1/0.
int AppendRenderErrorText(const std::string& text);

void SetTexturePath(const char* directory, int mode);
// The rule of SetTexturePath and SetMeshPath: the directory cut to 254
// characters and ending in "\", the mode -1 for an empty directory or one
// outside 0..2.
void StoreSearchPath(const char* directory, int mode, std::string* dirOut, int* modeOut);
// The names to try, in order, for a search directory and mode; 0 to 2.
int SearchCandidates(const std::string& directory, int mode, const std::string& name,
                     std::string out[2]);
void SetTextureKeyMode(int mode, uint32_t keyColour);

// The stored form of a texture name: upper case, image endings made ".PCX".
// 0 for a name longer than 27 characters.
int TextureName(const char* name, char out[kTextureNameBytes]);
TextureRecord* FindLoadedTexture(const char* name);

// Counts a loading step, then LoadTexturePcx.
TextureRecord* LoadTexture(const char* name);
// The record of that name, loaded when new; null on failure.
TextureRecord* LoadTexturePcx(const char* name);
// A blank texture of that class (pixels not initialised), or the existing
// record of that name.
TextureRecord* CreateTexture(const char* name, int width, int height, int bitsPerPixel,
                             int colourKey);

// A new blank record of that class under that name, even when a record of
// that name exists (text pages: one record each under one name). Null when
// the class has no format or memory is short.
TextureRecord* CreateUnsharedTexture(const char* name, TextureClass* cls);

// Pixel work for code that fills texture images in a class's format.
int TextureBytesPerPixel(const TextureFormatDesc& format);
// 8-bit channels placed so that each top bit meets its mask's top bit.
uint32_t PackTextureColour(const TextureFormatDesc& format, uint32_t r, uint32_t g, uint32_t b);
// The low bytes of v, lowest first.
void StoreTexturePixel(uint8_t* p, uint32_t v, int bytes);
// A 768-byte RGB palette as 0x00RRGGBB entries.
void TexturePaletteFromRgb(const uint8_t rgb[768], uint32_t out[256]);

// Appends a class (ignored beyond the 16th) and enumerates its formats. 1/0.
int RequestTextureClass(int width, int height, int bitsPerPixel, int colourKey, int slots);
// The first class with all four equal, counting one more wanted slot.
TextureClass* FindTextureClass(int width, int height, int bitsPerPixel, int colourKey);
// Format selection for a class; always continues the enumeration (1).
int TextureFormatCallback(const TextureFormatDesc* format, TextureClass* cls);
// Runs the selection over the device's formats for one class / every class.
void EnumerateTextureFormats(TextureClass* cls);
void EnumerateAllTextureFormats();

void CreateTextureSlot(TextureClass* cls);
// 1, or 0 when a class that needs slots gets none.
int AllocTextureSlots();

// Makes the texture resident; its device handle, 0 when its class has no
// slot (drawn untextured).
uint32_t BindTexture(TextureRecord* texture);

// Batches. A null texture names the one untextured batch, drawn with
// handle 0. AllocBatchVertex returns null when the batch cannot grow.
RenderVertex* AllocBatchVertex(TextureRecord* texture);
void CloseBatchFan(TextureRecord* texture);   // the fan being built is done
void DropBatchFan(TextureRecord* texture);    // forgets the fan being built
void FlushTexture(TextureRecord* texture);
// Forgets what the batch holds without drawing it.
void EmptyBatch(TextureRecord* texture);
// A full flush: counts the stamp, draws every batch, ends and begins the
// scene. Returns the polygon count of the frame.
uint32_t FlushAllTextures();

TextureSurface GetTextureSurface(TextureRecord* texture);
uint32_t* GetTexturePalette(TextureRecord* texture);  // null without one
void MarkTextureDirty(TextureRecord* texture);
void MarkTexturePaletteDirty(TextureRecord* texture);

// Restores slots whose device memory was lost and frees them from their
// owners, who upload again at their next bind.
void RestoreLostTextureSlots();
// Frees every slot (the device is going away).
void ReleaseTextureSlots();
// Frees every record and slot and puts the texture state back to its
// start-up values (tests, or a new run). The mesh search path belongs to the
// mesh reader and stays.
void ResetTextures();
