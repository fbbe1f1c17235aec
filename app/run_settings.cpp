#include "app/run_settings.h"

#include "platform/engine/core/runtime.h"
#include "platform/engine/ui/user_settings.h"

namespace app {

void ApplyRunSettings(const Options& options, engine::Runtime& runtime) {
  if (!options.difficulty) return;
  engine::UserSettingsService& service = engine::Settings(runtime);
  engine::UserSettings settings = service.settings();
  // The parser let only the three names through.
  if (engine::ParseDifficulty(*options.difficulty, settings.difficulty)) service.UseForThisRun(settings);
}

}  // namespace app
