#include "npc/npc_registry.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <cstdint>
#include <limits>

#include "npc/ai.h"
#include "npc/factions.h"
#include "platform/engine/navigation/navigation_service.h"
#include "platform/engine/render/render_components.h"

namespace npc {
namespace {

// std::floor to the bit, inline: the library's call stood out in profiles of the search, which
// takes six of them. A double of 2^52 or more is a whole number already (NaN and infinities pass
// through too); below that, the cast cuts towards zero and a negative fraction steps down one.
// (-0 comes out +0, which no cell number tells apart.)
double FloorOf(double value) {
  if (!(std::abs(value) < 4503599627370496.0)) return value;
  const double cut = double(static_cast<int64_t>(value));
  return cut > value ? cut - 1 : cut;
}

}  // namespace

// The registered agents bucketed by where they stand on the ground plane, in square cells of a
// dense window that grows to take in every agent (those too far out for it share one list that
// every search reads). A cell holds its agents' positions inline, so a search reads them in a
// row and looks at an agent itself only when it could be the nearest. Each entry hangs an
// observer on its agent's transform, so a move only marks the entry and the next search
// re-buckets the marked ones: a search never walks the whole list.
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
      }
      entries_.push_back(std::move(entry));
    }
    FitWindowToEntries();
    for (const auto& entry : entries_) Place(*entry);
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
  // registered), exactly as a scan of the whole list in order would pick: every distance that
  // decides is the same engine::Distance the scan takes; the cheaper bounds before it only pass
  // over agents that cannot be as close as the best so far.
  template <class Accept>
  AI* Nearest(const engine::Vec3& position, float radius, Accept&& accept) const {
    AI* best = nullptr;
    uint32_t bestIndex = 0;
    float bestDistance = radius;
    // Float distances between far-out points round by up to a few parts in 10^7 of the
    // coordinates: the bounds keep a margin well above that.
    const double slack =
        1e-5 * (1.0 + std::abs(double(position.x)) + std::abs(double(position.y)) + std::abs(double(position.z)));
    double reach = double(bestDistance) + slack;  // no closer or equal agent lies beyond
    // Inlined: it runs for every agent a search reads.
    auto consider = [&](const Slot& slot) __attribute__((always_inline)) {
      const engine::Vec3 offset = slot.position - position;
      if (!(double(glm::dot(offset, offset)) <= reach * reach)) return;
      // engine::Distance(position, slot.position), to the bit: the length of the same offset.
      const float distance = glm::length(offset);
      if (!(distance < bestDistance || (best && distance == bestDistance && slot.index < bestIndex))) return;
      AI* agent = slot.agent.get();
      if (!agent || !accept(*agent)) return;
      best = agent;
      bestIndex = slot.index;
      bestDistance = distance;
      reach = double(bestDistance) + slack;
    };
    for (const Slot& slot : outside_) consider(slot);
    // The cells the reach's square covers on the ground plane: a 3D distance below the radius is
    // a ground distance below it too. A reach wider than the list is worth scanning whole.
    const double lowX = FloorOf((double(position.x) - radius) * inverseCell_);
    const double highX = FloorOf((double(position.x) + radius) * inverseCell_);
    const double lowZ = FloorOf((double(position.z) - radius) * inverseCell_);
    const double highZ = FloorOf((double(position.z) + radius) * inverseCell_);
    const double cellCount = (highX - lowX + 1) * (highZ - lowZ + 1);
    if (!(cellCount <= double(entries_.size()))) {
      for (const auto& entry : entries_) {
        if (entry->bucketed) consider(Slot{entry->position, entry->index, entry->agent});
      }
      return best;
    }
    // Only the window's cells hold anyone. Past this point every cell number is within the
    // window, or within the reach's few cells of it (the centre), so whole numbers hold them.
    const double firstX = std::max(lowX, double(originX_));
    const double lastX = std::min(highX, double(originX_) + width_ - 1);
    const double firstZ = std::max(lowZ, double(originZ_));
    const double lastZ = std::min(highZ, double(originZ_) + depth_ - 1);
    if (firstX > lastX || firstZ > lastZ) return best;
    const auto fromX = static_cast<int64_t>(firstX), toX = static_cast<int64_t>(lastX);
    const auto fromZ = static_cast<int64_t>(firstZ), toZ = static_cast<int64_t>(lastZ);
    auto visit = [&](int64_t x, int64_t z) __attribute__((always_inline)) {
      const std::vector<Slot>& cell = cells_[size_t((z - originZ_) * width_ + (x - originX_))];
      if (cell.empty()) return;
      // The cell's nearest ground point: a cell wholly beyond the reach is passed over.
      const double nearX = std::clamp(double(position.x), double(x) * cellSize_, double(x + 1) * cellSize_) - position.x;
      const double nearZ = std::clamp(double(position.z), double(z) * cellSize_, double(z + 1) * cellSize_) - position.z;
      if (nearX * nearX + nearZ * nearZ > reach * reach) return;
      for (const Slot& slot : cell) consider(slot);
    };
    // Rings of cells outward from the position's own, each cut to the reach's cells: ring k lies
    // outside the block of the 2k - 1 cells round the centre, so once the nearest ground point
    // beyond that block is past the reach, no farther ring can hold a closer agent (or an equal
    // one, which the tie rule would have to weigh).
    const auto centreX = static_cast<int64_t>(FloorOf(double(position.x) * inverseCell_));
    const auto centreZ = static_cast<int64_t>(FloorOf(double(position.z) * inverseCell_));
    const int64_t rings = std::max(std::max(centreX - fromX, toX - centreX), std::max(centreZ - fromZ, toZ - centreZ));
    if (centreX >= fromX && centreX <= toX && centreZ >= fromZ && centreZ <= toZ) visit(centreX, centreZ);
    for (int64_t ring = 1; ring <= rings; ++ring) {
      const double beyond = std::min(std::min(position.x - double(centreX - ring + 1) * cellSize_,
                                              double(centreX + ring) * cellSize_ - position.x),
                                     std::min(position.z - double(centreZ - ring + 1) * cellSize_,
                                              double(centreZ + ring) * cellSize_ - position.z));
      if (beyond > reach) break;
      const int64_t rowFrom = std::max(centreX - ring, fromX), rowTo = std::min(centreX + ring, toX);
      if (centreZ - ring >= fromZ) {
        for (int64_t x = rowFrom; x <= rowTo; ++x) visit(x, centreZ - ring);
      }
      if (centreZ + ring <= toZ) {
        for (int64_t x = rowFrom; x <= rowTo; ++x) visit(x, centreZ + ring);
      }
      const int64_t columnFrom = std::max(centreZ - ring + 1, fromZ), columnTo = std::min(centreZ + ring - 1, toZ);
      if (centreX - ring >= fromX) {
        for (int64_t z = columnFrom; z <= columnTo; ++z) visit(centreX - ring, z);
      }
      if (centreX + ring <= toX) {
        for (int64_t z = columnFrom; z <= columnTo; ++z) visit(centreX + ring, z);
      }
    }
    return best;
  }

 private:
  // The cells' side follows how thinly the agents stand, set when the list changes: about one
  // agent to a cell where they spread evenly. Cells of four read more agents that lie beyond the
  // reach, which cost a 1,000-NPC crowd's searches more than the extra empty cells do.
  static constexpr double kAgentsPerCellSide = 1;  // a cell's side over the mean spacing
  static constexpr double kSmallestCell = 4;       // m
  static constexpr double kLargestCell = 32;       // m
  // The window's most cells (at least a 1 km square): agents beyond it go to the shared outside
  // list.
  static constexpr int64_t kMaxWindowCells = int64_t(1) << 16;
  static constexpr uint32_t kOutside = std::numeric_limits<uint32_t>::max();

  // An agent as its bucket holds it.
  struct Slot {
    engine::Vec3 position;
    uint32_t index;  // in the list
    engine::Ref<AI> agent;
  };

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
    int64_t cellX = 0;
    int64_t cellZ = 0;
    uint32_t bucket = kOutside;  // a cell of the window, or the outside list
    uint32_t slot = 0;           // where in its bucket
    bool bucketed = false;       // off for an agent gone or standing nowhere finite
    bool moved = false;
  };

  int64_t CellOf(float coordinate) const {
    const double limit = 1e9;  // far beyond any level; keeps the cell numbers in range
    return static_cast<int64_t>(std::clamp(FloorOf(double(coordinate) * inverseCell_), -limit, limit));
  }

  std::vector<Slot>& Bucket(uint32_t bucket) { return bucket == kOutside ? outside_ : cells_[bucket]; }

  bool InWindow(int64_t x, int64_t z) const {
    return x >= originX_ && x < originX_ + width_ && z >= originZ_ && z < originZ_ + depth_;
  }

  // The window round the cells from (lowX, lowZ) to (highX, highZ) with a margin, when it stays
  // within the limit; false leaves the window as it was.
  bool SetWindow(int64_t lowX, int64_t lowZ, int64_t highX, int64_t highZ) {
    const int64_t marginX = 2 + (highX - lowX) / 4;
    const int64_t marginZ = 2 + (highZ - lowZ) / 4;
    const int64_t width = highX - lowX + 1 + 2 * marginX;
    const int64_t depth = highZ - lowZ + 1 + 2 * marginZ;
    if (width > kMaxWindowCells || depth > kMaxWindowCells || width * depth > kMaxWindowCells) return false;
    originX_ = lowX - marginX;
    originZ_ = lowZ - marginZ;
    width_ = width;
    depth_ = depth;
    cells_.assign(static_cast<size_t>(width * depth), {});
    return true;
  }

  // Picks the cell size from the agents' spread and a window round them.
  void FitWindowToEntries() {
    std::vector<engine::Vec3> positions;
    for (const auto& entry : entries_) {
      const engine::SceneObject* body = entry->body.get();
      if (!body || !entry->agent) continue;
      const engine::Vec3 position = body->transform().position();
      if (std::isfinite(position.x) && std::isfinite(position.z)) positions.push_back(position);
    }
    cellSize_ = kLargestCell;
    inverseCell_ = 1 / kLargestCell;
    if (positions.empty()) {
      SetWindow(0, 0, 0, 0);
      return;
    }
    // The middle four fifths on each axis, holding about 0.64 of the agents: a few far out leave
    // the size alone.
    auto spread = [&](auto axis) {
      std::vector<double> values;
      values.reserve(positions.size());
      for (const engine::Vec3& position : positions) values.push_back(double(axis(position)));
      const auto low = values.begin() + std::ptrdiff_t(values.size() / 10);
      const auto high = values.begin() + std::ptrdiff_t(values.size() * 9 / 10);
      std::nth_element(values.begin(), low, values.end());
      const double lowValue = *low;
      std::nth_element(values.begin(), high, values.end());
      return *high - lowValue;
    };
    const double width = std::max(spread([](const engine::Vec3& p) { return p.x; }), 1.0);
    const double depth = std::max(spread([](const engine::Vec3& p) { return p.z; }), 1.0);
    const double spacing = std::sqrt(width * depth / (0.64 * double(positions.size())));
    // A power of two, so that finding a cell multiplies by its exact inverse.
    cellSize_ = std::exp2(std::round(std::log2(std::clamp(kAgentsPerCellSide * spacing, kSmallestCell, kLargestCell))));
    inverseCell_ = 1 / cellSize_;
    int64_t lowX = CellOf(positions.front().x), highX = lowX;
    int64_t lowZ = CellOf(positions.front().z), highZ = lowZ;
    for (const engine::Vec3& position : positions) {
      lowX = std::min(lowX, CellOf(position.x));
      highX = std::max(highX, CellOf(position.x));
      lowZ = std::min(lowZ, CellOf(position.z));
      highZ = std::max(highZ, CellOf(position.z));
    }
    // A few agents far out must not keep the rest from a window: they go outside.
    if (!SetWindow(lowX, lowZ, highX, highZ)) SetWindow(0, 0, 0, 0);
  }

  // A cell beyond the window: the window grows to take it in, all buckets re-made, unless that
  // would pass the limit.
  void GrowWindowTo(int64_t x, int64_t z) {
    const int64_t lowX = std::min(originX_, x), highX = std::max(originX_ + width_ - 1, x);
    const int64_t lowZ = std::min(originZ_, z), highZ = std::max(originZ_ + depth_ - 1, z);
    if (!SetWindow(lowX, lowZ, highX, highZ)) return;
    outside_.clear();
    for (const auto& entry : entries_) {
      if (!entry->bucketed) continue;
      entry->bucket = InWindow(entry->cellX, entry->cellZ) ? CellIndex(entry->cellX, entry->cellZ) : kOutside;
      Add(*entry);
    }
  }

  uint32_t CellIndex(int64_t x, int64_t z) const {
    return static_cast<uint32_t>((z - originZ_) * width_ + (x - originX_));
  }

  void Add(Entry& entry) {
    std::vector<Slot>& bucket = Bucket(entry.bucket);
    entry.slot = static_cast<uint32_t>(bucket.size());
    bucket.push_back({entry.position, entry.index, entry.agent});
    entry.bucketed = true;
  }

  void Place(Entry& entry) {
    engine::SceneObject* body = entry.body.get();
    const engine::Vec3 position = body && entry.agent ? body->transform().position() : engine::Vec3{};
    if (!body || !entry.agent || !std::isfinite(position.x) || !std::isfinite(position.z) ||
        !std::isfinite(position.y)) {
      if (entry.bucketed) Unbucket(entry);
      return;
    }
    entry.position = position;
    const int64_t x = CellOf(position.x);
    const int64_t z = CellOf(position.z);
    // Most moves stay in their cell (and a turn on the spot is a move too): the order inside a
    // bucket plays no part in a search, so only a change of cell re-buckets.
    if (entry.bucketed && entry.cellX == x && entry.cellZ == z) {
      Bucket(entry.bucket)[entry.slot].position = position;
      return;
    }
    if (entry.bucketed) Unbucket(entry);
    entry.cellX = x;
    entry.cellZ = z;
    if (!InWindow(x, z)) GrowWindowTo(x, z);
    entry.bucket = InWindow(x, z) ? CellIndex(x, z) : kOutside;
    Add(entry);
  }

  void Unbucket(Entry& entry) {
    std::vector<Slot>& bucket = Bucket(entry.bucket);
    const Slot last = bucket.back();
    bucket[entry.slot] = last;
    entries_[last.index]->slot = entry.slot;
    bucket.pop_back();
    entry.bucketed = false;
  }

  void Clear() {
    for (const auto& entry : entries_) {
      if (engine::SceneObject* body = entry->body.get()) body->transform().RemoveObserver(*entry);
    }
    entries_.clear();
    cells_.clear();
    outside_.clear();
    moved_.clear();
    originX_ = originZ_ = width_ = depth_ = 0;
    stale_ = true;
  }

  std::vector<std::unique_ptr<Entry>> entries_;  // the list's order; fixed addresses for the observers
  double cellSize_ = kLargestCell;  // m, a power of two
  double inverseCell_ = 1 / kLargestCell;
  // The window: width_ x depth_ cells from (originX_, originZ_), row by row.
  int64_t originX_ = 0;
  int64_t originZ_ = 0;
  int64_t width_ = 0;
  int64_t depth_ = 0;
  std::vector<std::vector<Slot>> cells_;
  std::vector<Slot> outside_;
  std::vector<uint32_t> moved_;
  bool stale_ = true;
};

namespace {

// std::nextafter(distance, infinity) for a distance (a square root: never negative, never -0),
// without the library call. Copied through memcpy, which every standard library has (the browser
// build's has no std::bit_cast).
float NextFloatAbove(float distance) {
  uint32_t bits = 0;
  std::memcpy(&bits, &distance, sizeof bits);
  ++bits;
  float above = 0;
  std::memcpy(&above, &bits, sizeof above);
  return above;
}

// IsHostileFaction(faction, other) for one seeker, worked out once for each faction a search
// meets: the search asks it of every agent in reach, its own side's included.
class HostilityTable {
 public:
  explicit HostilityTable(int faction) : faction_(faction) {}
  bool operator()(int other) const {
    if (other < 0 || other >= kKnown) return IsHostileFaction(faction_, other);
    if (hostile_[other] == kUnknown) hostile_[other] = IsHostileFaction(faction_, other) ? 1 : 0;
    return hostile_[other] == 1;
  }

 private:
  static constexpr int kKnown = 8;
  static constexpr signed char kUnknown = -1;
  int faction_;
  mutable signed char hostile_[kKnown] = {kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown};
};

}  // namespace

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
// window, to the corners) out to its far clip, so NPCs in sight, however far, never step in
// jumps nor think at the far pace.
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
  view.range = camera->farClip;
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

  // 3 first for a hunter: it gets the player whoever stands nearer.
  if (player && npc.huntPlayer) {
    npc.TargetPlayer();
    return;
  }

  // 2. The nearest hostile NPC within reach. When the player would be the closer enemy (3: the
  // player's side never gets the player from here) only an NPC at most as far as the player
  // could take its place, so the search reaches no farther: the same pick, and a short search
  // when the player is near.
  const bool playerInReach =
      player && faction != kPlayerFaction && playerDistance < playerRange && playerDistance < radius;
  const float reach =
      playerInReach ? NextFloatAbove(playerDistance) : radius;
  AI* nearest = NearestHostile(npc, position, reach, faction);

  // 3. The player, when no NPC stands as near.
  if (playerInReach && !nearest) {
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
  const HostilityTable hostile(faction);
  return grid_->Nearest(position, radius, [&](const AI& other) {
    return &other != &npc && hostile(other.factionNum) && other.isActiveAndEnabled();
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
