/*
 * Keeps a ready and a loading flag per placement name and moves them through a cycle: a load is
 * asked for, its answer sets ready, and a show uses that up and asks for the next load. Load does
 * nothing before Initialize, so names asked about earlier wait in the map until Initialize loads
 * them. The outcome of a show reaches the caller through the ShownPlacement handed to the panel.
 */
#include "platform/adsdk/orrin_ads.h"

#include <memory>
#include <utility>

namespace adsdk::orrin {
namespace {

class ShownPlacement final : public ShownAd {
 public:
  explicit ShownPlacement(std::function<void(ShowResult)> callback) : callback_(std::move(callback)) {}
  void VideoCompleted() override { Report(ShowResult::Finished); }
  void VideoFailed() override { Report(ShowResult::Failed); }
  // Closed before its end: skipped.
  void PanelClosed() override { Report(ShowResult::Skipped); }

 private:
  // One result per show.
  void Report(ShowResult result) {
    // A completed video's panel still closes later: Finished goes out first, and the Skipped from
    // PanelClosed stops here.
    if (reported_) return;
    reported_ = true;
    if (callback_) callback_(result);
  }
  std::function<void(ShowResult)> callback_;
  bool reported_ = false;
};

}  // namespace

void OrrinAds::Initialize(const std::string& gameId) {
  initializeCalls_ += 1;
  if (!supported_) return;
  initialized_ = true;
  gameId_ = gameId;
  placements_[""];
  for (auto& [name, placement] : placements_) Load(name);
}

void OrrinAds::Load(const std::string& name) {
  Placement& placement = placements_[name];
  if (!initialized_ || placement.ready || placement.loading) return;
  // Set before the request, so an answer given inside the call would not be overwritten.
  placement.loading = true;
  sdks_.AnswerLoad(UnitOf(name), gameId_, [this, name](bool filled, const std::string&) {
    Placement& answered = placements_[name];
    answered.loading = false;
    answered.ready = filled;
  });
}

bool OrrinAds::IsReady(const std::string& name) {
  auto found = placements_.find(name);
  if (found == placements_.end()) {
    placements_[name];
    Load(name);
    return false;
  }
  return initialized_ && found->second.ready;
}

void OrrinAds::Show(const std::string& name, ShowOptions options) {
  auto found = placements_.find(name);
  if (!initialized_ || found == placements_.end() || !found->second.ready) {
    if (options.resultCallback) options.resultCallback(ShowResult::Failed);
    return;
  }
  // Only a show with a result to hear is a rewarded video with its countdown.
  const bool rewarded = static_cast<bool>(options.resultCallback);
  if (!sdks_.OpenPanel(UnitOf(name), rewarded, std::make_shared<ShownPlacement>(std::move(options.resultCallback)))) return;
  // Load returns early for a ready placement, so the flag has to drop first.
  found->second.ready = false;
  Load(name);
}

}  // namespace adsdk::orrin
