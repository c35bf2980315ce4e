// Frame time of the packet executor: a recorded frame packet replayed
// through RenderHandOverData onto a memory back buffer, the whole render
// frame included (begin, packet, final flush, end). Two packets: a light
// one, about what a quiet flight step records, and one with every list
// filled to its capacity.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/frame/PacketDraw.h"
#include "engine/frame/Recorders.h"
#include "engine/mesh/Mesh.h"
#include "tests/RendererTestSupport.h"

namespace {

// A closed box of six faces, each its own node in a chain.
std::unique_ptr<Mesh> Box(TextureRecord* texture) {
  // The faces get no shared corners: each one owns four corners, one polygon, one link and one
  // node, so polygon, link and node all carry the face's number f.
  auto m = std::make_unique<Mesh>();
  m->materials.resize(1);
  std::memset(&m->materials[0], 0, sizeof(MeshMaterial));
  m->materialTextures = {texture};
  for (int i = 0; i < 8; ++i) {
    ClipVertex v{};
    // The three bits of i pick the sign of each axis: i = 5 (binary 101) gives x = 1, y = -1, z =
    // 1. The face table below relies on this numbering.
    v.x = i & 1 ? 1 : -1, v.y = i & 2 ? 1 : -1, v.z = i & 4 ? 1 : -1;
    m->vertices.push_back(v);
  }
  // Faces counter-clockwise seen from outside (x right, y down, z forward).
  const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                           {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  const double normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
  for (int f = 0; f < 6; ++f) {
    const int first = int(m->corners.size());
    const float uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    // A face's corners form a list through absolute indices, ended by -1. Face 1 starts at first =
    // 4, so its corners point to 5, 6, 7 and then -1.
    for (int k = 0; k < 4; ++k)
      m->corners.push_back({uint32_t(faces[f][k]), k < 3 ? first + k + 1 : -1, uv[k][0], uv[k][1]});
    m->polygons.push_back({0, uint32_t(first), 0});
    m->links.push_back({uint32_t(f), -1});
    BspNode n{};
    // The normal points outwards and each face lies at distance 1 from the origin along it: on
    // face 0, z = -1 times the normal's -1 gives 1, which is the planeD below.
    for (int a = 0; a < 3; ++a) n.boxMin[a] = -1, n.boxMax[a] = 1, n.plane[a] = normals[f][a];
    n.planeD = 1;  // outside the face: positive
    // Both children name the same next node, so either side of a plane leads on along the chain.
    // Node 5 ends it with -1.
    n.listA = f, n.listB = -1, n.childA = f < 5 ? f + 1 : -1, n.childB = f < 5 ? f + 1 : -1;
    m->nodes.push_back(n);
  }
  // The farthest points from the origin are the corners at (±1, ±1, ±1), hence the square root of
  // 3.
  m->radius = std::sqrt(3.0);
  return m;
}

// Members are built in declaration order and destroyed in reverse, so the renderer exists before
// the packet and the box and outlives both.
struct Scene {
  ScopedRenderer renderer;
  std::unique_ptr<HandOverData> packet{new HandOverData};
  std::unique_ptr<Mesh> box;
  TextureRecord *stone = nullptr, *fire = nullptr, *wire = nullptr;

  Scene(int width, int height) : renderer(width, height, PixelFormat::Rgb565, RenderDeviceOptions()) {
    stone = CheckerTexture("STONE", 64, 0xB0A090, 0x605040);
    fire = CheckerTexture("FIRE", 64, 0xFF8020, 0xFFE060);
    wire = CheckerTexture("WIRE", 64, 0x303030, 0x909090);
    InitTextureSlots();
    // The box keeps the stone pointer in its material, so it can only be built once the texture
    // has been made.
    box = Box(stone);
    // Plain new may leave the packet's members unset, so it is zeroed before the first recording.
    std::memset(static_cast<void*>(packet.get()), 0, sizeof(HandOverData));
  }

  // The queue calls take no packet argument: they record into the one set by SetHandOverData,
  // which is detached again at the end. One recording is enough, since Frame replays the packet
  // without changing this list of calls.
  void Record(bool full, int width, int height) {
    SetHandOverData(packet.get());
    ClearHandOverData();
    const Vec3 camera = {0, -20, 0};
    const Angles look = {0, -0.15, 0};
    const int viewports = full ? 2 : 1;
    for (int v = 0; v < viewports; ++v)
      QueueViewport(&camera, &look, 0, 0, width, height, 0, 0, width, height, 60, 0.175, 5000, 1,
                    0x60);
    SetFrameFog(1, 50, 800, 0x7090B0);
    const Angles spin = {0.4, 0.1, 0};
    const int meshes = full ? kMaxMeshRequests : 30;
    for (int i = 0; i < meshes; ++i) {
      // Meshes stand 40 to a row, five rows to a layer, with i % 7 staggering the depth. For i =
      // 205, x = -45, y = -5 and z = 20 + 15 + 2 = 37.
      Vec3 p = {-60.0 + (i % 40) * 3.0, -5.0 + (i / 40 % 5) * 3.0, 20.0 + (i / 200) * 15.0 + i % 7};
      QueueMesh(box.get(), &p, &spin, 0.9, i % 10 == 0 ? 4 : 0);
    }
    const int billboards = full ? kMaxBillboardRequests : 40;
    for (int i = 0; i < billboards; ++i) {
      // The integer division i / 100 comes before the multiplication, so depth steps by 10 once
      // per hundred: i = 130 gives x = -17.5, y = -13, z = 35.
      Vec3 p = {-30.0 + (i % 25) * 2.5, -15.0 + (i / 25 % 4) * 2.0, 25.0 + i / 100 * 10.0};
      QueueBillboard(fire, &p, 1.5, 1.5, i * 0.1, 0, 0.8, i % 2 ? 3 : 4);
    }
    const int quads = full ? kMaxQuadRequests : 20;
    const Vec3 up = {0, 0, 1}, normal = {0, 1, 0};
    for (int i = 0; i < quads; ++i) {
      Vec3 p = {-40.0 + (i % 40) * 2.0, 0.5, 10.0 + (i / 40) * 2.0};
      QueueQuad(stone, &p, &normal, &up, 1.8, 1.8, 0, 0, 0.7, 2);
    }
    const int glows = full ? kMaxGlowRequests : 4;
    for (int i = 0; i < glows; ++i) {
      Vec3 p = {-20.0 + (i % 50) * 0.8, -10.0, 30.0 + i / 50 * 10.0};
      QueueGlow(fire, &p, 2, 2, 400, 1);
    }
    const int texturedQuads = full ? kMaxTexturedQuadRequests : 8;
    const Vec3 facing = {0, 0, -1}, screenUp = {0, -1, 0};
    for (int i = 0; i < texturedQuads; ++i) {
      Vec3 p = {-4.0 + (i % 8), -22.0 + (i / 8) * 0.5, 6.0};
      QueueTexturedQuad(stone, &p, &facing, &screenUp, 0.4, 0.4, 0, 0, 1, 0, 0.5, 0, 0.5, 0);
    }
    const int trails = full ? kMaxTrailRequests : 12;
    for (int i = 0; i < trails; ++i) {
      BeginTrail(wire, 0.05, 0.9, 0, 0);
      // Each trail is filled to its point capacity in the light packet too; the two packets differ
      // in the number of trails, not in their length.
      for (int k = 0; k < kTrailPointCapacity; ++k) {
        Vec3 p = {-50.0 + k * 10.0, -12.0 + (i % 30) * 0.4 + std::sin(k * 0.7), 40.0 + i / 30 * 2.0};
        AddTrailPoint(&p);
      }
    }
    const int ribbons = full ? kMaxRibbonRequests : 1;
    for (int i = 0; i < ribbons; ++i) {
      BeginRibbon(wire, 0.03, 1, 0, 0);
      for (int k = 0; k < kRibbonPointCapacity; ++k) {
        Vec3 p = {2.0 + i, -19.0 + k * 0.5, 8.0};
        AddRibbonPoint(&p, k * 0.25);
      }
    }
    const int sprites = full ? kMaxScreenSpriteRequests : 6;
    for (int i = 0; i < sprites; ++i)
      QueueScreenSprite(fire, 40.0 + (i % 10) * 60.0, height - 60.0 - (i / 10) * 60.0, 48, 48, 0,
                        0, 1, 0, 0, 1, 0, 1, 0.2);
    SetHandOverData(nullptr);
  }

  // The flush belongs inside the frame: drawing still waiting per texture has to go out before
  // EndRenderFrame, and so is timed with the packet.
  void Frame() {
    BeginRenderFrame();
    RenderHandOverData(packet.get());
    FlushAllTextures();
    EndRenderFrame();
  }
};

void BM_Packet(benchmark::State& state) {
  const int width = int(state.range(0)), height = int(state.range(1));
  const bool full = state.range(2) != 0;
  Scene scene(width, height);
  if (!scene.renderer.ok) {
    state.SkipWithError("no renderer");
    return;
  }
  // The scene's renderer is made with default options, so the thread count of this case is set
  // here, before the warm-up frame.
  gRenderDevice->SetBandThreads(int(state.range(3)));
  scene.Record(full, width, height);
  scene.Frame();  // textures resident, caches warm
  // This is the warm-up frame's count, reported as it is and not divided by the iterations,
  // because the timed frames replay the same packet.
  const uint32_t polygons = gFramePolygonCount;
  // Resetting after the warm-up keeps its flushes out of the average, which divides by the timed
  // iterations alone.
  gRenderDevice->ResetCounters();
  for (auto _ : state) scene.Frame();
  state.counters["polygons"] = polygons;
  // Each flush is a rendezvous of the band threads.
  state.counters["flushes"] =
      double(gRenderDevice->Counters().flushes) / double(std::max<int64_t>(1, state.iterations()));
  state.SetLabel(full ? "capacity-filled" : "light");
}

BENCHMARK(BM_Packet)
    ->ArgNames({"w", "h", "full", "bands"})
    ->Args({640, 480, 0, 1})
    ->Args({1024, 768, 0, 1})
    ->Args({640, 480, 1, 1})
    ->Args({1024, 768, 1, 1})
    ->Args({1024, 768, 1, 8})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
