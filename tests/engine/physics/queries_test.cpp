/*
 * Builds small collider worlds and checks what rays, line tests, sphere sweeps and depenetration
 * report against distances and normals worked out by hand, or against Bullet for capsules. A
 * typical test adds colliders through the level builder helpers, keeps the returned handles, runs
 * a query and compares the hit's handle, distance, point and normal. Other tests change a collider
 * through its handle between queries, so each query must see the world as the last change left it.
 * Tests that loop over a table name the row in the trace, and a failed ASSERT ends the whole test,
 * not just that row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/engine/base/random.h"
#include "platform/engine/physics/physics_world.h"
#include "tests/engine/physics/level_builder.h"
#include "tests/support/math_expect.h"

namespace engine {
namespace {

using physics_test::AddBox;
using physics_test::AddMesh;
using physics_test::AddSphere;
using physics_test::CubeMesh;

// One millimetre, for results that plain arithmetic predicts. Most sweep and depenetration
// distances below are given looser bounds of 0.005 to 0.01.
constexpr float kTight = 1e-3f;
const Vec3 kBack{0, 0, -1};

// Keeps the order of the hits, so comparing the result with a list checks nearest-first order and
// duplicates as well as membership. The handles are copied out, so the vector does not depend on
// the span once it is built.
std::vector<ColliderHandle> HandlesOf(std::span<const QueryHit> hits) {
  std::vector<ColliderHandle> handles;
  for (const QueryHit& hit : hits) handles.push_back(hit.collider);
  return handles;
}

// ---- RaycastAll ----------------------------------------------------------------------------

// Three unit boxes in a row along +z, on layers 1, 2 and 3. Added in this order, Bullet's
// broadphase reports them far first, so the engine's own ordering is what is tested.
class LayeredBoxes : public ::testing::Test {
 protected:
  // The boxes have half extent 0.5, so a ray from the origin along +z meets their front faces at
  // 1.5, 3.5 and 5.5.
  void SetUp() override {
    near = AddBox(world, {0, 0, 2}, Vec3{0.5f}, 1);
    middle = AddBox(world, {0, 0, 4}, Vec3{0.5f}, 2);
    far = AddBox(world, {0, 0, 6}, Vec3{0.5f}, 3);
  }
  PhysicsWorld world;
  ColliderHandle near, middle, far;
};

TEST_F(LayeredBoxes, RaycastAllReturnsTheMaskedCollidersNearestFirst) {
  struct Case {
    const char* what;
    LayerMask mask;
    float maxDistance;
    std::vector<ColliderHandle> expected;
    std::vector<float> distances;
  };
  // Masked-out boxes must not block: "middle only" passes through the near box to reach 3.5.
  // Layers 0 and 31 are the two ends of the valid range, both empty here. A length of 5.4 ends 0.1
  // before the far box's face.
  const std::vector<Case> cases = {
      {"all layers", kAllLayers, kInfiniteDistance, {near, middle, far}, {1.5f, 3.5f, 5.5f}},
      {"near and far", LayerBit(1) | LayerBit(3), 100.0f, {near, far}, {1.5f, 5.5f}},
      {"middle only", LayerBit(2), 100.0f, {middle}, {3.5f}},
      {"layer nobody is on", LayerBit(0) | LayerBit(31), 100.0f, {}, {}},
      {"too short for the far box", kAllLayers, 5.4f, {near, middle}, {1.5f, 3.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The direction has length 2 on purpose. Distances must still come out in metres: if the
    // direction were used unscaled, the near box would be reported at 0.75 and a limit of 5.4
    // would reach to z = 10.8.
    const std::span<const QueryHit> hits = world.RaycastAll({0, 0, 0}, {0, 0, 2}, c.maxDistance, c.mask);
    // Must be an ASSERT, because the loop below indexes the expected distances by hit and relies
    // on both lists having the same length.
    ASSERT_EQ(HandlesOf(hits), c.expected);
    for (size_t i = 0; i < hits.size(); ++i) {
      EXPECT_NEAR(hits[i].distance, c.distances[i], kTight);
      EXPECT_VEC_NEAR(hits[i].point, (Vec3{0, 0, c.distances[i]}), kTight);
      EXPECT_VEC_NEAR(hits[i].normal, kBack, kTight);
    }
  }
}

// The sphere stands in front of the fixture's boxes, which shows that the owner and id come from
// the collider that was hit and not from a neighbour on the same ray.
TEST_F(LayeredBoxes, HitsCarryTheOwnerAndUserIdOfTheCollider) {
  int enemy = 0;
  ColliderDesc desc;
  desc.shape = SphereShape{0.5f};
  desc.position = {0, 0, 1};
  // Only the address matters here; the test checks that the same pointer comes back in the hit.
  desc.owner = &enemy;
  desc.userId = 77;
  const ColliderHandle body = world.AddCollider(desc);

  const std::optional<QueryHit> hit = world.Raycast({0, 0, -2}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, body);
  EXPECT_EQ(hit->owner, &enemy);
  EXPECT_EQ(hit->userId, 77u);
  // The sphere's front is at z = 1 - 0.5 = 0.5 and the ray starts at z = -2, which gives 2.5.
  EXPECT_NEAR(hit->distance, 2.5f, kTight);
}

TEST(RaycastAllTest, GivesOneHitPerMeshColliderThroughSharedEdges) {
  PhysicsWorld world;
  // Cube spans x, y in [-1, 1] and z in [4, 6].
  const ColliderHandle cube = AddMesh(world, CubeMesh({0, 0, 5}, 1.0f));
  // A second collider beyond the cube shows that merging the cube's several triangle hits into one
  // does not drop what lies after it.
  const ColliderHandle behind = AddBox(world, {0, 0, 9}, Vec3{0.5f});

  // Every ray also leaves the cube through a far face, and crosses edges Bullet reports twice.
  struct Case {
    const char* what;
    Vec3 origin;
    Vec3 direction;
    std::vector<ColliderHandle> expected;
    float cubeDistance;
  };
  // The last ray falls one metre for each metre forward, so it meets the edge y = 1, z = 4 after
  // (0, -4, 4), a length of 4 * sqrt(2). It leaves at y = -1, z = 6 and is below y = -3 when it
  // reaches the box behind, so only the cube is expected.
  const std::vector<Case> cases = {
      {"centre of a face, on its diagonal", {0, 0, 0}, {0, 0, 1}, {cube, behind}, 4.0f},
      {"elsewhere on the diagonal", {0.3f, 0.3f, 0}, {0, 0, 1}, {cube, behind}, 4.0f},
      {"in at one cube edge, out at another", {0, 5, 0}, {0, -1, 1}, {cube}, 4.0f * std::sqrt(2.0f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::span<const QueryHit> hits = world.RaycastAll(c.origin, c.direction, 20.0f);
    ASSERT_EQ(HandlesOf(hits), c.expected);
    // Reading the first hit is valid because every row expects at least the cube and the ASSERT
    // above has already matched the lists.
    EXPECT_NEAR(hits[0].distance, c.cubeDistance, kTight);
  }
}

// Each ray has at most one box in its path, so a result left over from the previous call would
// show as an extra or wrong handle. The last ray meets nothing, which catches results that are
// only overwritten and not cleared.
TEST(RaycastAllTest, ReusedResultsDoNotLeakBetweenQueries) {
  PhysicsWorld world;
  const ColliderHandle a = AddBox(world, {0, 0, 3}, Vec3{0.5f});
  const ColliderHandle b = AddBox(world, {5, 0, 3}, Vec3{0.5f});
  ASSERT_EQ(HandlesOf(world.RaycastAll({0, 0, 0}, {0, 0, 1})), (std::vector<ColliderHandle>{a}));
  ASSERT_EQ(HandlesOf(world.RaycastAll({5, 0, 0}, {0, 0, 1})), (std::vector<ColliderHandle>{b}));
  EXPECT_TRUE(world.RaycastAll({-5, 0, 0}, {0, 0, 1}).empty());
}

TEST(RaycastTest, HitsBoxesOnTheirExactFacesUpToTheCorners) {
  PhysicsWorld world;
  AddBox(world, {0, 0, 5}, Vec3{1.0f});
  AddBox(world, {10, 0, 5}, Vec3{1.0f}, 0, AngleAxis(45.0f, kUp));
  // sqrt(0.5) is about 0.7071, the size of the x and z parts of a unit normal turned 45 degrees.
  const float halfRoot2 = std::sqrt(0.5f);
  struct Case {
    const char* what;
    Vec3 origin;
    // No value means the ray must miss; the row's normal is then not looked at.
    std::optional<float> distance;
    Vec3 normal;
  };
  // The straight box spans x and y from -1 to 1 with its front at z = 4, so 0.99 must hit and 1.01
  // must miss. A box padded by a collision margin of more than a centimetre would fail the miss.
  const std::vector<Case> cases = {
      {"face centre", {0, 0, 0}, 4.0f, kBack},
      {"a hair inside the corner", {0.99f, 0.99f, 0}, 4.0f, kBack},
      {"a hair outside the side", {1.01f, 0, 0}, std::nullopt, {}},
      // Turned 45 degrees: the face whose normal is (1, 0, -1)/sqrt(2) lies on
      // x - (z - 5) = sqrt(2), so at x = 0.3 it is at z = 5.3 - sqrt(2).
      {"turned box", {10.3f, 0, 0}, 5.3f - std::sqrt(2.0f), {halfRoot2, 0, -halfRoot2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<QueryHit> hit = world.Raycast(c.origin, {0, 0, 1}, 20.0f);
    ASSERT_EQ(hit.has_value(), c.distance.has_value());
    if (hit) {
      // Ten times tighter than kTight, so that a small rounding of the box's faces or corners is
      // noticed.
      EXPECT_NEAR(hit->distance, *c.distance, 1e-4f);
      EXPECT_VEC_NEAR(hit->normal, c.normal, 1e-4f);
    }
  }
}

// ---- Inside rules --------------------------------------------------------------------------

// Capsules are hit by an exact test of our own. Its point lies on the capsule's surface, and it
// agrees with Bullet's GJK ray cast on the same capsule, which stops up to a centimetre or so
// early on grazing rays: the same rays hit, at about the same distance, with the same normal.
TEST(RaycastTest, CapsulesAreHitWhereBulletsGjkCastHitsThem) {
  // The fixed seed repeats the same capsules and rays on every run, so the index in the trace is
  // enough to find a failing one again. The order of the Range calls is part of that: adding or
  // moving one changes every later case.
  Random random(7);
  int hits = 0;
  for (int n = 0; n < 400; ++n) {
    SCOPED_TRACE(n);
    const float radius = random.Range(0.2f, 1.0f);
    // The height includes both round caps, so it may not be less than twice the radius. At exactly
    // that value the capsule is a sphere.
    const float height = random.Range(2 * radius, 4.0f);
    const Vec3 position{random.Range(-2.0f, 2.0f), random.Range(-2.0f, 2.0f), random.Range(-2.0f, 2.0f)};
    const Quat rotation = Euler(random.Range(-90.0f, 90.0f), random.Range(0.0f, 360.0f), random.Range(-90.0f, 90.0f));
    PhysicsWorld world;
    ColliderDesc desc;
    desc.shape = CapsuleShape{radius, height};
    desc.position = position;
    desc.rotation = rotation;
    world.AddCollider(desc);
    // From a point outside, towards a point near the capsule.
    const Vec3 from = position + Normalized(Vec3{random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f),
                                                 random.Range(-1.0f, 1.0f)}) * 6.0f;
    const Vec3 aim = position + Vec3{random.Range(-1.0f, 1.0f), random.Range(-1.5f, 1.5f), random.Range(-1.0f, 1.0f)};
    // The segment runs as far beyond the aim point as it took to get there, so it does not end
    // inside the capsule. The start is 6 m from the centre and the capsule reaches at most 2 m
    // from it, so the ray begins outside.
    const std::optional<QueryHit> ours = world.Linecast(from, aim + (aim - from));

    // Bullet's capsule height is the distance between the cap centres, while the engine's is the
    // full height. Radius 0.5 and height 2 therefore become 0.5 and 1 here.
    btCapsuleShape capsule(radius, height - 2 * radius);
    btCollisionObject object;
    object.setCollisionShape(&capsule);
    // btQuaternion takes w last. Another order would turn Bullet's capsule differently, and the
    // two casts would no longer test the same shape.
    const btTransform pose(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w),
                           btVector3(position.x, position.y, position.z));
    object.setWorldTransform(pose);
    const Vec3 to = aim + (aim - from);
    btTransform start;
    start.setIdentity();
    start.setOrigin(btVector3(from.x, from.y, from.z));
    btTransform end;
    end.setIdentity();
    end.setOrigin(btVector3(to.x, to.y, to.z));
    btCollisionWorld::ClosestRayResultCallback bullet(start.getOrigin(), end.getOrigin());
    // Without this flag Bullet uses its sub-simplex cast for convex shapes, which is not the one
    // the tolerances below are meant for.
    bullet.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    // Tests this single object directly, so no Bullet world or broadphase is needed for the
    // comparison.
    btCollisionWorld::rayTestSingle(start, end, &object, &capsule, pose, bullet);

    // Both casts must agree on whether the ray hits at all. When both miss, the rest of the loop
    // has nothing to compare.
    ASSERT_EQ(ours.has_value(), bullet.hasHit());
    if (!ours) continue;
    ++hits;
    const Vec3 up = rotation * Vec3{0, 1, 0};
    const float half = 0.5f * height - radius;
    // Finds the nearest point on the segment between the cap centres by projecting the hit onto
    // the axis and clamping. With radius 0.5 and height 2, half is 0.5: a hit 0.9 up the axis
    // clamps to 0.5, the upper cap's centre. Each surface point is exactly one radius from that
    // nearest point, on the side and on the caps alike.
    const float along = std::clamp(glm::dot(ours->point - position, up), -half, half);
    EXPECT_NEAR(glm::length(ours->point - (position + up * along)), radius, 1e-4f) << "on the surface";
    // Bullet reports a fraction of the segment, so it is multiplied by the segment's length to
    // compare with the engine's metres.
    EXPECT_NEAR(ours->distance, bullet.m_closestHitFraction * glm::length(to - from), 2e-2f);
    const btVector3 normal = bullet.m_hitNormalWorld.normalized();
    EXPECT_VEC_NEAR(ours->normal, (Vec3{normal.x(), normal.y(), normal.z()}), 2e-2f);
  }
  // Rounds in which both casts miss compare no distance or normal, so without this count the test
  // could pass while checking almost nothing.
  EXPECT_GT(hits, 100) << "the rays must mostly hit for the comparison to say much";
}

TEST(RaycastTest, ARayStartingInsideASolidColliderSkipsItButAMeshStillBlocks) {
  struct Case {
    const char* what;
    ColliderDesc around;  // encloses the origin
    bool hitsAround;
  };
  ColliderDesc box;
  box.shape = BoxShape{Vec3{1.0f}};
  ColliderDesc sphere;
  sphere.shape = SphereShape{1.0f};
  ColliderDesc capsule;
  capsule.shape = CapsuleShape{0.8f, 3.0f};
  ColliderDesc mesh;
  mesh.shape = CubeMesh({0, 0, 0}, 1.0f);
  // The solid shapes are passed through completely: neither the start nor the way out counts as a
  // hit. The mesh is only a surface, so its face at z = 1 blocks the ray from within.
  const std::vector<Case> cases = {
      {"box", box, false}, {"sphere", sphere, false}, {"capsule", capsule, false}, {"mesh", mesh, true}};

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PhysicsWorld world;
    const ColliderHandle around = world.AddCollider(c.around);
    // The wall's front is at z = 5 - 0.5 = 4.5. It gives the ray something to reach, so skipping
    // the surrounding collider is told apart from the query giving up.
    const ColliderHandle wall = AddBox(world, {0, 0, 5}, {3, 3, 0.5f});
    const std::optional<QueryHit> hit = world.Raycast({0, 0, 0}, {0, 0, 1}, 10.0f);
    ASSERT_TRUE(hit);
    if (c.hitsAround) {
      EXPECT_EQ(hit->collider, around);
      EXPECT_NEAR(hit->distance, 1.0f, kTight);
      // Seen from inside, the normal still faces the ray.
      EXPECT_VEC_NEAR(hit->normal, kBack, kTight);
    } else {
      EXPECT_EQ(hit->collider, wall);
      EXPECT_NEAR(hit->distance, 4.5f, kTight);
    }
  }
}

// ---- Filters -------------------------------------------------------------------------------

TEST(QueryFilterTest, TriggersAreSkippedUnlessAsked) {
  // The trigger stands between the origin and the wall, so a query that did not filter it would
  // report it first.
  PhysicsWorld world;
  const ColliderHandle trigger = physics_test::AddTriggerBox(world, {0, 0, 2}, Vec3{0.5f});
  const ColliderHandle wall = AddBox(world, {0, 0, 5}, Vec3{0.5f});

  EXPECT_EQ(world.Raycast({0, 0, 0}, {0, 0, 1})->collider, wall);
  EXPECT_EQ(HandlesOf(world.RaycastAll({0, 0, 0}, {0, 0, 1})), (std::vector<ColliderHandle>{wall}));
  EXPECT_EQ(world.SphereCast({0, 0, 0}, 0.2f, {0, 0, 1})->collider, wall);

  // The same rays are repeated with triggers allowed. The trigger then takes its ordinary place by
  // distance, ahead of the wall.
  QueryOptions withTriggers;
  withTriggers.hitTriggers = true;
  EXPECT_EQ(world.Raycast({0, 0, 0}, {0, 0, 1}, 10.0f, kAllLayers, withTriggers)->collider, trigger);
  EXPECT_EQ(HandlesOf(world.RaycastAll({0, 0, 0}, {0, 0, 1}, 10.0f, kAllLayers, withTriggers)),
            (std::vector<ColliderHandle>{trigger, wall}));
}

TEST(QueryFilterTest, AQueryOnBehalfOfAColliderSkipsItAndWhatItIgnores) {
  PhysicsWorld world;
  const ColliderHandle npc = AddSphere(world, {0, 0, 0}, 0.5f);
  const ColliderHandle crate = AddBox(world, {0, 0, 3}, Vec3{0.5f});
  const ColliderHandle wall = AddBox(world, {0, 0, 6}, Vec3{0.5f});
  QueryOptions asNpc;
  // Names the collider the query is made for. That collider is left out of the results, and so is
  // whatever it has been told to ignore.
  asNpc.ignoreFor = npc;

  // From behind the npc: its own body is skipped, the crate blocks.
  EXPECT_EQ(world.Raycast({0, 0, -2}, {0, 0, 1}, 20.0f, kAllLayers, asNpc)->collider, crate);
  EXPECT_EQ(world.Raycast({0, 0, -2}, {0, 0, 1})->collider, npc);

  // The pair is given as npc, crate and asked back as crate, npc, since ignoring has no direction.
  // With the crate gone from the npc's view, all four kinds of query must go on to the wall.
  ASSERT_TRUE(world.IgnoreCollision(npc, crate));
  EXPECT_TRUE(world.IsIgnoring(crate, npc));
  EXPECT_EQ(world.Raycast({0, 0, -2}, {0, 0, 1}, 20.0f, kAllLayers, asNpc)->collider, wall);
  EXPECT_EQ(world.Linecast({0, 0, -2}, {0, 0, 10}, kAllLayers, asNpc)->collider, wall);
  EXPECT_EQ(world.SphereCast({0, 0, -2}, 0.2f, {0, 0, 1}, 20.0f, kAllLayers, asNpc)->collider, wall);
  EXPECT_EQ(HandlesOf(world.RaycastAll({0, 0, -2}, {0, 0, 1}, 20.0f, kAllLayers, asNpc)),
            (std::vector<ColliderHandle>{wall}));
  // Queries made for nobody in particular still see the crate.
  EXPECT_EQ(HandlesOf(world.RaycastAll({0, 0, -2}, {0, 0, 1}, 20.0f)),
            (std::vector<ColliderHandle>{npc, crate, wall}));
}

TEST(QueryFilterTest, IgnoringAPairHasSetSemantics) {
  PhysicsWorld world;
  const ColliderHandle a = AddSphere(world, {0, 0, 0}, 0.5f);
  const ColliderHandle b = AddBox(world, {0, 0, 3}, Vec3{0.5f});

  EXPECT_TRUE(world.IgnoreCollision(a, b));
  // Adding the pair again must not be counted. If it were, the single removal below would leave
  // one entry behind and the pair would still be ignored.
  EXPECT_TRUE(world.IgnoreCollision(b, a));  // the same pair, either way round
  EXPECT_TRUE(world.IgnoreCollision(a, b, false));
  EXPECT_FALSE(world.IsIgnoring(a, b));
  EXPECT_FALSE(world.IsIgnoring(b, a));

  // A collider cannot ignore itself or an empty handle; both are refused with false and do not
  // throw.
  EXPECT_FALSE(world.IgnoreCollision(a, a));
  EXPECT_FALSE(world.IgnoreCollision(a, ColliderHandle{}));
}

// ---- Changes are seen at once ------------------------------------------------------------

TEST(ColliderChangeTest, TheNextQuerySeesEachChange) {
  PhysicsWorld world;
  const ColliderHandle box = AddBox(world, {0, 0, 3}, Vec3{0.5f}, 4);
  // Casts afresh on each call, so every use below sees the world as it is at that moment. It uses
  // the default mask, which keeps the later layer change from affecting it.
  const auto hitAlongZ = [&world](float x) { return world.Raycast({x, 0, 0}, {0, 0, 1}, 20.0f); };

  // Both places are checked: nothing may remain at x = 0, and at x = 10 the front face is at z = 7
  // - 0.5 = 6.5.
  ASSERT_TRUE(world.SetPose(box, {10, 0, 7}, kIdentity));
  EXPECT_FALSE(hitAlongZ(0));
  ASSERT_TRUE(hitAlongZ(10));
  EXPECT_NEAR(hitAlongZ(10)->distance, 6.5f, kTight);

  // Disabling hides the box from queries but keeps its handle valid, and enabling brings it back
  // at the pose it had.
  ASSERT_TRUE(world.SetEnabled(box, false));
  EXPECT_FALSE(hitAlongZ(10));
  ASSERT_TRUE(world.SetEnabled(box, true));
  EXPECT_TRUE(hitAlongZ(10));

  // The old layer's mask must stop matching as well as the new one start, so the box cannot be
  // found under both.
  ASSERT_TRUE(world.SetLayer(box, 9));
  EXPECT_FALSE(world.Raycast({10, 0, 0}, {0, 0, 1}, 20.0f, LayerBit(4)));
  EXPECT_TRUE(world.Raycast({10, 0, 0}, {0, 0, 1}, 20.0f, LayerBit(9)));

  ASSERT_TRUE(world.SetScale(box, {1, 1, 4}));  // now 4 m deep: front face at z = 5
  EXPECT_NEAR(hitAlongZ(10)->distance, 5.0f, kTight);
  // The earlier layer must survive the scale change.
  EXPECT_EQ(world.Describe(box)->layer, 9);
}

// A body walking in steps smaller than itself (an NPC's moves frame by frame), forwards, back and
// up: after every step, rays and sweeps just inside its new outline hit it where it now is, and
// those just outside (across the place it left, too) miss it.
TEST(ColliderChangeTest, SmallStepsAreSeenAtTheNewPlaceEveryTime) {
  PhysicsWorld world;
  constexpr float kRadius = 0.5f;
  constexpr float kDepth = 3.0f;  // the sphere's centre, along the queries' z
  Vec3 centre{0, 0, kDepth};
  const ColliderHandle sphere = AddSphere(world, centre, kRadius);
  // The largest step is 0.09 against a radius of 0.5, so the sphere's old and new outlines overlap
  // each time. A bound that is not refreshed for such small moves would still look almost right,
  // which is why offsets close to the edge are used.
  std::vector<Vec3> steps;
  for (int i = 0; i < 12; ++i) steps.push_back({0.06f, 0, 0});
  for (int i = 0; i < 12; ++i) steps.push_back({-0.09f, 0, 0});
  for (int i = 0; i < 8; ++i) steps.push_back({0.02f, 0.07f, 0});
  // 0.47 lies just inside the radius of 0.5 and 0.56 just outside, also beyond the 0.52 that the
  // thin sweep reaches. After a step of -0.09 in x, the ray at +0.56 passes only 0.47 from the old
  // centre, so a query using the old position would hit.
  const float offsets[] = {-0.56f, -0.47f, -0.2f, 0.2f, 0.47f, 0.56f};
  for (size_t step = 0; step < steps.size(); ++step) {
    centre += steps[step];
    ASSERT_TRUE(world.SetPose(sphere, centre, kIdentity));
    for (const float offset : offsets) {
      SCOPED_TRACE("step " + std::to_string(step) + ", offset " + std::to_string(offset));
      const bool inside = std::abs(offset) < kRadius;
      // The front of the sphere at a sideways offset: for 0.2 it is 3 - sqrt(0.25 - 0.04), about
      // 2.542. The min keeps the root from going negative for offsets outside the radius, where
      // the value is not used.
      const float expected = kDepth - std::sqrt(kRadius * kRadius - std::min(offset * offset, kRadius * kRadius));
      for (const Vec3 across : {Vec3{offset, 0, 0}, Vec3{0, offset, 0}}) {
        const Vec3 origin = Vec3{centre.x, centre.y, 0} + across;
        const std::optional<QueryHit> ray = world.Raycast(origin, {0, 0, 1}, 10.0f);
        ASSERT_EQ(ray.has_value(), inside);
        if (inside) {
          EXPECT_NEAR(ray->distance, expected, kTight);
        }
        // The all-hits query must agree with the single one, and a collider found at both its old
        // and new place would give 2.
        EXPECT_EQ(world.RaycastAll(origin, {0, 0, 1}, 10.0f).size(), inside ? 1u : 0u);
      }
      // A thin sweep along the same line touches the sphere when its centre line passes within
      // both radii.
      const std::optional<QueryHit> sweep =
          world.SphereCast(Vec3{centre.x + offset, centre.y, 0}, 0.02f, {0, 0, 1}, 10.0f);
      EXPECT_EQ(sweep.has_value(), std::abs(offset) < kRadius + 0.02f);
    }
  }
}

TEST(ColliderChangeTest, CentreOffsetTurnsAndScalesWithTheCollider) {
  PhysicsWorld world;
  ColliderDesc desc;
  desc.shape = BoxShape{Vec3{0.5f}};
  // The offset is in the collider's own frame, so it is scaled and turned before the position is
  // added. Without the scale the box's centre would be at z = 9; without the turn it would be at x
  // = 2 and the ray along x = 0 would miss it.
  desc.center = {1, 0, 0};
  desc.scale = {2, 2, 2};
  desc.position = {0, 0, 10};
  desc.rotation = AngleAxis(90.0f, kUp);  // local +x turns to world -z
  world.AddCollider(desc);
  // Centre at (0, 0, 10) + 2 * (0, 0, -1) = (0, 0, 8), half extent 1: front face at z = 7.
  const std::optional<QueryHit> hit = world.Raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 7.0f, kTight);
}

// A sphere takes the largest of the three scales. A capsule takes the larger of x and z for its
// radius and y for its height. The rays check this as 10 - 3 = 7 for the sphere, 10 - 1 = 9 for
// the capsule's side and 10 - 3 = 7 for its top.
TEST(ColliderChangeTest, SphereAndCapsuleStayRoundUnderNonUniformScale) {
  PhysicsWorld world;
  ColliderDesc sphere;
  sphere.shape = SphereShape{1.0f};
  sphere.scale = {1, 3, 2};  // radius 3
  world.AddCollider(sphere);
  ColliderDesc capsule;
  capsule.shape = CapsuleShape{0.5f, 2.0f};
  capsule.position = {10, 0, 0};
  capsule.scale = {2, 3, 1};  // radius 1, height 6
  world.AddCollider(capsule);

  EXPECT_NEAR(world.Raycast({0, 0, -10}, {0, 0, 1})->distance, 7.0f, kTight);
  EXPECT_NEAR(world.Raycast({10, 0, -10}, {0, 0, 1})->distance, 9.0f, kTight);
  EXPECT_NEAR(world.Raycast({10, 10, 0}, {0, -1, 0})->distance, 7.0f, kTight);
}

// ---- Handles and bad input -----------------------------------------------------------------

TEST(ColliderHandleTest, ARemovedHandleStaysInvalidWhenItsSlotIsReused) {
  PhysicsWorld world;
  const ColliderHandle first = AddBox(world, {0, 0, 3}, Vec3{0.5f});
  ASSERT_TRUE(world.RemoveCollider(first));
  const ColliderHandle second = AddBox(world, {0, 0, 6}, Vec3{0.5f});

  // Confirms that the slot really was reused; otherwise the checks below would not show that an
  // old handle is told apart from a new one with the same index.
  EXPECT_EQ(second.index, first.index);
  EXPECT_FALSE(world.IsValid(first));
  EXPECT_EQ(world.Describe(first), nullptr);
  EXPECT_FALSE(world.SetPose(first, {0, 0, 0}, kIdentity));
  EXPECT_FALSE(world.RemoveCollider(first));
  // The stale handle changed nothing: the newcomer is where it was put.
  EXPECT_NEAR(world.Raycast({0, 0, 0}, {0, 0, 1})->distance, 5.5f, kTight);
  EXPECT_FALSE(world.IsValid(ColliderHandle{}));
}

TEST(ColliderHandleTest, UnusableDescriptionsAreRefused) {
  struct Case {
    const char* what;
    ColliderDesc desc;
  };
  std::vector<Case> cases;
  // Starts from a default description and lets the caller spoil one part of it, so each row tests
  // one rule.
  const auto add = [&cases](const char* what, auto change) {
    ColliderDesc desc;
    change(desc);
    cases.push_back({what, desc});
  };
  add("layer 32", [](ColliderDesc& d) { d.layer = 32; });
  add("negative layer", [](ColliderDesc& d) { d.layer = -1; });
  add("flat box", [](ColliderDesc& d) { d.shape = BoxShape{{1, 0, 1}}; });
  add("zero sphere", [](ColliderDesc& d) { d.shape = SphereShape{0}; });
  add("NaN capsule", [](ColliderDesc& d) { d.shape = CapsuleShape{std::nanf(""), 1}; });
  add("zero scale", [](ColliderDesc& d) { d.scale = {1, 0, 1}; });
  add("zero rotation", [](ColliderDesc& d) { d.rotation = Quat(0, 0, 0, 0); });
  add("infinite position", [](ColliderDesc& d) { d.position.x = kInfiniteDistance; });
  add("empty mesh", [](ColliderDesc& d) { d.shape = MeshShape{}; });
  // Three vertices allow indices 0 to 2, so 3 is the first one out of range.
  add("mesh index out of range", [](ColliderDesc& d) {
    d.shape = MeshShape{{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 3}};
  });
  // Four indices make one triangle and one left over. All of them are in range, so only the count
  // is wrong.
  add("mesh with a partial triangle", [](ColliderDesc& d) {
    d.shape = MeshShape{{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2, 0}};
  });
  PhysicsWorld world;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(world.AddCollider(c.desc), std::invalid_argument);
  }
  // Changes to an existing collider follow the same limits as its creation. The check of the layer
  // afterwards shows that a refused change leaves the old value in place.
  const ColliderHandle box = AddBox(world, {0, 0, 0}, Vec3{1});
  EXPECT_THROW(world.SetLayer(box, 40), std::invalid_argument);
  EXPECT_THROW(world.SetScale(box, {0, 1, 1}), std::invalid_argument);
  EXPECT_EQ(world.Describe(box)->layer, 0);
}

TEST(RaycastTest, DegenerateRaysHitNothing) {
  PhysicsWorld world;
  // The ray starts at z = 15 in the gap between the boxes: the first ends at z = 10 and the second
  // begins at z = 29. There is something to hit both ways, so a length of -5 read as a step
  // backwards would touch the first box.
  AddBox(world, {0, 0, 0}, Vec3{10});
  AddBox(world, {0, 0, 30}, Vec3{1});
  struct Case {
    const char* what;
    Vec3 direction;
    float maxDistance;
  };
  const std::vector<Case> cases = {
      {"zero direction", {0, 0, 0}, 100.0f},
      {"zero length", {0, 0, 1}, 0.0f},
      {"negative length", {0, 0, 1}, -5.0f},
      {"NaN length", {0, 0, 1}, std::nanf("")},
      {"NaN direction", {std::nanf(""), 0, 1}, 100.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(world.Raycast({0, 0, 15}, c.direction, c.maxDistance));
    EXPECT_TRUE(world.RaycastAll({0, 0, 15}, c.direction, c.maxDistance).empty());
    EXPECT_FALSE(world.SphereCast({0, 0, 15}, 0.5f, c.direction, c.maxDistance));
  }
}

// ---- Line tests ------------------------------------------------------------------------------

TEST(LinecastTest, IsBlockedByAWallAndClearBesideIt) {
  PhysicsWorld world;
  // The wall spans x from -1 to 1, y from 0 to 2 and z from 4.9 to 5.1. The clear lines pass 0.5
  // beside it, 0.2 above it and end 0.1 before it.
  const ColliderHandle wall = AddBox(world, {0, 1, 5}, {1, 1, 0.1f});
  struct Case {
    const char* what;
    Vec3 a, b;
    bool blocked;
  };
  const std::vector<Case> cases = {
      {"through the wall", {0, 1, 0}, {0, 1, 10}, true},
      {"back through it", {0, 1, 10}, {0, 1, 0}, true},
      {"beside the wall", {1.5f, 1, 0}, {1.5f, 1, 10}, false},
      {"over the wall", {0, 2.2f, 0}, {0, 2.2f, 10}, false},
      {"stops short of the wall", {0, 1, 0}, {0, 1, 4.8f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<QueryHit> hit = world.Linecast(c.a, c.b);
    ASSERT_EQ(hit.has_value(), c.blocked);
    if (hit) {
      EXPECT_EQ(hit->collider, wall);
      // Measured from the first point in metres, not as a fraction of the line. It is the same
      // both ways because the wall stands midway: 4.9 - 0 and 10 - 5.1.
      EXPECT_NEAR(hit->distance, 4.9f, kTight);
    }
  }
}

// ---- Sphere sweeps ---------------------------------------------------------------------------

class WallAhead : public ::testing::Test {
 protected:
  // Face at z = 3, facing -z.
  PhysicsWorld world;
  ColliderHandle wall = AddBox(world, {0, 0, 3.5f}, {5, 5, 0.5f});
};

TEST_F(WallAhead, SphereCastReportsTheCentreTravelPointAndNormal) {
  const std::optional<QueryHit> hit = world.SphereCast({0, 0, 0}, 0.3f, {0, 0, 1}, 10.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, wall);
  // The distance is how far the centre moves until the surface touches, 3 - 0.3 = 2.7, while the
  // point below lies on the wall itself.
  EXPECT_NEAR(hit->distance, 2.7f, 0.005f);
  EXPECT_VEC_NEAR(hit->point, (Vec3{0, 0, 3}), 0.005f);
  EXPECT_VEC_NEAR(hit->normal, kBack, kTight);

  // After 2.6 m the sphere's front is at z = 2.9, still short of the wall, so the limit applies to
  // the centre's travel.
  EXPECT_FALSE(world.SphereCast({0, 0, 0}, 0.3f, {0, 0, 1}, 2.6f));
}

TEST_F(WallAhead, SphereCastAtAnAngleTravelsTheSlantedDistance) {
  // Along (1, 0, 1): the centre reaches z = 2.7 after 2.7 * sqrt(2).
  const std::optional<QueryHit> hit = world.SphereCast({0, 0, 0}, 0.3f, {1, 0, 1}, 10.0f);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 2.7f * std::sqrt(2.0f), 0.01f);
  // The contact is one radius from the centre along the wall's normal, not along the motion: the
  // centre stops at (2.7, 0, 2.7) and touches at z = 3 with the same x.
  EXPECT_VEC_NEAR(hit->point, (Vec3{2.7f, 0, 3}), 0.01f);
}

TEST_F(WallAhead, SphereCastSkipsWhatItStartsInsideButStopsOnWhatItTouches) {
  AddBox(world, {0, 0, 0}, {0.2f, 2, 0.2f});  // a pillar around the first origin
  struct Case {
    const char* what;
    Vec3 origin;
    Vec3 direction;
    std::optional<ColliderHandle> expected;
    float distance;
  };
  const std::vector<Case> cases = {
      // Overlaps the pillar at the start: sweeps on to the wall.
      {"starts inside the pillar", {0, 0, 0}, {0, 0, 1}, wall, 2.7f},
      // Touches the wall (centre 0.3 from its face): runs into it at once.
      {"touching, moving in", {0, 0, 2.7f}, {0, 0, 1}, wall, 0.0f},
      {"touching, moving away", {1, 0, 2.7f}, {0, 0, -1}, std::nullopt, 0.0f},
      {"touching, moving along", {1, 0, 2.7f}, {1, 0, 0}, std::nullopt, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The range is 2.5 m past the expected contact. The sweep moving away starts at x = 1, so it
    // passes the pillar with room to spare and a miss means only that the wall was left behind.
    const std::optional<QueryHit> hit = world.SphereCast(c.origin, 0.3f, c.direction, 2.5f + c.distance);
    ASSERT_EQ(hit.has_value(), c.expected.has_value());
    if (hit) {
      EXPECT_EQ(hit->collider, *c.expected);
      EXPECT_NEAR(hit->distance, c.distance, 0.005f);
    }
  }
}

TEST(SphereCastTest, HitsATriangleMeshFromEitherSideEvenWhenStartingThroughIt) {
  PhysicsWorld world;
  // One quad in the plane z = 3; a mesh has no inside, so cutting it at the start is a contact.
  AddMesh(world, MeshShape{{{-2, -2, 3}, {2, -2, 3}, {2, 2, 3}, {-2, 2, 3}}, {0, 1, 2, 0, 2, 3}});
  struct Case {
    const char* what;
    float startZ;
    float directionZ;
    std::optional<float> distance;
  };
  // From outside, the centre stops one radius from the plane: 3 - 0.5 = 2.5, and the same from z =
  // 6. At 2.8 or 3.2 the sphere already cuts the quad by 0.3, and then the direction decides
  // between a hit at 0 and no hit.
  const std::vector<Case> cases = {
      {"from the front", 0.0f, 1.0f, 2.5f},
      {"from the back", 6.0f, -1.0f, 2.5f},
      {"cutting it, moving towards the plane", 2.8f, 1.0f, 0.0f},
      {"cutting it, moving away", 2.8f, -1.0f, std::nullopt},
      {"cutting it from behind, moving towards the plane", 3.2f, -1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<QueryHit> hit = world.SphereCast({0, 0, c.startZ}, 0.5f, {0, 0, c.directionZ}, 10.0f);
    ASSERT_EQ(hit.has_value(), c.distance.has_value());
    if (hit) {
      EXPECT_NEAR(hit->distance, *c.distance, 0.005f);
      // The normal points against the motion on both sides, so it does not follow the winding of
      // the triangles.
      EXPECT_VEC_NEAR(hit->normal, (Vec3{0, 0, -c.directionZ}), kTight);
    }
  }
}

// ---- Depenetration ---------------------------------------------------------------------------

TEST(DepenetrationTest, PushesOutOfSolidsAlongTheShortestWay) {
  PhysicsWorld world;
  const ColliderHandle floor = physics_test::AddFloor(world);
  const ColliderHandle sphere = AddSphere(world, {0, 0.3f, 0}, 0.5f);  // 0.2 into the floor
  // The call only returns the push and leaves the sphere where it is, so the next call still finds
  // it 0.2 deep in the floor.
  EXPECT_VEC_NEAR(world.ComputeDepenetration(sphere), (Vec3{0, 0.2f, 0}), 0.005f);
  // The wall's side is at x = 0.8 - 0.5 = 0.3 and the sphere reaches x = 0.5. The two pushes are
  // at right angles, so the result holds both in full.
  const ColliderHandle wall = AddBox(world, {0.8f, 1, 0}, {0.5f, 1, 1});  // 0.2 into its side
  EXPECT_VEC_NEAR(world.ComputeDepenetration(sphere), (Vec3{-0.2f, 0.2f, 0}), 0.01f);

  // Masked out, or ignored: nothing to push out of.
  EXPECT_VEC_NEAR(world.ComputeDepenetration(sphere, LayerBit(5)), Vec3{0}, 0.0f);
  // The sphere still overlaps both boxes here, so the zero result comes from the ignored pairs
  // alone. The tolerance of 0 asks for exactly no push.
  world.IgnoreCollision(sphere, floor);
  world.IgnoreCollision(sphere, wall);
  EXPECT_VEC_NEAR(world.ComputeDepenetration(sphere), Vec3{0}, 0.0f);

  // Its lowest point is at y = 2.5, above the floor, the wall's top at y = 2 and the first sphere.
  const ColliderHandle free = AddSphere(world, {0, 3, 0}, 0.5f);
  EXPECT_VEC_NEAR(world.ComputeDepenetration(free), Vec3{0}, 0.0f);
}

}  // namespace
}  // namespace engine
