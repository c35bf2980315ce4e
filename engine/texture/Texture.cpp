/*
 * Keeps a process-wide list of named images in system memory, filled from PCX files or made blank,
 * and sorts them into size classes that each hold the pixel format chosen from the render device.
 * A name is normalised, looked up in the list, and on a miss matched to a class whose format
 * decides how the pixels are stored. New records join the list as the last step, so a failed load
 * or creation leaves nothing behind in it. Classes must exist and have a format before a record
 * can be made, and formats are chosen as long as a render device is present. Lists and settings
 * live in one global state record that a reset replaces as a whole.
 */
#include "engine/texture/Texture.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/core/LoadSteps.h"
#include "engine/core/Log.h"
#include "engine/files/VFile.h"
#include "engine/render/Renderer.h"
#include "engine/texture/TexturePcx.h"
#include "platform/AsciiCase.h"

namespace {

struct ClassRow {
  uint32_t size, bits;
  int32_t required, wanted;
};
constexpr ClassRow kPredefined[kPredefinedTextureClasses] = {
    {32, 8, 16, 16},  {32, 16, 8, 8},  {32, 24, 1, 4},   //
    {64, 8, 8, 16},   {64, 16, 4, 8},  {64, 24, 1, 4},   //
    {128, 8, 4, 16},  {128, 16, 2, 8}, {128, 24, 1, 4},  //
};

// With once set, a text the log already contains is not added again, so repeated attempts at the
// same absent texture don't fill the limited buffer.
void AppendNamedError(const char* tag, const char* name, bool once) {
  std::string text = std::string(tag) + name;
  if (once && gRenderErrorText.find(text) != std::string::npos) return;
  AppendRenderErrorText(text);
}

// Gives the record its system-memory image (zeroed) and palette in the
// class's format. 0 when the class has no format or memory is short.
bool AllocSurface(TextureRecord* t, TextureClass* cls) {
  if (!cls->hasFormat) return false;
  int bytes = TextureBytesPerPixel(cls->format);
  size_t size = size_t(cls->width) * cls->height * bytes;
  try {
    t->pixels.assign(size, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  t->pitch = int(cls->width) * bytes;
  t->cls = cls;
  t->hasPalette = cls->format.bitsPerPixel <= 8;
  std::memset(t->palette, 0, sizeof t->palette);
  return true;
}

// A failed allocation leaves the capacity at 0 instead of reporting an error; the batch then grows
// when the first vertex is asked for. Fan room is a third of the vertex room (96 gives 32), as a
// drawable fan has at least three vertices.
void InitBatch(TextureBatch& b) {
  b.vertexCount = b.fanCount = b.fanVertices = 0;
  b.vertices.reset(new (std::nothrow) RenderVertex[kBatchInitialVertices]);
  b.fanSizes.reset(new (std::nothrow) int[kBatchInitialVertices / 3]);
  b.capacity = b.vertices ? kBatchInitialVertices : 0;
  b.fanCapacity = b.fanSizes ? kBatchInitialVertices / 3 : 0;
}

void LinkRecord(TextureRecord* t) {
  InitBatch(t->batch);
  t->next = gTextureList;
  gTextureList = t;
}

// Moves bit 7 of the channel onto the mask's top bit and cuts off what falls outside. Mask 0xF800
// has top bit 15, so 0xFF shifts left by 8 and becomes 0xF800; mask 0x1F has top bit 4, so 0xFF
// shifts right by 3 and becomes 0x1F. The zero test must come first because __builtin_clz is
// undefined for 0.
uint32_t ToMask(uint32_t c, uint32_t mask) {
  if (!mask) return 0;
  int shift = 31 - __builtin_clz(mask) - 7;
  uint32_t v = shift >= 0 ? c << shift : c >> -shift;
  return v & mask;
}

}  // namespace

// Rounds up, so a 15-bit format takes 2 bytes.
int TextureBytesPerPixel(const TextureFormatDesc& f) { return int((f.bitsPerPixel + 7) / 8); }

uint32_t PackTextureColour(const TextureFormatDesc& f, uint32_t r, uint32_t g, uint32_t b) {
  return ToMask(r, f.rMask) | ToMask(g, f.gMask) | ToMask(b, f.bMask);
}

// Going byte by byte allows 3-byte pixels and addresses that are not aligned.
void StoreTexturePixel(uint8_t* p, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = uint8_t(v >> (8 * i));
}

void TexturePaletteFromRgb(const uint8_t rgb[768], uint32_t out[256]) {
  for (int i = 0; i < 256; ++i)
    out[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
}

TextureState::TextureState() {
  for (int i = 0; i < kPredefinedTextureClasses; ++i) {
    TextureClass& c = classes[i];
    c.width = c.height = kPredefined[i].size;
    c.bitsPerPixel = kPredefined[i].bits;
    c.colourKey = 1;
    c.required = kPredefined[i].required;
    c.wanted = kPredefined[i].wanted;
  }
  classCount = kPredefinedTextureClasses;
}

// The reference names in the header, such as gTextureList, are bound to the members of this
// object, so the state has to be reset by assigning to it in place.
TextureState gTextureState;

// All or nothing: a text that doesn't fit is left out whole, and the stored length stays below the
// capacity.
int AppendRenderErrorText(const std::string& text) {
  if (gRenderErrorText.size() + text.size() >= kRenderErrorTextCapacity) return 0;
  gRenderErrorText += text;
  return 1;
}

void StoreSearchPath(const char* directory, int mode, std::string* dir, int* modeOut) {
  *dir = directory ? directory : "";
  // Cutting before the separator is added bounds the result at 255 characters. An empty directory
  // gets no separator, since a lone "\" would name the root of the drive.
  if (dir->size() > 254) dir->resize(254);
  if (!dir->empty() && dir->back() != '\\') *dir += '\\';
  if (dir->empty()) *modeOut = kSearchNameOnly;
  else *modeOut = (mode >= 0 && mode <= 2) ? mode : kSearchNameOnly;
}

void SetTexturePath(const char* directory, int mode) {
  StoreSearchPath(directory, mode, &gTextureSearchDir, &gTextureSearchMode);
}

int SearchCandidates(const std::string& directory, int mode, const std::string& name,
                     std::string out[2]) {
  // Without a directory the combined modes would try the same plain name twice.
  if (directory.empty()) mode = kSearchNameOnly;
  switch (mode) {
    case kSearchNameOnly: out[0] = name; return 1;
    case kSearchDirThenName: out[0] = directory + name; out[1] = name; return 2;
    case kSearchNameThenDir: out[0] = name; out[1] = directory + name; return 2;
    case kSearchDirOnly: out[0] = directory + name; return 1;
    default: return 0;
  }
}

void SetTextureKeyMode(int mode, uint32_t keyColour) {
  gTextureKeyMode = mode;
  gTextureKeyColour = keyColour;
}

// Only ASCII letters are raised, and the ending is compared after that, so "wall.tga" becomes
// "WALL.PCX". A null name gives an empty one; on failure the output is not written.
int TextureName(const char* name, char out[kTextureNameBytes]) {
  size_t n = name ? std::strlen(name) : 0;
  // Cutting a long name could merge two textures into one record.
  if (n >= size_t(kTextureNameBytes)) return 0;
  for (size_t i = 0; i < n; ++i) {
    char c = name[i];
    out[i] = (c >= 'a' && c <= 'z') ? char(c - 32) : c;
  }
  out[n] = 0;
  if (n >= 4) {
    char* end = out + n - 4;
    if (!std::strcmp(end, ".BMP") || !std::strcmp(end, ".GIF") || !std::strcmp(end, ".TGA") ||
        !std::strcmp(end, ".JPG"))
      std::memcpy(end, ".PCX", 4);
  }
  return 1;
}

// Several records may share a name through CreateUnsharedTexture; the newest is found, as the list
// starts with it.
TextureRecord* FindLoadedTexture(const char* name) {
  for (TextureRecord* t = gTextureList; t; t = t->next)
    if (EqualNoCase(t->name, name)) return t;
  return nullptr;
}

TextureRecord* LoadTexture(const char* name) {
  gLoadStepCount.fetch_add(1);
  return LoadTexturePcx(name);
}

TextureRecord* LoadTexturePcx(const char* name) {
  char key[kTextureNameBytes];
  if (!TextureName(name, key)) {
    char line[160];
    std::snprintf(line, sizeof line, "Texture name too long: %.100s", name ? name : "");
    Log(line);
    AppendNamedError("\nLOADERR:", name ? name : "", true);
    return nullptr;
  }
  if (TextureRecord* found = FindLoadedTexture(key)) return found;

  TextureRecord* t = new (std::nothrow) TextureRecord();
  if (!t) return nullptr;
  std::memcpy(t->name, key, sizeof key);

  std::string candidates[2];
  int count = SearchCandidates(gTextureSearchDir, gTextureSearchMode, key, candidates);
  VFILE* f = nullptr;
  int width = 0, height = 0;
  long long dataEnd = 0;
  uint8_t palette[kPcxPaletteBytes];
  // A file that opens but whose header or palette can't be read is closed and the next candidate
  // is tried, so the loop ends with an open, readable file or with null.
  for (int i = 0; i < count && !f; ++i) {
    f = vopen(candidates[i].c_str(), "rb");
    if (!f) continue;
    if (!ReadPcxHeader(f, &width, &height) || !ReadPcxPalette(f, palette, &dataEnd)) {
      vclose(f);
      f = nullptr;
    }
  }
  if (!f) {
    delete t;
    AppendNamedError("\nLOADERR:", key, true);
    return nullptr;
  }
  uint8_t remap[256];
  // Has to run before decoding, which applies the remap table to the pixels, and before the
  // palette is copied or packed below.
  PrepareTexturePalette(gTextureKeyMode, gTextureKeyColour, palette, remap);

  // PCX pixels are 8-bit, so an 8-bit class is asked for, yet the device may have given that class
  // a deeper format; the two branches at the end handle both cases.
  TextureClass* cls = FindTextureClass(width, height, 8, 1);
  if (!cls) {
    vclose(f);
    delete t;
    AppendNamedError("\nFORMATERR:", key, false);
    return nullptr;
  }
  if (!AllocSurface(t, cls)) {
    vclose(f);
    delete t;
    AppendNamedError("\nALLOCERR:", key, false);
    return nullptr;
  }

  // Decoded into a separate index buffer because the surface may use more than one byte a pixel.
  std::vector<uint8_t> indices(size_t(width) * height);
  if (!DecodePcxPixels(f, dataEnd, width, height, remap, indices.data())) {
    vclose(f);
    delete t;
    char line[160];
    std::snprintf(line, sizeof line, "Texture %s: pixel data ends early", key);
    Log(line);
    AppendNamedError("\nLOADERR:", key, true);
    return nullptr;
  }
  vclose(f);

  const TextureFormatDesc& fmt = cls->format;
  if (t->hasPalette) {
    TexturePaletteFromRgb(palette, t->palette);
    for (int y = 0; y < height; ++y)
      std::memcpy(&t->pixels[size_t(y) * t->pitch], &indices[size_t(y) * width], size_t(width));
  } else {
    // Each palette entry is packed once, leaving a table lookup for each pixel.
    uint32_t table[256];
    for (int i = 0; i < 256; ++i)
      table[i] = PackTextureColour(fmt, palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]);
    int bytes = TextureBytesPerPixel(fmt);
    for (int y = 0; y < height; ++y) {
      uint8_t* row = &t->pixels[size_t(y) * t->pitch];
      const uint8_t* src = &indices[size_t(y) * width];
      for (int x = 0; x < width; ++x) StoreTexturePixel(row + x * bytes, table[src[x]], bytes);
    }
  }
  LinkRecord(t);
  return t;
}

// An existing record is returned as it is, whatever its size or depth. The lookup comes before the
// class search so that a shared record doesn't raise the wanted count again. New pixels are zero.
TextureRecord* CreateTexture(const char* name, int width, int height, int bitsPerPixel,
                             int colourKey) {
  char key[kTextureNameBytes];
  if (!TextureName(name, key)) {
    char line[160];
    std::snprintf(line, sizeof line, "Texture name too long: %.100s", name ? name : "");
    Log(line);
    return nullptr;
  }
  if (TextureRecord* found = FindLoadedTexture(key)) return found;
  TextureClass* cls = FindTextureClass(width, height, bitsPerPixel, colourKey);
  if (!cls) {
    AppendNamedError("\nFORMATERR:", key, false);
    return nullptr;
  }
  TextureRecord* t = new (std::nothrow) TextureRecord();
  if (!t) return nullptr;
  std::memcpy(t->name, key, sizeof key);
  if (!AllocSurface(t, cls)) {
    delete t;
    AppendNamedError("\nALLOCERR:", key, false);
    return nullptr;
  }
  LinkRecord(t);
  return t;
}

// The caller supplies the class, so the wanted count is not touched here, and failures add nothing
// to the error text.
TextureRecord* CreateUnsharedTexture(const char* name, TextureClass* cls) {
  char key[kTextureNameBytes];
  if (!cls || !TextureName(name, key)) return nullptr;
  TextureRecord* t = new (std::nothrow) TextureRecord();
  if (!t) return nullptr;
  std::memcpy(t->name, key, sizeof key);
  if (!AllocSurface(t, cls)) {
    delete t;
    return nullptr;
  }
  LinkRecord(t);
  return t;
}

// Without a render device the class is still added but has no format, and textures can't be made
// in it until EnumerateAllTextureFormats has run with a device.
int RequestTextureClass(int width, int height, int bitsPerPixel, int colourKey, int slots) {
  if (gTextureClassCount >= kMaxTextureClasses) return 0;
  TextureClass& c = gTextureClasses[gTextureClassCount++];
  c = TextureClass();
  c.width = uint32_t(width);
  c.height = uint32_t(height);
  c.bitsPerPixel = uint32_t(bitsPerPixel);
  c.colourKey = colourKey ? 1 : 0;
  c.required = c.wanted = slots;
  EnumerateTextureFormats(&c);
  return 1;
}

TextureClass* FindTextureClass(int width, int height, int bitsPerPixel, int colourKey) {
  for (int i = 0; i < gTextureClassCount; ++i) {
    TextureClass& c = gTextureClasses[i];
    if (int(c.width) == width && int(c.height) == height && int(c.bitsPerPixel) == bitsPerPixel &&
        int(c.colourKey) == (colourKey ? 1 : 0)) {
      ++c.wanted;
      return &c;
    }
  }
  return nullptr;
}

// Accepts only formats without alpha that are 8-bit palettised or deeper RGB. The first acceptable
// one is taken at any depth; later ones replace it only if they are at least as deep as the class
// and closer to it. For a 16-bit class offered 24, 8 and 16 bits, 24 is taken, 8 is passed over
// and 16 wins with distance 0.
int TextureFormatCallback(const TextureFormatDesc* f, TextureClass* cls) {
  if ((f->flags & kTexFmtAlphaPixels) || f->aMask) return 1;
  if (f->bitsPerPixel > 8 && !(f->flags & kTexFmtRgb)) return 1;
  if (f->bitsPerPixel <= 8 && !(f->flags & kTexFmtPalette8)) return 1;
  if (f->bitsPerPixel < 8) return 1;
  auto distance = [cls](uint32_t bits) -> long {
    // A format shallower than the class counts as very far away, so one taken first gives way to
    // any acceptable format that is deep enough.
    return bits < cls->bitsPerPixel ? 1L << 30 : long(bits - cls->bitsPerPixel);
  };
  if (!cls->hasFormat || (f->bitsPerPixel >= cls->bitsPerPixel &&
                          distance(f->bitsPerPixel) < distance(cls->format.bitsPerPixel))) {
    cls->format = *f;
    cls->hasFormat = true;
  }
  return 1;
}

void EnumerateTextureFormats(TextureClass* cls) {
  if (!gRenderDevice) return;
  for (int i = 0; i < gRenderDevice->TextureFormatCount(); ++i)
    if (!TextureFormatCallback(&gRenderDevice->TextureFormatAt(i), cls)) break;
}

void EnumerateAllTextureFormats() {
  for (int i = 0; i < gTextureClassCount; ++i) {
    // Clearing the flag restarts the selection, so a format chosen earlier doesn't compete with
    // those of the current device.
    gTextureClasses[i].hasFormat = false;
    EnumerateTextureFormats(&gTextureClasses[i]);
  }
}

// A null record gives an empty view with null pixels. The view points into the record's own
// storage and must not outlive it.
TextureSurface GetTextureSurface(TextureRecord* t) {
  TextureSurface s;
  if (!t || !t->cls) return s;
  s.pixels = t->pixels.data();
  s.pitch = t->pitch;
  s.width = int(t->cls->width);
  s.height = int(t->cls->height);
  s.format = t->cls->format;
  return s;
}

uint32_t* GetTexturePalette(TextureRecord* t) { return t && t->hasPalette ? t->palette : nullptr; }

// A texture without a slot has no device copy to refresh, so there is nothing to mark.
void MarkTextureDirty(TextureRecord* t) {
  if (t && t->slot) t->slot->reload = 1;
}

void MarkTexturePaletteDirty(TextureRecord* t) {
  if (t && t->slot) t->slot->paletteChanged = 1;
}

void ResetTextures() {
  // Slots go first: they point back at their owners, and the classes that lead to them are
  // overwritten below.
  ReleaseTextureSlots();
  while (gTextureList) {
    TextureRecord* t = gTextureList;
    gTextureList = t->next;
    delete t;
  }
  gTextureState = TextureState();
  // The fresh state has classes without formats, so they are chosen again here.
  EnumerateAllTextureFormats();
}
