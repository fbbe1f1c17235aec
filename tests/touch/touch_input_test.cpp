// The touch input: what a frame reads after what the devices fed before it.

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "platform/touch/touch_input.h"
#include "tests/support/temp_folder.h"

namespace {

using touch::Axis;
using touch::Button;
using touch::TouchInput;

// Feeds a TouchInput by hand with button states and axis amounts, begins a frame and compares what
// can then be read. The button cases form a table: each lists the feeds before every frame and the
// edges expected after it, and one parameterised test plays them. A fed button is not seen until
// the next frame begins, so the order is feed, begin, read. In the last test the runtime's own
// Frame begins the input's frame instead of the test.
struct Edges {
  bool pressed, held, released;
  bool operator==(const Edges&) const = default;
};

// gtest prints both sides of a failed EXPECT_EQ through this, with each flag as 0 or 1.
std::ostream& operator<<(std::ostream& out, const Edges& e) {
  return out << "{pressed " << e.pressed << ", held " << e.held << ", released " << e.released << "}";
}

Edges Read(const TouchInput& input, Button button) {
  return {input.pressed(button), input.held(button), input.released(button)};
}

// Each step feeds the button some downs and ups, then a frame begins and is read.
struct ButtonCase {
  const char* name;
  // One inner list per frame, in feeding order; an empty one is a frame before which nothing is
  // fed. There must be as many lists as there are entries in `frames`.
  std::vector<std::vector<bool>> feedsPerFrame;
  std::vector<Edges> frames;
};

// Failures name the case.
void PrintTo(const ButtonCase& c, std::ostream* out) { *out << c.name; }

class ButtonEdgesTest : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(ButtonEdgesTest, ReportsPressHoldAndReleaseOnTheRightFrames) {
  const ButtonCase& c = GetParam();
  TouchInput input;
  // The loop indexes both lists with one counter, so unequal lengths would read past the end of
  // the shorter.
  ASSERT_EQ(c.feedsPerFrame.size(), c.frames.size());
  for (size_t frame = 0; frame < c.frames.size(); ++frame) {
    for (bool down : c.feedsPerFrame[frame]) input.SetButton(Button::CameraToggle, down);
    input.BeginFrame();
    EXPECT_EQ(Read(input, Button::CameraToggle), c.frames[frame]) << "frame " << frame;
    // Fire is never fed, so an edge on it would mean that one button's feeds reach another.
    EXPECT_EQ(Read(input, Button::Fire), (Edges{false, false, false})) << "other buttons stay up";
  }
}

// The frame of a press counts as held too, while the frame of a release does not.
constexpr Edges kUp{false, false, false};
constexpr Edges kPressed{true, true, false};
constexpr Edges kHeld{false, true, false};
constexpr Edges kReleased{false, false, true};

// In the tap, down and up both arrive before frame 0. That frame still reads pressed and held, and
// the release waits for frame 1, though nothing more is fed. An up and a down fed while the button
// is held end where they began, so neither edge shows.
INSTANTIATE_TEST_SUITE_P(
    Feeds, ButtonEdgesTest,
    ::testing::Values(
        ButtonCase{"PressHoldRelease", {{true}, {}, {}, {false}, {}}, {kPressed, kHeld, kHeld, kReleased, kUp}},
        ButtonCase{"TapWithinOneFrameShowsForAFrame", {{true, false}, {}, {}}, {kPressed, kReleased, kUp}},
        ButtonCase{"RepeatedDownsAreOnePress", {{true}, {true}, {true, true}}, {kPressed, kHeld, kHeld}},
        ButtonCase{"ReleaseAndPressAgainBetweenFramesStaysHeld", {{true}, {false, true}, {}}, {kPressed, kHeld, kHeld}},
        ButtonCase{"UpWithoutDownIsNothing", {{false}, {}}, {kUp, kUp}}),
    [](const ::testing::TestParamInfo<ButtonCase>& param) { return std::string(param.param.name); });

TEST(TouchInputTest, SticksHoldTheirValueAndPointerAxesAreOneFramesMotion) {
  TouchInput input;
  input.FeedAxis(Axis::MoveY, 0.5f);
  input.FeedAxis(Axis::MoveX, 3);  // beyond the stick's travel
  input.FeedAxis(Axis::MouseX, 1.5f);
  input.FeedAxis(Axis::MouseX, 2);
  input.FeedAxis(Axis::ScrollWheel, -1);
  input.BeginFrame();
  EXPECT_EQ(input.movement(), (engine::Vec2{1, 0.5f}));
  // Pointer amounts fed before one frame add up: 1.5 + 2 = 3.5. The stick's 3 above was cut to 1
  // instead.
  EXPECT_FLOAT_EQ(input.axis(Axis::MouseX), 3.5f);
  EXPECT_FLOAT_EQ(input.axis("Mouse Scroll Wheel"), -1);

  input.BeginFrame();
  EXPECT_EQ(input.movement(), (engine::Vec2{1, 0.5f})) << "the stick stays where it was pushed";
  EXPECT_FLOAT_EQ(input.axis(Axis::MouseX), 0) << "no motion this frame";
  EXPECT_FLOAT_EQ(input.axis(Axis::ScrollWheel), 0);
}

TEST(TouchInputTest, NonFiniteAmountsAreIgnored) {
  TouchInput input;
  input.FeedAxis(Axis::MouseX, 1);
  // Added to the sum, a NaN would turn the whole frame's motion into NaN; the 1 fed before it must
  // survive.
  input.FeedAxis(Axis::MouseX, std::numeric_limits<float>::quiet_NaN());
  input.FeedAxis(Axis::MoveX, 0.25f);
  // Infinity is dropped, not clamped as a finite 3 is: the stick keeps 0.25 and does not jump to
  // 1.
  input.FeedAxis(Axis::MoveX, std::numeric_limits<float>::infinity());
  input.BeginFrame();
  EXPECT_FLOAT_EQ(input.axis(Axis::MouseX), 1);
  EXPECT_FLOAT_EQ(input.axis(Axis::MoveX), 0.25f);
}

TEST(TouchInputTest, ReleaseAllLetsGoOfEverything) {
  TouchInput input;
  input.SetButton(Button::Sprint, true);
  input.SetButton(Button::Fire, true);
  input.FeedAxis(Axis::MoveY, 1);
  // Takes the presses in first, so that there is something held to let go of.
  input.BeginFrame();
  input.ReleaseAll();
  // The releases are read after a new frame begins, just as for an up that a device feeds.
  input.BeginFrame();
  EXPECT_TRUE(input.released(Button::Sprint));
  EXPECT_TRUE(input.released(Button::Fire));
  EXPECT_EQ(input.movement(), (engine::Vec2{0, 0}));
}

TEST(TouchInputTest, NamesRoundTripAndUnknownNamesReadNothing) {
  // The cast walks the enumerators by number, so their values must run from 0 to the count without
  // gaps.
  for (size_t i = 0; i < touch::kAxisCount; ++i) {
    const auto axis = static_cast<Axis>(i);
    EXPECT_EQ(touch::AxisNamed(touch::AxisName(axis)), axis);
  }
  for (size_t i = 0; i < touch::kButtonCount; ++i) {
    const auto button = static_cast<Button>(i);
    EXPECT_EQ(touch::ButtonNamed(touch::ButtonName(button)), button);
  }
  EXPECT_EQ(touch::AxisName(Axis::MouseX), "Mouse X");
  EXPECT_EQ(touch::ButtonName(Button::CameraToggle), "Camera Toggle");
  EXPECT_FALSE(touch::AxisNamed("Mouse Z"));
  TouchInput input;
  // Reading an unknown axis by name gives 0, the same as an axis at rest.
  EXPECT_FLOAT_EQ(input.axis("Mouse Z"), 0);
}

TEST(TouchInputTest, PointerStartsFreeAndVisibleAndKeepsWhatTheScreensSet) {
  TouchInput input;
  EXPECT_FALSE(input.pointerLocked());
  EXPECT_TRUE(input.pointerVisible());
  input.SetPointerLocked(true);
  input.SetPointerVisible(false);
  // Beginning a frame must not reset the pointer's state, unlike the pointer axes' motion.
  input.BeginFrame();
  EXPECT_TRUE(input.pointerLocked());
  EXPECT_FALSE(input.pointerVisible());
}

TEST(TouchInputTest, TheRuntimeHasOneInputThatItFeedsBeforeEveryFrame) {
  engine::RuntimeConfig config;
  config.inMemoryStore = true;
  config.logToFile = false;
  config.logToStderr = false;
  // Declared before the runtime, so the folder outlives it.
  const testsupport::TempFolder content;
  config.contentDir = content.path();
  engine::Runtime runtime(config);
  TouchInput& input = touch::Input(runtime);
  EXPECT_EQ(&touch::Input(runtime), &input);
  input.SetButton(Button::Jump, true);
  EXPECT_FALSE(input.held(Button::Jump)) << "not before the frame begins";
  // The runtime begins the input once per Frame: the first call shows the press, the second only
  // the hold.
  runtime.Frame(1.0f / 60);
  EXPECT_TRUE(input.pressed(Button::Jump));
  runtime.Frame(1.0f / 60);
  EXPECT_FALSE(input.pressed(Button::Jump));
  EXPECT_TRUE(input.held(Button::Jump));
}

}  // namespace
