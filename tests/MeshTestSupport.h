#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/mesh/Mesh.h"
#include "engine/texture/Texture.h"
#include "tests/RendererTestSupport.h"
#include "tests/TestSupport.h"
#include "tools/PcxWriter.h"

// A 32 x 32 texture of palette index 1, a dark red.
inline std::string SolidPcx32() {
  uint8_t palette[768] = {};
  palette[3] = 200;
  std::vector<uint8_t> pixels(32 * 32, 1);
  return EncodePcx8(32, 32, pixels.data(), palette);
}

// A renderer in a fresh working folder, logging to test.log, with meshes
// looked up in models\ and textures in textures\.
class MeshFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(render_.ok, 1);
    OpenLog("test.log", "start");
    SetMeshPath("models\\", 0);
    SetTexturePath("textures\\", 0);
  }

  ScopedTempDir dir_;
  ScopedRenderer render_;
};
