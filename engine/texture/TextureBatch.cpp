// Per-texture batches of triangle fans and the flushes that draw them.
#include <cstring>
#include <new>

#include "engine/render/Clip.h"
#include "engine/render/Renderer.h"
#include "engine/texture/Texture.h"

namespace {

TextureBatch& BatchOf(TextureRecord* t) { return t ? t->batch : gTextureState.untexturedBatch; }

// Grows by a quarter (96, 120, 150, 186, ...), keeping what is queued.
bool GrowVertices(TextureBatch& b) {
  // The division comes before the multiplication by 3 to keep the capacity a multiple of 3: 150
  // gives 750 / 12 = 62, then 186. The first case also serves a batch whose initial allocation
  // failed.
  int cap = b.capacity < kBatchInitialVertices ? kBatchInitialVertices
                                               : 3 * ((5 * b.capacity) / 12);
  RenderVertex* v = new (std::nothrow) RenderVertex[size_t(cap)];
  if (!v) return false;
  if (b.vertexCount) std::memcpy(v, b.vertices.get(), sizeof(RenderVertex) * size_t(b.vertexCount));
  b.vertices.reset(v);
  b.capacity = cap;
  return true;
}

bool GrowFans(TextureBatch& b, int atLeast) {
  int cap = b.fanCapacity;
  while (cap < atLeast) cap = cap < 8 ? 32 : cap + cap / 4;
  if (cap == b.fanCapacity) return true;
  int* f = new (std::nothrow) int[size_t(cap)];
  if (!f) return false;
  if (b.fanCount) std::memcpy(f, b.fanSizes.get(), sizeof(int) * size_t(b.fanCount));
  b.fanSizes.reset(f);
  b.fanCapacity = cap;
  return true;
}

}  // namespace

// The returned pointer holds only until the batch grows, because growing moves the vertices to a
// new array. Fill each vertex before asking for the next.
RenderVertex* AllocBatchVertex(TextureRecord* t) {
  TextureBatch& b = BatchOf(t);
  if (b.vertexCount >= b.capacity) {
    if (!GrowVertices(b)) return nullptr;
    if (!GrowFans(b, b.capacity / 3)) return nullptr;
  }
  ++b.fanVertices;
  return &b.vertices[size_t(b.vertexCount++)];
}

void CloseBatchFan(TextureRecord* t) {
  TextureBatch& b = BatchOf(t);
  if (b.fanVertices <= 0) return;
  // Fans of fewer than three vertices can use up the fan table before the vertices run out:
  // closing a 33rd fan with room for 32 grows it to 40. If that fails, the open fan is dropped.
  if (b.fanCount >= b.fanCapacity && !GrowFans(b, b.fanCount + 1)) {
    DropBatchFan(t);
    return;
  }
  b.fanSizes[size_t(b.fanCount++)] = b.fanVertices;
  b.fanVertices = 0;
}

// The open fan's vertices are the last in the array, so lowering the count removes just them: 10
// queued with 4 open leaves 6.
void DropBatchFan(TextureRecord* t) {
  TextureBatch& b = BatchOf(t);
  b.vertexCount -= b.fanVertices;
  b.fanVertices = 0;
}

void FlushTexture(TextureRecord* t) {
  TextureBatch& b = BatchOf(t);
  if (b.fanCount > 0 && gRenderDevice) {
    gRenderDevice->SetTexture(t ? BindTexture(t) : 0);
    const RenderVertex* v = b.vertices.get();
    // Fans lie end to end without gaps, so each size also gives the start of the next fan.
    for (int i = 0; i < b.fanCount; ++i) {
      gRenderDevice->DrawTriangleFan(v, b.fanSizes[i]);
      v += b.fanSizes[i];
    }
  }
  // The batch is emptied even without a device, and a fan not yet closed is lost, so close fans
  // before flushing.
  b.vertexCount = b.fanCount = b.fanVertices = 0;
}

void EmptyBatch(TextureRecord* t) {
  TextureBatch& b = BatchOf(t);
  b.vertexCount = b.fanCount = b.fanVertices = 0;
}

uint32_t FlushAllTextures() {
  // Raised before drawing so that binds during this flush see the new stamp.
  ++gFlushStamp;
  FlushTexture(nullptr);
  for (TextureRecord* t = gTextureList; t; t = t->next) FlushTexture(t);
  if (gRenderDevice) {
    gRenderDevice->EndScene();
    gRenderDevice->BeginScene();
  }
  return gFramePolygonCount;
}
