#pragma once
// What the window draws, as scene data: meshes built from primitive shapes, lights and cameras.
// The renderer reads these; the game changes them (a light's intensity, its enabled flag).

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/math/math.h"

namespace engine {

enum class PrimitiveShape : int { Box = 0, Sphere = 1, Capsule = 2, Cylinder = 3, Plane = 4 };
constexpr EnumValues<PrimitiveShape> SceneValuesOf(PrimitiveShape) { return {PrimitiveShape::Box, PrimitiveShape::Plane}; }

// A primitive of unit size scaled by the object's transform, in one colour.
class MeshRenderer : public Component {
 public:
  PrimitiveShape shape = PrimitiveShape::Box;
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

void RegisterRenderComponents();

}  // namespace engine
