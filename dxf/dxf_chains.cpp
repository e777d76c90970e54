#include "dxf/dxf_chains.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <optional>
#include <tuple>
#include <unordered_map>

namespace {

using TExt = long double;

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

struct TUnionFind {
  explicit TUnionFind(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
  std::size_t Find(std::size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  }
  void Join(std::size_t a, std::size_t b) { parent[Find(a)] = Find(b); }
  std::vector<std::size_t> parent;
};

struct TCellKey {
  std::size_t layer;
  std::int64_t x, y;
  bool operator==(const TCellKey&) const = default;
};
struct TCellHash {
  std::size_t operator()(const TCellKey& k) const {
    std::size_t h = std::hash<std::int64_t>()(k.x);
    h = h * 1000003u ^ std::hash<std::int64_t>()(k.y);
    return h * 1000003u ^ k.layer;
  }
};

}  // namespace

std::vector<TDxfChain> JoinPieces(const std::vector<TPiece>& pieces) {
  const std::size_t n = pieces.size();
  // Endpoint 2p is piece p's start, 2p + 1 its end.
  std::vector<TExtPoint> ends(2 * n);
  std::vector<TExt> lengths(n);
  std::vector<std::size_t> layerOf(n);
  std::map<std::string, std::size_t> layers;
  for (std::size_t p = 0; p < n; ++p) {
    ends[2 * p] = ElementStart(pieces[p].elements.front());
    ends[2 * p + 1] = ElementEnd(pieces[p].elements.back());
    for (const TElement& e : pieces[p].elements) lengths[p] += ElementLength(e);
    layerOf[p] = layers.emplace(Upper(pieces[p].layer), layers.size()).first->second;
  }

  // Ends within the tolerance of one another are one joint: a grid of cells
  // the tolerance wide, each end compared with those of its own and the eight
  // cells round it.
  auto cell = [](TExt v) { return static_cast<std::int64_t>(std::floor(v / kJoinTolerance)); };
  std::unordered_map<TCellKey, std::vector<std::size_t>, TCellHash> grid;
  TUnionFind joints(2 * n);
  for (std::size_t i = 0; i < 2 * n; ++i) {
    const std::size_t layer = layerOf[i / 2];
    const std::int64_t cx = cell(ends[i].x), cy = cell(ends[i].y);
    for (std::int64_t dx = -1; dx <= 1; ++dx) {
      for (std::int64_t dy = -1; dy <= 1; ++dy) {
        const auto found = grid.find({layer, cx + dx, cy + dy});
        if (found == grid.end()) continue;
        for (std::size_t j : found->second) {
          if (std::hypot(ends[i].x - ends[j].x, ends[i].y - ends[j].y) <= kJoinTolerance) {
            joints.Join(i, j);
          }
        }
      }
    }
    grid[{layer, cx, cy}].push_back(i);
  }
  std::unordered_map<std::size_t, std::vector<std::size_t>> members;
  for (std::size_t i = 0; i < 2 * n; ++i) members[joints.Find(i)].push_back(i);
  // The one other end at a joint of two.
  std::vector<std::optional<std::size_t>> partner(2 * n);
  for (const auto& [root, group] : members) {
    if (group.size() == 2) {
      partner[group[0]] = group[1];
      partner[group[1]] = group[0];
    }
  }

  std::vector<bool> used(n, false);
  std::vector<TDxfChain> chains;
  std::vector<std::size_t> firstPiece;
  // Walks from piece p entered at its end `entry` until the chain ends or
  // comes back to its first piece.
  auto walk = [&](std::size_t p, bool reversed) {
    TDxfChain chain;
    chain.layer = pieces[p].layer;
    chain.start = ends[reversed ? 2 * p + 1 : 2 * p];
    const std::size_t first = p;
    while (true) {
      used[p] = true;
      chain.pieces.push_back({p, reversed});
      chain.length += lengths[p];
      const std::size_t exit = reversed ? 2 * p : 2 * p + 1;
      chain.end = ends[exit];
      if (!partner[exit]) break;
      const std::size_t next = *partner[exit];
      if (next / 2 == first && chain.pieces.size() >= 1 &&
          next == (chain.pieces.front().reversed ? 2 * first + 1 : 2 * first)) {
        chain.closed = true;
        break;
      }
      if (used[next / 2]) break;
      p = next / 2;
      reversed = next % 2 == 1;
    }
    chains.push_back(std::move(chain));
    firstPiece.push_back(first);
  };
  for (std::size_t p = 0; p < n; ++p) {
    if (used[p]) continue;
    if (!partner[2 * p]) {
      walk(p, false);
    } else if (!partner[2 * p + 1]) {
      walk(p, true);
    }
  }
  // What is left goes round in circles.
  for (std::size_t p = 0; p < n; ++p) {
    if (!used[p]) walk(p, false);
  }

  std::vector<std::size_t> order(chains.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return std::tie(chains[b].length, firstPiece[a]) < std::tie(chains[a].length, firstPiece[b]);
  });
  std::vector<TDxfChain> sorted;
  sorted.reserve(chains.size());
  for (std::size_t i : order) sorted.push_back(std::move(chains[i]));
  return sorted;
}
