/*
 * Loads BSP meshes from a virtual file and refuses any whose indices or chains could lead a later
 * walk astray. ParseSections reads six counted sections in a fixed order, checks references as
 * soon as their targets are known and then proves that the corner chains, link chains and tree
 * come to an end. ParseMesh adds textures, radius and kind on top of that. LoadMesh is the route
 * by name, using the shared search directory and mode, while ReadMeshFile and ReadBspSections work
 * on a file the caller has already opened. The remaining functions query a loaded mesh or swap its
 * textures.
 */
#include "engine/mesh/Mesh.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "engine/core/BinaryIO.h"
#include "engine/core/LoadSteps.h"
#include "engine/core/Log.h"
#include "engine/files/VFile.h"
#include "engine/texture/Texture.h"
#include "platform/AsciiCase.h"

namespace {

constexpr size_t kMaxPathChars = 255;
// The drawing walk recurses into one child per node; deeper trees could run
// the render thread out of stack.
constexpr int kMaxTreeDepth = 4096;

const double kNoBounds[3] = {0, 0, 0};

// The bits are copied because reading an integer through a float pointer would be undefined
// behaviour.
float F32(ByteReader& r) {
  uint32_t u = r.U32();
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

bool Finite(double v) { return std::isfinite(v); }

// The file from the current position on, one section at a time, with every
// count checked against what is left before anything is allocated.
class SectionReader {
 public:
  // Measures the bytes from the current position to the end and then seeks back. If any step fails
  // left_ stays 0, so the first Next reports a missing count.
  explicit SectionReader(VFILE* f) : f_(f) {
    long long pos = vtell(f);
    if (pos >= 0 && vseek(f, 0, 2) == 0) {
      long long end = vtell(f);
      if (vseek(f, pos, 0) == 0 && end >= pos) left_ = uint64_t(end - pos);
    }
  }

  // Reads the count and its records into bytes; false with a reason when
  // the file is too short for them.
  bool Next(size_t recordBytes, uint32_t* count, std::vector<uint8_t>* bytes,
            const char* section, std::string* reason) {
    uint8_t head[4];
    if (left_ < 4 || vread(head, 1, 4, f_) != 4) {
      *reason = std::string("no ") + section + " count";
      return false;
    }
    left_ -= 4;
    *count = ByteReader(head, 4).U32();
    // The product is formed in 64 bits: a count of 4294967295 with 16-byte records needs about 68
    // billion bytes and is refused, where 32 bits would wrap to a small number.
    uint64_t need = uint64_t(*count) * recordBytes;
    if (need > left_) {
      *reason = std::string(section) + " section runs past the end";
      return false;
    }
    try {
      // The caller's buffer is reused from section to section, so records must be parsed out of it
      // before the next call.
      bytes->resize(size_t(need));
    } catch (const std::bad_alloc&) {
      *reason = std::string("cannot allocate ") + section;
      return false;
    }
    // An empty section needs no read and succeeds with an empty buffer.
    if (need && vread(bytes->data(), 1, size_t(need), f_) != size_t(need)) {
      *reason = std::string(section) + " section cannot be read";
      return false;
    }
    left_ -= need;
    return true;
  }

 private:
  VFILE* f_;
  uint64_t left_ = 0;
};

// Negative values pass because they mark the end of a chain or an absent child. Walkers must
// therefore test the sign before indexing.
bool InRange(int32_t index, size_t count) { return index < 0 || size_t(index) < count; }

// Every corner belongs to one polygon's chain of at least three distinct
// vertices; so no walk repeats itself.
bool CheckCornerChains(const Mesh& m, std::string* reason) {
  std::vector<uint32_t> cornerOwner(m.corners.size(), 0);
  std::vector<uint32_t> vertexSeen(m.vertices.size(), 0);
  for (size_t p = 0; p < m.polygons.size(); ++p) {
    // Tags start at 1 so that 0 can mean unowned. Stamping vertices with the tag also saves
    // clearing vertexSeen for each polygon: a vertex stamped 1 by polygon 0 is still free for
    // polygon 1, whose tag is 2.
    uint32_t tag = uint32_t(p) + 1;
    int vertices = 0;
    for (int32_t c = int32_t(m.polygons[p].firstCorner); c >= 0; c = m.corners[c].next) {
      // Ownership is tested before moving on, so a looping chain stops at its first repeated
      // corner. The indices are used unchecked and must have passed the range tests.
      if (cornerOwner[c]) {
        *reason = cornerOwner[c] == tag ? "corner cycle" : "corner shared by two polygons";
        return false;
      }
      cornerOwner[c] = tag;
      uint32_t v = m.corners[c].vertex;
      if (vertexSeen[v] == tag) {
        *reason = "vertex repeated in a polygon";
        return false;
      }
      vertexSeen[v] = tag;
      ++vertices;
    }
    if (vertices < 3) {
      *reason = "polygon with fewer than three corners";
      return false;
    }
  }
  return true;
}

// Link chains end (they may share tails).
bool CheckLinkChains(const Mesh& m, std::string* reason) {
  enum : uint8_t { kUnknown, kWalking, kEnds };
  std::vector<uint8_t> state(m.links.size(), kUnknown);
  std::vector<int32_t> path;
  for (size_t start = 0; start < m.links.size(); ++start) {
    path.clear();
    int32_t l = int32_t(start);
    // The walk stops at links already settled, so each link is followed once. With 0 to 2, 1 to 2
    // and 2 ending, the start at 1 meets 2 as kEnds and passes; with 0 to 1 to 0 the walk meets 0
    // as kWalking and is refused.
    while (l >= 0 && state[l] == kUnknown) {
      state[l] = kWalking;
      path.push_back(l);
      l = m.links[l].next;
    }
    if (l >= 0 && state[l] == kWalking) {
      *reason = "polygon link cycle";
      return false;
    }
    // Only now is the whole path known to end, so its links can be settled for later starts.
    for (int32_t p : path) state[p] = kEnds;
  }
  return true;
}

// The children form a tree under node 0, each node reached at most once.
bool CheckTree(const Mesh& m, std::string* reason) {
  if (m.nodes.empty()) return true;
  std::vector<uint8_t> reached(m.nodes.size(), 0);
  // An explicit stack holds node and depth, so a very deep tree in the file cannot exhaust the
  // call stack during the check itself. The root counts as depth 1.
  std::vector<std::pair<int32_t, int>> stack{{0, 1}};
  // Marking the root up front makes a child that points back to node 0 count as reached twice.
  reached[0] = 1;
  while (!stack.empty()) {
    auto [n, depth] = stack.back();
    stack.pop_back();
    if (depth > kMaxTreeDepth) {
      *reason = "BSP tree too deep";
      return false;
    }
    for (int32_t c : {m.nodes[n].childA, m.nodes[n].childB}) {
      if (c < 0) continue;
      if (reached[c]) {
        *reason = "BSP child reached twice";
        return false;
      }
      reached[c] = 1;
      stack.push_back({c, depth + 1});
    }
  }
  return true;
}

// On failure the mesh keeps whatever was parsed so far, so the caller must discard it. Success
// leaves radius, kind and the textures to ParseMesh.
bool ParseSections(VFILE* file, Mesh* mesh, std::string* reason) {
  Mesh& m = *mesh;
  m.world = kIdentityTransform;
  SectionReader sections(file);
  std::vector<uint8_t> bytes;
  uint32_t count = 0;

  try {
    if (!sections.Next(kMaterialRecordBytes, &count, &bytes, "material", reason)) return false;
    m.materials.assign(count, MeshMaterial{});
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* rec = bytes.data() + size_t(i) * kMaterialRecordBytes;
      MeshMaterial& mat = m.materials[i];
      std::memcpy(mat.unused, rec, kMaterialNameOffset);
      const char* name = reinterpret_cast<const char*>(rec + kMaterialNameOffset);
      // An unterminated name must not read into the next record.
      size_t n = strnlen(name, kMaterialNameBytes - 1);
      // At most kMaterialNameBytes - 1 characters are copied, which leaves room for the terminator
      // written next.
      std::memcpy(mat.textureName, name, n);
      mat.textureName[n] = 0;
    }

    if (!sections.Next(kVertexRecordBytes, &count, &bytes, "vertex", reason)) return false;
    m.vertices.assign(count, ClipVertex{});
    ByteReader vr(bytes.data(), bytes.size());
    for (uint32_t i = 0; i < count; ++i) {
      ClipVertex& v = m.vertices[i];
      v.x = F32(vr);
      v.y = F32(vr);
      v.z = F32(vr);
      // These 12 bytes are not kept, but they must be passed over for the fields after them to
      // line up.
      vr.Skip(12);
      v.u = F32(vr);
      v.v = F32(vr);
      v.sx = F32(vr);
      v.sy = F32(vr);
      v.light = F32(vr);
      vr.Skip(16);  // two unread fields, the stored stamp and projected flag
      // A stored stamp equal to the renderer's would pass the vertex off as
      // already transformed.
      v.drawStamp = 0;
      v.projected = 0;
      if (!Finite(v.x) || !Finite(v.y) || !Finite(v.z)) {
        *reason = "vertex position not finite";
        return false;
      }
    }

    if (!sections.Next(kCornerRecordBytes, &count, &bytes, "corner", reason)) return false;
    m.corners.assign(count, MeshCorner{});
    ByteReader cr(bytes.data(), bytes.size());
    for (uint32_t i = 0; i < count; ++i) {
      MeshCorner& c = m.corners[i];
      c.vertex = cr.U32();
      c.next = cr.I32();
      c.u = F32(cr);
      c.v = F32(cr);
      // Corners may point forward, so next is compared with the section's count rather than with
      // the corners read so far.
      if (c.vertex >= m.vertices.size() || !InRange(c.next, count)) {
        *reason = "corner index out of range";
        return false;
      }
      if (!Finite(c.u) || !Finite(c.v)) {
        *reason = "corner coordinates not finite";
        return false;
      }
    }

    if (!sections.Next(kPolygonRecordBytes, &count, &bytes, "polygon", reason)) return false;
    m.polygons.assign(count, MeshPolygon{});
    ByteReader pr(bytes.data(), bytes.size());
    for (uint32_t i = 0; i < count; ++i) {
      MeshPolygon& p = m.polygons[i];
      p.material = pr.U32();
      p.firstCorner = pr.U32();
      // The third word is read only to reach the next record; the stamp starts at 0 instead of
      // coming from the file.
      pr.U32();
      p.drawStamp = 0;
      if (p.material >= m.materials.size() || p.firstCorner >= m.corners.size()) {
        *reason = "polygon index out of range";
        return false;
      }
    }

    if (!sections.Next(kNodeRecordBytes, &count, &bytes, "node", reason)) return false;
    m.nodes.assign(count, BspNode{});
    ByteReader nr(bytes.data(), bytes.size());
    for (uint32_t i = 0; i < count; ++i) {
      BspNode& n = m.nodes[i];
      // The pointers stand in file order: box minimum, box maximum, plane normal, plane distance.
      // Reordering them would mix up the fields without any error.
      double* fields[10] = {&n.boxMin[0], &n.boxMin[1], &n.boxMin[2], &n.boxMax[0],
                            &n.boxMax[1], &n.boxMax[2], &n.plane[0],  &n.plane[1],
                            &n.plane[2],  &n.planeD};
      for (double* f : fields) {
        *f = F32(nr);
        if (!Finite(*f)) {
          *reason = "node value not finite";
          return false;
        }
      }
      // The two lists index the link section, which comes later in the file, so their range test
      // has to wait until the links are read.
      n.listA = nr.I32();
      n.listB = nr.I32();
      n.childA = nr.I32();
      n.childB = nr.I32();
      if (!InRange(n.childA, count) || !InRange(n.childB, count)) {
        *reason = "node child out of range";
        return false;
      }
    }

    if (!sections.Next(kLinkRecordBytes, &count, &bytes, "polygon link", reason)) return false;
    m.links.assign(count, PolygonLink{});
    ByteReader lr(bytes.data(), bytes.size());
    for (uint32_t i = 0; i < count; ++i) {
      PolygonLink& l = m.links[i];
      l.polygon = lr.U32();
      l.next = lr.I32();
      if (l.polygon >= m.polygons.size() || !InRange(l.next, count)) {
        *reason = "polygon link out of range";
        return false;
      }
    }
    // count now holds the number of links.
    for (const BspNode& n : m.nodes) {
      if (!InRange(n.listA, count) || !InRange(n.listB, count)) {
        *reason = "node list out of range";
        return false;
      }
    }

    // Radius and bounds come from node 0, so polygons need at least one node. A mesh with neither
    // is accepted.
    if (!m.polygons.empty() && m.nodes.empty()) {
      *reason = "polygons without a BSP node";
      return false;
    }
    // These walks index without range tests and so must come after every check above. The first
    // one to fail supplies the reason.
    if (!CheckCornerChains(m, reason) || !CheckLinkChains(m, reason) || !CheckTree(m, reason))
      return false;

    // Runs parallel to materials; an entry stays null until a texture is assigned to it.
    m.materialTextures.assign(m.materials.size(), nullptr);
  } catch (const std::bad_alloc&) {
    *reason = "cannot allocate the mesh";
    return false;
  }
  return true;
}

bool ParseMesh(VFILE* file, Mesh* mesh, std::string* reason) {
  if (!ParseSections(file, mesh, reason)) return false;
  Mesh& m = *mesh;
  std::vector<uint8_t> used(m.materials.size(), 0);
  // Textures are fetched only for materials that some polygon uses and that have a name, and only
  // once the whole file has been accepted.
  for (const MeshPolygon& p : m.polygons) used[p.material] = 1;
  for (size_t i = 0; i < m.materials.size(); ++i)
    if (used[i] && m.materials[i].textureName[0])
      m.materialTextures[i] = LoadTexturePcx(m.materials[i].textureName);

  m.radius = 0;
  if (!m.nodes.empty()) {
    double sum = 0;
    for (int a = 0; a < 3; ++a) {
      // Takes the box corner farthest from the origin: a minimum of (-3, 0, 0) and a maximum of
      // (1, 4, 0) give 3, 4 and 0, hence a radius of 5.
      double e = std::fmax(std::fabs(m.nodes[0].boxMin[a]), std::fabs(m.nodes[0].boxMax[a]));
      sum += e * e;
    }
    m.radius = std::sqrt(sum);
  }
  m.kind = kBspMeshKind;
  return true;
}

}  // namespace

int ReadBspSections(VFILE* file, Mesh* mesh, std::string* reason) {
  std::string ignored;
  // A caller that wants no reason passes null; the local string lets the parser write one
  // regardless.
  if (!reason) reason = &ignored;
  if (!file || !mesh) {
    *reason = "no file";
    return 0;
  }
  return ParseSections(file, mesh, reason) ? 1 : 0;
}

int ReadMeshFile(VFILE* file, Mesh* mesh) {
  if (!file || !mesh) return 0;
  std::string reason;
  if (ParseMesh(file, mesh, &reason)) return 1;
  Log(("mesh file refused: " + reason).c_str());
  return 0;
}

std::string gMeshSearchDir;
int gMeshSearchMode = kSearchNameOnly;

void SetMeshPath(const char* directory, int mode) {
  StoreSearchPath(directory, mode, &gMeshSearchDir, &gMeshSearchMode);
}

void ResetMeshPath() {
  gMeshSearchDir.clear();
  gMeshSearchMode = kSearchNameOnly;
}

Mesh* LoadMesh(const char* name) {
  // Counted before anything can fail, so a missing or refused mesh still counts as a load step.
  gLoadStepCount.fetch_add(1);
  if (!name) return nullptr;
  std::string candidates[2];
  int n = SearchCandidates(gMeshSearchDir, gMeshSearchMode, name, candidates);
  VFILE* f = nullptr;
  // The first candidate that opens wins, and paths over 255 characters are passed over. If none
  // opens, null is returned without a log line.
  for (int i = 0; i < n && !f; ++i)
    if (candidates[i].size() <= kMaxPathChars) f = vopen(candidates[i].c_str(), "rb");
  if (!f) return nullptr;

  Mesh* mesh = new (std::nothrow) Mesh();
  // This text is logged only when the allocation itself fails, since ParseMesh replaces it with
  // its own reason on refusal.
  std::string reason = "cannot allocate the mesh";
  bool ok = mesh && ParseMesh(f, mesh, &reason);
  // Closed before the result is looked at, so both outcomes release the file.
  vclose(f);
  // Ownership passes to the caller; no pointer to the mesh is kept here.
  if (ok) return mesh;
  char line[256];
  std::snprintf(line, sizeof line, "mesh file %.100s refused: %.80s", name, reason.c_str());
  Log(line);
  delete mesh;
  return nullptr;
}

const char* GetMissingMeshes(int* count) {
  if (count) *count = 0;
  return "";
}

double GetMeshRadius(const Mesh* mesh) { return mesh ? mesh->radius : 0.0; }

// The pointer leads into the mesh's own nodes and is valid only as long as they are. Null or empty
// meshes share one static zero triple.
const double* GetMeshBoundsMin(const Mesh* mesh) {
  return mesh && !mesh->nodes.empty() ? mesh->nodes[0].boxMin : kNoBounds;
}

const double* GetMeshBoundsMax(const Mesh* mesh) {
  return mesh && !mesh->nodes.empty() ? mesh->nodes[0].boxMax : kNoBounds;
}

int FindMeshMaterial(const Mesh* mesh, const char* textureName) {
  if (!mesh || !textureName) return -1;
  for (size_t i = 0; i < mesh->materialTextures.size(); ++i) {
    const TextureRecord* t = mesh->materialTextures[i];
    // Compares the names of the textures now assigned, not the names stored in the materials, so
    // entries without a texture cannot match. The lowest matching index is returned.
    if (t && EqualNoCase(t->name, textureName)) return int(i);
  }
  return -1;
}

void SetMeshMaterialTexture(Mesh* mesh, int index, TextureRecord* texture) {
  if (!mesh || index < 0 || size_t(index) >= mesh->materialTextures.size()) return;
  // Only the pointer is replaced and the former texture is not released. FindMeshMaterial then
  // matches the new texture's name.
  mesh->materialTextures[size_t(index)] = texture;
}
