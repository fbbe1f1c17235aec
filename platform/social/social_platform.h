#pragma once
// The engine's social interface: the platform that serves the local user's sign-in, score and
// achievement reports and the achievement screen, and which of them is active. One per runtime;
// completions are delivered on the main thread at the start of a later frame, never inside the
// call that asked, as an online service's would be.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/core/runtime.h"

namespace social {

// Receives whether the request succeeded.
using Completion = std::function<void(bool success)>;

class LocalUser {
 public:
  virtual ~LocalUser() = default;
  // Signs the player in; `done` hears the outcome.
  virtual void Authenticate(Completion done) = 0;
  virtual bool authenticated() const = 0;
};

class SocialPlatform {
 public:
  virtual ~SocialPlatform() = default;
  virtual LocalUser& localUser() = 0;
  virtual void ReportScore(int64_t score, const std::string& leaderboardId, Completion done) = 0;
  // `progress` in percent; 100 unlocks the achievement.
  virtual void ReportProgress(const std::string& achievementId, double progress, Completion done) = 0;
  virtual void ShowAchievementsUI() = 0;
};

// Holds the active platform and the platforms it was given, and delivers completions.
class SocialService final : public engine::EngineService {
 public:
  const char* name() const override { return "social"; }
  void BeforeFrame(engine::Runtime&) override;

  // None until a platform activates itself.
  SocialPlatform* active() const { return active_; }
  void SetActive(SocialPlatform* platform) { active_ = platform; }

  // Keeps a platform for the runtime's life; returns it.
  template <class P>
  P& Keep(std::unique_ptr<P> platform) {
    P& kept = *platform;
    kept_.push_back(std::move(platform));
    return kept;
  }
  template <class P>
  P* Kept() const {
    for (const auto& platform : kept_) {
      if (auto* match = dynamic_cast<P*>(platform.get())) return match;
    }
    return nullptr;
  }

  // Calls `done(success)` when the next frame begins. A null completion is dropped.
  void Deliver(Completion done, bool success);
  // Completions waiting for the next frame.
  size_t pendingCompletions() const { return pending_.size(); }

 private:
  struct Pending {
    Completion done;
    bool success = false;
  };
  SocialPlatform* active_ = nullptr;
  std::vector<std::unique_ptr<SocialPlatform>> kept_;
  std::vector<Pending> pending_;
};

// The runtime's social interface, added the first time anything asks.
SocialService& Social(engine::Runtime& runtime);

// Registers the component kinds of the service screens.
void RegisterSocialComponents();

}  // namespace social
