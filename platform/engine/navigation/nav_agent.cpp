#include "platform/engine/navigation/nav_agent.h"

#include "platform/engine/core/runtime.h"
#include "platform/engine/navigation/navigation_service.h"

namespace engine {

NavAgent::~NavAgent() {
  // Normally gone in OnDisabled; this covers a component freed without its hooks.
  Leave();
  if (service_) service_->RemoveAgent(*this);
}

NavAgentParams NavAgent::CurrentParams() const {
  NavAgentParams params;
  params.speed = speed;
  params.acceleration = acceleration;
  params.radius = radius;
  params.height = height;
  params.stoppingDistance = stoppingDistance;
  return params;
}

Vec3 NavAgent::FeetOfObject() const { return transform().position() - kUp * baseOffset; }

// ---- Joining and leaving the crowd -----------------------------------------------------------

void NavAgent::OnCreated() { service_ = runtime().service<NavigationService>(); }

void NavAgent::OnEnabled() {
  if (!service_) return;  // a runtime without navigation: the agent is inert
  service_->AddAgent(*this);
  Join();
}

void NavAgent::OnDisabled() {
  Leave();
  if (service_) service_->RemoveAgent(*this);
}

void NavAgent::Join() {
  NavCrowd* crowd = service_ ? service_->crowd() : nullptr;
  if (!crowd) return;
  pushed_ = CurrentParams();
  pushedStopped_ = isStopped;
  id_ = crowd->AddAgent(FeetOfObject(), pushed_);
  if (!id_.IsValid()) {
    if (!warnedFull_) {
      warnedFull_ = true;
      runtime().log().Warning("navigation: crowd full, agent on '" + object().path() + "' stays off the mesh");
    }
    return;
  }
  crowd_ = crowd;
  crowd_->SetStopped(id_, isStopped);
  Watch();
  touched_ = true;  // whatever happened to the transform before, place it now
  FollowAgent();
}

void NavAgent::Leave() {
  if (crowd_) {
    crowd_->RemoveAgent(id_);
    Unwatch();  // watched from Join, while in a crowd
  }
  crowd_ = nullptr;
  id_ = {};
}

// Each is a no-op when already so (the transform keeps track), which also covers a copied agent.
void NavAgent::Watch() { transform().AddObserver(*this); }
void NavAgent::Unwatch() { transform().RemoveObserver(*this); }

// ---- Every frame -----------------------------------------------------------------------------

void NavAgent::PushChanges() {
  if (!crowd_) return;
  const NavAgentParams now = CurrentParams();
  if (now.speed != pushed_.speed) crowd_->SetSpeed(id_, now.speed);
  if (now.acceleration != pushed_.acceleration) crowd_->SetAcceleration(id_, now.acceleration);
  if (now.radius != pushed_.radius) crowd_->SetRadius(id_, now.radius);
  if (now.stoppingDistance != pushed_.stoppingDistance) crowd_->SetStoppingDistance(id_, now.stoppingDistance);
  pushed_ = now;
  if (isStopped != pushedStopped_) {
    crowd_->SetStopped(id_, isStopped);
    pushedStopped_ = isStopped;
  }
  // Someone else put the object somewhere: the agent goes along. Without a write to the
  // transform since the agent placed it, it stands where it was left.
  if (touched_ && crowd_->IsOnMesh(id_) && transform().position() != written_) Warp(FeetOfObject());
}

void NavAgent::FollowAgent() {
  if (!crowd_) return;
  const Vec3 at = crowd_->Position(id_) + kUp * baseOffset;
  // An agent that did not move (standing, or a distant one between its turns) leaves the
  // transform alone, so its colliders are not marked for a sync. Neither moved: nothing to ask
  // the crowd or the transform (an agent off the mesh would leave it alone as well).
  if (followed_ == at && !touched_) return;
  if (!crowd_->IsOnMesh(id_)) return;
  if (followed_ == at && transform().position() == written_) {
    touched_ = false;
    return;
  }
  transform().SetPosition(at);
  followed_ = at;
  // Read back: under a parent the round trip through local space is not exact.
  written_ = transform().position();
  touched_ = false;
}

std::optional<Vec3> NavAgent::HeldDestination() const {
  return crowd_ ? crowd_->RequestedDestination(id_) : std::nullopt;
}

// ---- What NPC code asks ----------------------------------------------------------------------

bool NavAgent::SetDestination(const Vec3& point) {
  if (!crowd_) return false;
  PushChanges();
  return crowd_->SetDestination(id_, point);
}

void NavAgent::Stop() {
  isStopped = true;
  PushChanges();
}

void NavAgent::Resume() {
  isStopped = false;
  PushChanges();
}

void NavAgent::ResetPath() {
  if (crowd_) crowd_->ResetPath(id_);
}

bool NavAgent::Warp(const Vec3& position) {
  if (!crowd_) return false;
  const bool placed = crowd_->Warp(id_, position);
  FollowAgent();
  return placed;
}

bool NavAgent::isOnNavMesh() const { return crowd_ && crowd_->IsOnMesh(id_); }
bool NavAgent::hasPath() const { return crowd_ && crowd_->HasPath(id_); }
bool NavAgent::isPathPartial() const { return crowd_ && crowd_->IsPathPartial(id_); }
bool NavAgent::hasArrived() const { return crowd_ && crowd_->Arrived(id_); }
Vec3 NavAgent::velocity() const { return crowd_ ? crowd_->Velocity(id_) : Vec3{0, 0, 0}; }
float NavAgent::remainingDistance() const { return crowd_ ? crowd_->RemainingDistance(id_) : 0.0f; }
Vec3 NavAgent::destination() const { return crowd_ ? crowd_->Destination(id_) : Vec3{0, 0, 0}; }
Vec3 NavAgent::nextPosition() const { return crowd_ ? crowd_->Position(id_) : FeetOfObject(); }

void NavAgent::Describe(Describer<NavAgent>& d) {
  d.Field("speed", &NavAgent::speed);
  d.Field("acceleration", &NavAgent::acceleration);
  d.Field("radius", &NavAgent::radius, kNonNegative);
  d.Field("height", &NavAgent::height, kNonNegative);
  d.Field("stoppingDistance", &NavAgent::stoppingDistance);
  d.Field("baseOffset", &NavAgent::baseOffset);
  d.Operation("Stop", &NavAgent::Stop);
  d.Operation("Resume", &NavAgent::Resume);
  d.Operation("ResetPath", &NavAgent::ResetPath);
}

void RegisterNavigationComponents() { TypeRegistry::Instance().Register<NavAgent>("NavAgent"); }

}  // namespace engine
