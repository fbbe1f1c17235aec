/*
 * Checks how transforms in a running scene combine, move, reparent and report changes. Before each
 * test the fixture writes a three-level chain, Root over Arm over Hand, starts it and keeps a
 * pointer to each transform. Root's 90 degree yaw makes local and world axes differ, so mixing up
 * the two spaces gives wrong numbers. The observer test runs its cases on one shared scene and so
 * puts the chain back after each of them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/math_expect.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/transform_change_counter.h"

namespace {

using engine::Euler;
using engine::Vec3;

// gtest builds a new fixture object for each test, so the pointers are looked up afresh each time.
class TransformTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    WriteScene("T", R"({"objects": [{"name": "Root", "position": [10, 0, 0], "rotation": [0, 90, 0],
                                     "children": [{"name": "Arm", "position": [0, 0, 2],
                                                   "children": [{"name": "Hand", "position": [0, 1, 0]}]}]}]})");
    // The scene has to be written before it is started, and started before its objects can be
    // found by name.
    Start("T");
    root = &runtime().Find("Root")->transform();
    arm = &runtime().Find("Arm")->transform();
    hand = &runtime().Find("Hand")->transform();
  }
  // Borrowed from the runtime's objects, not owned here; null until SetUp has run.
  engine::Transform* root = nullptr;
  engine::Transform* arm = nullptr;
  engine::Transform* hand = nullptr;
};

TEST_F(TransformTest, WorldPoseComposesParentRotationAndPosition) {
  // Yaw 90 turns the child's local forward offset (0,0,2) onto +x.
  EXPECT_VEC_NEAR(arm->position(), Vec3(12, 0, 0), 1e-5f);
  EXPECT_VEC_NEAR(hand->position(), Vec3(12, 1, 0), 1e-5f);
  // Arm has no rotation of its own, so it shows Root's: yaw 90 carries +z to +x and +x to -z.
  EXPECT_VEC_NEAR(arm->forward(), Vec3(1, 0, 0), 1e-5f);
  EXPECT_VEC_NEAR(arm->right(), Vec3(0, 0, -1), 1e-5f);
}

TEST_F(TransformTest, WritingWorldPositionAndRotationUnderARotatedParent) {
  // The offset from Root is (0,0,-3) in world space; undoing yaw 90 makes that +3 along local x.
  arm->SetPosition(Vec3(10, 0, -3));
  EXPECT_VEC_NEAR(arm->localPosition(), Vec3(3, 0, 0), 1e-5f);
  // Facing world forward under a parent at yaw 90 takes a local yaw of -90, which reads back as
  // 270.
  arm->SetRotation(Euler(0, 0, 0));
  EXPECT_NEAR(arm->localEulerAngles().y, 270.0f, 1e-3f);
  EXPECT_VEC_NEAR(arm->forward(), Vec3(0, 0, 1), 1e-5f);
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseUnlessAskedNotTo) {
  // With no parent Hand becomes a second root beside Root, and by default its world pose stays
  // put.
  hand->SetParent(nullptr);
  EXPECT_VEC_NEAR(hand->position(), Vec3(12, 1, 0), 1e-5f);
  EXPECT_EQ(runtime().activeScene()->roots.size(), 2u);
  // Passing false keeps the local numbers instead. As a root Hand's local position equalled its
  // world one, (12,1,0), so that is what it carries under Root, and its world position jumps to
  // (10,1,-12).
  hand->SetParent(root, false);
  EXPECT_VEC_NEAR(hand->localPosition(), Vec3(12, 1, 0), 1e-5f);
}

TEST_F(TransformTest, RotateAroundMovesAndTurns) {
  root->RotateAround(Vec3(0, 0, 0), Vec3(0, 1, 0), 90);
  // (10,0,0) turned 90 degrees about +y goes to (0,0,-10); its yaw grows from 90 to 180.
  EXPECT_VEC_NEAR(root->position(), Vec3(0, 0, -10), 1e-4f);
  EXPECT_NEAR(root->eulerAngles().y, 180.0f, 1e-3f);
}

TEST_F(TransformTest, DescendantsChildrenAndPaths) {
  EXPECT_TRUE(hand->IsChildOf(*root));
  // A transform counts as a child of itself.
  EXPECT_TRUE(hand->IsChildOf(*hand));
  EXPECT_FALSE(root->IsChildOf(*hand));
  EXPECT_EQ(root->Find("Arm/Hand"), hand);
  EXPECT_EQ(root->GetChild(0), arm);
  // An index past the last child gives null.
  EXPECT_EQ(root->GetChild(3), nullptr);
  EXPECT_EQ(&hand->root(), root);
  // A parent cannot move under its own child.
  root->SetParent(hand);
  EXPECT_EQ(root->parent(), nullptr);
}

TEST_F(TransformTest, InverseTransformPointUndoesTransformPoint) {
  Vec3 local(1, 2, 3);
  // Arm sits at (12,0,0) with yaw 90, so the point goes out to (15,2,-1) and must come back to
  // (1,2,3).
  EXPECT_VEC_NEAR(arm->InverseTransformPoint(arm->TransformPoint(local)), local, 1e-5f);
}

// Observers hear of a write only when it changes what the transform holds, through every setter
// and through an ancestor; a NaN always counts as a change.
TEST_F(TransformTest, ObserversHearOfChangesNotOfWritesThatChangeNothing) {
  struct Case {
    const char* name;
    bool toParent;  // written to the watched hand's parent, else to the hand
    std::function<void(engine::Transform&)> write;
    // How many notifications Hand's counter should have received, also when the write went to Arm.
    int changes;
  };
  const float nan = std::nanf("");
  // Writing back the same world position passes through the parent's yaw and must still count as
  // no change. Moving Arm leaves Hand's local values alone but shifts its world pose, hence one
  // change.
  const std::vector<Case> cases{
      {"the same local position", false, [](engine::Transform& t) { t.SetLocalPosition(t.localPosition()); }, 0},
      {"the same world position", false, [](engine::Transform& t) { t.SetPosition(t.position()); }, 0},
      {"the same local rotation", false, [](engine::Transform& t) { t.SetLocalRotation(t.localRotation()); }, 0},
      {"the same local scale", false, [](engine::Transform& t) { t.SetLocalScale(t.localScale()); }, 0},
      {"the parent's same position", true, [](engine::Transform& t) { t.SetLocalPosition(t.localPosition()); }, 0},
      {"a new local position", false, [](engine::Transform& t) { t.SetLocalPosition({0, 2, 0}); }, 1},
      {"a new world rotation", false, [](engine::Transform& t) { t.SetRotation(Euler(0, 45, 0)); }, 1},
      {"a new local scale", false, [](engine::Transform& t) { t.SetLocalScale({2, 2, 2}); }, 1},
      {"the parent moved", true, [](engine::Transform& t) { t.SetLocalPosition({0, 0, 3}); }, 1},
      {"a NaN position, twice", false,
       [nan](engine::Transform& t) {
         t.SetLocalPosition({nan, 0, 0});
         // NaN never equals itself, so this second identical write still counts, making 2.
         t.SetLocalPosition({nan, 0, 0});
       },
       2},
  };
  for (const Case& c : cases) {
    const Vec3 position = hand->localPosition();
    const engine::Quat rotation = hand->localRotation();
    const Vec3 armPosition = arm->localPosition();
    {
      // A fresh counter for each case starts after the saved values are read and goes out of scope
      // before the restoring writes.
      const testsupport::TransformChangeCounter counter(*hand);
      c.write(c.toParent ? *arm : *hand);
      EXPECT_EQ(counter.changes, c.changes) << c.name;
    }
    // Without this the NaN or a moved Arm would leak into the next case. A new case that writes
    // anything else, such as Arm's rotation, needs that restored here too.
    hand->SetLocalPosition(position);
    hand->SetLocalRotation(rotation);
    hand->SetLocalScale({1, 1, 1});
    arm->SetLocalPosition(armPosition);
  }
}

}  // namespace
