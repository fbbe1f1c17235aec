/*
 * Checks how the runtime finds objects, switches scenes and refuses files or names it cannot load.
 * A test typically starts one small JSON scene, asks for another and runs frames, because a
 * requested switch takes place when the frame ends and the old scene stays in charge until then.
 * What the components went through is read back from them: Recorder writes to a journal that
 * outlives a single test and is cleared in SetUp, and Ticker counts the steps of a routine. Keeper
 * marks its object to survive a load, which gives the tests something to compare before and after
 * the switch.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "tests/engine/core/journal_components.h"
#include "tests/support/runtime_fixture.h"

namespace {

using coretest::Journal;
using coretest::Recorder;
using engine::Ref;
using engine::SceneObject;

// A component that keeps its object across loads, the way the game's singletons do.
class Keeper : public engine::Component {
 public:
  int frames = 0;
  static void Describe(engine::Describer<Keeper>&) {}

 protected:
  // The mark is put on the whole object, so other components beside the Keeper stay too; the
  // Ticker on Music relies on this. Doing it at creation means that it holds before a switch can
  // happen.
  void OnCreated() override { runtime().DontDestroyOnLoad(object()); }
  void OnUpdate() override { ++frames; }
};

// Counts frames with a routine, to see which routines a load ends.
class Ticker : public engine::Component {
 public:
  int ticks = 0;
  // Also counted here when set: a count that outlives the ticker, read after a scene switch.
  int* tickSink = nullptr;
  static void Describe(engine::Describer<Ticker>&) {}
  // Has no end of its own: it runs until its owner goes or stops it. The wait comes before the
  // count, so starting it adds nothing until a later frame.
  engine::Routine Count() {
    while (true) {
      co_await engine::NextFrame();
      ++ticks;
      // The sink belongs to the test, so it can be read after the switch has destroyed this
      // component.
      if (tickSink) ++*tickSink;
    }
  }

 protected:
  void OnStarted() override { StartRoutine(Count()); }
};

class SceneTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    coretest::RegisterCoreTestTypes();
    engine::TypeRegistry::Instance().Register<Keeper>("Keeper");
    engine::TypeRegistry::Instance().Register<Ticker>("Ticker");
    RuntimeTest::SetUp();
    // The journal is shared between tests, and entries left by an earlier one could satisfy the
    // checks of this one.
    Journal().clear();
    WriteScene("First", R"({"objects": [
      {"name": "Music", "components": [{"type": "Keeper"}, {"type": "Ticker"}]},
      {"name": "Menu", "tag": "Menu", "components": [{"type": "Recorder", "label": "menu"}, {"type": "Ticker"}],
       "children": [{"name": "Play", "tag": "Button"}, {"name": "Hidden", "active": false, "tag": "Button"}]}
    ]})");
    WriteScene("Second", R"({"objects": [{"name": "Level", "components": [{"type": "Recorder", "label": "level"}]}]})");
  }
};

// Hidden has the same tag as Play but is inactive, so both name and path lookups return null for
// it and the tag search finds one object instead of two. A name may be given bare, as a path, or
// with a leading slash. The two Tickers are those on Music and Menu.
TEST_F(SceneTest, FindsActiveObjectsByNamePathTagAndKind) {
  Start("First");
  EXPECT_EQ(runtime().Find("Play")->path(), "Menu/Play");
  EXPECT_EQ(runtime().Find("Menu/Play"), runtime().Find("Play"));
  EXPECT_EQ(runtime().Find("/Menu/Play"), runtime().Find("Play"));
  EXPECT_EQ(runtime().Find("Hidden"), nullptr);
  EXPECT_EQ(runtime().Find("Menu/Hidden"), nullptr);
  EXPECT_EQ(runtime().FindWithTag("Button")->name(), "Play");
  EXPECT_EQ(runtime().FindAllWithTag("Button").size(), 1u);
  EXPECT_EQ(runtime().FindObjectOfType<Recorder>()->label, "menu");
  EXPECT_EQ(runtime().FindObjectsOfType<Ticker>().size(), 2u);
  EXPECT_EQ(runtime().activeSceneName(), "First");
}

TEST_F(SceneTest, LoadReplacesTheSceneAtTheEndOfTheFrameAndKeepsPersistentObjects) {
  Start("First");
  RunFrames(3);
  // A Ref turns false once its object is destroyed, so it can be tested after the switch. The
  // plain pointers below stay usable because Music is kept.
  Ref<SceneObject> menu = runtime().Find("Menu");
  auto* music = runtime().Find("Music")->GetComponent<Keeper>();
  auto* musicTicker = runtime().Find("Music")->GetComponent<Ticker>();
  const int ticksBefore = musicTicker->ticks;

  ASSERT_TRUE(runtime().LoadScene("Second"));
  EXPECT_EQ(runtime().activeSceneName(), "First");  // until the frame ends
  RunFrames(1);
  EXPECT_EQ(runtime().activeSceneName(), "Second");
  EXPECT_FALSE(menu);
  EXPECT_NE(runtime().Find("Level"), nullptr);
  ASSERT_NE(runtime().Find("Music"), nullptr);
  EXPECT_EQ(runtime().Find("Music")->GetComponent<Keeper>(), music);
  RunFrames(2);
  // Three frames have run since ticksBefore was read. The first may tick before its switch, so
  // requiring two or more ticks proves that the routine went on in the new scene.
  EXPECT_GT(musicTicker->ticks, ticksBefore + 1);  // its routine survived the load
  EXPECT_THAT(Journal(), testing::IsSupersetOf({"menu:disabled", "menu:destroyed", "level:created"}));

  ASSERT_TRUE(runtime().LoadScene("First"));
  RunFrames(1);
  // The second copy of the persistent object is a new object of the new scene; the first stays.
  EXPECT_NE(runtime().Find("Music")->GetComponent<Keeper>(), nullptr);
}

// The switch falls at the end of the 31st frame, so the level time reads zero right after it, and
// six more frames make 0.1 s. The game time is not reset: 30 + 1 + 6 frames give 37/60.
TEST_F(SceneTest, TimeSinceLevelLoadRestartsAtTheSwitch) {
  Start("First");
  RunFrames(30);
  EXPECT_NEAR(runtime().clock().timeSinceLevelLoad(), 0.5, 1e-4);
  runtime().LoadScene("Second");
  RunFrames(1);
  EXPECT_NEAR(runtime().clock().timeSinceLevelLoad(), 0.0, 1e-6);
  RunFrames(6);
  EXPECT_NEAR(runtime().clock().timeSinceLevelLoad(), 0.1, 1e-4);
  EXPECT_NEAR(runtime().clock().time(), 37.0 / 60, 1e-4);
}

TEST_F(SceneTest, TwoNamesMayOpenOneSceneFile) {
  WriteContent("build.json", R"({"sceneAliases": {"SECOND": "Second"}})");
  Restart();
  Start("SECOND");
  // The active scene goes by the name of its file, not by the alias it was opened with.
  EXPECT_EQ(runtime().activeSceneName(), "Second");
  EXPECT_NE(runtime().Find("Level"), nullptr);
}

TEST_F(SceneTest, BackgroundLoadReportsGrowingProgressAndTheOldSceneRunsUntilTheSwitch) {
  Start("First");
  RunFrames(1);
  Ref<Ticker> ticker = runtime().Find("Menu")->GetComponent<Ticker>();
  // Counted by the ticker itself: a load done within one frame switches scenes at that frame's
  // end, before anything here could read the ticker.
  int ticksSeen = 0;
  ticker->tickSink = &ticksSeen;
  auto load = runtime().LoadSceneAsync("Second");
  const uint64_t before = runtime().clock().frameCount();
  // The worker's speed decides how many frames this takes, so the checks below set lower bounds
  // and not exact counts.
  ASSERT_TRUE(RunUntilReal([&] { return load->done() || load->failed(); })) << "the load never ended";
  ASSERT_TRUE(load->done()) << load->error();
  const uint64_t framesWhileLoading = runtime().clock().frameCount() - before;
  EXPECT_EQ(runtime().activeSceneName(), "Second");
  EXPECT_FLOAT_EQ(load->progress(), 1.0f);
  std::vector<float> history = load->progressHistory();
  ASSERT_GE(history.size(), 3u);
  // Progress may repeat a value but must not fall back, and at least one report has to lie
  // strictly between 0 and 1.
  EXPECT_TRUE(std::is_sorted(history.begin(), history.end()));
  EXPECT_TRUE(std::any_of(history.begin(), history.end(), [](float p) { return p > 0 && p < 1; }));
  EXPECT_GE(framesWhileLoading, 1u);
  EXPECT_GE(ticksSeen, 1);  // the old scene ran while the worker built
  EXPECT_FALSE(ticker);     // and went at the switch
}

TEST_F(SceneTest, FailedBackgroundLoadKeepsTheCurrentScene) {
  Start("First");
  WriteScene("Broken", R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})");
  // A bad scene still yields a load object. The failure is reported later through failed() and
  // error(), so frames have to run before it can be seen.
  auto load = runtime().LoadSceneAsync("Broken");
  ASSERT_TRUE(RunUntilReal([&] { return load->failed(); }));
  EXPECT_THAT(load->error(), testing::HasSubstr("unknown component 'Nope'"));
  EXPECT_EQ(runtime().activeSceneName(), "First");
  EXPECT_NE(runtime().Find("Menu"), nullptr);
}

struct BadFile {
  const char* what;
  const char* json;
  const char* message;  // must appear in the one error line
};

class BadSceneFileTest : public SceneTest, public testing::WithParamInterface<BadFile> {};

TEST_P(BadSceneFileTest, FailsWithOneClearMessageAndLeavesTheCurrentSceneUntouched) {
  Start("First");
  RunFrames(1);
  WriteScene("Bad", GetParam().json);
  // Most faults are found when the file is read; a reference to a component kind the target
  // lacks is found when the objects are built at the switch. Either way the scene stays.
  runtime().LoadScene("Bad");
  RunFrames(1);
  EXPECT_EQ(runtime().activeSceneName(), "First");
  EXPECT_NE(runtime().Find("Menu"), nullptr);
  const auto errors = logs().Lines();
  ASSERT_EQ(logs().Count("scene load failed"), 1u);
  EXPECT_TRUE(logs().Contains(GetParam().message)) << GetParam().what << ": " << testing::PrintToString(errors);
  EXPECT_TRUE(logs().Contains("Bad.json")) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadSceneFileTest,
    testing::Values(
        BadFile{"syntax", "{\"objects\": [\n  {\"name\": \"A\",}\n]}", "Bad.json:2:"},
        BadFile{"unknown component", R"({"objects": [{"name": "A", "components": [{"type": "Ghost"}]}]})",
                "object 'A': unknown component 'Ghost'"},
        BadFile{"unknown field",
                R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Recorder", "lable": "x"}]}]}]})",
                "object 'A/B', component 'Recorder', field 'lable': unknown field"},
        BadFile{"wrong type", R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "label": 3}]}]})",
                "object 'A', component 'Recorder', field 'label': expected a string"},
        BadFile{"missing reference",
                R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "partner": "Nowhere/Else"}]}]})",
                "field 'partner': no object at 'Nowhere/Else'"},
        BadFile{"reference without the component",
                R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "partnerRecorder": "B"}]}, {"name": "B"}]})",
                "field 'partnerRecorder': object 'B' has no component of the referenced kind"},
        BadFile{"unknown object key", R"({"objects": [{"name": "A", "colour": "red"}]})", "object 'A': unknown key 'colour'"},
        BadFile{"nameless object", R"({"objects": [{"components": []}]})", "needs a non-empty \"name\""},
        BadFile{"bad layer", R"({"objects": [{"name": "A", "layer": 40}]})", "\"layer\" must be a whole number from 0 to 31"},
        BadFile{"no objects", R"({"things": []})", "unknown key 'things'"}));

// The two refusals are told apart in the log: Nowhere is a proper name without a file, while
// "../First" is not accepted as a name at all, although a scene First exists.
TEST_F(SceneTest, UnknownOrUnsafeSceneNamesAreRefused) {
  Start("First");
  EXPECT_FALSE(runtime().LoadScene("Nowhere"));
  EXPECT_TRUE(logs().Contains("unknown scene 'Nowhere'"));
  EXPECT_FALSE(runtime().LoadScene("../First"));
  EXPECT_TRUE(logs().Contains("is not a scene name"));
}

struct SceneLookup {
  const char* name;
  bool found;
};

// The quotes keep the empty name visible in a failure report.
void PrintTo(const SceneLookup& lookup, std::ostream* out) { *out << "'" << lookup.name << "'"; }

class HasSceneTest : public SceneTest, public testing::WithParamInterface<SceneLookup> {
 protected:
  // Three aliases cover a target that exists, one that has no file and one that is a path. Restart
  // comes after the aliases are written, so that the runtime under test knows them.
  void SetUp() override {
    SceneTest::SetUp();
    WriteContent("build.json", R"({"sceneAliases": {"SECOND": "Second", "GHOST": "Ghost", "SNEAKY": "../First"}})");
    // A folder where a scene file would be is no scene.
    std::filesystem::create_directories(config_.contentDir / "scenes" / "Folder.json");
    Restart();
  }
};

TEST_P(HasSceneTest, AnswersAsTheLoadFindsTheFile) {
  Start("First");
  const std::string name = GetParam().name;
  EXPECT_EQ(runtime().HasScene(name), GetParam().found) << name;
  // The same lookup as a load: every file here is valid, so the load succeeds exactly when found.
  EXPECT_EQ(runtime().LoadScene(name), GetParam().found) << name;
}

// Being listed as an alias is not enough: GHOST has an entry, but its target has no file. Folder
// has an entry on disk with the right name, but it is a directory.
INSTANTIATE_TEST_SUITE_P(Names, HasSceneTest,
                         testing::Values(SceneLookup{"Second", true}, SceneLookup{"SECOND", true},
                                         SceneLookup{"GHOST", false}, SceneLookup{"Nowhere", false},
                                         SceneLookup{"../x", false},
                                         SceneLookup{"../First", false}, SceneLookup{"SNEAKY", false},
                                         SceneLookup{"", false}, SceneLookup{"Folder", false}));

// The defaults are read from the type's description and not from an object, so they stay "?" and
// false even though the Recorder in this scene was given the label "menu".
TEST_F(SceneTest, FieldsReachTheComponentsAndDescribeTheirDefaults) {
  Start("First");
  const engine::TypeInfo* type = engine::TypeRegistry::Instance().Find("Recorder");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->FindField("label")->defaultValue, "?");
  EXPECT_EQ(type->FindField("destroySelfWhenCreated")->defaultValue, false);
  EXPECT_EQ(runtime().Find("Menu")->GetComponent<Recorder>()->label, "menu");
}

}  // namespace
