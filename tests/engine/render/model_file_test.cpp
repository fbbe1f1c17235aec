// glTF models: a good file (text or binary) becomes one mesh fitted to the unit box; a damaged,
// hostile or missing one is refused with its name and the reason, and the scene draws a stand-in
// box with one warning for it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/render/model_file.h"
#include "platform/engine/render/render_components.h"
#include "platform/engine/render/scene_view.h"
#include "tests/support/runtime_fixture.h"

namespace {

using nlohmann::json;

// A small glTF of our own: a box `size` across (two triangles a face), its node scaled by
// `scale`. The binary chunk holds positions then 16-bit indices.
struct TestModel {
  json document;
  std::string binary;

  explicit TestModel(float size = 2.0f, float scale = 1.0f) {
    const float h = size / 2;
    std::vector<float> positions;
    for (int i = 0; i < 8; ++i) {
      positions.push_back(i & 1 ? h : -h);
      positions.push_back(i & 2 ? h : -h);
      positions.push_back(i & 4 ? h : -h);
    }
    const std::vector<uint16_t> indices = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                           2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    binary.resize(positions.size() * 4 + indices.size() * 2);
    std::memcpy(binary.data(), positions.data(), positions.size() * 4);
    std::memcpy(binary.data() + positions.size() * 4, indices.data(), indices.size() * 2);
    const size_t positionBytes = positions.size() * 4;
    document = {
        {"asset", {{"version", "2.0"}}},
        {"scene", 0},
        {"scenes", {{{"nodes", {0}}}}},
        {"nodes", {{{"mesh", 0}, {"scale", {scale, scale, scale}}}}},
        {"meshes", {{{"primitives", {{{"attributes", {{"POSITION", 0}}}, {"indices", 1}}}}}}},
        {"accessors",
         {{{"bufferView", 0}, {"componentType", 5126}, {"count", 8}, {"type", "VEC3"},
           {"min", {-h, -h, -h}}, {"max", {h, h, h}}},
          {{"bufferView", 1}, {"componentType", 5123}, {"count", indices.size()}, {"type", "SCALAR"}}}},
        {"bufferViews",
         {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", positionBytes}},
          {{"buffer", 0}, {"byteOffset", positionBytes}, {"byteLength", indices.size() * 2}}}},
        {"buffers", {{{"byteLength", binary.size()}}}}};
  }

  // The binary form: header, JSON chunk, binary chunk, each padded to four bytes.
  std::string Glb() const {
    std::string text = document.dump();
    while (text.size() % 4) text += ' ';
    std::string bin = binary;
    while (bin.size() % 4) bin += '\0';
    std::string out;
    auto u32 = [&out](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    out += "glTF";
    u32(2);
    u32(static_cast<uint32_t>(12 + 8 + text.size() + 8 + bin.size()));
    u32(static_cast<uint32_t>(text.size()));
    u32(0x4E4F534A);  // JSON
    out += text;
    u32(static_cast<uint32_t>(bin.size()));
    u32(0x004E4942);  // BIN
    out += bin;
    return out;
  }

  // The text form, the buffer inline as a data URI (unless the document names one of its own).
  std::string Gltf() const {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded;
    for (size_t i = 0; i < binary.size(); i += 3) {
      uint32_t n = static_cast<uint8_t>(binary[i]) << 16;
      if (i + 1 < binary.size()) n |= static_cast<uint8_t>(binary[i + 1]) << 8;
      if (i + 2 < binary.size()) n |= static_cast<uint8_t>(binary[i + 2]);
      encoded += kAlphabet[(n >> 18) & 63];
      encoded += kAlphabet[(n >> 12) & 63];
      encoded += i + 1 < binary.size() ? kAlphabet[(n >> 6) & 63] : '=';
      encoded += i + 2 < binary.size() ? kAlphabet[n & 63] : '=';
    }
    json text = document;
    if (!text["buffers"][0].contains("uri")) text["buffers"][0]["uri"] = "data:application/octet-stream;base64," + encoded;
    return text.dump();
  }
};

TEST(ModelFile, TextAndBinaryFormsGiveTheSameMeshFittedToTheUnitBox) {
  const TestModel model(3.0f, 2.0f);
  for (const std::string& bytes : {model.Glb(), model.Gltf()}) {
    engine::PrimitiveMesh mesh;
    std::string error;
    ASSERT_TRUE(engine::ParseModel(bytes, "models/box.glb", mesh, error)) << error;
    EXPECT_EQ(mesh.indices.size(), 36u);
    engine::Vec3 low(1e9f), high(-1e9f);
    for (const engine::MeshVertex& v : mesh.vertices) {
      low = glm::min(low, v.position);
      high = glm::max(high, v.position);
      EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-5f);
      // A box's faces are axis-aligned: the normal points along the axis the vertex is out on.
      const int axis = std::abs(v.normal.x) > 0.5f ? 0 : std::abs(v.normal.y) > 0.5f ? 1 : 2;
      EXPECT_NEAR(std::abs(v.position[axis]), 0.5f, 1e-5f);
    }
    EXPECT_NEAR(low.x, -0.5f, 1e-5f);
    EXPECT_NEAR(high.y, 0.5f, 1e-5f);
    EXPECT_NEAR(high.z, 0.5f, 1e-5f);
  }
}

// Found by the fuzz target: a model a few float steps across, away from its origin, came out a
// hair past the box.
TEST(ModelFile, ATinyModelAwayFromItsOriginStaysInsideTheBox) {
  TestModel model(5.4e-6f);
  model.document["nodes"][0]["translation"] = {0.5, 0.5, 0.5};
  engine::PrimitiveMesh mesh;
  std::string error;
  ASSERT_TRUE(engine::ParseModel(model.Glb(), "models/far.glb", mesh, error)) << error;
  float reach = 0;
  for (const engine::MeshVertex& v : mesh.vertices) reach = std::max({reach, std::abs(v.position.x), std::abs(v.position.y), std::abs(v.position.z)});
  EXPECT_LE(reach, 0.5f);
  EXPECT_GT(reach, 0.49f) << "still fills the box";
}

struct Damage {
  const char* what;
  std::function<std::string()> bytes;
  const char* reason;  // a piece of the message
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.what; }

class DamagedModel : public testing::TestWithParam<Damage> {};

TEST_P(DamagedModel, IsRefusedWithItsNameAndAReason) {
  engine::PrimitiveMesh mesh;
  std::string error;
  EXPECT_FALSE(engine::ParseModel(GetParam().bytes(), "models/crate.glb", mesh, error));
  EXPECT_NE(error.find("models/crate.glb"), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
  EXPECT_TRUE(mesh.indices.empty());
}

TestModel With(const std::function<void(json&)>& change) {
  TestModel model;
  change(model.document);
  return model;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedModel,
    testing::Values(
        Damage{"empty", [] { return std::string(); }, ":"},
        Damage{"not json", [] { return std::string("{\"asset\": "); }, ":"},
        Damage{"binary header only", [] { return TestModel().Glb().substr(0, 12); }, ":"},
        Damage{"binary cut short", [] { const std::string g = TestModel().Glb(); return g.substr(0, g.size() - 40); }, ":"},
        Damage{"index past the vertices",
               [] {
                 TestModel m;
                 m.binary[96] = 9;  // the first index: vertex 9 of 8
                 return m.Glb();
               },
               "past the last vertex"},
        Damage{"accessor beyond its view",
               [] { return With([](json& d) { d["accessors"][0]["count"] = 9; }).Glb(); }, ":"},
        Damage{"view beyond its buffer",
               [] { return With([](json& d) { d["accessors"][1]["byteOffset"] = 64; }).Glb(); }, ":"},
        Damage{"buffer in another file",
               [] { return With([](json& d) { d["buffers"][0]["uri"] = "../../secret.bin"; }).Gltf(); }, "another file"},
        Damage{"points, no triangles",
               [] { return With([](json& d) { d["meshes"][0]["primitives"][0]["mode"] = 0; }).Glb(); }, "no triangles"},
        Damage{"a position past the float's range once scaled",
               [] { return With([](json& d) { d["nodes"][0]["scale"] = {1e38, 1e38, 1e38}; }).Glb(); },
               "not a number within"},
        Damage{"node loop",
               [] { return With([](json& d) { d["nodes"][0]["children"] = {0}; }).Glb(); }, ":"},
        Damage{"mesh index out of range",
               [] { return With([](json& d) { d["nodes"][0]["mesh"] = 4; }).Glb(); }, ":"}),
    [](const testing::TestParamInfo<Damage>& row) {
      std::string name;
      for (const char* c = row.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

class ModelInSceneTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    engine::RegisterRenderComponents();
    RuntimeTest::SetUp();
  }
  int WarningsNaming(const std::string& name) {
    int count = 0;
    for (const std::string& line : logs().Lines()) count += line.find(name) != std::string::npos;
    return count;
  }
};

TEST_F(ModelInSceneTest, AGoodModelIsDrawnAndAMissingOrDamagedOneIsABoxWithOneWarning) {
  // Names of their own per run: the loaded models are kept for the process.
  const std::string stem = "models/t" + std::to_string(reinterpret_cast<uintptr_t>(this));
  const std::string good = stem + "_good.glb", damaged = stem + "_damaged.glb", missing = stem + "_missing.glb";
  WriteContent(good, TestModel().Glb());
  WriteContent(damaged, TestModel().Glb().substr(0, 30));
  auto object = [](const std::string& name, const std::string& model) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "MeshRenderer", "size": [2, 1, 3], "model": ")" + model +
           R"("}]})";
  };
  WriteScene("Models", R"({"objects": [)" + object("Good", good) + "," + object("Damaged", damaged) + "," +
                           object("Missing", missing) + "," + object("Outside", "../../etc/passwd") + "]}");
  Start("Models");
  for (int frame = 0; frame < 3; ++frame) {
    const engine::SceneView view = engine::GatherSceneView(runtime(), 1);
    ASSERT_EQ(view.items.size(), 4u);
    ASSERT_NE(view.items[0].mesh, nullptr);
    EXPECT_EQ(view.items[0].mesh->indices.size(), 36u);
    for (size_t stand = 1; stand < 4; ++stand) {
      EXPECT_EQ(view.items[stand].mesh, nullptr);
      EXPECT_EQ(view.items[stand].shape, engine::PrimitiveShape::Box);
    }
    RunFrames(1);
  }
  EXPECT_EQ(WarningsNaming(good), 0);
  for (const std::string& name : {damaged, missing, std::string("../../etc/passwd")}) {
    EXPECT_EQ(WarningsNaming(name), 1) << name;
  }
  EXPECT_TRUE(logs().Contains(missing + ": no such file; a box stands in for it"));
}

}  // namespace
