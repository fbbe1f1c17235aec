#pragma once
// An SDK event: handlers subscribed in order, all called in that order when it fires. A handler
// may unsubscribe itself (or any other) while the event fires.

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace adsdk {

template <class... Args>
class AdEvent {
 public:
  using Handler = std::function<void(Args...)>;
  // The token unsubscribes it again.
  size_t Subscribe(Handler handler) {
    handlers_.push_back({++lastToken_, std::move(handler)});
    return lastToken_;
  }
  void Unsubscribe(size_t token) {
    for (auto& entry : handlers_) {
      if (entry.first == token) entry.second = nullptr;
    }
  }
  void Clear() {
    for (auto& entry : handlers_) entry.second = nullptr;
  }
  size_t subscribers() const {
    size_t live = 0;
    for (const auto& entry : handlers_) live += entry.second ? 1 : 0;
    return live;
  }
  void Fire(Args... args) {
    // Handlers subscribed while it fires wait for the next time.
    const size_t count = handlers_.size();
    for (size_t i = 0; i < count; ++i) {
      Handler handler = handlers_[i].second;
      if (handler) handler(args...);
    }
  }

 private:
  size_t lastToken_ = 0;
  std::vector<std::pair<size_t, Handler>> handlers_;
};

}  // namespace adsdk
