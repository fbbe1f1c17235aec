#include "game/ad_requests.h"

namespace game {
namespace {

constexpr char kAdManagerObject[] = "AdManager";
constexpr char kAdManagerKind[] = "AdManager";
constexpr char kShowSequence[] = "ShowSequence";

}  // namespace

bool ShowAdSequence(engine::Runtime& runtime, int32_t sequence) {
  engine::OperationBinding binding;
  // Find skips objects already destroyed, so a duplicate that went this frame is never asked.
  binding.target = runtime.Find(kAdManagerObject);
  binding.component = kAdManagerKind;
  binding.operation = kShowSequence;
  binding.argument = sequence;
  return runtime.Invoke(binding);
}

}  // namespace game
