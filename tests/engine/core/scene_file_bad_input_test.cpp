// Scene files a user can get wrong in ways the JSON itself allows: too deep, too big, numbers out
// of their field's range, enum values that do not exist, negative sizes. Each is refused whole
// with one message naming the file and where, and the current scene stays.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/core/scene_file.h"
#include "tests/engine/core/journal_components.h"
#include "tests/support/runtime_fixture.h"

namespace {

using engine::Vec3;

enum class CrateMaterial : int { Wood = 0, Metal = 1, Glass = 2 };
// Gives the first and last allowed values, so the reader accepts 0 to 2. An enum with a fixed int
// type can hold 99 or -7 as well, which is why a range check is needed at all.
constexpr engine::EnumValues<CrateMaterial> SceneValuesOf(CrateMaterial) {
  return {CrateMaterial::Wood, CrateMaterial::Glass};
}

// One field of each kind the checks cover.
class Crate : public engine::Component {
 public:
  CrateMaterial material = CrateMaterial::Wood;
  Vec3 size{1, 1, 1};
  float radius = 0.5f;
  float health = 100;
  int count = 0;
  std::uint32_t mask = 0;
  // A list of vectors is an array of arrays, so an error in it carries two indexes, both from
  // zero: in [[0, 0, 0], [0, 1e39, 0]] the bad number is element 1 of element 1.
  std::vector<Vec3> corners;

  static void Describe(engine::Describer<Crate>& d) {
    d.Field("material", &Crate::material);
    // kNonNegative makes the reader refuse a value below zero in this field and in radius, in a
    // vector for a single negative part too. Zero passes, as the edge test further down checks.
    d.Field("size", &Crate::size, engine::kNonNegative);
    d.Field("radius", &Crate::radius, engine::kNonNegative);
    d.Field("health", &Crate::health);
    d.Field("count", &Crate::count);
    d.Field("mask", &Crate::mask);
    d.Field("corners", &Crate::corners);
  }
};

// `levels` objects, each the only child of the one before: L1/L2/.../L<levels>.
std::string NestedObjects(int levels) {
  // Writes all openings first and then all closings, so the depth costs no recursion here. Two
  // levels give {"objects": [{"name": "L1", "children": [{"name": "L2", "children": []}]}]}.
  std::string text;
  for (int i = 1; i <= levels; ++i) text += R"({"name": "L)" + std::to_string(i) + R"(", "children": [)";
  for (int i = 1; i <= levels; ++i) text += "]}";
  return R"({"objects": [)" + text + "]}";
}

// Nested(2, '[', ']', "") gives [[]]. With braces the result is not valid JSON, as the inner
// objects have no keys, so a message about depth also shows that the brackets are counted before
// the text is parsed.
std::string Nested(int levels, char open, char close, const std::string& inner) {
  return std::string(static_cast<size_t>(levels), open) + inner + std::string(static_cast<size_t>(levels), close);
}

// `fields` is pasted after "type" inside the component, so it must be one or more complete members
// with no trailing comma. The crate sits below Shelf so that error messages have to give a full
// path, 'Shelf/Crate'.
std::string CrateScene(const std::string& fields) {
  return R"({"objects": [{"name": "Shelf", "children": [{"name": "Crate", "components": [{"type": "Crate", )" +
         fields + "}]}]}]}";
}

class SceneFileBadInputTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    coretest::RegisterCoreTestTypes();
    engine::TypeRegistry::Instance().Register<Crate>("Crate");
    RuntimeTest::SetUp();
    WriteScene("First", R"({"objects": [{"name": "Menu", "components": [{"type": "Recorder", "label": "menu"}]}]})");
  }

  // Refused by LoadScene and by StartScene alike, each with one line, the current scene staying.
  void ExpectRefused(const std::string& json, const std::string& message) {
    Start("First");
    RunFrames(1);
    WriteScene("Bad", json);
    // The fault is found during the call, which returns false. The frame run afterwards would
    // carry out a switch if one had been queued by mistake.
    EXPECT_FALSE(runtime().LoadScene("Bad"));
    RunFrames(1);
    EXPECT_EQ(runtime().activeSceneName(), "First");
    ASSERT_NE(runtime().Find("Menu"), nullptr);
    const std::string started = runtime().StartScene("Bad");
    EXPECT_THAT(started, testing::HasSubstr(message));
    EXPECT_EQ(runtime().activeSceneName(), "First");
    EXPECT_NE(runtime().Find("Menu"), nullptr);
    // One line for each of the two attempts. The counts of the message and of the file name below
    // must agree, so neither attempt may report twice. A failed ASSERT leaves just this helper and
    // not the calling test, which is why the callers do nothing after it.
    ASSERT_EQ(logs().Count("scene load failed"), 2u) << testing::PrintToString(logs().Lines());
    EXPECT_EQ(logs().Count(message), 2u) << testing::PrintToString(logs().Lines());
    EXPECT_EQ(logs().Count("Bad.json"), 2u);
  }
};

struct BadInput {
  const char* what;
  std::string json;
  std::string message;  // in the one error line
};
// Makes a failing case print its short description instead of its JSON, which runs to 200,000
// brackets in the deepest cases.
void PrintTo(const BadInput& input, std::ostream* out) { *out << input.what; }

class SceneFileBadInputTable : public SceneFileBadInputTest, public testing::WithParamInterface<BadInput> {};

TEST_P(SceneFileBadInputTable, IsRefusedWithOneMessageAndTheSceneStays) {
  ExpectRefused(GetParam().json, GetParam().message);
}

// Three depth limits apply and each row must hit the intended one. The 10,000 children open two
// brackets each, plus two outside, 20,002 in all; that stays under 32768, so the object limit of
// 256 is what answers. A float ends near 3.4e38, so 1e39 is a readable number that does not fit
// the field, while 1e400 is beyond a double and fails as the file is read. Messages are matched as
// substrings, so many rows give just the part that matters to them.
INSTANTIATE_TEST_SUITE_P(
    Inputs, SceneFileBadInputTable,
    testing::Values(
        // Depth: the reader names the object that went too deep.
        BadInput{"10,000 nested children", NestedObjects(10000),
                 "/L256/L257': objects nested deeper than 256 levels"},
        // The parser keeps its own stack; copying a value does not, so the text is checked first.
        BadInput{"100,000 nested arrays", CrateScene(R"("corners": )" + Nested(100000, '[', ']', "")),
                 "nested deeper than 32768 levels of brackets"},
        BadInput{"100,000 nested objects in the settings",
                 R"({"objects": [], "settings": )" + Nested(100000, '{', '}', "") + "}",
                 "nested deeper than 32768 levels of brackets"},
        BadInput{"a field value 100 levels deep", CrateScene(R"("corners": )" + Nested(100, '[', ']', "")),
                 "object 'Shelf/Crate', component 'Crate', field 'corners': nested deeper than 64 levels"},
        BadInput{"settings 100 levels deep",
                 R"({"objects": [], "settings": {"a": )" + Nested(100, '[', ']', "") + "}}",
                 "\"settings\" nested deeper than 64 levels"},
        // Numbers past the type.
        BadInput{"1e39 for a float", CrateScene(R"("health": 1e39)"),
                 "object 'Shelf/Crate', component 'Crate', field 'health': number out of range"},
        BadInput{"-1e39 for a float", CrateScene(R"("health": -1e39)"), "field 'health': number out of range"},
        BadInput{"health 1e300", CrateScene(R"("health": 1e300)"), "field 'health': number out of range"},
        BadInput{"1e39 inside a vector", CrateScene(R"("corners": [[0, 0, 0], [0, 1e39, 0]])"),
                 "field 'corners': element 1: element 1: number out of range"},
        BadInput{"1e39 in an object's position", R"({"objects": [{"name": "A", "position": [0, 0, 1e39]}]})",
                 "object 'A': \"position\": element 2: number out of range"},
        BadInput{"a number beyond a double", CrateScene(R"("health": 1e400)"), "Bad.json: cannot be read"},
        BadInput{"\"NaN\" for a float", CrateScene(R"("health": "NaN")"), "field 'health': expected a number"},
        BadInput{"\"inf\" in a vector", CrateScene(R"("size": [1, "inf", 1])"),
                 "field 'size': expected an array of 3 numbers"},
        BadInput{"an int beyond int32", CrateScene(R"("count": 3000000000)"),
                 "field 'count': number out of range (-2147483648 to 2147483647)"},
        BadInput{"a negative unsigned", CrateScene(R"("mask": -1)"),
                 "field 'mask': number out of range (0 to 4294967295)"},
        // Enums within their declared values.
        BadInput{"enum 99", CrateScene(R"("material": 99)"), "field 'material': expected one of the values 0 to 2"},
        BadInput{"enum -7", CrateScene(R"("material": -7)"), "field 'material': expected one of the values 0 to 2"},
        BadInput{"enum by name", CrateScene(R"("material": "Glass")"), "field 'material': expected one of the values"},
        // Sizes.
        BadInput{"a negative box size", CrateScene(R"("size": [1, -2, 1])"),
                 "object 'Shelf/Crate', component 'Crate', field 'size': must be zero or more (a size)"},
        BadInput{"a negative radius", CrateScene(R"("radius": -0.5)"), "field 'radius': must be zero or more (a size)"},
        // Plain mistakes.
        BadInput{"syntax error", "{\"objects\": [\n  {\"name\": \"A\",}\n]}", "Bad.json:2:"},
        BadInput{"a string for a number", CrateScene(R"("count": "three")"), "field 'count': expected a whole number"},
        BadInput{"a fraction for a whole number", CrateScene(R"("count": 2.5)"), "field 'count': expected a whole number"},
        BadInput{"a number for a vector", CrateScene(R"("size": 2)"), "field 'size': expected an array of 3 numbers"}),
    [](const testing::TestParamInfo<BadInput>& param) {
      // Test names may hold letters, digits and underscores, so every other character becomes an
      // underscore. The results must stay distinct: "1e39 for a float" and "-1e39 for a float"
      // differ by the leading underscore that replaces the minus sign.
      std::string name;
      // The cast is needed because isalnum is undefined for a negative char.
      for (const char c : std::string(param.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST_F(SceneFileBadInputTest, AFileLargerThanTheLimitIsRefusedBeforeParsing) {
  // Valid JSON: only its size is wrong.
  std::string json = R"({"objects": []})";
  // Spaces after the closing brace are legal JSON whitespace, so the text stays parseable while it
  // grows to one byte over the limit.
  json.resize(engine::kMaxSceneFileBytes + 1, ' ');
  ExpectRefused(json, "is 67108865 bytes, more than the 67108864");
}

TEST_F(SceneFileBadInputTest, LimitsSitAtTheirStatedValues) {
  // The deepest and largest allowed still load; one more is refused.
  EXPECT_TRUE(engine::ParseSceneText(NestedObjects(engine::kMaxObjectNesting), "Deep.json", "Deep").scene);
  EXPECT_FALSE(engine::ParseSceneText(NestedObjects(engine::kMaxObjectNesting + 1), "Deep.json", "Deep").scene);
  const std::string deepest = Nested(engine::kMaxValueNesting, '[', ']', "");
  // The settings object is itself a level: 63 arrays inside it make 64 and pass, while the 64
  // arrays of `deepest` make 65 and are refused.
  EXPECT_TRUE(engine::ParseSceneText(R"({"objects": [], "settings": {"a": )" + Nested(engine::kMaxValueNesting - 1, '[', ']', "") + "}}",
                                     "S.json", "S")
                  .scene);
  EXPECT_FALSE(engine::ParseSceneText(R"({"objects": [], "settings": {"a": )" + deepest + "}}", "S.json", "S").scene);
  std::string largest = R"({"objects": []})";
  largest.resize(engine::kMaxSceneFileBytes, ' ');
  EXPECT_TRUE(engine::ParseSceneText(largest, "Big.json", "Big").scene);
}

// Parsing is not the only step that has to cope with depth. This builds the 256 levels, runs a
// frame on them, looks up the full path L1/L2 and so on to L256, and then removes them by starting
// another scene.
TEST_F(SceneFileBadInputTest, TheDeepestAllowedSceneIsBuiltRunAndReplaced) {
  WriteScene("Deep", NestedObjects(engine::kMaxObjectNesting));
  Start("Deep");
  RunFrames(1);
  std::string deepest = "L1";
  for (int i = 2; i <= engine::kMaxObjectNesting; ++i) deepest += "/L" + std::to_string(i);
  EXPECT_NE(runtime().Find(deepest), nullptr);
  Start("First");
  EXPECT_EQ(runtime().Find("L1"), nullptr);
}

// Each value is the last, or nearly the last, that its field accepts: 3.4e38 is just below the
// largest float, 2 is the upper enum value, and zero is the smallest size.
TEST_F(SceneFileBadInputTest, ValuesAtTheEdgeOfTheirRangeAreKept) {
  WriteScene("Edge", CrateScene(R"("health": 3.4e38, "count": -2147483648, "mask": 4294967295, "material": 2,
                                  "size": [0, 0, 0], "radius": 0)"));
  Start("Edge");
  const Crate& crate = Get<Crate>("Shelf/Crate");
  EXPECT_FLOAT_EQ(crate.health, 3.4e38f);
  // Written as a subtraction because 2147483648 does not fit an int, so -2147483648 would not be
  // an int expression.
  EXPECT_EQ(crate.count, -2147483647 - 1);
  EXPECT_EQ(crate.mask, 4294967295u);
  EXPECT_EQ(crate.material, CrateMaterial::Glass);
  EXPECT_EQ(crate.size, Vec3(0, 0, 0));
  EXPECT_EQ(crate.radius, 0.0f);
}

}  // namespace
