#include "platform/fps/mouse_look.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/core/scene_object.h"
#include "platform/fps/camera_rig.h"
#include "platform/touch/touch_input.h"

namespace fps {

void MouseLook::AddRecoil(float up, float right) {
  verticalRecoil += up;
  horizontalRecoil += right;
}

void MouseLook::OnStarted() {
  // The look starts where the pivot faces.
  yaw = engine::EulerAngles(transform().rotation()).y;
  if (!body) {
    if (CameraRig* rig = CameraRig::OfMainCamera(runtime())) body = rig->playerObj;
  }
}

void MouseLook::OnUpdate() {
  const engine::Clock& clock = runtime().clock();
  horizontalDelta = 0;
  verticalDelta = 0;
  // Paused: the view holds still whatever the pointer does.
  if (clock.timeScale() <= 0) return;

  // 1. The look axes.
  const touch::TouchInput& input = touch::Input(runtime());
  const float turn = sensitivity * lookScale;
  horizontalDelta = input.axis(touch::Axis::MouseX) * turn;
  const float newPitch = std::clamp(pitch + input.axis(touch::Axis::MouseY) * turn, minimumPitch, maximumPitch);
  verticalDelta = newPitch - pitch;
  pitch = newPitch;
  // Kept within one turn either way so the angle never loses precision.
  yaw = std::fmod(yaw + horizontalDelta, 360.0f);

  // 2. Recoil settles.
  const float recovery = recoilRecoverySpeed * clock.deltaTime();
  verticalRecoil = engine::MoveTowards(verticalRecoil, 0, recovery);
  horizontalRecoil = engine::MoveTowards(horizontalRecoil, 0, recovery);

  // 3. The stored rotations.
  yawRotation = engine::AngleAxis(yaw + horizontalRecoil, engine::kUp);
  pitchRotation = engine::AngleAxis(-(pitch + verticalRecoil), engine::kRight);

  // 4. The pivot and the body.
  if (!thirdPerson) transform().SetRotation(LookRotation());
  if (engine::SceneObject* player = body.get()) {
    if (!thirdPerson || !idleRotate) player->transform().SetRotation(baseRotation * yawRotation);
  }
}

void MouseLook::Describe(engine::Describer<MouseLook>& d) {
  d.Field("sensitivity", &MouseLook::sensitivity);
  d.Field("minimumPitch", &MouseLook::minimumPitch);
  d.Field("maximumPitch", &MouseLook::maximumPitch);
  d.Field("recoilRecoverySpeed", &MouseLook::recoilRecoverySpeed);
  d.Field("body", &MouseLook::body);
}

}  // namespace fps
