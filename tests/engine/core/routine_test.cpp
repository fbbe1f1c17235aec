/*
 * Tests routines (coroutines owned by a component) and delayed calls, in frames that the fixture
 * runs. Stepper notes its steps as text plus the frame count, so one list checks order and timing
 * together: "frame@3" is a step made in frame 3. The fixtures run one frame in SetUp, so whatever
 * happens before a test runs more frames is noted at frame 1. The tests go from single waits and
 * the time scale to waiting on another routine, stopping, deactivation and start by name.
 * StopAllOwnersTest then puts two owners on the one scheduler to check that stopping one leaves
 * the other running.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/runtime_fixture.h"

namespace {

using engine::NextFrame;
using engine::Routine;
using engine::RoutineHandle;
using engine::Seconds;

// Routines that note each step together with the frame it ran in.
class Stepper : public engine::Component {
 public:
  // Notes from its destructor, so the entry appears when the coroutine frame holding it is
  // destroyed, even if the routine was stopped in the middle of a wait. The Stepper it points to
  // must still be alive then.
  struct NoteOnEnd {
    Stepper* stepper;
    std::string what;
    ~NoteOnEnd() { stepper->Note(what); }
  };
  // Starts a routine from inside the teardown of another, which puts a new entry into the
  // scheduler while StopAllRoutines is still at work.
  struct StartOnEnd {
    Stepper* stepper;
    ~StartOnEnd() { stepper->late = stepper->StartRoutine(stepper->Held("late")); }
  };

  std::vector<std::string> steps;
  // Parent stores the handle before it waits on it, so a test can stop the child while the parent
  // is suspended.
  RoutineHandle child;
  int delayedCalls = 0;

  // Invoke("Tick") and StartRoutine("WaitOneSecond") find their targets through these names. A
  // name that is not registered here gets a log line, and StartRoutine then returns a handle that
  // is not running.
  static void Describe(engine::Describer<Stepper>& d) {
    d.Operation("Tick", &Stepper::Tick);
    d.Routine("WaitOneSecond", &Stepper::WaitOneSecond);
  }

  void Note(const std::string& what) { steps.push_back(what + "@" + std::to_string(runtime().clock().frameCount())); }
  void Tick() {
    ++delayedCalls;
    Note("tick");
  }

  Routine WaitOneSecond() {
    Note("start");
    co_await Seconds(1);
    Note("after-1s");
  }
  // Waits before it notes, so starting it leaves no entry: Frames(2) started in frame 1 notes
  // frame@2 and frame@3, and ends in frame 3.
  Routine Frames(int count) {
    for (int i = 0; i < count; ++i) {
      co_await NextFrame();
      Note("frame");
    }
  }
  Routine Wait(double seconds) {
    co_await Seconds(seconds);
    Note("woke");
  }
  Routine EndsAtOnce() {
    Note("child-ran");
    co_return;
  }
  // Waits frame after frame, noting `name` when its frame goes (stopped or not).
  Routine Held(std::string name) {
    // The loop below has no exit, so this local is destroyed just when the coroutine frame is, and
    // that is what the "end-" entry reports.
    NoteOnEnd guard{this, "end-" + name};
    for (;;) co_await NextFrame();
  }
  // Like Held, but its end starts another routine of the same owner.
  Routine StartsOneWhenItEnds() {
    StartOnEnd guard{this};
    for (;;) co_await NextFrame();
  }
  RoutineHandle late;

  // With childWaits the parent suspends until the child's second frame. Without it the child has
  // already ended when StartRoutine returns, so the handle waited on is a finished one.
  Routine Parent(bool childWaits) {
    Note("parent-before");
    if (childWaits) {
      child = StartRoutine(Frames(2));
    } else {
      child = StartRoutine(EndsAtOnce());
    }
    co_await child;
    Note("parent-after");
  }
};

class RoutineTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    // The type has to be known before Start reads the scene, because a component kind that is not
    // registered makes the load fail.
    engine::TypeRegistry::Instance().Register<Stepper>("Stepper");
    RuntimeTest::SetUp();
    WriteScene("R", R"({"objects": [{"name": "Host", "components": [{"type": "Stepper"}]}]})");
    Start("R");
    stepper = runtime().Find("Host")->GetComponent<Stepper>();
    RunFrames(1);  // frame 0 done: started hooks ran
  }
  Stepper* stepper = nullptr;
};

// Frames(2) meets its wait before noting anything, while EndsAtOnce has no wait and runs to its
// end inside StartRoutine, with no frame run in between.
TEST_F(RoutineTest, RunsAtOnceUpToItsFirstWait) {
  stepper->StartRoutine(stepper->Frames(2));
  EXPECT_TRUE(stepper->steps.empty());
  auto* host = stepper;
  host->StartRoutine(host->EndsAtOnce());
  EXPECT_THAT(host->steps, testing::ElementsAre("child-ran@1"));
}

TEST_F(RoutineTest, NextFrameResumesOncePerFrame) {
  stepper->StartRoutine(stepper->Frames(3));
  RunFrames(3);
  EXPECT_THAT(stepper->steps, testing::ElementsAre("frame@2", "frame@3", "frame@4"));
}

struct WaitCase {
  double seconds;
  int expectedFrame;  // frame index in which the wait ends, started in frame 1 at 60 fps
};

class SecondsWaitTest : public RoutineTest, public testing::WithParamInterface<WaitCase> {};

// The longest wait in the table ends in frame 121, so 200 frames cover them all, and the size
// check shows that the routine woke exactly once. Waits of zero or less still give up the current
// frame and end in frame 2.
TEST_P(SecondsWaitTest, ResumesOnTheFirstFrameWhoseGameTimeReachedTheWait) {
  stepper->StartRoutine(stepper->Wait(GetParam().seconds));
  RunFrames(200);
  ASSERT_EQ(stepper->steps.size(), 1u);
  EXPECT_EQ(stepper->steps[0], "woke@" + std::to_string(GetParam().expectedFrame));
}

// Started after the first frame, at game time 1/60: frame n has game time n/60, so the wait
// ends in the first frame n >= 2 with n/60 >= 1/60 + s.
INSTANTIATE_TEST_SUITE_P(Waits, SecondsWaitTest,
                         testing::Values(WaitCase{0, 2}, WaitCase{-3, 2}, WaitCase{1.0 / 60, 2}, WaitCase{0.5, 31},
                                         WaitCase{1, 61}, WaitCase{2, 121}, WaitCase{0.51, 32}));

TEST_F(RoutineTest, TimeScaleZeroFreezesTimedWaitsButNotNextFrameWaits) {
  stepper->StartRoutine(stepper->Wait(0.5));
  stepper->StartRoutine(stepper->Frames(5));
  runtime().clock().SetTimeScale(0);
  RunFrames(100);
  EXPECT_EQ(std::count_if(stepper->steps.begin(), stepper->steps.end(),
                          [](const std::string& s) { return s.rfind("frame", 0) == 0; }),
            5);
  EXPECT_TRUE(std::none_of(stepper->steps.begin(), stepper->steps.end(),
                           [](const std::string& s) { return s.rfind("woke", 0) == 0; }));
  runtime().clock().SetTimeScale(1);
  // The half second starts to pass only now and needs 30 frames at 1/60 s, so 40 leave some to
  // spare.
  RunFrames(40);
  EXPECT_TRUE(std::any_of(stepper->steps.begin(), stepper->steps.end(),
                          [](const std::string& s) { return s.rfind("woke", 0) == 0; }));
}

// SetTimeScale stores a value that the next frame picks up. Until then timeScale() still reads 1;
// the frame that adopts 0 has no delta and leaves time() where it was.
TEST_F(RoutineTest, TimeScaleChangeTakesEffectOnTheNextFrame) {
  const double before = runtime().clock().time();
  runtime().clock().SetTimeScale(0);
  EXPECT_FLOAT_EQ(runtime().clock().timeScale(), 1.0f);
  RunFrames(1);
  EXPECT_FLOAT_EQ(runtime().clock().timeScale(), 0.0f);
  EXPECT_DOUBLE_EQ(runtime().clock().time(), before);
  EXPECT_FLOAT_EQ(runtime().clock().deltaTime(), 0.0f);
}

TEST_F(RoutineTest, WaitingOnAStartedRoutineResumesInTheFrameItEnds) {
  stepper->StartRoutine(stepper->Parent(true));
  RunFrames(3);
  EXPECT_THAT(stepper->steps, testing::ElementsAre("parent-before@1", "frame@2", "frame@3", "parent-after@3"));
}

TEST_F(RoutineTest, ARoutineThatEndedBeforeItsFirstWaitLetsTheWaiterCarryStraightOn) {
  stepper->StartRoutine(stepper->Parent(false));
  EXPECT_THAT(stepper->steps, testing::ElementsAre("parent-before@1", "child-ran@1", "parent-after@1"));
}

// No frame runs after the stop, so "parent-after@2" shows that StopRoutine itself resumes the
// waiter before it returns.
TEST_F(RoutineTest, StoppingTheAwaitedRoutineResumesTheWaiter) {
  stepper->StartRoutine(stepper->Parent(true));
  RunFrames(1);
  stepper->StopRoutine(stepper->child);
  EXPECT_THAT(stepper->steps, testing::ElementsAre("parent-before@1", "frame@2", "parent-after@2"));
}

TEST_F(RoutineTest, StopByHandleAndStopAll) {
  RoutineHandle first = stepper->StartRoutine(stepper->Frames(10));
  stepper->StartRoutine(stepper->Wait(0.1));
  EXPECT_TRUE(first.running());
  stepper->StopRoutine(first);
  EXPECT_FALSE(first.running());
  EXPECT_EQ(runtime().scheduler().RunningCount(stepper), 1u);
  stepper->StopAllRoutines();
  // 20 frames are more than either routine needed, ten frames for one and 0.1 s (six frames) for
  // the other, so a survivor would have left a note.
  RunFrames(20);
  EXPECT_TRUE(stepper->steps.empty());
}

TEST_F(RoutineTest, RoutinesEndWhenTheirObjectIsDeactivatedOrDestroyed) {
  RoutineHandle handle = stepper->StartRoutine(stepper->Frames(10));
  stepper->object().SetActive(false);
  EXPECT_FALSE(handle.running());
  // Activating the object again does not bring the routine back: it was ended, not paused.
  stepper->object().SetActive(true);
  RunFrames(5);
  EXPECT_TRUE(stepper->steps.empty());

  handle = stepper->StartRoutine(stepper->Frames(10));
  runtime().Destroy(stepper->object());
  RunFrames(1);
  EXPECT_FALSE(handle.running());
  EXPECT_EQ(runtime().scheduler().RunningCount(), 0u);
}

TEST_F(RoutineTest, RoutineStartedByNameThroughTheDescription) {
  RoutineHandle handle = stepper->StartRoutine("WaitOneSecond");
  EXPECT_TRUE(handle.running());
  RunFrames(61);
  EXPECT_THAT(stepper->steps, testing::ElementsAre("start@1", "after-1s@61"));
  EXPECT_FALSE(stepper->StartRoutine("NoSuchRoutine").running());
  EXPECT_TRUE(logs().Contains("no routine 'NoSuchRoutine'"));
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefused) {
  stepper->object().SetActive(false);
  EXPECT_FALSE(stepper->StartRoutine(stepper->Frames(1)).running());
  EXPECT_TRUE(logs().Contains("inactive"));
}

// A delayed call follows game time, like a Seconds wait. At scale 0 it stays pending through 100
// frames, then fires within the next 35, since 0.5 s is 30 frames.
TEST_F(RoutineTest, DelayedCallsRunAfterScaledSecondsAndStopWithTheirObject) {
  stepper->Invoke("Tick", 0.5f);
  EXPECT_TRUE(stepper->IsInvoking("Tick"));
  runtime().clock().SetTimeScale(0);
  RunFrames(100);
  EXPECT_EQ(stepper->delayedCalls, 0);
  runtime().clock().SetTimeScale(1);
  RunFrames(35);
  EXPECT_EQ(stepper->delayedCalls, 1);
  EXPECT_FALSE(stepper->IsInvoking("Tick"));

  // Switching the object off and on drops the pending call. It was due after six frames, so 20
  // would have shown it.
  stepper->Invoke("Tick", 0.1f);
  stepper->object().SetActive(false);
  stepper->object().SetActive(true);
  RunFrames(20);
  EXPECT_EQ(stepper->delayedCalls, 1);

  stepper->Invoke("Tick", 0.1f);
  stepper->CancelInvoke("Tick");
  RunFrames(20);
  EXPECT_EQ(stepper->delayedCalls, 1);

  stepper->Invoke("Missing", 0.1f);
  EXPECT_TRUE(logs().Contains("no operation 'Missing'"));
}

// Two owners whose routines sit in interleaved slots of the one scheduler.
class StopAllOwnersTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    engine::TypeRegistry::Instance().Register<Stepper>("Stepper");
    RuntimeTest::SetUp();
    WriteScene("Two", R"({"objects": [{"name": "A", "components": [{"type": "Stepper"}]},
                                       {"name": "B", "components": [{"type": "Stepper"}]}]})");
    Start("Two");
    a = runtime().Find("A")->GetComponent<Stepper>();
    b = runtime().Find("B")->GetComponent<Stepper>();
    RunFrames(1);
  }
  size_t Running(const Stepper* owner) { return runtime().scheduler().RunningCount(owner); }
  Stepper* a = nullptr;
  Stepper* b = nullptr;
};

TEST_F(StopAllOwnersTest, StopsEveryRoutineOfItsOwnerInSlotOrderAndNoneOfAnothers) {
  RoutineHandle first = a->StartRoutine(a->Held("a1"));
  RoutineHandle other1 = b->StartRoutine(b->Held("b1"));
  a->StartRoutine(a->Held("a2"));
  a->StartRoutine(a->Parent(true));  // a parent waiting on its child: both a's
  RoutineHandle other2 = b->StartRoutine(b->Held("b2"));
  a->StartRoutine(a->Held("a3"));
  // a4 takes a1's freed slot, so slot order is no longer start order.
  a->StopRoutine(first);
  a->StartRoutine(a->Held("a4"));
  // The five are a2, the parent, its child, a3 and a4; a1 was stopped.
  EXPECT_EQ(Running(a), 5u);
  EXPECT_EQ(Running(b), 2u);
  a->steps.clear();

  a->StopAllRoutines();
  EXPECT_EQ(Running(a), 0u);
  // The parent and child hold no guard and leave no entry. A "parent-after" here would mean that
  // stopping the child had resumed its parent, as a single StopRoutine does.
  EXPECT_THAT(a->steps, testing::ElementsAre("end-a4@1", "end-a2@1", "end-a3@1"));
  EXPECT_TRUE(other1.running());
  EXPECT_TRUE(other2.running());
  EXPECT_EQ(Running(b), 2u);
  RunFrames(3);
  EXPECT_EQ(a->steps.size(), 3u) << "a stopped parent resumed or its child stepped on";

  // b's routines now reuse a's slots; stopping b leaves a's new one alone.
  RoutineHandle again = a->StartRoutine(a->Held("a5"));
  b->StartRoutine(b->Held("b3"));
  b->StopAllRoutines();
  EXPECT_EQ(Running(b), 0u);
  EXPECT_FALSE(other1.running());
  EXPECT_FALSE(other2.running());
  EXPECT_THAT(b->steps, testing::ElementsAre(testing::StartsWith("end-b"), testing::StartsWith("end-b"),
                                             testing::StartsWith("end-b")));
  EXPECT_TRUE(again.running());
  EXPECT_EQ(Running(a), 1u);
  a->StopAllRoutines();
  EXPECT_EQ(runtime().scheduler().RunningCount(), 0u);
  a->StopAllRoutines();  // an owner with none left: nothing to do
  EXPECT_EQ(runtime().scheduler().RunningCount(), 0u);
}

TEST_F(StopAllOwnersTest, ARoutineStartedWhileItsOwnerStopsKeepsRunningAndIsCountedAndStoppedNextTime) {
  a->StartRoutine(a->StartsOneWhenItEnds());
  b->StartRoutine(b->Held("b1"));
  // Destroying the coroutine frame runs StartOnEnd, which starts `late` during this call. The
  // sweep must neither stop it nor lose count of it; the next StopAllRoutines ends it.
  a->StopAllRoutines();
  ASSERT_TRUE(a->late.running());
  EXPECT_EQ(Running(a), 1u);
  RunFrames(2);
  EXPECT_TRUE(a->late.running());
  a->StopAllRoutines();
  EXPECT_FALSE(a->late.running());
  EXPECT_EQ(Running(a), 0u);
  EXPECT_EQ(Running(b), 1u);
}

}  // namespace
