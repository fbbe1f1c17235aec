#pragma once
// What the window draws, as scene data: meshes built from primitive shapes, lights and cameras.
// The renderer reads these; the game changes them (a light's intensity, its enabled flag).

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/animation/soldier_rig.h"
#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/math/math.h"

namespace engine {

struct SkinnedMesh;

enum class PrimitiveShape : int { Box = 0, Sphere = 1, Capsule = 2, Cylinder = 3, Plane = 4 };
constexpr EnumValues<PrimitiveShape> SceneValuesOf(PrimitiveShape) { return {PrimitiveShape::Box, PrimitiveShape::Plane}; }

// How a mesh darkens the ground under the sun: drawn into the sun's shadow map (things that
// stay put), as a soft blob under the object (things that move, whose map would need redrawing
// every frame), or not at all (the gun in view).
enum class ShadowCasting : int { Map = 0, Blob = 1, None = 2 };
constexpr EnumValues<ShadowCasting> SceneValuesOf(ShadowCasting) { return {ShadowCasting::Map, ShadowCasting::None}; }

// What a thing is made of: how it looks (each kind its own pattern, drawn by its own shader
// program) and what it sounds like when shot or walked on (each kind sounds as one of the first
// five). Ground is bare earth, the default; Plain is one flat colour. The numbers are what scene
// files hold: new kinds go at the end.
enum class SurfaceKind : int {
  Ground = 0,
  Grass = 1,
  Concrete = 2,
  Metal = 3,
  Wood = 4,
  Paving = 5,
  Planks = 6,
  RibbedMetal = 7,
  Sandbags = 8,
  PaintedMetal = 9,
  CamoWoodland = 10,
  CamoDesert = 11,
  Plain = 12,
};
constexpr EnumValues<SurfaceKind> SceneValuesOf(SurfaceKind) { return {SurfaceKind::Ground, SurfaceKind::Plain}; }
inline constexpr int kSurfaceKindCount = static_cast<int>(SurfaceKind::Plain) + 1;

// A primitive of unit size scaled by the object's transform, in one colour.
class MeshRenderer : public Component {
 public:
  PrimitiveShape shape = PrimitiveShape::Box;
  ShadowCasting shadow = ShadowCasting::Map;
  SurfaceKind surface = SurfaceKind::Ground;
  Color color{0.8f, 0.8f, 0.8f, 1};
  Vec3 size{1, 1, 1};      // metres, before the transform's scale
  Vec3 offset{0, 0, 0};    // local centre
  // A glTF model under the content folder drawn in place of the shape, fitted to the same box
  // (size and offset); the shape stands in when the model cannot be loaded.
  std::string model;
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

// How the scene looks as a whole: the ambient light and distance fog. Of the active ones, the one
// with the highest priority counts (the first of equals): a scene's default look at 0, a place's
// own look, under a layout that is switched on with it, above. A directional light on the same
// object is that look's sun, in place of the scene's first one. Without any there is a dim
// ambient and no fog.
class RenderSettings : public Component {
 public:
  int priority = 0;
  Color ambient{0.25f, 0.25f, 0.28f, 1};
  bool fog = false;
  Color fogColor{0.6f, 0.65f, 0.7f, 1};
  float fogStart = 20;  // metres from the camera where fog begins
  float fogEnd = 120;   // and where it hides everything
  // The sky: a gradient from the horizon to the zenith with the sun's disc and glow (in the
  // first directional light's colour, opposite its direction) and a haze at the horizon in the
  // fog's colour when there is fog. Off: the camera's background colour, as before.
  bool sky = false;
  Color skyTop{0.22f, 0.42f, 0.72f, 1};
  Color skyHorizon{0.68f, 0.78f, 0.88f, 1};
  Color skyGround{0.36f, 0.38f, 0.36f, 1};  // below the horizon, where no ground is drawn
  float sunSize = 1.5f;                     // degrees across the disc
  static void Describe(Describer<RenderSettings>& d);
};

// Figure poses a character model takes, matching the NPC animator's states.
enum class FigureState : int { Idle = 0, Walk = 1, Run = 2, Attack = 3, Dead = 4 };
constexpr EnumValues<FigureState> SceneValuesOf(FigureState) { return {FigureState::Idle, FigureState::Dead}; }

// What plays over a state's pose: a flinch's weight (0 none, 1 full: the body thrown back, the
// arms out) and how far a fall into the dead pose has come (1: lying).
struct FigureOverlay {
  float flinch = 0;
  float fall = 1;
};

// What a figure wears on its head: the sides' outlines differ there, where a far-off figure is
// still told apart.
enum class FigureHeadgear : int { Helmet = 0, Cap = 1, Goggles = 2 };
constexpr EnumValues<FigureHeadgear> SceneValuesOf(FigureHeadgear) { return {FigureHeadgear::Helmet, FigureHeadgear::Goggles}; }

// How the figure holds its body, as its owner says: standing, down on a knee, flat on the belly,
// or swimming.
enum class FigureStance : int { Stand = 0, Crouch = 1, Prone = 2, Swim = 3 };
constexpr EnumValues<FigureStance> SceneValuesOf(FigureStance) { return {FigureStance::Stand, FigureStance::Swim}; }

// Draws the object as the skinned soldier figure, its clip picked from what the figure shows.
// The state comes from the object's Animator integer parameter named `stateParameter` when it
// has one, else from `state` as set by the game; with `fromSpeed` an idle figure that moves walks
// or runs by its speed. The animator entering its "Attack" state (its trigger) and Shoot() lay a
// shot's kick over the pose; the stance, `aiming` and `lean` come from the owner (the player's
// body). Clips cross-fade when the shown one changes. Nothing that plays reads any of it back.
//
// Reactions (the object's engine::Reactions, when it has one) play over the pose and are only
// drawn: Flinch lays the hit clip over the upper body for a moment; Fall starts by itself when
// the figure goes down (its state turns Dead, its owner lays the object down, or FallDown is
// called) and plays the death clip over fallSeconds, so the body comes down instead of at once.
// A body its owner laid down is drawn dying where it last stood upright, as the clip lays it.
//
// `heldGun`, when set, is an object (usually a child) whose active meshes are the gun in the
// right hand: they become part of the figure's own mesh, bound to the hand (drawn with it in one
// draw, so they are switched off as meshes of their own; the objects themselves stay where the
// scene put them, as nothing drawn moves a game field). Switching which of its children is
// active switches the gun.
class PosedFigure : public Component {
 public:
  Color color{0.5f, 0.5f, 0.45f, 1};          // the uniform
  Color gearColor{0.3f, 0.3f, 0.27f, 1};      // vest, pouches, pack
  Color headgearColor{0.35f, 0.35f, 0.3f, 1};
  FigureHeadgear headgear = FigureHeadgear::Helmet;
  float height = 1.8f;
  std::string stateParameter = "AnimState";
  FigureState state = FigureState::Idle;
  bool fromSpeed = true;
  float flinchSeconds = 0.25f;
  float fallSeconds = 0.5f;
  FigureStance stance = FigureStance::Stand;
  bool aiming = false;
  float lean = 0;  // -1 full lean left .. 1 full lean right
  float aimHoldSeconds = 1.5f;
  Ref<SceneObject> heldGun;

  // A hit: plays the flinch (nothing without Reactions on the object, or once it is down).
  void Flinch();
  // Whoever knows the figure's owner died tells the drawing: it shows the dead pose from now on,
  // falling into it. Nothing for a figure already down or one its owner lays down itself.
  void FallDown();
  // A shot fired: the kick plays over the upper body, and a figure standing still holds its aim
  // for `aimHoldSeconds` after it (nothing once down).
  void Shoot();
  // What plays over the state's pose this frame.
  FigureOverlay Overlay() const;
  // The frame the figure is drawn in (its feet at the origin): the object's own, or for a body its
  // owner laid down, where and how it last stood upright.
  glm::mat4 DrawnFrame() const;
  bool down() const { return down_; }

  // Measured each frame from the object's motion (metres per second, horizontal).
  float speed() const { return speed_; }
  // The state the figure shows this frame.
  FigureState ShownState() const;
  // Seconds the figure has been in motion, for the gait's phase.
  float phase() const { return phase_; }
  // The clip playing (the base one, under a shot's or a hit's layer), and the mixer playing it.
  SoldierClip ShownClip() const { return mixer_.base(); }
  const ClipMixer& mixer() const { return mixer_; }
  // Each joint's frame in the drawn frame (metres, this figure's height) as drawn now.
  std::vector<glm::mat4> JointFrames() const;
  // The skin matrices of the pose drawn now, in the rig's own size (the drawing scales it).
  std::vector<glm::mat4> SkinMatrices() const;
  // The mesh drawn: the figure with its headgear and the gun in hand.
  std::shared_ptr<const SkinnedMesh> mesh();

  void OnEnabled() override;
  void OnStarted() override;
  void OnUpdate() override;
  void OnLateUpdate() override;
  static void Describe(Describer<PosedFigure>& d);

 private:
  SkeletonPose Pose() const;
  void ChooseClip();
  void RefreshMesh();

  Vec3 lastPosition_{0, 0, 0};
  float speed_ = 0;
  float phase_ = 0;
  bool down_ = false;
  bool fallen_ = false;  // told to fall: drawn dead whatever the state says
  Vec3 lastUp_{0, 1, 0};
  bool laidDown_ = false;  // its owner turned the object over: drawn dead where it stood
  Vec3 standingPosition_{0, 0, 0};
  Quat standingRotation_{1, 0, 0, 0};
  ClipMixer mixer_;
  float lastAttackTime_ = -1;  // the animator's progress through "Attack" last frame; -1 outside
  float aimHold_ = 0;  // seconds the last shot keeps the rifle up
  std::shared_ptr<const SkinnedMesh> mesh_;
  FigureHeadgear meshHeadgear_ = FigureHeadgear::Helmet;
  std::vector<const MeshRenderer*> gunParts_;  // the held meshes the mesh was built with
};

void RegisterRenderComponents();

}  // namespace engine
