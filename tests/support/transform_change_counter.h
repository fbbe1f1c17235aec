#pragma once
// Counts the changes a transform tells its observers of (its own, or an ancestor's) while the
// counter hangs on it.

#include "platform/engine/core/transform.h"

namespace testsupport {

class TransformChangeCounter final : public engine::TransformObserver {
 public:
  explicit TransformChangeCounter(engine::Transform& watched) : watched_(watched) { watched_.AddObserver(*this); }
  ~TransformChangeCounter() override { watched_.RemoveObserver(*this); }
  TransformChangeCounter(const TransformChangeCounter&) = delete;
  TransformChangeCounter& operator=(const TransformChangeCounter&) = delete;
  void OnTransformChanged() override { ++changes; }
  int changes = 0;

 private:
  engine::Transform& watched_;
};

}  // namespace testsupport
