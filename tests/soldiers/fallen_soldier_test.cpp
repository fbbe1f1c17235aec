// A soldier shot dead on the yard: counted once, out of the fight, and its body stays where it fell.

#include <gtest/gtest.h>

#include <vector>

#include "platform/fps/damage_receiver.h"
#include "platform/soldiers/soldier_events.h"
#include "tests/soldiers/soldier_range.h"

namespace soldiers_test {
namespace {

int& Kills() {
  static int kills = 0;
  return kills;
}
void CountKill(engine::Runtime&, soldiers::EnemySoldier&) { ++Kills(); }

class FallenSoldierTest : public SoldierRangeTest {
 protected:
  void SetUp() override {
    SoldierRangeTest::SetUp();
    Kills() = 0;
    soldiers::SubscribeSoldierCounted(&CountKill);
  }
  void TearDown() override {
    soldiers::UnsubscribeSoldierCounted(&CountKill);
    SoldierRangeTest::TearDown();
  }
  void Shoot(float amount) { fps::DealDamage(Object("Runner"), fps::Damage{{0, 1, 0}, amount, &Player(), false}); }
};

TEST_F(FallenSoldierTest, DiesOnceCountedOnceAndTheBodyStaysWhereItFell) {
  // Killed while it runs at the player: the body must not slide on along its path.
  StartYard({Soldier("Runner", {0, 0, 0}, 0, {{"fireRange", 5}})}, {0, 0, 30});
  ASSERT_TRUE(RunUntil([&] { return Agent("Runner").velocity().z > 1; }, 3 * 60)) << "it never set off";
  RunSeconds(0.5f);

  Shoot(60);
  EXPECT_EQ(Kills(), 0);
  Shoot(60);
  EXPECT_EQ(Kills(), 1);
  const engine::Vec3 fell = Object("Runner").transform().position();
  EXPECT_TRUE(Get<soldiers::EnemySoldier>("Runner").isDead());
  EXPECT_TRUE(Ai("Runner").stopped());
  EXPECT_FALSE(Agent("Runner").enabled());

  Shoot(60);  // the body
  RunSeconds(3);
  Shoot(60);
  EXPECT_EQ(Kills(), 1);
  engine::SceneObject* body = runtime().Find("Runner");
  ASSERT_NE(body, nullptr) << "the body is still in the scene";
  EXPECT_LT(engine::Distance(body->transform().position(), fell), 0.01f);
  EXPECT_LT(std::abs(body->transform().up().y), 0.01f) << "it lies on the ground";
  EXPECT_EQ(Ai("Runner").shotsFired, 0);
  EXPECT_FLOAT_EQ(Character().hitPoints, 100);
}

}  // namespace
}  // namespace soldiers_test
