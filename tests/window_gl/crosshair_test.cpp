// The crosshair as drawn over the gameplay scene: its ticks show round the centre, and the
// centre's own pixels are the scene's, the same with the HUD shown or hidden, so a distant
// soldier being aimed at is never covered.

#include <cstdlib>

#include "platform/engine/core/scene_object.h"
#include "platform/fps/crosshair.h"
#include "tests/window_gl/pixels.h"
#include "tests/window_gl/window_fixture.h"

namespace {

class CrosshairDrawing : public windowtest::WindowTest {};

TEST_F(CrosshairDrawing, TheTicksShowButTheCentrePixelsAreTheScenes) {
  UseProjectContent();
  runtime().keys().SetInt("CurrentGunIndex", 2);  // a rifle, whose spread opens the gap
  Start("ShootingAlly");
  OpenWindow();
  // Once the view has settled after the spawn, and with the game held still, so both frames see
  // the same scene (its surfaces' patterns and shaded feet would tell a view a pixel higher apart,
  // and the first level's soldiers stand in view, moving and firing).
  Draw(60);
  runtime().clock().SetTimeScale(0);
  const engine::Pixels withHud = Draw(1);
  const int cx = withHud.width / 2;
  const int cy = withHud.height / 2;
  const float scale = static_cast<float>(withHud.height) / 720.0f;
  const auto& crosshair = *runtime().Find("Canvas/Crosshair/Reticle")->GetComponent<fps::Crosshair>();
  const int tickAt = static_cast<int>((crosshair.gap + crosshair.tickLength / 2) * scale);

  runtime().Find("Canvas/Crosshair")->SetActive(false);
  const engine::Pixels bare = Draw(1);

  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      EXPECT_LT(windowtest::ColourDistance(withHud.At(cx + dx, cy + dy), bare.At(cx + dx, cy + dy)), 24)
          << "centre pixel " << dx << "," << dy << " is drawn over";
    }
  }
  // Each tick is drawn where it belongs: white over the scene there.
  for (const auto& [x, y] : {std::pair{cx, cy - tickAt}, std::pair{cx, cy + tickAt}, std::pair{cx - tickAt, cy},
                             std::pair{cx + tickAt, cy}}) {
    EXPECT_GT(windowtest::Brightness(withHud.At(x, y)), 600) << x << "," << y;
  }
}

}  // namespace
