/*
 * Queues completions and runs them at the start of the next frame, and creates the runtime's one
 * social service on first use.
 */
#include "platform/social/social_platform.h"

#include "platform/social/social_panels.h"

namespace social {

void SocialService::BeforeFrame(engine::Runtime&) {
  // A completion may ask for more; those wait for the frame after.
  std::vector<Pending> due;
  // Emptying the queue first also keeps the loop valid, since a completion that calls Deliver
  // would otherwise grow the vector being walked.
  due.swap(pending_);
  for (Pending& entry : due) entry.done(entry.success);
}

void SocialService::Deliver(Completion done, bool success) {
  if (done) pending_.push_back(Pending{std::move(done), success});
}

SocialService& Social(engine::Runtime& runtime) {
  if (SocialService* existing = runtime.service<SocialService>()) return *existing;
  return *runtime.AddService(std::make_unique<SocialService>());
}

void RegisterSocialComponents() {
  auto& registry = engine::TypeRegistry::Instance();
  // These names are also looked up as text by the panel code.
  registry.Register<SocialPanel>("SocialPanel");
  registry.Register<SocialPopup>("SocialPopup");
}

}  // namespace social
