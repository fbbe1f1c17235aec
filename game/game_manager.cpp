#include "game/game_manager.h"

namespace game {

GameManager* GameManager::instance = nullptr;

GameManager& GameManager::Instance() {
  // Main thread only, so lazy creation needs no lock.
  if (!instance) instance = new GameManager();
  return *instance;
}

void GameManager::ResetForNewRuntime() {
  delete instance;
  instance = nullptr;
}

}  // namespace game
