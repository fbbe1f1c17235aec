#include "bot/screen_reader.h"

#include <charconv>
#include <cmath>
#include <string>

#include "platform/engine/ui/widgets.h"

namespace bot {
namespace {

bool Showing(engine::Runtime& runtime, std::string_view path) {
  const engine::SceneObject* panel = runtime.Find(path);
  return panel && panel->activeInHierarchy();
}

}  // namespace

std::optional<int> ParseNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole trimmed text: "12a" stops short of the end and "-3" is
  // negative, so both give nothing.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

std::optional<int> ParseKillCounter(std::string_view text) {
  const size_t slash = text.find('/');
  // The total must parse too, though it is dropped: "3/10" gives 3, "3/" nothing.
  if (slash == std::string_view::npos || !ParseNumber(text.substr(slash + 1))) return std::nullopt;
  return ParseNumber(text.substr(0, slash));
}

std::optional<int> ParseCountdown(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::optional<int> minutes = ParseNumber(text.substr(0, colon));
  const std::optional<int> seconds = ParseNumber(text.substr(colon + 1));
  if (!minutes || !seconds || *seconds >= 60) return std::nullopt;
  // "02 : 35" splits into "02 " and " 35", trimmed to 2 and 35, which makes 155.
  return *minutes * 60 + *seconds;
}

ScreenReading ReadScreen(engine::Runtime& runtime) {
  ScreenReading reading;
  const engine::SceneObject* counter = runtime.Find(kKillCounter);
  reading.gameplay = counter && counter->activeInHierarchy();
  if (!reading.gameplay) return reading;
  reading.kills = ParseKillCounter(engine::ui::Text(runtime, kKillCounter)).value_or(0);
  reading.secondsLeft = ParseCountdown(engine::ui::Text(runtime, kCountdown)).value_or(0);
  if (const engine::SceneObject* bar = runtime.Find(kHealthBar)) {
    if (const engine::Image* image = bar->GetComponent<engine::Image>()) {
      reading.health = static_cast<int>(std::lround(image->fillAmount * 100));
    }
  }
  if (const engine::SceneObject* marker = runtime.Find(kHitMarker)) {
    const engine::Image* image = marker->GetComponent<engine::Image>();
    reading.hitMarker = image && image->isActiveAndEnabled();
  }
  if (Showing(runtime, kSuccessPanel)) {
    reading.result = Result::Won;
  } else if (Showing(runtime, kFailPanel)) {
    reading.result = Result::Lost;
    reading.failCause = engine::ui::Text(runtime, kFailCause);
  }
  return reading;
}

}  // namespace bot
