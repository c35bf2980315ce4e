// "lists\ObjectLists.txt" and one list file over arbitrary bytes. Input: the
// index text, a NUL, the list file (written as "lists\l.txt"). Every list's
// count matches its chain and a random pick answers.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "world/scenery/ObjectLists.h"

namespace {

bool gReady = false;

void Setup() {
  fuzz::EnterTempFolder("fuzz_objectlists");
  if (::mkdir("lists", 0700) != 0) std::abort();
  gReady = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!gReady) Setup();
  fuzz::TextAndFile in = fuzz::SplitAtNul(data, size);
  fuzz::WriteInput("lists/ObjectLists.txt", in.text, in.textSize);
  fuzz::WriteFilePart("lists/l.txt", in);
  fuzz::RequireReached(fuzz::Opens("lists\\ObjectLists.txt"), "lists\\ObjectLists.txt");
  ObjectLists lists;
  lists.Load("lists\\ObjectLists.txt");
  int n = 0;
  for (ObjectList* l = lists.head; l; l = l->next) {
    ++n;
    int entries = 0;
    for (ObjectListEntry* e = l->head; e; e = e->next) {
      ++entries;
      fuzz::Check(e->fireSpotCount >= 0 && e->fireSpotCount <= kMaxFireSpots);
    }
    fuzz::Check(entries == l->count);
    ObjectListEntry* e = lists.RandomEntry(l->name);
    fuzz::Check((e != nullptr) == (entries > 0));
  }
  fuzz::Check(n == lists.count);
  return 0;
}
