#pragma once
// What the window draws, as scene data: meshes built from primitive shapes, lights and cameras.
// The renderer reads these; the game changes them (a light's intensity, its enabled flag).

#include <string>

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/math/math.h"

namespace engine {

enum class PrimitiveShape : int { Box = 0, Sphere = 1, Capsule = 2, Cylinder = 3, Plane = 4 };
constexpr EnumValues<PrimitiveShape> SceneValuesOf(PrimitiveShape) { return {PrimitiveShape::Box, PrimitiveShape::Plane}; }

// A primitive of unit size scaled by the object's transform, in one colour.
// What a thing is made of, for what it sounds like when shot or walked on (and, later, how it
// looks). Ground is bare earth, the default.
enum class SurfaceKind : int { Ground = 0, Grass = 1, Concrete = 2, Metal = 3, Wood = 4 };
constexpr EnumValues<SurfaceKind> SceneValuesOf(SurfaceKind) { return {SurfaceKind::Ground, SurfaceKind::Wood}; }

class MeshRenderer : public Component {
 public:
  PrimitiveShape shape = PrimitiveShape::Box;
  SurfaceKind surface = SurfaceKind::Ground;
  Color color{0.8f, 0.8f, 0.8f, 1};
  Vec3 size{1, 1, 1};      // metres, before the transform's scale
  Vec3 offset{0, 0, 0};    // local centre
  static void Describe(Describer<MeshRenderer>& d);
};

enum class LightType : int { Directional = 0, Point = 1, Spot = 2 };
constexpr EnumValues<LightType> SceneValuesOf(LightType) { return {LightType::Directional, LightType::Spot}; }

// The component's enabled flag switches the light.
class Light : public Component {
 public:
  LightType type = LightType::Point;
  Color color{1, 1, 1, 1};
  float intensity = 1;
  float range = 10;       // metres, point and spot lights
  float spotAngle = 30;   // degrees, spot lights
  static void Describe(Describer<Light>& d);
};

// The object tagged "MainCamera" is the view the window shows.
class Camera : public Component {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.1f;
  float farClip = 1000;
  Color background{0.35f, 0.45f, 0.6f, 1};
  static void Describe(Describer<Camera>& d);
};

// How the scene looks as a whole: the ambient light and distance fog. The first active one counts;
// without one there is a dim ambient and no fog.
class RenderSettings : public Component {
 public:
  Color ambient{0.25f, 0.25f, 0.28f, 1};
  bool fog = false;
  Color fogColor{0.6f, 0.65f, 0.7f, 1};
  float fogStart = 20;  // metres from the camera where fog begins
  float fogEnd = 120;   // and where it hides everything
  static void Describe(Describer<RenderSettings>& d);
};

// Figure poses a character model takes, matching the NPC animator's states.
enum class FigureState : int { Idle = 0, Walk = 1, Run = 2, Attack = 3, Dead = 4 };
constexpr EnumValues<FigureState> SceneValuesOf(FigureState) { return {FigureState::Idle, FigureState::Dead}; }

// Draws the object as a simple jointed figure (head, body, arms, legs) posed from its state. The
// state comes from the object's Animator integer parameter named `stateParameter` when it has
// one, else from `state` as set by the game; with `fromSpeed` an idle figure that moves walks or
// runs by its speed.
class PosedFigure : public Component {
 public:
  Color color{0.5f, 0.5f, 0.45f, 1};
  float height = 1.8f;
  std::string stateParameter = "AnimState";
  FigureState state = FigureState::Idle;
  bool fromSpeed = true;

  // Measured each frame from the object's motion (metres per second, horizontal).
  float speed() const { return speed_; }
  // The state the figure shows this frame.
  FigureState ShownState() const;
  // Seconds the figure has been in motion, for the gait's phase.
  float phase() const { return phase_; }

  void OnStarted() override;
  void OnUpdate() override;
  static void Describe(Describer<PosedFigure>& d);

 private:
  Vec3 lastPosition_{0, 0, 0};
  float speed_ = 0;
  float phase_ = 0;
};

void RegisterRenderComponents();

}  // namespace engine
