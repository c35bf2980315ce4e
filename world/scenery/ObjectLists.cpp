/*
 * Reads the named object lists from text files and hands out random entries from them. Load walks
 * the index file, whose lines give a list name and a file, and passes each pair to LoadList, which
 * finds or makes the list and lets LoadFile add the file's entries. An entry is linked in only
 * after its whole block has parsed. Lists own their entries and Clear frees both, so pointers from
 * Find or RandomEntry end there.
 */
#include "world/scenery/ObjectLists.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/LoadSteps.h"
#include "engine/core/Log.h"
#include "engine/files/ResourceLists.h"
#include "engine/files/VFile.h"
#include "engine/math/MathLib.h"
#include "platform/AsciiCase.h"
#include "platform/Random.h"

ObjectLists gObjectLists;

namespace {

constexpr int kLineBytes = 257;

// One line of a block: 1 parsed or ignored, 0 in error, 2 the block's end.
int ParseEntryLine(const char* line, ObjectListEntry* e) {
  // A blank line gives no word and is ignored. So is a word that matches none of the cases below,
  // which is how an opening "{" gets through.
  char word[64] = {};
  if (std::sscanf(line, "%63s", word) != 1) return 1;
  if (!std::strcmp(word, "}")) return 2;
  double v[9];
  // The mesh and its collision model are looked up here, while the line is parsed, so the meshes
  // have to be available before the lists are read.
  if (EqualNoCase(word, "mesh")) {
    char name[64] = {};
    if (std::sscanf(line, "%*s %63s", name) != 1) return 0;
    if (std::strlen(name) >= size_t(kObjectEntryNameBytes)) {
      LogWith("mesh name too long: %s", name);
      return 0;
    }
    std::snprintf(e->meshName, sizeof e->meshName, "%s", name);
    e->mesh = FindMesh(name);
    e->model = FindCollisionMesh(name);
  } else if (EqualNoCase(word, "weight")) {
    // The scan accepts words such as "nan" and "inf" as numbers, so each value also goes through
    // AllFinite before it is stored.
    if (std::sscanf(line, "%*s %lf", &v[0]) != 1 || !AllFinite(v, 1)) return 0;
    e->weight = v[0];
  } else if (EqualNoCase(word, "maxspeed")) {
    if (std::sscanf(line, "%*s %lf", &v[0]) != 1 || !AllFinite(v, 1)) return 0;
    e->maxspeed = v[0];
  } else if (EqualNoCase(word, "firespot")) {
    if (std::sscanf(line, "%*s (%lf,%lf,%lf) %lf", &v[0], &v[1], &v[2], &v[3]) != 4 ||
        !AllFinite(v, 4))
      return 0;
    // Spots beyond kMaxFireSpots must still parse, but are then dropped: a fifth valid one changes
    // nothing and is no error.
    if (e->fireSpotCount < kMaxFireSpots)
      e->fireSpots[e->fireSpotCount++] = {{v[0], v[1], v[2]}, v[3]};
  } else if (EqualNoCase(word, "hookpos")) {
    if (std::sscanf(line, "%*s (%lf,%lf,%lf)", &v[0], &v[1], &v[2]) != 3 || !AllFinite(v, 3))
      return 0;
    e->hookpos = {v[0], v[1], v[2]};
  } else if (EqualNoCase(word, "cargopos")) {
    if (std::sscanf(line, "%*s (%lf,%lf,%lf)", &v[0], &v[1], &v[2]) != 3 || !AllFinite(v, 3))
      return 0;
    e->cargopos = {v[0], v[1], v[2]};
    e->hasCargopos = 1;
  } else if (EqualNoCase(word, "PersonArea")) {
    if (std::sscanf(line, "%*s (%lf,%lf,%lf) (%lf,%lf,%lf) (%lf,%lf,%lf)", &v[0], &v[1], &v[2],
                    &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]) != 9 ||
        !AllFinite(v, 9))
      return 0;
    Vec3 a = {v[0], v[1], v[2]}, b = {v[3], v[4], v[5]}, c = {v[6], v[7], v[8]};
    RectFromCorners(&a, &b, &c, &e->personArea);
    e->hasPersonArea = 1;
  }
  return 1;
}

// The block after an "OBJECT" line, up to "}".
int ParseEntry(VFILE* f, ObjectListEntry* e) {
  char line[kLineBytes];
  while (vgets(line, sizeof line, f)) {
    int r = ParseEntryLine(line, e);
    if (r == 2) return 1;
    if (r == 0) {
      Log("failed parsing object in objectlist");
      return 0;
    }
  }
  // Running out of lines before "}" is an error, so a cut-off file cannot yield a half-filled
  // entry.
  Log("failed parsing object!.. No proper ending of file");
  return 0;
}

// Adds the file's entries to the list. On an error it stops and returns 0, but the entries read
// before it stay linked.
int LoadFile(ObjectList* list, const char* file) {
  VFILE* f = vopen(file, "r");
  if (!f) return 0;
  int ok = 1;
  char line[kLineBytes];
  while (ok && vgets(line, sizeof line, f)) {
    char word[64] = {}, name[64] = {};
    if (std::sscanf(line, "%63s", word) != 1 || !EqualNoCase(word, "OBJECT")) continue;
    ++gLoadStepCount;
    if (std::sscanf(line, "%*s %63s", name) != 1 ||
        std::strlen(name) >= size_t(kObjectEntryNameBytes)) {
      LogWith("bad object name in %s", file);
      ok = 0;
      break;
    }
    ObjectListEntry* e = new ObjectListEntry();
    std::snprintf(e->name, sizeof e->name, "%s", name);
    if (!ParseEntry(f, e)) {
      // The entry is in no list yet, so it has to be freed here.
      delete e;
      ok = 0;
      break;
    }
    // Entries go in at the front, so the list runs from the last one read to the first.
    e->next = list->head;
    list->head = e;
    ++list->count;
  }
  vclose(f);
  return ok;
}

}  // namespace

void ObjectLists::Clear() {
  while (head) {
    ObjectList* next = head->next;
    // ObjectList has no destructor that frees its entries, so they go before the list itself.
    for (ObjectListEntry* e = head->head; e;) {
      ObjectListEntry* n = e->next;
      delete e;
      e = n;
    }
    delete head;
    head = next;
  }
  count = 0;
}

ObjectList* ObjectLists::Find(const char* name) const {
  for (ObjectList* l = head; l; l = l->next)
    if (EqualNoCase(l->name, name)) return l;
  return nullptr;
}

int ObjectLists::LoadList(const char* file, const char* listName) {
  if (std::strlen(listName) >= size_t(kObjectListNameBytes)) {
    LogWith("list name too long: %s", listName);
    return 0;
  }
  // A name that already has a list keeps it, so two index lines with the same name merge their
  // files into one list.
  ObjectList* list = Find(listName);
  if (!list) {
    list = new ObjectList();
    std::snprintf(list->name, sizeof list->name, "%s", listName);
    list->next = head;
    head = list;
    ++count;
  }
  return LoadFile(list, file);
}

int ObjectLists::Load(const char* path) {
  VFILE* f = vopen(path, "r");
  if (!f) return 0;
  int ok = 1;
  char line[kLineBytes];
  while (ok && vgets(line, sizeof line, f)) {
    char name[kLineBytes] = {}, file[kLineBytes] = {};
    int n = std::sscanf(line, "%256s %256s", name, file);
    // Blank lines and lines starting with ';' or '/' are skipped before the word count is checked,
    // so a one-word comment is not a parsing error.
    if (n < 1 || name[0] == ';' || name[0] == '/') continue;
    if (n != 2) {
      Log("parsing error");
      ok = 0;
      break;
    }
    if (!LoadList(file, name)) {
      LogWith("error parsing %s", file);
      ok = 0;
    }
  }
  vclose(f);
  if (!ok) Log("failed parsing objectlists");
  return ok;
}

ObjectListEntry* ObjectLists::RandomEntry(const char* name) const {
  ObjectList* list = name ? Find(name) : nullptr;
  if (!list || list->count < 1 || !list->head) return nullptr;
  // With three entries k is 0, 1 or 2, and k = 2 takes two steps to the entry read first. Each
  // entry is equally likely to the extent that Rand is even; its weight plays no part here.
  int k = Rand() % list->count;
  ObjectListEntry* e = list->head;
  for (int i = 0; i < k && e->next; ++i) e = e->next;
  return e;
}
