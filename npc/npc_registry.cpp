#include "npc/npc_registry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>

#include "npc/ai.h"
#include "npc/factions.h"
#include "platform/engine/navigation/navigation_service.h"
#include "platform/engine/render/render_components.h"

namespace npc {

// The registered agents bucketed by where they stand on the ground plane, in square cells. Each
// entry hangs an observer on its agent's transform, so a move only marks the entry and the next
// search re-buckets the marked ones: a search never walks the whole list.
class NPCRegistry::SearchGrid {
 public:
  ~SearchGrid() { Clear(); }

  // Whether the grid no longer mirrors the list (a registration changed it).
  bool MatchesList(const std::vector<engine::Ref<AI>>& npcs) const { return !stale_ && entries_.size() == npcs.size(); }
  void MarkStale() { stale_ = true; }

  void Rebuild(const std::vector<engine::Ref<AI>>& npcs) {
    Clear();
    entries_.reserve(npcs.size());
    for (uint32_t index = 0; index < npcs.size(); ++index) {
      auto entry = std::make_unique<Entry>(*this, index);
      if (AI* agent = npcs[index].get()) {
        entry->agent = agent;
        entry->body = &agent->object();
        entry->body->transform().AddObserver(*entry);
        Place(*entry);
      }
      entries_.push_back(std::move(entry));
    }
    stale_ = false;
  }

  // Re-buckets the entries whose transforms changed since the last search.
  void CatchUp() {
    for (uint32_t index : moved_) {
      Entry& entry = *entries_[index];
      entry.moved = false;
      Place(entry);
    }
    moved_.clear();
  }

  // The nearest entry passing `accept` closer than `radius`, ties to the lowest index (the first
  // registered), exactly as a scan of the whole list in order would pick.
  template <class Accept>
  AI* Nearest(const engine::Vec3& position, float radius, Accept&& accept) const {
    const Entry* best = nullptr;
    float bestDistance = radius;
    auto consider = [&](const Entry& entry) {
      if (!entry.bucketed) return;
      const float distance = engine::Distance(position, entry.position);
      if (!(distance < bestDistance || (best && distance == bestDistance && entry.index < best->index))) return;
      AI* agent = entry.agent.get();
      if (!agent || !accept(*agent)) return;
      best = &entry;
      bestDistance = distance;
    };
    // The cells the reach's square covers on the ground plane: a 3D distance below the radius is
    // a ground distance below it too. A reach wider than the list is worth scanning whole.
    const double lowX = std::floor((double(position.x) - radius) / kCellSize);
    const double highX = std::floor((double(position.x) + radius) / kCellSize);
    const double lowZ = std::floor((double(position.z) - radius) / kCellSize);
    const double highZ = std::floor((double(position.z) + radius) / kCellSize);
    const double cellCount = (highX - lowX + 1) * (highZ - lowZ + 1);
    if (!(cellCount <= double(entries_.size()))) {
      for (const auto& entry : entries_) consider(*entry);
      return best ? best->agent.get() : nullptr;
    }
    auto visit = [&](double x, double z) {
      if (x < lowX || x > highX || z < lowZ || z > highZ) return;
      auto cell = cells_.find(Key(static_cast<int64_t>(x), static_cast<int64_t>(z)));
      if (cell == cells_.end()) return;
      for (uint32_t index : cell->second) consider(*entries_[index]);
    };
    // Rings of cells outward from the position's own: every point of ring k lies at least k - 1
    // cells away, so once that is past the best distance no farther ring can hold a closer one
    // (or an equal one, which the tie rule would have to weigh).
    const double centreX = std::floor(double(position.x) / kCellSize);
    const double centreZ = std::floor(double(position.z) / kCellSize);
    const double rings = std::max(std::max(centreX - lowX, highX - centreX), std::max(centreZ - lowZ, highZ - centreZ));
    for (double ring = 0; ring <= rings; ++ring) {
      if (ring >= 1 && (ring - 1) * kCellSize > double(bestDistance)) break;
      if (ring == 0) {
        visit(centreX, centreZ);
        continue;
      }
      for (double x = centreX - ring; x <= centreX + ring; ++x) {
        visit(x, centreZ - ring);
        visit(x, centreZ + ring);
      }
      for (double z = centreZ - ring + 1; z <= centreZ + ring - 1; ++z) {
        visit(centreX - ring, z);
        visit(centreX + ring, z);
      }
    }
    return best ? best->agent.get() : nullptr;
  }

 private:
  static constexpr double kCellSize = 10.0;  // m: a 30 m reach reads 7 x 7 cells at most

  struct Entry : engine::TransformObserver {
    Entry(SearchGrid& owner, uint32_t at) : grid(owner), index(at) {}
    void OnTransformChanged() override {
      if (moved) return;
      moved = true;
      grid.moved_.push_back(index);
    }
    SearchGrid& grid;
    uint32_t index;
    engine::Ref<AI> agent;
    engine::Ref<engine::SceneObject> body;  // whose transform the observer hangs on
    engine::Vec3 position{};
    int64_t cell = 0;
    bool bucketed = false;  // off for an agent gone or standing nowhere finite
    bool moved = false;
  };

  static int64_t Key(int64_t x, int64_t z) { return (x << 32) ^ (z & 0xffffffff); }

  void Place(Entry& entry) {
    engine::SceneObject* body = entry.body.get();
    const engine::Vec3 position = body && entry.agent ? body->transform().position() : engine::Vec3{};
    if (!body || !entry.agent || !std::isfinite(position.x) || !std::isfinite(position.z) ||
        !std::isfinite(position.y)) {
      if (entry.bucketed) Unbucket(entry);
      return;
    }
    entry.position = position;
    const double limit = 1e9;  // far beyond any level; keeps the cell numbers in range
    const auto x = static_cast<int64_t>(std::clamp(std::floor(double(position.x) / kCellSize), -limit, limit));
    const auto z = static_cast<int64_t>(std::clamp(std::floor(double(position.z) / kCellSize), -limit, limit));
    const int64_t cell = Key(x, z);
    // Most moves stay in their cell (and a turn on the spot is a move too): the order inside a
    // cell plays no part in a search, so only a change of cell re-buckets.
    if (entry.bucketed && entry.cell == cell) return;
    if (entry.bucketed) Unbucket(entry);
    entry.cell = cell;
    cells_[entry.cell].push_back(entry.index);
    entry.bucketed = true;
  }

  void Unbucket(Entry& entry) {
    std::vector<uint32_t>& cell = cells_[entry.cell];
    auto at = std::find(cell.begin(), cell.end(), entry.index);
    if (at != cell.end()) {
      *at = cell.back();
      cell.pop_back();
    }
    entry.bucketed = false;
  }

  void Clear() {
    for (const auto& entry : entries_) {
      if (engine::SceneObject* body = entry->body.get()) body->transform().RemoveObserver(*entry);
    }
    entries_.clear();
    cells_.clear();
    moved_.clear();
    stale_ = true;
  }

  std::vector<std::unique_ptr<Entry>> entries_;  // the list's order; fixed addresses for the observers
  std::unordered_map<int64_t, std::vector<uint32_t>> cells_;
  std::vector<uint32_t> moved_;
  bool stale_ = true;
};

NPCRegistry::NPCRegistry() : grid_(std::make_unique<SearchGrid>()) {}
NPCRegistry::~NPCRegistry() = default;

void NPCRegistry::OnUpdate() {
  constexpr float kFullQualityRadius = 30;  // m around the player
  engine::NavigationService* navigation = runtime().service<engine::NavigationService>();
  if (!navigation) return;
  for (const engine::Ref<AI>& entry : Npcs) {
    AI* npc = entry.get();
    if (!npc) continue;
    if (const engine::SceneObject* player = npc->playerTransform.get()) {
      navigation->SetFocus(player->transform().position(), kFullQualityRadius);
      FeedView(*navigation);
      return;
    }
  }
}

// The main camera's view as a cone round its frustum (its vertical angle widened for a 16:9
// window, to the corners), so NPCs in sight never step in jumps.
void NPCRegistry::FeedView(engine::NavigationService& navigation) {
  const engine::SceneObject* object = runtime().MainCameraObject();
  const engine::Camera* camera = object ? object->GetComponent<engine::Camera>() : nullptr;
  if (!camera || !camera->isActiveAndEnabled()) {
    navigation.ClearView();
    return;
  }
  constexpr float kCornerOverHalfHeight = 2.04f;  // sqrt(1 + (16/9)^2)
  const float halfHeight = std::tan(0.5f * glm::radians(camera->fieldOfView));
  engine::NavView view;
  view.position = object->transform().position();
  view.forward = object->transform().forward();
  view.halfAngle = std::atan(halfHeight * kCornerOverHalfHeight);
  navigation.SetView(view);
}

void NPCRegistry::OnDestroyed() { grid_->Rebuild({}); }

void NPCRegistry::Register(AI& npc) {
  if (IsRegistered(npc)) return;
  Npcs.emplace_back(&npc);
  grid_->MarkStale();
}

void NPCRegistry::Unregister(AI& npc) {
  Npcs.erase(std::remove_if(Npcs.begin(), Npcs.end(), [&](const engine::Ref<AI>& entry) { return entry == &npc; }),
             Npcs.end());
  grid_->MarkStale();
}

bool NPCRegistry::IsRegistered(const AI& npc) const {
  return std::any_of(Npcs.begin(), Npcs.end(), [&](const engine::Ref<AI>& entry) { return entry.get() == &npc; });
}

void NPCRegistry::FindClosestTarget(AI& npc, const engine::Vec3& position, float radius, int faction) const {
  // 1. The player's distance and how close the player's stance lets it come unnoticed.
  const engine::SceneObject* player = npc.playerTransform.get();
  const float playerDistance = player ? engine::Distance(position, player->transform().position())
                                      : std::numeric_limits<float>::infinity();
  float playerRange = radius;
  if (!npc.heardPlayer) {
    if (const fps::WalkerStance* walker = npc.FPSWalker.get()) {
      if (walker->crouched) {
        playerRange = npc.sneakRangeMod * radius;
      } else if (walker->prone) {
        playerRange = npc.sneakRangeMod * 0.75f * radius;
      }
    }
  }

  // 2. The nearest hostile NPC within reach.
  AI* nearest = NearestHostile(npc, position, radius, faction);
  const float nearestDistance = nearest ? engine::Distance(position, nearest->transform().position()) : radius;

  // 3. The player, for a hunter or when the player is the closer enemy. The player's side never
  // gets the player from here.
  if (player && (npc.huntPlayer ||
                 (faction != kPlayerFaction && playerDistance < playerRange && playerDistance < nearestDistance))) {
    npc.TargetPlayer();
    return;
  }

  // 4. The nearest hostile NPC.
  if (nearest) {
    const engine::Transform& body = nearest->transform();
    npc.TargetNpc(*nearest);
    npc.lastVisibleTargetPosition = body.position() + body.up() * nearest->eyeHeight;
  }
  // 5. Otherwise the target stays as it was.
}

AI* NPCRegistry::NearestHostile(const AI& npc, const engine::Vec3& position, float radius, int faction) const {
  if (!grid_->MatchesList(Npcs)) grid_->Rebuild(Npcs);
  grid_->CatchUp();
  // Agents that are switched off (dead, or their object deactivated) would only be dropped again
  // by the next sight test, hiding live enemies behind them.
  return grid_->Nearest(position, radius, [&](const AI& other) {
    return &other != &npc && other.isActiveAndEnabled() && IsHostileFaction(faction, other.factionNum);
  });
}

int NPCRegistry::MoveOrder(const engine::Vec3& point) {
  int sent = 0;
  bool answered = false;
  for (const engine::Ref<AI>& entry : Npcs) {
    AI* npc = entry.get();
    if (!npc || npc->factionNum != kPlayerFaction || npc->leadPlayer) continue;
    if (!npc->followPlayer && !npc->orderedMove) continue;  // a staying ally is told to follow first
    npc->GoToPosition(point, true);
    npc->followPlayer = false;
    npc->Trace("MoveOrder", "order: move", engine::Distance(point, npc->transform().position()), "m");
    ++sent;
    if (answered || (npc->moveToFx1.empty() && npc->moveToFx2.empty())) continue;
    answered = true;
    engine::Random& random = runtime().random();
    const engine::AudioClipRef& reply = random.Value() > 0.5f ? npc->moveToFx1 : npc->moveToFx2;
    engine::AudioSource* voice = npc->vocalFx.get();
    if (reply.empty() || !voice) continue;  // the other clip was drawn: silence, as authored
    voice->clip = reply;
    voice->pitch = random.Range(0.94f, 1.0f);
    voice->spatialBlend = 0;
    voice->PlayOneShot(reply);
  }
  return sent;
}

void NPCRegistry::Describe(engine::Describer<NPCRegistry>& d) { d.Field("Npcs", &NPCRegistry::Npcs); }

}  // namespace npc
