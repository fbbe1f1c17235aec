/*
 * Registers the social components and GPGManager, and hooks the reset that keeps its static
 * pointer from carrying over into a new runtime.
 */
#include "services/services_setup.h"

#include "platform/engine/core/runtime.h"
#include "platform/social/social_platform.h"
#include "services/gpg_manager.h"

namespace services {

void RegisterServiceComponents() {
  social::RegisterSocialComponents();
  engine::TypeRegistry::Instance().Register<GPGManager>("GPGManager");
  engine::RegisterSingletonReset(&GPGManager::ResetForNewRuntime);
}

}  // namespace services
