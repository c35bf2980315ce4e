// Device slots of the texture classes and binding textures into them.
#include <algorithm>
#include <new>

#include "engine/render/Renderer.h"
#include "engine/texture/Texture.h"

namespace {

void CopyPalette(TextureSlot* s, TextureRecord* t) {
  if (s->hasPalette && t->hasPalette) gRenderDevice->SetTexturePalette(s->handle, t->palette);
}

void Upload(TextureSlot* s, TextureRecord* t) {
  if (!t->pixels.empty()) gRenderDevice->UploadTexture(s->handle, t->pixels.data(), t->pitch);
}

}  // namespace

// Reports failure only by leaving cls->slots as it was. The new slot goes to the front of the
// list, and the device texture is released again if its slot cannot be allocated.
void CreateTextureSlot(TextureClass* cls) {
  if (!gRenderDevice || !cls->hasFormat) return;
  uint32_t handle = gRenderDevice->CreateTexture(int(cls->width), int(cls->height),
                                                 cls->format.format, cls->colourKey != 0, 0);
  if (!handle) return;
  TextureSlot* s = new (std::nothrow) TextureSlot();
  if (!s) {
    gRenderDevice->ReleaseTexture(handle);
    return;
  }
  s->handle = handle;
  s->hasPalette = cls->format.format == TextureFormat::Palette8;
  s->next = cls->slots;
  cls->slots = s;
  ++cls->slotsMade;
}

int AllocTextureSlots() {
  for (int i = 0; i < gTextureClassCount; ++i) {
    TextureClass& c = gTextureClasses[i];
    // Both passes count down the same wanted, so required must not exceed it. With required 2 and
    // wanted 5, the first pass makes two slots and the second three.
    c.required = std::min(c.required, c.wanted);
  }
  // Each round makes one slot per class, so a shortage of texture memory is spread over the
  // classes instead of starving the last ones.
  for (bool more = true; more;) {
    more = false;
    for (int i = 0; i < gTextureClassCount; ++i) {
      TextureClass& c = gTextureClasses[i];
      if (c.required <= 0) continue;
      CreateTextureSlot(&c);
      // A failed creation still counts as done; only a class left with no slot at all ends the
      // allocation.
      if (!c.slots) return 0;
      --c.required;
      --c.wanted;
      more = more || c.required > 0;
    }
  }
  for (bool more = true; more;) {
    more = false;
    for (int i = 0; i < gTextureClassCount; ++i) {
      TextureClass& c = gTextureClasses[i];
      if (c.wanted <= 0) continue;
      CreateTextureSlot(&c);
      --c.wanted;
      more = more || c.wanted > 0;
    }
  }
  return 1;
}

uint32_t BindTexture(TextureRecord* t) {
  if (!t || !gRenderDevice) return 0;
  if (TextureSlot* s = t->slot) {
    // Changes to a bound texture wait in these flags until its next bind, so several changes cost
    // one transfer.
    if (s->paletteChanged && s->hasPalette && t->hasPalette) {
      CopyPalette(s, t);
      s->paletteChanged = 0;
    }
    if (s->reload) {
      s->reload = 0;
      Upload(s, t);
    }
    s->stamp = gFlushStamp;
    return s->handle;
  }
  TextureClass* cls = t->cls;
  if (!cls || !cls->slots) return 0;
  TextureSlot* pick = nullptr;
  for (TextureSlot* s = cls->slots; s && !pick; s = s->next)
    if (!s->owner) pick = s;
  if (!pick) {
    // Every slot is owned, so the one with the oldest stamp is taken; on a tie the earlier in the
    // list stays.
    pick = cls->slots;
    for (TextureSlot* s = cls->slots->next; s; s = s->next)
      if (s->stamp < pick->stamp) pick = s;
  }
  // Pending changes belonged to the previous owner, and the full copy below makes them pointless.
  pick->reload = pick->paletteChanged = 0;
  if (pick->owner) {
    // Used since the last full flush: what was drawn with it must be out
    // before its memory is overwritten.
    if (pick->stamp == gFlushStamp) gRenderDevice->RestartScene();
    // Without this the old owner would take the early path on its next bind and draw with the new
    // texture's pixels.
    pick->owner->slot = nullptr;
  }
  pick->owner = t;
  t->slot = pick;
  pick->stamp = gFlushStamp;
  CopyPalette(pick, t);
  Upload(pick, t);
  return pick->handle;
}

void RestoreLostTextureSlots() {
  if (!gRenderDevice) return;
  for (int i = 0; i < gTextureClassCount; ++i) {
    for (TextureSlot* s = gTextureClasses[i].slots; s; s = s->next) {
      if (!gRenderDevice->TextureLost(s->handle)) continue;
      gRenderDevice->RestoreTexture(s->handle);
      // Breaking the link on both sides makes the slot free and forces the next bind to send
      // palette and pixels again.
      if (s->owner) s->owner->slot = nullptr;
      s->owner = nullptr;
    }
  }
}

void ReleaseTextureSlots() {
  for (int i = 0; i < gTextureClassCount; ++i) {
    TextureClass& c = gTextureClasses[i];
    while (c.slots) {
      TextureSlot* s = c.slots;
      c.slots = s->next;
      // The texture record outlives its slot here, so it must not keep a pointer to it.
      if (s->owner) s->owner->slot = nullptr;
      if (gRenderDevice) gRenderDevice->ReleaseTexture(s->handle);
      delete s;
    }
    c.slotsMade = 0;
  }
}
